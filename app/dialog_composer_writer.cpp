#include "app/dialog_composer_writer.h"

#include "export/composer_text.h"
#include "app/dialog_export_buffer.h"
#include "notation/music_tables.h"

char *BuildComposerText(HWND textBox, int tempoIndex)
{
    int32_t count = 0;
    Note *notes = ReadNotesForExport(textBox, &count);
    if (!notes)
        return nullptr;
    const int32_t bpm = TempoTable[tempoIndex];
    // Seven characters a note with its space and 15 for the tempo line, the final line feed and the
    // zero hold every note that the reader makes; a note beyond those limits still gets its room.
    const DWORD planned = static_cast<DWORD>(count) * 7 + 15;
    const DWORD needed = ComposerTextLength(notes, count, bpm) + 1;
    char *text = AllocateExportBuffer(textBox, notes, planned, needed);
    if (!text)
        return nullptr;
    PutComposerText(text, notes, count, bpm);
    GlobalFree(notes);
    return text;
}
