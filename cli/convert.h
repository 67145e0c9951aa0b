// The files that convert writes, made from notes with the core's renderer and writers.
#pragma once

#include <cstdint>
#include <string>

#include "cli/options.h"
#include "notation/note_list.h"
#include "win32.h"

// The bytes of a file of that type for the notes at bpm, in a block from GlobalAlloc that the
// caller frees, *size bytes; null with *problem set when there is no memory for it or a WAV file
// cannot describe that many samples. count >= 1.
BYTE *ProduceFile(OutputType type, const Note *notes, int32_t count, int32_t bpm, DWORD *size, std::string *problem);
