// Fixed global memory over the C heap: a block's handle is the address of its bytes.
#include <atomic>
#include <cstdlib>

#include "hooks/kernel32_hooks.h"
#include "win32.h"

static std::atomic<int> FailCountdown{0};
static std::atomic<int> LiveBlocks{0};
static std::atomic<std::vector<size_t> *> SizeRecord{nullptr};

void LayerFailAllocation(int n) { FailCountdown = n; }

int LayerLiveAllocations(void) { return LiveBlocks; }

void LayerRecordAllocationSizes(std::vector<size_t> *record) { SizeRecord = record; }

HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes)
{
    if (std::vector<size_t> *record = SizeRecord)
        record->push_back(dwBytes);
    if (FailCountdown > 0 && --FailCountdown == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // malloc(0) may return null; a zero-byte block is still a block.
    void *block = (uFlags & GMEM_ZEROINIT) ? std::calloc(dwBytes ? dwBytes : 1, 1) : std::malloc(dwBytes ? dwBytes : 1);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    ++LiveBlocks;
    return block;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (hMem) {
        --LiveBlocks;
        std::free(hMem);
    }
    return nullptr;
}

HLOCAL LocalFree(HLOCAL hMem)
{
    std::free(hMem);
    return nullptr;
}
