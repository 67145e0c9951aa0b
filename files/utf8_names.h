// File calls for names in UTF-8, as the command line has them: Windows' wide-character calls take
// such a name whole, where its A calls read the bytes in the ANSI code page. A name that is not
// UTF-8 goes to the A call as it is: on Linux that is the file system's own bytes.
#pragma once

#include "win32.h"

HANDLE CreateFileUtf8(LPCSTR name, DWORD access, DWORD share, DWORD disposition);
DWORD GetFileAttributesUtf8(LPCSTR name);
BOOL DeleteFileUtf8(LPCSTR name);
#ifdef _WIN32
BOOL SetFileAttributesUtf8(LPCSTR name, DWORD attributes);
// Whether a new file can be made at name: one is made there and gone again when closed, at once.
// Wine looks for a file through a link, so that a link to nothing is no file to GetFileAttributes
// or MoveFileEx; making a file there is refused all the same (ERROR_FILE_EXISTS).
BOOL NameIsFreeUtf8(LPCSTR name);
#endif
BOOL MoveFileExUtf8(LPCSTR from, LPCSTR to, DWORD flags);
// ReplaceFile without a backup, with no flags.
BOOL ReplaceFileUtf8(LPCSTR replaced, LPCSTR replacement);
BOOL CreateDirectoryUtf8(LPCSTR name);
// The open file's full name in UTF-8, as GetFinalPathNameByHandle gives it (0 when the system
// lacks the call, as Windows before Vista does).
DWORD FinalPathUtf8(HANDLE file, LPSTR path, DWORD size);
// The name's length as the system counts it against MAX_PATH: UTF-16 units, or bytes for a name
// that is not UTF-8.
int NameLengthUtf8(LPCSTR name);
