// Writing one export file, shared by the text and the WAV export.
#pragma once

#include <span>

#include "win32.h"

struct FilePiece {
    const void *bytes;
    DWORD count;
};

// Writes the pieces, one WriteFile call each, in order, as the file fileName. The bytes go to a new
// file in the same folder, which replaces fileName only when every write has succeeded, so a
// failure never destroys the file that was there: the new file is removed, the old one is left
// as it was, and one "System error" box owned by owner shows the system's text for the failure.
void WriteExportFile(HWND owner, LPCSTR fileName, std::span<const FilePiece> pieces);
