// Exporting a ten-minute ringtone to WAV, against one write() of the same number of bytes in the
// same run. Four figures: the whole export command (save dialog answered, render, file), the file
// step alone (WriteWavFile from a rendered buffer), the bare write over the old file, and the same
// write with the export's safe replacement (a new file beside the old, renamed over it). The ratios
// of the first two to each floor are printed after the table. Files go to the current folder, each
// replacing its own from the iteration before.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <utility>
#include <unistd.h>

#include "app/resource.h"
#include "app/dialog_export.h"
#include "app/dialog_wav_file.h"
#include "hooks/layer_hooks.h"
#include "app/dialog_renderer.h"
#include "app/dialog_sine_table.h"

namespace {

struct Setting {
    HWND dialog = nullptr;
    HWND text = nullptr;
    std::string exportName = "wav_export_bench.wav";
    std::string writeName = "wav_export_bench_write.bin";
    std::string replaceName = "wav_export_bench_replace.bin";
};
Setting Bench;

// 100 whole notes at 40 bpm, 132300 samples each: exactly ten minutes at 22050 samples a second.
void SetUp()
{
    BuildSineTable();
    FillPcmFormat();
    LayerScriptWaveOutDevices({});
    LayerAnswerMessageBoxes([](const LayerMessageBoxCall &) { return IDYES; });
    LayerAnswerSaveDialogs([](const LayerSaveDialogCall &) { return LayerSaveAs(Bench.exportName, 3); });
    Bench.dialog = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Bench.text = CreateWindowExA(0, "Edit", "", WS_CHILD | ES_MULTILINE, 0, 0, 10, 10, Bench.dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_RINGTONE)), nullptr, nullptr);
    const HWND tempo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 10, 10, Bench.dialog,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TEMPO)), nullptr, nullptr);
    SendMessageA(tempo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("40 bpm"));
    SendMessageA(tempo, CB_SETCURSEL, 0, 0);
    std::string ringtone = "ten:d=1,o=6:";
    static const char *const notes[] = {"c", "d#", "e5", "f#", "g7", "p", "a", "b5", "c#7", "d"};
    for (int i = 0; i < 100; ++i)
        ringtone += std::string(notes[i % 10]) + ",";
    SetWindowTextA(Bench.text, ringtone.c_str());
    InitExportDialog(Bench.dialog);
}

void ExportCommandWav(benchmark::State &state)
{
    for (auto _ : state)
        ExportCommand(Bench.dialog);
    state.SetBytesProcessed(state.iterations() * (44 + 22050 * 600));
}

void WriteWavFileOnly(benchmark::State &state)
{
    RenderRingtone(Bench.text, 0);
    for (auto _ : state)
        WriteWavFile(Bench.dialog, Bench.exportName.c_str());
    state.SetBytesProcessed(state.iterations() * (44 + PlaybackHeader.dwBufferLength));
    GlobalFree(PlaybackHeader.lpData);
    PlaybackHeader.lpData = nullptr;
}

// The floors' bytes: as many as the WAV file's, the sound after a header's room.
std::string RenderedFile()
{
    RenderRingtone(Bench.text, 0);
    std::string image(44 + PlaybackHeader.dwBufferLength, '\0');
    image.replace(44, PlaybackHeader.dwBufferLength, PlaybackHeader.lpData, PlaybackHeader.dwBufferLength);
    GlobalFree(PlaybackHeader.lpData);
    PlaybackHeader.lpData = nullptr;
    return image;
}

// The floor: the same bytes in one write() to a file of the same folder, replacing it each time.
void OneWrite(benchmark::State &state)
{
    const std::string image = RenderedFile();
    const size_t bytes = image.size();
    for (auto _ : state) {
        const int fd = open(Bench.writeName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, image.data(), bytes) != static_cast<ssize_t>(bytes)) {
            state.SkipWithError("the write failed");
            break;
        }
        close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

// The floor with the export's own safe replacement on Linux: a file without a name in the same
// folder, one write, a temporary name, and a rename over the file of the iteration before.
void OneWriteReplacing(benchmark::State &state)
{
    const std::string image = RenderedFile();
    const size_t bytes = image.size();
    const std::string temporary = "~" + Bench.replaceName;
    for (auto _ : state) {
        char entry[32];
        int fd = open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        std::snprintf(entry, sizeof entry, "/proc/self/fd/%d", fd);
        // Where the folder's file system makes no such files: a new temporary name, as the export.
        const bool unnamed = fd >= 0;
        if (!unnamed)
            fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, image.data(), bytes) != static_cast<ssize_t>(bytes) ||
            (unnamed && linkat(AT_FDCWD, entry, AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) ||
            close(fd) != 0 || rename(temporary.c_str(), Bench.replaceName.c_str()) != 0) {
            state.SkipWithError("the safe write failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

BENCHMARK(ExportCommandWav)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(WriteWavFileOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OneWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OneWriteReplacing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the console table and remembers each benchmark's mean time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name().substr(0, run.benchmark_name().find('/'))] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    SetUp();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[floor, words] : {std::pair{"OneWrite", "one write()"},
                                       std::pair{"OneWriteReplacing", "one write() safely replacing"}}) {
        const double time = reporter.times[floor];
        if (time > 0)
            for (const char *name : {"ExportCommandWav", "WriteWavFileOnly"})
                if (reporter.times.count(name))
                    std::printf("%-18s %.2f x %s\n", name, reporter.times[name] / time, words);
    }
    unlink(Bench.exportName.c_str());
    unlink(Bench.writeName.c_str());
    unlink(Bench.replaceName.c_str());
    DestroyWindow(Bench.dialog);
    benchmark::Shutdown();
    return 0;
}
