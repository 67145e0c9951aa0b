// What the format entries (format_entries.cpp) need of the text entries' working area.
#pragma once

#include <cstdint>
#include <string_view>

#include "notation/note_list.h"

// The first byte past the working area and the answer laid out in it.
uintptr_t WorkingAreaEnd();
// The notes ReadText read, and their count.
const Note *WorkingNotes(int32_t *count);
// The ringtone's own name, as RtxText gives it.
std::string_view WorkingName();
// Makes linear memory reach at least end; false when the engine gives no more.
bool ReachMemory(uint64_t end);
