// Writing one export file, shared by the text and the WAV export.
#pragma once

#include "files/safe_file.h"

// Writes the pieces as fileName through WriteFileSafely, replacing a file that is there; a failure
// shows one "System error" box owned by owner with the system's text for it.
void WriteExportFile(HWND owner, LPCSTR fileName, std::span<const FilePiece> pieces);
