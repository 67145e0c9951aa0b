#pragma once

#include "win32.h"

// GDI objects that the program made (CreateFontIndirectA, CreateSolidBrush, bitmaps of
// LoadImageA) and has not yet deleted with DeleteObject.
int LayerLiveGdiObjects(void);
