#include "app/dialog_export_file.h"

#include "app/error_reports.h"

void WriteExportFile(HWND owner, LPCSTR fileName, std::span<const FilePiece> pieces)
{
    if (const DWORD code = WriteFileSafely(fileName, pieces, true)) {
        SetLastError(code);
        ReportSystemError(owner);
    }
}
