// For bench/cli_bench.sh: each ringtone of a file of one ringtone a line, read by the core as
// zelvan-cli reads it at 125 bpm, as the arguments of one sox command that makes the same tones:
// one `synth` segment a note, its length in samples and its frequency exact, at the renderer's
// amplitude (half of full scale), chained with ':'. Lines without notes give no line, as
// zelvan-cli writes no file for them. The last line is "samples N", the sum of all lengths, for
// the script to check against the WAV files.
//   synth_segments < LINES
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "notation/note_reader.h"
#include "sound/tone_renderer.h"

int main()
{
    constexpr int32_t bpm = 125;
    uint64_t samples = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const int32_t length = static_cast<int32_t>(line.size());
        std::vector<Note> notes(static_cast<size_t>(NoteCapacity(length)) + 1);
        const int32_t count = ReadNotes(line.data(), length, notes.data(), nullptr);
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t noteSamples = NoteSampleCount(notes[i], bpm);
            samples += noteSamples;
            std::printf("%ssynth %us sine %.8g vol 0.5", i ? " : " : "", noteSamples, NotePhaseStep(notes[i]) / 256.0);
        }
        if (count > 0)
            std::printf("\n");
    }
    std::printf("samples %llu\n", static_cast<unsigned long long>(samples));
    return 0;
}
