// Writing a file so that a failure leaves nothing behind: what the dialog's export and the command
// line both write through.
#pragma once

#include <span>

#include "win32.h"

struct FilePiece {
    const void *bytes;
    DWORD count;
};

// Writes the pieces, in order, as the file fileName; each counts as written only with all its bytes.
// The bytes go to a new file beside the file itself (symbolic links followed, so a link stays a
// link), named no longer than it, which takes its place only when every write has succeeded, with
// the old file's permission bits: a failure never destroys the file that was there, the new file is
// removed and the old one is left as it was. Only a file on a disk is replaced: a pipe, a socket or
// a device gives ERROR_ACCESS_DENIED. Without replace an existing fileName is refused with ERROR_FILE_EXISTS, or with
// ERROR_ALREADY_EXISTS when it appears meanwhile. Returns ERROR_SUCCESS or the failure's code.
DWORD WriteFileSafely(LPCSTR fileName, std::span<const FilePiece> pieces, bool replace);
