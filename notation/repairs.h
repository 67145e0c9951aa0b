// The repairs that have one meaning, over text in memory: a dot after the octave moved before it,
// blanks inside or after a note removed, a separator other than a comma between two RTTTL notes
// made a comma. A line break is never removed or replaced: lines are never joined. What the command line's fix writes and the web page's Fix shows. It shows nothing,
// allocates nothing and calls no platform.
#pragma once

#include <cstdint>

#include "notation/note_list.h"
#include "notation/skip_reason.h"

// The kinds of skip that a repair removes.
bool HasRepair(SkipReason reason);

// Repairs text (length bytes with a zero at text[length]) in place, reading it again after each
// round of repairs, since a repair can uncover another ("c6. d": the dot, then the comma), until
// the reader finds nothing more to repair. Returns the new length; the zero follows it. A repair
// never lengthens the text. copy has room for length + 1 bytes and notes for NoteCapacity(length)
// + 1 records: the reader's working copy and notes.
int32_t RepairText(char *text, int32_t length, char *copy, Note *notes);
