// The RTX text writer: the ringtone of the text box as one line of RTTTL text.
#pragma once

#include "win32.h"

// Reads textBox afresh and writes its notes with the most common duration and octave as defaults
// and TempoTable[tempoIndex] as the tempo, into ExportBuffer, which is also the result. Null when
// the text has no notes (nothing shown) or after a "System error" box owned by the text box's parent.
char *BuildRtxText(HWND textBox, int tempoIndex);
