#include "app/dialog_rtx_writer.h"

#include "app/dialog_export_buffer.h"
#include "export/rtx_text.h"
#include "notation/music_tables.h"

char *BuildRtxText(HWND textBox, int tempoIndex)
{
    int32_t count = 0;
    Note *notes = ReadNotesForExport(textBox, &count);
    if (!notes)
        return nullptr;
    const int32_t bpm = TempoTable[tempoIndex];
    // Seven characters a note with its comma and 24 for the settings hold every note that the
    // reader makes; a note beyond those limits still gets the room it is written with.
    const DWORD planned = static_cast<DWORD>(count) * 7 + 24;
    const DWORD needed = RtxTextLength(notes, count, bpm) + 1;
    char *text = AllocateExportBuffer(textBox, notes, planned, needed);
    if (!text)
        return nullptr;
    PutRtxText(text, notes, count, bpm);
    GlobalFree(notes);
    return text;
}
