// The one-cycle wavetable from which every sample is taken.
#pragma once

#include "win32.h"

// 256 unsigned samples of one sine cycle around the silent midpoint 128, amplitude 64.
extern BYTE *SineTable;

// Allocates and fills SineTable; null after a "System error" box without owner.
BYTE *BuildSineTable(void);
