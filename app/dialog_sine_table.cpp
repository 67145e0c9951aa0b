#include "app/dialog_sine_table.h"

#include "app/error_reports.h"
#include "sound/tone_renderer.h"

BYTE *SineTable = nullptr;

BYTE *BuildSineTable(void)
{
    SineTable = static_cast<BYTE *>(AllocateOrReport(nullptr, SineTableSize));
    if (SineTable)
        FillSineTable(SineTable);
    return SineTable;
}
