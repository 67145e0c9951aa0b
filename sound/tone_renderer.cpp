#include "sound/tone_renderer.h"

#include <cmath>
#include <cstring>

#include "notation/music_tables.h"

void FillSineTable(uint8_t *table)
{
    // Truncated, not rounded, on both half-cycles: entry 129 is 126.
    for (int i = 0; i < SineTableSize; ++i)
        table[i] = static_cast<uint8_t>(static_cast<int>(128.0 + 64.0 * std::sin(i * 0.024543692606)));
}

uint32_t NoteSampleCount(const Note &note, int32_t bpm)
{
    // 22050 samples a second x 60 seconds x 4 quarter notes: a whole note in samples.
    const double whole = 5292000.0 / bpm;
    const int32_t denominator = note.duration > 32 ? 32 : (note.duration < 1 ? 1 : note.duration);
    uint32_t length = static_cast<uint32_t>(whole / denominator);
    if (note.dotted)
        length += length >> 1;
    return length;
}

uint64_t RingtoneSampleCount(const Note *notes, int32_t count, int32_t bpm)
{
    uint64_t total = 0;
    for (int32_t i = 0; i < count; ++i)
        total += NoteSampleCount(notes[i], bpm);
    return total;
}

// The phase step of a note: 256 x its frequency in Hz. Shifts of 9 and more leave nothing of the
// 256, so those notes are silent; only the low five bits of the shift count, as in a 32-bit shift.
static int32_t PhaseStep(const Note &note)
{
    if (note.pitch < 0 || note.pitch > 12)
        return 0;
    return PitchFrequencyTable[note.pitch] * (256 >> (note.octaveShift & 31));
}

// Sample j of a note is SineTable[p mod 256] with p = MulDiv(j, step, 22050), that is
// floor((j * step + 11025) / 22050). The phase runs instead as a fixed-point number whose increment
// step / 22050 is rounded up at 48 fractional bits: the accumulated excess stays below j / 2^48,
// far less than the 1 / 22050 by which a quotient can fall short of the next integer, so every
// floor is exact for any note length up to 2^48 / 22050 samples. The number is kept shifted to the
// top of 64 bits, so the table index is its top byte and whatever overflows is what p mod 256
// drops. Four interleaved phases keep the additions independent and fill one word at a time;
// there is no division and no library call per sample, also in the 32-bit build.
static void RenderTone(uint8_t *out, uint32_t length, uint32_t step, const uint8_t *table)
{
    if (step == 0) {
        std::memset(out, table[0], length);
        return;
    }
    // The samples repeat once j * step is a whole number of table cycles, j * step / 22050 a
    // multiple of 256: a note longer than that period is its first period copied over.
    uint32_t a = step, b = SampleRate * 256;
    while (b) {
        const uint32_t rest = a % b;
        a = b;
        b = rest;
    }
    const uint32_t period = SampleRate * 256 / a;
    if (period < length) {
        RenderTone(out, period, step, table);
        for (uint32_t done = period; done < length; done *= 2)
            std::memcpy(out + done, out, done < length - done ? done : length - done);
        return;
    }
    const uint64_t increment = ((static_cast<uint64_t>(step / SampleRate) << 48) +
                                ((static_cast<uint64_t>(step % SampleRate) << 48) + SampleRate - 1) / SampleRate)
                               << 8;
    const uint64_t increment4 = increment * 4;
    uint64_t phase0 = uint64_t{1} << 55; // the + 11025 of the rounding: half a table step
    uint64_t phase1 = phase0 + increment, phase2 = phase1 + increment, phase3 = phase2 + increment;
    uint32_t j = 0;
    for (; j + 4 <= length; j += 4) {
        // One store for four samples, in memory order on a little-endian machine.
        const uint32_t four = table[phase0 >> 56] | table[phase1 >> 56] << 8 |
                              table[phase2 >> 56] << 16 | static_cast<uint32_t>(table[phase3 >> 56]) << 24;
        std::memcpy(out + j, &four, 4);
        phase0 += increment4;
        phase1 += increment4;
        phase2 += increment4;
        phase3 += increment4;
    }
    for (; j < length; ++j, phase0 += increment)
        out[j] = table[phase0 >> 56];
}

void RenderNotes(const Note *notes, int32_t count, int32_t bpm, const uint8_t *sineTable, uint8_t *out)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t length = NoteSampleCount(notes[i], bpm);
        RenderTone(out, length, static_cast<uint32_t>(PhaseStep(notes[i])), sineTable);
        out += length;
    }
}
