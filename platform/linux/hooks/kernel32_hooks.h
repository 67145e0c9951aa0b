#pragma once

#include <cstddef>
#include <vector>

#include "win32.h"

// The n-th GlobalAlloc from now (1 = the next one) fails with ERROR_NOT_ENOUGH_MEMORY; 0 cancels.
void LayerFailAllocation(int n);
// Blocks from GlobalAlloc not yet released with GlobalFree.
int LayerLiveAllocations(void);
// While record is set, every GlobalAlloc appends the byte count it was asked for, failed requests
// included; null stops the recording.
void LayerRecordAllocationSizes(std::vector<size_t> *record);
// The n-th WriteFile from now (1 = the next one) fails with code and writes nothing; 0 cancels.
void LayerFailFileWrite(int n, DWORD code);
// The n-th WriteFile from now writes only its first count bytes and succeeds, as a Win32 write
// onto a disk that fills up during it does; 0 cancels.
void LayerShortenFileWrite(int n, DWORD count);
// While refuse is set, LayerCreateUnnamedFile fails with ERROR_NOT_SUPPORTED, as on a file system
// that makes no unnamed files.
void LayerRefuseUnnamedFiles(bool refuse);
