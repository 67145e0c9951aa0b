// Sample buffers and their headers for the wave-out tests.
#pragma once

#include <cstddef>
#include <vector>

#include "win32.h"

constexpr PCMWAVEFORMAT WaveFormat22kMono8 = {{WAVE_FORMAT_PCM, 1, 22050, 22050, 1}, 8};

// count bytes of a pattern that differs with seed and does not repeat within a page.
inline std::vector<BYTE> PatternSamples(size_t count, int seed)
{
    std::vector<BYTE> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<BYTE>(i * 13 + i / 251 + seed);
    return samples;
}

inline WAVEHDR HeaderFor(std::vector<BYTE> &samples)
{
    WAVEHDR header{};
    header.lpData = reinterpret_cast<LPSTR>(samples.data());
    header.dwBufferLength = static_cast<DWORD>(samples.size());
    return header;
}
