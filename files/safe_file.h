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
// link), named no longer than it (on Linux, where the file system allows, without a name at all
// until it is whole), which takes its place only when every write has succeeded, with
// the old file's permission bits: a failure never destroys the file that was there, the new file is
// removed and the old one is left as it was. Only a file on a disk is replaced: a pipe, a socket or
// a device gives ERROR_ACCESS_DENIED. Without replace an existing fileName is refused with ERROR_FILE_EXISTS, or with
// ERROR_ALREADY_EXISTS when it appears meanwhile. A name of MAX_PATH characters or more is refused
// with ERROR_FILENAME_EXCED_RANGE. Returns ERROR_SUCCESS or the failure's code.
// How a file's name is taken.
enum class NameRule {
    Followed, // symbolic links followed, so a link stays a link and its target is written
    Own,      // the name's own entry: a link there is replaced itself, its target is never opened
};

// How a file's name is written: in the ANSI code page, as the dialog's names are, or in UTF-8, as
// the command line's are (the system's wide-character calls then take it whole; a name that is
// not UTF-8 goes as it is). With UTF-8 MAX_PATH counts UTF-16 units.
enum class NameCoding {
    Ansi,
    Utf8,
};

DWORD WriteFileSafely(LPCSTR fileName, std::span<const FilePiece> pieces, bool replace,
                      NameRule rule = NameRule::Followed, NameCoding coding = NameCoding::Ansi);

// The content of a file, written by the caller into the open new file with WriteFilePiece. Its
// code is ERROR_SUCCESS or the failure's, which leaves nothing behind as any other failure does.
struct FileContent {
    DWORD (*write)(void *context, HANDLE file);
    void *context;
};

// As above, with the content from its writer and the name taken by rule. With NameRule::Own the
// new file takes the name's place by a rename, keeping nothing of what was there, and an existing
// read-only file or folder is refused with ERROR_ACCESS_DENIED; without replace, whatever is there
// is found only when the written file is put in place, and refused with ERROR_ALREADY_EXISTS.
DWORD WriteFileSafely(LPCSTR fileName, FileContent content, bool replace, NameRule rule,
                      NameCoding coding = NameCoding::Ansi);

// Writes every byte or gives the failure's code: a write that comes back short without failing is
// followed by one for the rest, which says why.
DWORD WriteFilePiece(HANDLE file, const void *bytes, DWORD count);
