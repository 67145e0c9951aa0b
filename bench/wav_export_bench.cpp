// Exporting a ten-minute ringtone to WAV, against one write() of the same number of bytes in the
// same run. Three figures: the whole export command (save dialog answered, render, file), the file
// step alone (WriteWavFile from a rendered buffer), and the bare write. The ratios of the first
// two to the third are printed after the table. Files go to the current folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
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

// The floor: the same bytes in one write() to a file of the same folder, replacing it each time.
void OneWrite(benchmark::State &state)
{
    RenderRingtone(Bench.text, 0);
    const size_t bytes = 44 + PlaybackHeader.dwBufferLength;
    std::string image(bytes, '\0');
    image.replace(44, PlaybackHeader.dwBufferLength, PlaybackHeader.lpData, PlaybackHeader.dwBufferLength);
    for (auto _ : state) {
        const int fd = open(Bench.writeName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, image.data(), bytes) != static_cast<ssize_t>(bytes)) {
            state.SkipWithError("the write failed");
            break;
        }
        close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    GlobalFree(PlaybackHeader.lpData);
    PlaybackHeader.lpData = nullptr;
}

BENCHMARK(ExportCommandWav)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(WriteWavFileOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OneWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
    const double floor = reporter.times["OneWrite"];
    if (floor > 0) {
        for (const char *name : {"ExportCommandWav", "WriteWavFileOnly"})
            if (reporter.times.count(name))
                std::printf("%-18s %.2f x one write()\n", name, reporter.times[name] / floor);
    }
    unlink(Bench.exportName.c_str());
    unlink(Bench.writeName.c_str());
    DestroyWindow(Bench.dialog);
    benchmark::Shutdown();
    return 0;
}
