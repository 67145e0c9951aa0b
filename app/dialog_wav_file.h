// The WAV file image: a 44-byte RIFF/WAVE header and the rendered samples.
#pragma once

#include "win32.h"

// Writes the buffer of PlaybackHeader as the WAV file fileName: the header, filled for its length
// and PcmFormat, in one write and the samples straight from the buffer in a second. Failures show
// one "System error" box owned by owner and leave any earlier file of that name as it was. The
// buffer stays where it is; the caller releases it.
void WriteWavFile(HWND owner, LPCSTR fileName);
