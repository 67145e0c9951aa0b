#pragma once

#include "win32.h"

// The n-th GlobalAlloc from now (1 = the next one) fails with ERROR_NOT_ENOUGH_MEMORY; 0 cancels.
void LayerFailAllocation(int n);
// Blocks from GlobalAlloc not yet released with GlobalFree.
int LayerLiveAllocations(void);
// The n-th WriteFile from now (1 = the next one) fails with code and writes nothing; 0 cancels.
void LayerFailFileWrite(int n, DWORD code);
