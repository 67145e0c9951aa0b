// Writing a file so that a failure leaves nothing behind: what the dialog's export and the command
// line both write through.
#pragma once

#include <span>

#include "win32.h"

struct FilePiece {
    const void *bytes;
    DWORD count;
};

// Writes the pieces, one WriteFile call each, in order, as the file fileName. The bytes go to a new
// file in the same folder, which takes fileName's place only when every write has succeeded, so a
// failure never destroys the file that was there: the new file is removed and the old one is left
// as it was. Without replace an existing fileName is refused with ERROR_FILE_EXISTS, or with
// ERROR_ALREADY_EXISTS when it appears meanwhile. Returns ERROR_SUCCESS or the failure's code.
DWORD WriteFileSafely(LPCSTR fileName, std::span<const FilePiece> pieces, bool replace);
