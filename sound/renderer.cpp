#include "sound/renderer.h"

#include <cstdint>
#include <cstring>

#include "app/error_reports.h"
#include "notation/music_tables.h"
#include "notation/ringtone_reader.h"
#include "sound/sine_table.h"

PCMWAVEFORMAT PcmFormat;
WAVEHDR PlaybackHeader;

void FillPcmFormat(void)
{
    PcmFormat.wf.wFormatTag = WAVE_FORMAT_PCM;
    PcmFormat.wf.nChannels = 1;
    PcmFormat.wf.nSamplesPerSec = SampleRate;
    PcmFormat.wf.nAvgBytesPerSec = SampleRate;
    PcmFormat.wf.nBlockAlign = 1;
    PcmFormat.wBitsPerSample = 8;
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
static void RenderTone(BYTE *out, uint32_t length, uint32_t step)
{
    if (step == 0) {
        std::memset(out, SineTable[0], length);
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
        RenderTone(out, period, step);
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
    const BYTE *table = SineTable;
    uint32_t j = 0;
    for (; j + 4 <= length; j += 4) {
        // One store for four samples, in memory order on this little-endian machine.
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

BYTE *RenderRingtone(HWND textBox, int tempoIndex)
{
    PlaybackHeader.dwFlags = 0;
    PlaybackHeader.dwLoops = 0;
    PlaybackHeader.lpData = nullptr;
    PlaybackHeader.dwBufferLength = 0;

    int32_t count = 0;
    Note *notes = ReadRingtone(textBox, &count);
    if (!notes)
        return nullptr;
    if (count == 0) {
        GlobalFree(notes);
        return nullptr;
    }

    // 22050 samples a second x 60 seconds x 4 quarter notes: a whole note in samples.
    const double whole = 5292000.0 / TempoTable[tempoIndex];
    uint64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        Note &note = notes[i];
        const int32_t denominator = note.duration > 32 ? 32 : (note.duration < 1 ? 1 : note.duration);
        uint32_t length = static_cast<uint32_t>(whole / denominator);
        if (note.dotted)
            length += length >> 1;
        note.duration = static_cast<int32_t>(length);
        total += length;
    }
    const HWND owner = GetParent(textBox);
    // The header holds the length in 32 bits: a longer ringtone would wrap around to a short one.
    if (total > UINT32_MAX) {
        GlobalFree(notes);
        MessageBoxA(owner, "The ringtone is too long: it lasts more than the sound buffer can hold.", "Error",
                    MB_ICONERROR);
        return nullptr;
    }
    PlaybackHeader.dwBufferLength = static_cast<DWORD>(total);

    BYTE *samples = static_cast<BYTE *>(AllocateOrReport(owner, PlaybackHeader.dwBufferLength));
    PlaybackHeader.lpData = reinterpret_cast<LPSTR>(samples);
    if (!samples) {
        PlaybackHeader.dwBufferLength = 0;
        GlobalFree(notes);
        return nullptr;
    }

    BYTE *out = samples;
    for (int32_t i = 0; i < count; ++i) {
        Note &note = notes[i];
        note.pitch = PhaseStep(note);
        const uint32_t length = static_cast<uint32_t>(note.duration);
        RenderTone(out, length, static_cast<uint32_t>(note.pitch));
        out += length;
    }
    GlobalFree(notes);
    return samples;
}
