#include "app/dialog_wav_file.h"

#include <array>

#include "app/dialog_export_file.h"
#include "export/wav_header.h"
#include "app/dialog_renderer.h"

// The last export's header; filled before every write.
static std::array<BYTE, WavHeaderSize> WavHeader;

void WriteWavFile(HWND owner, LPCSTR fileName)
{
    const DWORD sampleCount = PlaybackHeader.dwBufferLength;
    // A buffer that the renderer could still hold may not fit the header's sizes.
    if (!FillWavHeader(WavHeader.data(), sampleCount)) {
        MessageBoxA(owner, "The ringtone is too long for a WAV file.", "Error", MB_ICONERROR);
        return;
    }
    const FilePiece pieces[] = {
        {WavHeader.data(), static_cast<DWORD>(WavHeader.size())},
        {PlaybackHeader.lpData, sampleCount},
    };
    WriteExportFile(owner, fileName, pieces);
}
