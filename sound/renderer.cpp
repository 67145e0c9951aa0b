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
// floor((j * step + 11025) / 22050). The quotient and remainder of that division are carried from
// sample to sample instead, which gives the same p with no division or 64-bit product per sample.
static void RenderTone(BYTE *out, uint32_t length, uint32_t step)
{
    if (step == 0) {
        std::memset(out, SineTable[0], length);
        return;
    }
    const uint32_t whole = step / SampleRate;
    const uint32_t fraction = step % SampleRate;
    uint32_t phase = 0;
    uint32_t remainder = SampleRate / 2;
    for (uint32_t j = 0; j < length; ++j) {
        out[j] = SineTable[phase & 255];
        phase += whole;
        remainder += fraction;
        if (remainder >= SampleRate) {
            remainder -= SampleRate;
            ++phase;
        }
    }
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
