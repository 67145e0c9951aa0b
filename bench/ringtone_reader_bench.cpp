// How fast ReadRingtone reads a megabyte of each notation, whole frame included (fetching the text
// from the box, the copy, the upper-casing, both allocations), against a strlen scan over the same
// text. The counter "x_strlen" is the reader's time per text over strlen's. "Capture" is the part
// of the frame that the platform does (text length, copy, upper case) on its own, so that the
// difference to "Read" is what the notations cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/dialog_reader.h"
#include "win32.h"

namespace {

constexpr size_t TextSize = 1 << 20;

std::string Repeated(const std::string &head, const std::string &pattern)
{
    std::string text = head;
    while (text.size() + pattern.size() <= TextSize)
        text += pattern;
    return text;
}

// Notes of every form, a few of them invalid as people write them (a dot after the octave digit, a
// space before a comma), and line breaks.
const std::string &RtttlText()
{
    static const std::string text = Repeated(
        "Bench:d=8,o=5,b=125:", "c,d#,8e6,16p,g.5,2a#,32b4,4f#6,h,8-,d6.,c ,16g#.,1c7,\r\n");
    return text;
}

const std::string &ComposerText()
{
    static const std::string text = Repeated("125 bpm\r\n\r\n", "8#c2 4.- 16a1 8c2 2.#g1 32p 4e3 16#f2 8c 4h\r\n");
    return text;
}

HWND TextBox()
{
    static const HWND edit = [] {
        const HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
        return CreateWindowExA(0, "Edit", "", WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 200, 200, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(103)), nullptr, nullptr);
    }();
    return edit;
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The best of many scans: strlen's time for one text.
double StrlenSeconds(const std::string &text)
{
    double best = 1e9;
    for (int round = 0; round < 200; ++round) {
        const char *start = text.c_str();
        benchmark::DoNotOptimize(start);
        const double begin = Now();
        size_t length = std::strlen(start);
        benchmark::DoNotOptimize(length);
        best = std::min(best, Now() - begin);
    }
    return best;
}

void Strlen(benchmark::State &state, const std::string &text)
{
    for (auto _ : state) {
        const char *start = text.c_str();
        benchmark::DoNotOptimize(start);
        size_t length = std::strlen(start);
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Read(benchmark::State &state, const std::string &text)
{
    const HWND box = TextBox();
    SetWindowTextA(box, text.c_str());
    const double strlenSeconds = StrlenSeconds(text);
    int32_t count = 0;
    const double begin = Now();
    for (auto _ : state) {
        Note *notes = ReadRingtone(box, &count);
        benchmark::DoNotOptimize(notes);
        GlobalFree(notes);
    }
    const double perText = (Now() - begin) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["notes"] = count;
    state.counters["x_strlen"] = perText / strlenSeconds;
}

void Capture(benchmark::State &state, const std::string &text)
{
    const HWND box = TextBox();
    SetWindowTextA(box, text.c_str());
    for (auto _ : state) {
        const int length = GetWindowTextLengthA(box);
        char *copy = static_cast<char *>(GlobalAlloc(GMEM_FIXED, static_cast<size_t>(length) + 1));
        GetWindowTextA(box, copy, length + 1);
        CharUpperA(copy);
        benchmark::DoNotOptimize(copy);
        GlobalFree(copy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK_CAPTURE(Capture, Rtttl, RtttlText())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Capture, Composer, ComposerText())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Read, Rtttl, RtttlText())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Strlen, Rtttl, RtttlText())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Read, Composer, ComposerText())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Strlen, Composer, ComposerText())->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Before the first window: benchmarks run without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
