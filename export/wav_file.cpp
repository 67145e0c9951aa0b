#include "export/wav_file.h"

#include <array>
#include <cstring>

#include "export/export_file.h"
#include "sound/renderer.h"

// The fixed parts in place; the RIFF size, the format block and the data size are filled before
// every write and keep the last export's values in between.
static std::array<BYTE, 44> WavHeaderTemplate{
    'R', 'I', 'F', 'F', 0, 0, 0, 0,  'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 0, 0,
    0,   0,   0,   0,   0, 0, 0, 0,  0,   0,   0,   0,   0,   0,   'd', 'a', 't', 'a', 0, 0, 0, 0,
};

constexpr size_t RiffSizeOffset = 4;
constexpr size_t FormatOffset = 20;
constexpr size_t DataSizeOffset = 40;
static_assert(FormatOffset + sizeof(PCMWAVEFORMAT) == 36, "the format block ends where the data chunk begins");

static void PutLittleEndian(size_t offset, DWORD value)
{
    for (size_t i = 0; i < 4; ++i)
        WavHeaderTemplate[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

void WriteWavFile(HWND owner, LPCSTR fileName)
{
    const DWORD sampleCount = PlaybackHeader.dwBufferLength;
    // The RIFF size counts 36 bytes more than the samples in the same 32 bits; a buffer that the
    // renderer could still hold may not fit there, and a wrapped size would describe a short file.
    if (sampleCount > 0xFFFFFFFFu - 36) {
        MessageBoxA(owner, "The ringtone is too long for a WAV file.", "Error", MB_ICONERROR);
        return;
    }
    PutLittleEndian(RiffSizeOffset, sampleCount + 36);
    // The file declares exactly the format that playback opens the device with.
    std::memcpy(&WavHeaderTemplate[FormatOffset], &PcmFormat, sizeof PcmFormat);
    PutLittleEndian(DataSizeOffset, sampleCount);
    const FilePiece pieces[] = {
        {WavHeaderTemplate.data(), static_cast<DWORD>(WavHeaderTemplate.size())},
        {PlaybackHeader.lpData, sampleCount},
    };
    WriteExportFile(owner, fileName, pieces);
}
