// The core reader over a megabyte of each notation, without a listener (as the dialog, convert and
// play read), against a byte loop over the same text that looks every byte up in the reader's own
// character table and counts the separators: one load and one addition a byte, the least that a
// reader that looks at every byte does. Both run side by side in every round, their order
// alternating, each on text that was just copied, so both find it in the cache alike; the copy that
// the reader needs (it upper-cases and cuts its text) is made outside the timing. With a listener
// (check's path) the reader is measured too, for reference. Built for both platforms; prints
// min / median / max of the rounds and of the per-round ratios.
//   reader_bench [SCALE]   (SCALE multiplies the rounds, default 1)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_figures.h"
#include "notation/note_reader.h"
#include "notation/notations.h"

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
const std::string Rtttl = Repeated("Bench:d=8,o=5,b=125:", "c,d#,8e6,16p,g.5,2a#,32b4,4f#6,h,8-,d6.,c ,16g#.,1c7,\r\n");
const std::string Composer = Repeated("125 bpm\r\n\r\n", "8#c2 4.- 16a1 8c2 2.#g1 32p 4e3 16#f2 8c 4h\r\n");

volatile int32_t Sink;

int32_t CountSeparators(const char *text, size_t length)
{
    int32_t count = 0;
    for (size_t i = 0; i < length; ++i)
        count += IsSeparator(text[i]);
    return count;
}

void CountSkip(void *context, int32_t, int32_t, SkipReason) { ++*static_cast<int32_t *>(context); }

void Measure(const char *title, const std::string &text, int rounds)
{
    const int32_t length = static_cast<int32_t>(text.size());
    std::vector<char> copy(text.size() + 1);
    std::vector<Note> notes(static_cast<size_t>(NoteCapacity(length)) + 1);
    std::vector<double> read, loop, listened;
    int32_t count = 0, separators = 0, skipped = 0;
    const SkipListener listener{CountSkip, &skipped};
    for (int round = -5; round < rounds; ++round) { // the first five warm up, not counted
        for (int part = 0; part < 3; ++part) {
            std::memcpy(copy.data(), text.c_str(), text.size() + 1);
            const BenchClock::time_point start = BenchClock::now();
            switch ((part + round + 5) % 3) {
            case 0:
                count = ReadNotes(copy.data(), length, notes.data(), nullptr);
                if (round >= 0)
                    read.push_back(MillisecondsSince(start));
                break;
            case 1:
                separators = CountSeparators(copy.data(), text.size());
                if (round >= 0)
                    loop.push_back(MillisecondsSince(start));
                break;
            case 2:
                skipped = 0;
                ReadNotes(copy.data(), length, notes.data(), &listener);
                if (round >= 0)
                    listened.push_back(MillisecondsSince(start));
                break;
            }
            Sink = count + separators + skipped;
        }
    }
    std::printf("%s: %d bytes, %d notes, %d separators, %d skipped spans\n", title, length, count, separators, skipped);
    PrintFigures("reader, no listener", read, "ms");
    PrintFigures("separator-counting byte loop", loop, "ms");
    PrintFigures("reader / byte loop, per round", Ratios(read, loop), "x");
    PrintFigures("reader with a listener", listened, "ms");
    std::printf("  at the median: reader %.0f MB/s, byte loop %.0f MB/s\n", length / Summarise(read).median / 1e3,
                length / Summarise(loop).median / 1e3);
}

} // namespace

int main(int argc, char **argv)
{
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    Measure("RTTTL", Rtttl, 60 * scale);
    Measure("composer", Composer, 60 * scale);
    return 0;
}
