// The header of a WAV file: RIFF/WAVE with one PCM format chunk and the data chunk's head, for
// 8-bit unsigned mono samples at 22050 a second.
#pragma once

#include <cstdint>

inline constexpr uint32_t WavHeaderSize = 44;

// Fills header's 44 bytes for sampleCount samples. False, with header untouched, when the RIFF size
// (36 bytes more than the samples) does not fit its 32 bits: a wrapped size would describe a short
// file.
bool FillWavHeader(uint8_t *header, uint32_t sampleCount);
