/*
 * Builds the one-cycle sine wavetable that RenderRingtone reads through SineTable, so it has to
 * run before any rendering.
 */
#include "sound/sine_table.h"

#include <cmath>

#include "app/error_reports.h"

BYTE *SineTable = nullptr;

BYTE *BuildSineTable(void)
{
    // One entry for each value of the renderer's top phase byte, so no index needs a bounds check.
    SineTable = static_cast<BYTE *>(AllocateOrReport(nullptr, 256));
    if (!SineTable)
        return nullptr;
    // Truncated, not rounded, on both half-cycles: entry 129 is 126.
    for (int i = 0; i < 256; ++i)
        SineTable[i] = static_cast<BYTE>(static_cast<int>(128.0 + 64.0 * std::sin(i * 0.024543692606)));
    return SineTable;
}
