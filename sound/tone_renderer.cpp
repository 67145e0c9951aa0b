#include "sound/tone_renderer.h"

#include <cmath>
#include <cstring>

#include "notation/melody.h"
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
    // The exact reading gives 1 to 32 and one dot; a Melody up to 512 and the double dot.
    const int32_t denominator =
        note.duration > MaxMelodyDuration ? MaxMelodyDuration : (note.duration < 1 ? 1 : note.duration);
    uint32_t length = static_cast<uint32_t>(whole / denominator);
    if (note.dotted)
        length += (length >> 1) + (note.dotted > 1 ? length >> 2 : 0);
    return length;
}

uint64_t RingtoneSampleCount(const Note *notes, int32_t count, int32_t bpm)
{
    uint64_t total = 0;
    for (int32_t i = 0; i < count; ++i)
        total += NoteSampleCount(notes[i], bpm);
    return total;
}

uint32_t NotePhaseStep(const Note &note)
{
    // Shifts of 9 and more leave nothing of the 256, so those notes are silent; only the low five
    // bits of the shift count, as in a 32-bit shift. Shift -1, octave 8, which only a Melody holds,
    // doubles the frequency.
    if (note.pitch < 0 || note.pitch > 12)
        return 0;
    if (note.octaveShift == MinOctaveShift)
        return static_cast<uint32_t>(PitchFrequencyTable[note.pitch] * 512);
    return static_cast<uint32_t>(PitchFrequencyTable[note.pitch] * (256 >> (note.octaveShift & 31)));
}

// Sample j of a note is SineTable[p mod 256] with p = MulDiv(j, step, 22050), that is
// floor((j * step + 11025) / 22050). The phase runs instead as a 32-bit fixed-point number, 8 bits
// of table index over 24 of fraction, that starts each block of samples at the exact quotient
// rounded up and grows by step / 22050 rounded up: after k samples its excess is below
// (k + 1) / 2^24, which for k < BlockSamples stays below the 1 / 22050 by which a quotient can fall
// short of the next integer, so every floor is exact. The top byte is the table index and whatever
// overflows is what p mod 256 drops; the increment fits 32 bits for any step below 256 x 22050, a
// whole table cycle a sample. Within a block there is one addition, one shift and one load a
// sample, four samples a store, in 32-bit registers also in the 32-bit build; the exact start costs
// one division a block.
constexpr uint32_t BlockSamples = 512;
static_assert(uint64_t{BlockSamples} * SampleRate < (uint64_t{1} << 24), "the excess of a block stays below 1 / 22050");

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
    const uint32_t increment = static_cast<uint32_t>(((uint64_t{step} << 24) + SampleRate - 1) / SampleRate);
    const uint32_t increment2 = increment * 2, increment3 = increment * 3, increment4 = increment * 4;
    for (uint32_t j = 0; j < length; j += BlockSamples) {
        const uint64_t numerator = uint64_t{j} * step + SampleRate / 2;
        uint32_t phase = static_cast<uint32_t>(numerator / SampleRate) << 24;
        phase += static_cast<uint32_t>((((numerator % SampleRate) << 24) + SampleRate - 1) / SampleRate);
        const uint32_t end = length - j < BlockSamples ? length : j + BlockSamples;
        uint32_t i = j;
        for (; i + 4 <= end; i += 4, phase += increment4) {
            // One store for four samples, in memory order on a little-endian machine.
            const uint32_t four = table[phase >> 24] | table[(phase + increment) >> 24] << 8 |
                                  table[(phase + increment2) >> 24] << 16 |
                                  static_cast<uint32_t>(table[(phase + increment3) >> 24]) << 24;
            std::memcpy(out + i, &four, 4);
        }
        for (; i < end; ++i, phase += increment)
            out[i] = table[phase >> 24];
    }
}

// A note's samples depend on its length and step alone, and a ringtone repeats a few kinds of note:
// a note like one already rendered is a copy of that one's samples, taken from the latest, which
// is the likeliest to be in the cache. The notes seen are kept in a small table indexed by a hash;
// a collision only costs a render.
struct RenderedNote {
    uint32_t length = 0;
    uint32_t step = 0;
    const uint8_t *samples = nullptr;
};
constexpr int RenderedNoteBits = 6;

void RenderNotes(const Note *notes, int32_t count, int32_t bpm, const uint8_t *sineTable, uint8_t *out)
{
    RenderedNote rendered[1 << RenderedNoteBits];
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t length = NoteSampleCount(notes[i], bpm);
        const uint32_t step = NotePhaseStep(notes[i]);
        RenderedNote &seen = rendered[(length * 0x9E3779B1u ^ step * 0x85EBCA77u) >> (32 - RenderedNoteBits)];
        if (seen.samples && seen.length == length && seen.step == step)
            std::memcpy(out, seen.samples, length);
        else
            RenderTone(out, length, step, sineTable);
        seen = {length, step, out};
        out += length;
    }
}

void ApplyStyle(const Note *notes, int32_t count, int32_t bpm, MelodyStyle style, const uint8_t *sineTable,
                uint8_t *out)
{
    if (style == MelodyStyle::Continuous)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t length = NoteSampleCount(notes[i], bpm);
        const Note &note = notes[i];
        const bool repeated = i + 1 < count && notes[i + 1].pitch == note.pitch &&
                              notes[i + 1].octaveShift == note.octaveShift;
        const uint32_t gap = style == MelodyStyle::Staccato ? length / 2 : repeated ? length / 8 : 0;
        std::memset(out + length - gap, sineTable[0], gap);
        out += length;
    }
}
