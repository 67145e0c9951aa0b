#include "app/dialog_export_buffer.h"

#include "app/error_reports.h"
#include "app/dialog_reader.h"

char *ExportBuffer = nullptr;

Note *ReadNotesForExport(HWND textBox, int32_t *count)
{
    ExportBuffer = nullptr;
    Note *notes = ReadRingtone(textBox, count);
    if (notes && *count == 0) {
        GlobalFree(notes);
        return nullptr;
    }
    return notes;
}

char *AllocateExportBuffer(HWND textBox, Note *notes, DWORD planned, DWORD needed)
{
    ExportBuffer = static_cast<char *>(AllocateOrReport(GetParent(textBox), needed > planned ? needed : planned));
    if (!ExportBuffer)
        GlobalFree(notes);
    return ExportBuffer;
}
