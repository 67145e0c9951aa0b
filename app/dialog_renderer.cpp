#include "app/dialog_renderer.h"

#include <cstdint>

#include "app/error_reports.h"
#include "notation/music_tables.h"
#include "app/dialog_reader.h"
#include "app/dialog_sine_table.h"
#include "sound/tone_renderer.h"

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

BYTE *RenderRingtone(HWND textBox, int tempoIndex, bool *tooLong)
{
    PlaybackHeader.dwFlags = 0;
    PlaybackHeader.dwLoops = 0;
    PlaybackHeader.lpData = nullptr;
    PlaybackHeader.dwBufferLength = 0;
    if (tooLong)
        *tooLong = false;

    int32_t count = 0;
    Note *notes = ReadRingtone(textBox, &count);
    if (!notes)
        return nullptr;
    if (count == 0) {
        GlobalFree(notes);
        return nullptr;
    }

    const int32_t bpm = TempoTable[tempoIndex];
    const uint64_t total = RingtoneSampleCount(notes, count, bpm);
    const HWND owner = GetParent(textBox);
    // The header holds the length in 32 bits: a longer ringtone would wrap around to a short one.
    if (total > UINT32_MAX) {
        GlobalFree(notes);
        MessageBoxA(owner, "The ringtone is too long: it lasts more than the sound buffer can hold.", "Error",
                    MB_ICONERROR);
        if (tooLong)
            *tooLong = true;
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
    RenderNotes(notes, count, bpm, SineTable, samples);
    GlobalFree(notes);
    return samples;
}
