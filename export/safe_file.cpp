#include "export/safe_file.h"

// The folder part of fileName, with its separator, into folder (MAX_PATH bytes); "." when the name
// has none. A backslash separates folders only where the platform has a folder of that name: on
// Windows always, on Linux it is an ordinary character of a file name.
static void FolderOf(LPCSTR fileName, char *folder)
{
    int slash = -1;
    int backslash = -1;
    for (int i = 0; fileName[i]; ++i) {
        if (fileName[i] == '/')
            slash = i;
        else if (fileName[i] == '\\')
            backslash = i;
    }
    if (backslash > slash && backslash < MAX_PATH - 1) {
        lstrcpynA(folder, fileName, backslash + 2);
        const DWORD attributes = GetFileAttributesA(folder);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return;
    }
    if (slash >= 0 && slash < MAX_PATH - 1)
        lstrcpynA(folder, fileName, slash + 2);
    else
        lstrcpynA(folder, ".", MAX_PATH);
}

DWORD WriteFileSafely(LPCSTR fileName, std::span<const FilePiece> pieces, bool replace)
{
    if (!replace && GetFileAttributesA(fileName) != INVALID_FILE_ATTRIBUTES)
        return ERROR_FILE_EXISTS;
    // An existing file that could not be replaced in place (read-only, or held by a program that
    // shares it for reading only) is refused now, as creating it over the old one would have been.
    const HANDLE existing =
        CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        CloseHandle(existing);
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return GetLastError();
    }

    char folder[MAX_PATH];
    FolderOf(fileName, folder);
    char newName[MAX_PATH];
    if (!GetTempFileNameA(folder, "zel", 0, newName))
        return GetLastError();
    const HANDLE file =
        CreateFileA(newName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        DeleteFileA(newName);
        return code;
    }
    bool written = true;
    DWORD code = ERROR_SUCCESS;
    for (const FilePiece &piece : pieces) {
        DWORD count = 0;
        if (!WriteFile(file, piece.bytes, piece.count, &count, nullptr)) {
            written = false;
            code = GetLastError();
            break;
        }
    }
    // A late write failure can surface only when the file is closed.
    if (!CloseHandle(file) && written) {
        written = false;
        code = GetLastError();
    }
    if (written) {
        if (MoveFileExA(newName, fileName, replace ? MOVEFILE_REPLACE_EXISTING : 0))
            return ERROR_SUCCESS;
        code = GetLastError();
    }
    DeleteFileA(newName);
    return code;
}
