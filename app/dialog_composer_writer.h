// The composer text writer: the ringtone of the text box as composer-notation text.
#pragma once

#include "win32.h"

// Reads textBox afresh and writes the tempo line TempoTable[tempoIndex] " bpm", an empty line and
// one line of notes, each with its own duration and octave, into ExportBuffer, which is also the
// result. Null when the text has no notes (nothing shown) or after a "System error" box owned by
// the text box's parent.
char *BuildComposerText(HWND textBox, int tempoIndex);
