// The core's renderer alone, over notes read once: the native side of the web module's render
// benchmark (bench/web_render_bench.mjs), which gives it the same text and compares.
//   core_render_bench BPM ROUNDS < TEXT
// Prints the samples and the milliseconds a render takes, the mean of ROUNDS after one to warm up.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "notation/note_reader.h"
#include "sound/tone_renderer.h"

int main(int argc, char **argv)
{
    const int32_t bpm = argc == 3 ? std::atoi(argv[1]) : 0;
    const int rounds = argc == 3 ? std::atoi(argv[2]) : 0;
    if (bpm < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: core_render_bench BPM ROUNDS < TEXT\n");
        return 2;
    }
    std::string text{std::istreambuf_iterator<char>(std::cin), {}};
    const int32_t length = static_cast<int32_t>(text.size());
    std::vector<Note> notes(static_cast<size_t>(NoteCapacity(length)) + 1);
    const int32_t count = ReadNotes(text.data(), length, notes.data(), nullptr);
    uint8_t sineTable[SineTableSize];
    FillSineTable(sineTable);
    std::vector<uint8_t> samples(RingtoneSampleCount(notes.data(), count, bpm));

    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    for (int round = 0; round <= rounds; ++round) {
        const Clock::time_point start = Clock::now();
        RenderNotes(notes.data(), count, bpm, sineTable, samples.data());
        if (round > 0)
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    volatile uint8_t keep = samples[samples.size() / 2];
    (void)keep;
    std::printf("%zu %.3f\n", samples.size(), seconds / rounds * 1e3);
    return 0;
}
