#include "files/safe_file.h"

#include <atomic>

#include "files/utf8_names.h"

#ifndef _WIN32
#include "unnamed_file.h"
#endif

namespace {

// The file calls for names in one coding.
struct NameCalls {
    HANDLE (*createFile)(LPCSTR name, DWORD access, DWORD share, DWORD disposition);
    DWORD (*attributes)(LPCSTR name);
    BOOL (*deleteFile)(LPCSTR name);
    BOOL (*move)(LPCSTR from, LPCSTR to, DWORD flags);
    BOOL (*replace)(LPCSTR replaced, LPCSTR replacement);
    // The open file's full name; 0 when there is none to give.
    DWORD (*finalPath)(HANDLE file, LPSTR path, DWORD size);
    // A name's length as it counts against MAX_PATH.
    int (*length)(LPCSTR name);
};

DWORD AnsiFinalPath(HANDLE file, LPSTR path, DWORD size)
{
    using FinalPathCall = DWORD(WINAPI *)(HANDLE, LPSTR, DWORD, DWORD);
    const auto finalPath = reinterpret_cast<FinalPathCall>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleA")));
    return finalPath ? finalPath(file, path, size, 0) : 0;
}

constexpr NameCalls AnsiCalls{
    [](LPCSTR name, DWORD access, DWORD share, DWORD disposition) {
        return CreateFileA(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    },
    [](LPCSTR name) { return GetFileAttributesA(name); },
    [](LPCSTR name) { return DeleteFileA(name); },
    [](LPCSTR from, LPCSTR to, DWORD flags) { return MoveFileExA(from, to, flags); },
    [](LPCSTR replaced, LPCSTR replacement) {
        return ReplaceFileA(replaced, replacement, nullptr, 0, nullptr, nullptr);
    },
    AnsiFinalPath,
    [](LPCSTR name) { return lstrlenA(name); },
};

constexpr NameCalls Utf8Calls{CreateFileUtf8, GetFileAttributesUtf8, DeleteFileUtf8, MoveFileExUtf8,
                              ReplaceFileUtf8, FinalPathUtf8, NameLengthUtf8};

const NameCalls &CallsFor(NameCoding coding) { return coding == NameCoding::Utf8 ? Utf8Calls : AnsiCalls; }

// A name of MAX_PATH UTF-16 units takes up to three bytes a unit in UTF-8.
constexpr int NameBytes = 3 * MAX_PATH;

} // namespace

// The offset of the name within path, after its folder's separator. A backslash separates folders
// only where the platform has a folder of that name: on Windows always, on Linux it is an
// ordinary character of a file name.
static int NameOffset(const NameCalls &calls, LPCSTR path)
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
        char folder[NameBytes];
        lstrcpynA(folder, path, backslash + 2);
        const DWORD attributes = calls.attributes(folder);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return backslash + 1;
    }
    return slash + 1;
}

// The file that replacing the open file writes, every symbolic link followed, so that a link stays
// a link and its target gets the new content. Windows names it \\?\C:\... or \\?\UNC\server\...;
// a name that does not fit MAX_PATH without that prefix leaves the name as it was given, and so do
// Windows versions before Vista, which lack the call (and symbolic links).
static void FinalName(const NameCalls &calls, HANDLE file, LPCSTR fileName, char *target)
{
    char final[NameBytes + 8];
    const DWORD length = calls.finalPath(file, final, sizeof final);
    const char *name = final;
    if (length > 8 && length < sizeof final && CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, final, 8,
                                                              "\\\\?\\UNC\\", 8) == CSTR_EQUAL) {
        final[6] = '\\';
        name = final + 6;
    } else if (length > 4 && length < sizeof final &&
               CompareStringA(LOCALE_SYSTEM_DEFAULT, 0, final, 4, "\\\\?\\", 4) == CSTR_EQUAL) {
        name = final + 4;
    }
    if (length == 0 || length >= sizeof final || calls.length(name) >= MAX_PATH)
        name = fileName;
    lstrcpynA(target, name, NameBytes);
}

// Makes a new name beside target, "~" and hex digits, never longer than target's own name, so
// that any folder that can hold target can hold it too: make(name) is given one name after another
// while it says that the name is taken. The name goes to temporary (NameBytes).
template <typename Make>
static void MakeTemporary(const NameCalls &calls, LPCSTR target, char *temporary, const Make &make)
{
    static std::atomic<UINT> next{0}; // several jobs make temporaries at once
    const int offset = NameOffset(calls, target);
    const int nameLength = calls.length(target + offset);
    const int digits = nameLength > 9 ? 8 : nameLength > 2 ? nameLength - 1 : 1;
    lstrcpynA(temporary, target, offset + 1);
    for (int attempt = 0; attempt < 4096; ++attempt) {
        char *name = temporary + offset;
        *name++ = '~';
        UINT number = ++next;
        for (int i = digits - 1; i >= 0; --i, number >>= 4)
            name[i] = "0123456789abcdef"[number & 0xF];
        name[digits] = '\0';
        if (!make(static_cast<LPCSTR>(temporary)))
            return;
    }
}

// A temporary is written, and on Windows marked to go when closed (DeletedOnClose, below).
#ifdef _WIN32
constexpr DWORD TemporaryAccess = GENERIC_WRITE | DELETE;
#else
constexpr DWORD TemporaryAccess = GENERIC_WRITE;
#endif

// Creates a new file beside target under a temporary name, which goes to temporary (NameBytes).
static HANDLE CreateTemporary(const NameCalls &calls, LPCSTR target, char *temporary)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    MakeTemporary(calls, target, temporary, [&](LPCSTR name) {
        file = calls.createFile(name, TemporaryAccess, FILE_SHARE_READ, CREATE_NEW);
        return file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS;
    });
    return file;
}

#ifdef _WIN32
// Whether the system deletes the open file when its last handle closes, a process that is killed
// included: a temporary is marked so while it is written, and unmarked only once it is whole, so
// that an end no program sees (TerminateProcess, a kill under Wine) leaves no part of a file
// behind. Windows before Vista lacks the call: there the temporary goes as before, by its name.
static bool DeletedOnClose(HANDLE file, bool deleted)
{
    // The call and its record as Vista's headers give them; the build targets Windows XP.
    constexpr int FileDispositionInfoClass = 4;
    struct Disposition {
        BOOLEAN deleteFile;
    };
    using SetInformation = BOOL(WINAPI *)(HANDLE, int, LPVOID, DWORD);
    // Looked up once, between the temporary's making and its marking, where every moment counts:
    // kept in an atomic, which needs no guard (a guarded static brings the C++ runtime's
    // exceptions into the dialog). Threads that look it up at once find the same.
    static std::atomic<FARPROC> found{nullptr};
    FARPROC call = found.load(std::memory_order_relaxed);
    if (!call) {
        call = GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetFileInformationByHandle");
        found.store(call, std::memory_order_relaxed);
    }
    const auto set = reinterpret_cast<SetInformation>(reinterpret_cast<void (*)()>(call));
    Disposition disposition{static_cast<BOOLEAN>(deleted)};
    return !set || set(file, FileDispositionInfoClass, &disposition, sizeof disposition);
}
#endif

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
static bool PutInPlace(const NameCalls &calls, LPCSTR target, LPCSTR temporary, bool replacing, bool replace)
{
#ifdef _WIN32
    // The command line's names: Windows' ReplaceFile moves the old file aside under a name of its
    // own first, which fails when another writer of the same name moved it meanwhile and leaves
    // that name behind. One rename over the old file keeps every writer whole; the attributes
    // that the user set on the old file go with it, as ReplaceFile would have carried them. A
    // rename onto a file that another writer has open for its check is refused until it closes
    // it, a moment later: tried again for up to about a second. So is a batch's rename over what
    // stands at its name, which under Wine may be a link to the file another job is putting in
    // place at that moment.
    if ((replacing || replace) && &calls == &Utf8Calls) {
        const DWORD attributes = calls.attributes(target);
        constexpr DWORD Carried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & Carried))
            SetFileAttributesUtf8(temporary, attributes & Carried);
        for (int attempt = 0;; ++attempt) {
            if (calls.move(temporary, target, MOVEFILE_REPLACE_EXISTING))
                return true;
            const DWORD code = GetLastError();
            if (attempt == 100 || (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION))
                return false;
            Sleep(10);
        }
    }
    // Without leave to replace, whatever is at the name is kept, a link to nothing included,
    // which a rename under Wine would replace.
    if (!replacing && !replace && &calls == &Utf8Calls && !NameIsFreeUtf8(target)) {
        if (GetLastError() == ERROR_FILE_EXISTS)
            SetLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
#endif
    if (replacing && calls.replace(target, temporary))
        return true;
    if (replacing && GetLastError() != ERROR_UNABLE_TO_MOVE_REPLACEMENT)
        return false;
    return calls.move(temporary, target, replace ? MOVEFILE_REPLACE_EXISTING : 0);
}

// The name that is replaced, whether a file there is replaced in place (replacing) and whether
// anything was seen there (present), for a name taken by its rule; or the reason it is refused.
static DWORD FindTarget(const NameCalls &calls, LPCSTR fileName, bool replace, NameRule rule, char *target,
                        bool *replacing, bool *present)
{
    // The names here hold MAX_PATH characters: a longer name, cut to fit, would be another file.
    if (calls.length(fileName) >= MAX_PATH)
        return ERROR_FILENAME_EXCED_RANGE;
    lstrcpynA(target, fileName, NameBytes);
    if (rule == NameRule::Own) {
        // Without leave to replace, putting the file in place refuses whatever is there by itself.
        if (!replace)
            return ERROR_SUCCESS;
        const DWORD attributes = calls.attributes(fileName);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return GetLastError() == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : GetLastError();
        *present = true;
        // Nothing there is opened, a link included (where the system shows it as its target too):
        // a rename puts the new file in the name's place. A file's own entry is replaced as a
        // file is, keeping what the user set on it (its permission bits, its owner where this
        // process may give it); a link's target lends the new file nothing.
        *replacing = !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        return attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY) ? ERROR_ACCESS_DENIED
                                                                                 : ERROR_SUCCESS;
    }
    if (!replace && calls.attributes(fileName) != INVALID_FILE_ATTRIBUTES)
        return ERROR_FILE_EXISTS;
    // An existing file that could not be replaced in place (read-only, or held by a program that
    // shares it for reading only) is refused now, as creating it over the old one would have been.
    // Shared for writing and deleting too, so that another writer of the same name checking at the
    // same moment, or putting its file in place, is not refused because of this look.
    const HANDLE existing = calls.createFile(fileName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             OPEN_EXISTING);
    if (existing == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : GetLastError();
    // Only a file on a disk is replaced: a pipe, a socket or a device is no file to write to.
    const bool diskFile = GetFileType(existing) == FILE_TYPE_DISK;
    if (diskFile)
        FinalName(calls, existing, fileName, target);
    CloseHandle(existing);
    *replacing = *present = true;
    return diskFile ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

#ifndef _WIN32
// The content into a file without a name in target's folder, which is given target's name when
// it is whole and nothing is there; with a file present (or one that appeared meanwhile, with
// leave to replace it), a temporary name first, then target's place as any temporary takes it.
// Nothing of it is left behind by a failure or an interruption while it is written. False, with
// nothing done, where the folder's file system makes no files without a name.
static bool WriteUnnamed(const NameCalls &calls, FileContent content, LPCSTR target, bool replacing, bool present,
                         bool replace, DWORD *code)
{
    char folder[NameBytes];
    lstrcpynA(folder, target, NameOffset(calls, target) + 1);
    const HANDLE file = LayerCreateUnnamedFile(folder);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    *code = content.write(content.context, file);
    bool named = false;
    if (*code == ERROR_SUCCESS && !present) {
        named = LayerNameFile(file, target);
        if (!named && (GetLastError() != ERROR_ALREADY_EXISTS || !replace))
            *code = GetLastError();
    }
    char temporary[NameBytes];
    bool temporaryNamed = false;
    if (*code == ERROR_SUCCESS && !named) {
        MakeTemporary(calls, target, temporary, [&](LPCSTR name) {
            temporaryNamed = LayerNameFile(file, name);
            return !temporaryNamed && GetLastError() == ERROR_ALREADY_EXISTS;
        });
        if (!temporaryNamed)
            *code = GetLastError();
    }
    // A late write failure can surface only when the file is closed; a file put in place by then
    // is taken away again.
    if (!CloseHandle(file) && *code == ERROR_SUCCESS) {
        *code = GetLastError();
        calls.deleteFile(named ? target : temporary);
        return true;
    }
    if (temporaryNamed && *code == ERROR_SUCCESS && !PutInPlace(calls, target, temporary, replacing, replace))
        *code = GetLastError();
    if (temporaryNamed && *code != ERROR_SUCCESS)
        calls.deleteFile(temporary);
    return true;
}
#endif

DWORD WriteFileSafely(LPCSTR fileName, FileContent content, bool replace, NameRule rule, NameCoding coding)
{
    const NameCalls &calls = CallsFor(coding);
    char target[NameBytes];
    bool replacing = false;
    bool present = false;
    if (const DWORD refused = FindTarget(calls, fileName, replace, rule, target, &replacing, &present))
        return refused;
#ifndef _WIN32
    if (DWORD code; WriteUnnamed(calls, content, target, replacing, present, replace, &code))
        return code;
#endif
    char temporary[NameBytes];
    const HANDLE file = CreateTemporary(calls, target, temporary);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
#ifdef _WIN32
    DeletedOnClose(file, true);
    DWORD code = content.write(content.context, file);
    if (code == ERROR_SUCCESS && !DeletedOnClose(file, false))
        code = GetLastError();
#else
    DWORD code = content.write(content.context, file);
#endif
    // A late write failure can surface only when the file is closed.
    if (!CloseHandle(file) && code == ERROR_SUCCESS)
        code = GetLastError();
    if (code == ERROR_SUCCESS) {
        if (PutInPlace(calls, target, temporary, replacing, replace))
            return ERROR_SUCCESS;
        code = GetLastError();
    }
    calls.deleteFile(temporary);
    return code;
}

DWORD WriteFileSafely(LPCSTR fileName, std::span<const FilePiece> pieces, bool replace, NameRule rule,
                      NameCoding coding)
{
    const auto writePieces = [](void *context, HANDLE file) {
        for (const FilePiece &piece : *static_cast<std::span<const FilePiece> *>(context))
            if (const DWORD code = WriteFilePiece(file, piece.bytes, piece.count))
                return code;
        return static_cast<DWORD>(ERROR_SUCCESS);
    };
    return WriteFileSafely(fileName, FileContent{writePieces, &pieces}, replace, rule, coding);
}
