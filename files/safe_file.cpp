#include "files/safe_file.h"

#include <atomic>

// The offset of the name within path, after its folder's separator. A backslash separates folders
// only where the platform has a folder of that name: on Windows always, on Linux it is an
// ordinary character of a file name.
static int NameOffset(LPCSTR path)
{
    int slash = -1;
    int backslash = -1;
    for (int i = 0; path[i]; ++i) {
        if (path[i] == '/')
            slash = i;
        else if (path[i] == '\\')
            backslash = i;
    }
    if (backslash > slash) {
        char folder[MAX_PATH];
        lstrcpynA(folder, path, backslash + 2);
        const DWORD attributes = GetFileAttributesA(folder);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return backslash + 1;
    }
    return slash + 1;
}

// The file that replacing the open file writes, every symbolic link followed, so that a link stays
// a link and its target gets the new content. Windows names it \\?\C:\... or \\?\UNC\server\...;
// a name that does not fit MAX_PATH without that prefix leaves the name as it was given, and so do
// Windows versions before Vista, which lack the call (and symbolic links).
static void FinalName(HANDLE file, LPCSTR fileName, char *target)
{
    using FinalPathCall = DWORD(WINAPI *)(HANDLE, LPSTR, DWORD, DWORD);
    const auto finalPath = reinterpret_cast<FinalPathCall>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleA")));
    char final[MAX_PATH + 8];
    const DWORD length = finalPath ? finalPath(file, final, sizeof final, 0) : 0;
    const char *name = final;
    if (length > 8 && length < sizeof final && CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, final, 8,
                                                              "\\\\?\\UNC\\", 8) == CSTR_EQUAL) {
        final[6] = '\\';
        name = final + 6;
    } else if (length > 4 && length < sizeof final &&
               CompareStringA(LOCALE_SYSTEM_DEFAULT, 0, final, 4, "\\\\?\\", 4) == CSTR_EQUAL) {
        name = final + 4;
    }
    if (length == 0 || length >= sizeof final || lstrlenA(name) >= MAX_PATH)
        name = fileName;
    lstrcpynA(target, name, MAX_PATH);
}

// Creates a new file beside target, named "~" and hex digits, never longer than target's own name,
// so that any folder that can hold target can hold it too. Its name goes to temporary (MAX_PATH).
static HANDLE CreateTemporary(LPCSTR target, char *temporary)
{
    static std::atomic<UINT> next{0}; // several jobs make temporaries at once
    const int offset = NameOffset(target);
    const int nameLength = lstrlenA(target) - offset;
    const int digits = nameLength > 9 ? 8 : nameLength > 2 ? nameLength - 1 : 1;
    lstrcpynA(temporary, target, offset + 1);
    for (int attempt = 0; attempt < 4096; ++attempt) {
        char *name = temporary + offset;
        *name++ = '~';
        UINT number = ++next;
        for (int i = digits - 1; i >= 0; --i, number >>= 4)
            name[i] = "0123456789abcdef"[number & 0xF];
        name[digits] = '\0';
        const HANDLE file =
            CreateFileA(temporary, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

DWORD WriteFilePiece(HANDLE file, const void *bytes, DWORD count)
{
    const BYTE *at = static_cast<const BYTE *>(bytes);
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(file, at, count, &written, nullptr))
            return GetLastError();
        // A disk that takes nothing and says nothing is full all the same.
        if (written == 0 || written > count)
            return ERROR_DISK_FULL;
        at += written;
        count -= written;
    }
    return ERROR_SUCCESS;
}

// Puts the new file in the target's place: ReplaceFileA gives it what the user set on the old one
// (attributes, permissions); a name without a file gets it by a rename. A ReplaceFileA that could
// not rename the new file may have taken the old one away already: a rename puts the new one there.
static bool PutInPlace(LPCSTR target, LPCSTR temporary, bool replacing, bool replace)
{
    if (replacing && ReplaceFileA(target, temporary, nullptr, 0, nullptr, nullptr))
        return true;
    if (replacing && GetLastError() != ERROR_UNABLE_TO_MOVE_REPLACEMENT)
        return false;
    return MoveFileExA(temporary, target, replace ? MOVEFILE_REPLACE_EXISTING : 0);
}

// The name that is replaced and whether a file is there, for a name taken by its rule; or the
// reason it is refused.
static DWORD FindTarget(LPCSTR fileName, bool replace, NameRule rule, char *target, bool *replacing)
{
    // The names here hold MAX_PATH characters: a longer name, cut to fit, would be another file.
    if (lstrlenA(fileName) >= MAX_PATH)
        return ERROR_FILENAME_EXCED_RANGE;
    lstrcpynA(target, fileName, MAX_PATH);
    if (rule == NameRule::Own) {
        const DWORD attributes = GetFileAttributesA(fileName);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return GetLastError() == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : GetLastError();
        if (!replace)
            return ERROR_FILE_EXISTS;
        // Nothing there is opened, a link included (where the system shows it as its target too):
        // a rename puts the new file in the name's place.
        return attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY) ? ERROR_ACCESS_DENIED
                                                                                 : ERROR_SUCCESS;
    }
    if (!replace && GetFileAttributesA(fileName) != INVALID_FILE_ATTRIBUTES)
        return ERROR_FILE_EXISTS;
    // An existing file that could not be replaced in place (read-only, or held by a program that
    // shares it for reading only) is refused now, as creating it over the old one would have been.
    const HANDLE existing =
        CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : GetLastError();
    // Only a file on a disk is replaced: a pipe, a socket or a device is no file to write to.
    const bool diskFile = GetFileType(existing) == FILE_TYPE_DISK;
    if (diskFile)
        FinalName(existing, fileName, target);
    CloseHandle(existing);
    *replacing = true;
    return diskFile ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

DWORD WriteFileSafely(LPCSTR fileName, FileContent content, bool replace, NameRule rule)
{
    char target[MAX_PATH];
    bool replacing = false;
    if (const DWORD refused = FindTarget(fileName, replace, rule, target, &replacing))
        return refused;
    char temporary[MAX_PATH];
    const HANDLE file = CreateTemporary(target, temporary);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    DWORD code = content.write(content.context, file);
    // A late write failure can surface only when the file is closed.
    if (!CloseHandle(file) && code == ERROR_SUCCESS)
        code = GetLastError();
    if (code == ERROR_SUCCESS) {
        if (PutInPlace(target, temporary, replacing, replace))
            return ERROR_SUCCESS;
        code = GetLastError();
    }
    DeleteFileA(temporary);
    return code;
}

DWORD WriteFileSafely(LPCSTR fileName, std::span<const FilePiece> pieces, bool replace, NameRule rule)
{
    const auto writePieces = [](void *context, HANDLE file) {
        for (const FilePiece &piece : *static_cast<std::span<const FilePiece> *>(context))
            if (const DWORD code = WriteFilePiece(file, piece.bytes, piece.count))
                return code;
        return static_cast<DWORD>(ERROR_SUCCESS);
    };
    return WriteFileSafely(fileName, FileContent{writePieces, &pieces}, replace, rule);
}
