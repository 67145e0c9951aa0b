// Files over POSIX descriptors. A handle is a record of the layer; every failure leaves the Win32
// code that matches the errno as the thread's last error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <climits>
#include <mutex>
#include <set>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "hooks/kernel32_hooks.h"
#include "kernel32/objects.h"
#include "unnamed_file.h"
#include "win32.h"

struct LayerFile : LayerObject {
    int fd;
    dev_t device;
    ino_t inode;
    bool writing;
    // One of the three standard descriptors: its record outlives a close, so that the handle
    // GetStdHandle keeps giving names a closed file rather than freed memory.
    bool standard;
};

// Files this process holds open for writing: a second writer is refused, as FILE_SHARE_READ asks.
static std::mutex WritersLock;
static std::set<std::pair<dev_t, ino_t>> Writers;

static int WriteFailCountdown = 0;
static DWORD WriteFailCode = ERROR_SUCCESS;
static int WriteShortCountdown = 0;
static DWORD WriteShortCount = 0;

void LayerFailFileWrite(int n, DWORD code)
{
    WriteFailCountdown = n;
    WriteFailCode = code;
}

void LayerShortenFileWrite(int n, DWORD count)
{
    WriteShortCountdown = n;
    WriteShortCount = count;
}

static bool UnnamedRefused = false;

void LayerRefuseUnnamedFiles(bool refuse) { UnnamedRefused = refuse; }

static DWORD Win32CodeFor(int error)
{
    switch (error) {
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ETXTBSY:
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EIO: return ERROR_IO_DEVICE;
    case EPIPE: return ERROR_NO_DATA;
    case ENXIO: return ERROR_PIPE_NOT_CONNECTED; // a FIFO or socket with no one at the other end
    default: return ERROR_GEN_FAILURE;
    }
}

static LayerFile *FileOf(HANDLE h)
{
    LayerObject *object = LayerObjectOf(h);
    return object && object->kind == LayerObjectKind::File ? static_cast<LayerFile *>(object) : nullptr;
}

int LayerDescriptorOf(HANDLE h)
{
    const LayerFile *file = FileOf(h);
    return file ? file->fd : -1;
}

HANDLE LayerStandardFile(int descriptor)
{
    static LayerFile files[3] = {
        {{LayerObjectKind::File}, 0, 0, 0, false, true},
        {{LayerObjectKind::File}, 1, 0, 0, false, true},
        {{LayerObjectKind::File}, 2, 0, 0, false, true},
    };
    return descriptor >= 0 && descriptor < 3 ? static_cast<LayerObject *>(&files[descriptor]) : nullptr;
}

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD, HANDLE)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool writing = dwDesiredAccess & GENERIC_WRITE;
    int flags = writing ? ((dwDesiredAccess & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (dwCreationDisposition) {
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case OPEN_EXISTING: break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    // A new file is made by O_EXCL alone: whatever was there makes the open fail, so there is
    // nothing to look at first, and a new file never blocks.
    const bool creating = dwCreationDisposition == CREATE_NEW;
    struct stat before;
    const bool existed = !creating && stat(lpFileName, &before) == 0;
    if (existed && S_ISDIR(before.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (existed && writing) {
        std::lock_guard<std::mutex> lock(WritersLock);
        if (Writers.count({before.st_dev, before.st_ino})) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
    }
    // Never blocks on opening for writing: a FIFO without a reader fails at once instead of waiting
    // for one, as a Win32 open never waits for the other end of a pipe. Writes block as usual
    // afterwards. A FIFO opened for reading waits for its writer, as cat's does: opened at once,
    // its first read would find the end before the writer has come.
    const bool waitForWriter = existed && S_ISFIFO(before.st_mode) && !writing;
    const int fd = open(lpFileName, flags | O_CLOEXEC | (waitForWriter || creating ? 0 : O_NONBLOCK), 0666);
    if (fd < 0) {
        SetLastError(errno == ENOENT && dwCreationDisposition == OPEN_EXISTING ? ERROR_FILE_NOT_FOUND
                                                                                : Win32CodeFor(errno));
        return INVALID_HANDLE_VALUE;
    }
    if (!creating && !waitForWriter)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct stat after;
    fstat(fd, &after);
    auto *file = new LayerFile{{LayerObjectKind::File}, fd, after.st_dev, after.st_ino, writing, false};
    if (writing) {
        std::lock_guard<std::mutex> lock(WritersLock);
        Writers.insert({after.st_dev, after.st_ino});
    }
    SetLastError(existed && dwCreationDisposition == CREATE_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return file;
}

// The file of a read or write, with the caller's count cleared; null after setting the error for a
// handle that is no file or for overlapped input and output, which the layer does not do.
static const LayerFile *TransferFile(HANDLE handle, LPOVERLAPPED overlapped, LPDWORD count)
{
    if (count)
        *count = 0;
    const LayerFile *file = FileOf(handle);
    if (!file || overlapped) {
        SetLastError(!file ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return file;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    const LayerFile *file = TransferFile(hFile, lpOverlapped, lpNumberOfBytesWritten);
    if (!file)
        return FALSE;
    if (WriteFailCountdown > 0 && --WriteFailCountdown == 0) {
        SetLastError(WriteFailCode);
        return FALSE;
    }
    const char *bytes = static_cast<const char *>(lpBuffer);
    DWORD written = 0;
    if (WriteShortCountdown > 0 && --WriteShortCountdown == 0 && WriteShortCount < nNumberOfBytesToWrite)
        nNumberOfBytesToWrite = WriteShortCount;
    while (written < nNumberOfBytesToWrite) {
        const ssize_t n = write(file->fd, bytes + written, nNumberOfBytesToWrite - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (lpNumberOfBytesWritten)
                *lpNumberOfBytesWritten = written;
            SetLastError(n < 0 ? Win32CodeFor(errno) : ERROR_DISK_FULL);
            return FALSE;
        }
        written += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = written;
    return TRUE;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped)
{
    const LayerFile *file = TransferFile(hFile, lpOverlapped, lpNumberOfBytesRead);
    if (!file)
        return FALSE;
    ssize_t n;
    do
        n = read(file->fd, lpBuffer, nNumberOfBytesToRead);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        SetLastError(Win32CodeFor(errno));
        return FALSE;
    }
    struct stat info;
    if (n == 0 && nNumberOfBytesToRead > 0 && fstat(file->fd, &info) == 0 &&
        (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
        SetLastError(ERROR_BROKEN_PIPE);
        return FALSE;
    }
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = static_cast<DWORD>(n);
    return TRUE;
}

BOOL CloseHandle(HANDLE hObject)
{
    const LayerObject *object = LayerObjectOf(hObject);
    if (object && object->kind == LayerObjectKind::Event)
        return LayerCloseEvent(hObject);
    LayerFile *file = FileOf(hObject);
    if (!file || file->fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (file->writing) {
        std::lock_guard<std::mutex> lock(WritersLock);
        Writers.erase({file->device, file->inode});
    }
    // A close can report a late write failure (delayed allocation, network file systems).
    const int result = close(file->fd);
    const int error = errno;
    if (file->standard)
        file->fd = -1;
    else
        delete file;
    if (result != 0) {
        SetLastError(Win32CodeFor(error));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    if (unlink(lpFileName) != 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : Win32CodeFor(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    const int result = (dwFlags & MOVEFILE_REPLACE_EXISTING)
                           ? rename(lpExistingFileName, lpNewFileName)
                           : renameat2(AT_FDCWD, lpExistingFileName, AT_FDCWD, lpNewFileName, RENAME_NOREPLACE);
    if (result != 0) {
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : Win32CodeFor(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    if (!lpPathName || !*lpPathName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(lpPathName, 0777) != 0) {
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : Win32CodeFor(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName)
{
    struct stat info;
    struct stat own;
    if (!lpFileName || stat(lpFileName, &info) != 0) {
        const int error = errno;
        // A link to nothing is there all the same, as Windows, which looks at the link's own entry,
        // shows it: a link and nothing more.
        if (lpFileName && error == ENOENT && lstat(lpFileName, &own) == 0 && S_ISLNK(own.st_mode))
            return FILE_ATTRIBUTE_REPARSE_POINT;
        SetLastError(error == ENOENT ? ERROR_FILE_NOT_FOUND : Win32CodeFor(error));
        return INVALID_FILE_ATTRIBUTES;
    }
    // A symbolic link is marked as Windows marks one, beside what its target is.
    const DWORD link = lstat(lpFileName, &own) == 0 && S_ISLNK(own.st_mode) ? FILE_ATTRIBUTE_REPARSE_POINT : 0;
    if (S_ISDIR(info.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY | link;
    if (access(lpFileName, W_OK) != 0)
        return FILE_ATTRIBUTE_READONLY | link;
    return link ? link : FILE_ATTRIBUTE_NORMAL;
}

DWORD GetFileType(HANDLE hFile)
{
    const LayerFile *file = FileOf(hFile);
    struct stat info;
    if (!file || fstat(file->fd, &info) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return FILE_TYPE_CHAR;
    return FILE_TYPE_PIPE; // FIFOs and sockets
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    const LayerFile *file = FileOf(hFile);
    struct stat info;
    if (!file || fstat(file->fd, &info) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    const uint64_t size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

DWORD GetFinalPathNameByHandleA(HANDLE hFile, LPSTR lpszFilePath, DWORD cchFilePath, DWORD dwFlags)
{
    const LayerFile *file = FileOf(hFile);
    if (!file || dwFlags != 0) {
        SetLastError(!file ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A file whose name another process took away meanwhile has none: /proc would give its old
    // one with " (deleted)" after it, a name that no file has.
    struct stat info;
    if (fstat(file->fd, &info) == 0 && info.st_nlink == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", file->fd);
    char path[PATH_MAX];
    const ssize_t length = readlink(link, path, sizeof path);
    if (length < 0 || length >= static_cast<ssize_t>(sizeof path)) {
        SetLastError(length < 0 ? Win32CodeFor(errno) : ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    if (static_cast<DWORD>(length) >= cchFilePath)
        return static_cast<DWORD>(length) + 1;
    std::memcpy(lpszFilePath, path, static_cast<size_t>(length));
    lpszFilePath[length] = '\0';
    return static_cast<DWORD>(length);
}

BOOL ReplaceFileA(LPCSTR lpReplacedFileName, LPCSTR lpReplacementFileName, LPCSTR lpBackupFileName,
                  DWORD dwReplaceFlags, LPVOID lpExclude, LPVOID lpReserved)
{
    if (!lpReplacedFileName || !lpReplacementFileName || lpBackupFileName || lpExclude || lpReserved ||
        dwReplaceFlags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat replaced;
    if (stat(lpReplacedFileName, &replaced) != 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : Win32CodeFor(errno));
        return FALSE;
    }
    // What the user set on the replaced file: its owner and group where this process may give
    // them (only root gives a file away; a group of its own will do), then its permission bits,
    // after the owner, whose change would clear the set-id bits.
    if (chown(lpReplacementFileName, replaced.st_uid, replaced.st_gid) != 0 &&
        chown(lpReplacementFileName, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
        // Not this process's to give: the replacement keeps this process's owner and group.
    }
    if (chmod(lpReplacementFileName, replaced.st_mode & 07777) != 0) {
        SetLastError(Win32CodeFor(errno));
        return FALSE;
    }
    // One rename: the replaced name holds the old file or the new one at every moment.
    if (rename(lpReplacementFileName, lpReplacedFileName) != 0) {
        SetLastError(Win32CodeFor(errno));
        return FALSE;
    }
    return TRUE;
}

HANDLE LayerCreateUnnamedFile(LPCSTR folder)
{
    // The file is named through its descriptor's entry in /proc, which a process without the
    // capability to link by descriptor alone needs.
    static const bool namedThroughProc = access("/proc/self/fd", X_OK) == 0;
    if (UnnamedRefused || !namedThroughProc || !folder) {
        SetLastError(folder ? ERROR_NOT_SUPPORTED : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = open(*folder ? folder : ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A file system without such files says EOPNOTSUPP; a kernel older than them, which takes
        // the flag for a folder opened for writing, EISDIR.
        SetLastError(errno == EOPNOTSUPP || errno == EISDIR ? ERROR_NOT_SUPPORTED : Win32CodeFor(errno));
        return INVALID_HANDLE_VALUE;
    }
    // Not among the writers: no one can open a file without a name, so there is no one to refuse.
    return new LayerFile{{LayerObjectKind::File}, fd, 0, 0, false, false};
}

BOOL LayerNameFile(HANDLE hFile, LPCSTR name)
{
    const LayerFile *file = FileOf(hFile);
    if (!file || file->fd < 0 || !name) {
        SetLastError(!name ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    char entry[32];
    std::snprintf(entry, sizeof entry, "/proc/self/fd/%d", file->fd);
    if (linkat(AT_FDCWD, entry, AT_FDCWD, name, AT_SYMLINK_FOLLOW) != 0) {
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : Win32CodeFor(errno));
        return FALSE;
    }
    return TRUE;
}

// The wide-character calls: the name in UTF-8, then the call above. Null stays null, for the A
// call to refuse as it refuses it.
static bool Utf8Name(LPCWSTR name, std::string *utf8)
{
    if (!name)
        return true;
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    utf8->resize(static_cast<size_t>(size));
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name, -1, utf8->data(), size, nullptr, nullptr);
    return true;
}

static LPCSTR NameOrNull(LPCWSTR name, const std::string &utf8) { return name ? utf8.c_str() : nullptr; }

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile)
{
    std::string name;
    return Utf8Name(lpFileName, &name) ? CreateFileA(NameOrNull(lpFileName, name), dwDesiredAccess, dwShareMode,
                                                     attributes, dwCreationDisposition, dwFlagsAndAttributes,
                                                     hTemplateFile)
                                       : INVALID_HANDLE_VALUE;
}

BOOL DeleteFileW(LPCWSTR lpFileName)
{
    std::string name;
    return Utf8Name(lpFileName, &name) && DeleteFileA(NameOrNull(lpFileName, name));
}

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags)
{
    std::string existing, renamed;
    return Utf8Name(lpExistingFileName, &existing) && Utf8Name(lpNewFileName, &renamed) &&
           MoveFileExA(NameOrNull(lpExistingFileName, existing), NameOrNull(lpNewFileName, renamed), dwFlags);
}

DWORD GetFileAttributesW(LPCWSTR lpFileName)
{
    std::string name;
    return Utf8Name(lpFileName, &name) ? GetFileAttributesA(NameOrNull(lpFileName, name)) : INVALID_FILE_ATTRIBUTES;
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES attributes)
{
    std::string name;
    return Utf8Name(lpPathName, &name) && CreateDirectoryA(NameOrNull(lpPathName, name), attributes);
}

BOOL ReplaceFileW(LPCWSTR lpReplacedFileName, LPCWSTR lpReplacementFileName, LPCWSTR lpBackupFileName,
                  DWORD dwReplaceFlags, LPVOID lpExclude, LPVOID lpReserved)
{
    std::string replaced, replacement, backup;
    return Utf8Name(lpReplacedFileName, &replaced) && Utf8Name(lpReplacementFileName, &replacement) &&
           Utf8Name(lpBackupFileName, &backup) &&
           ReplaceFileA(NameOrNull(lpReplacedFileName, replaced), NameOrNull(lpReplacementFileName, replacement),
                        NameOrNull(lpBackupFileName, backup), dwReplaceFlags, lpExclude, lpReserved);
}

// The length in UTF-16 units, as the A call gives it in bytes: the size needed with the zero when
// the buffer is too small. A path that is not UTF-8 has no UTF-16 name: ERROR_NO_UNICODE_TRANSLATION.
DWORD GetFinalPathNameByHandleW(HANDLE hFile, LPWSTR lpszFilePath, DWORD cchFilePath, DWORD dwFlags)
{
    char path[PATH_MAX];
    const DWORD length = GetFinalPathNameByHandleA(hFile, path, sizeof path, dwFlags);
    if (length == 0 || length >= sizeof path)
        return length >= sizeof path ? (SetLastError(ERROR_FILENAME_EXCED_RANGE), 0) : 0;
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (units <= 0)
        return 0;
    if (static_cast<DWORD>(units) > cchFilePath)
        return static_cast<DWORD>(units);
    MultiByteToWideChar(CP_UTF8, 0, path, -1, lpszFilePath, units);
    return static_cast<DWORD>(units - 1);
}

// kernel32 as a module whose procedures a program looks up by name: the file call that a program
// built for Windows XP finds only at run time, on the versions that have it. It lives here, beside
// that call, so that whatever links the file calls links these too.
namespace {

struct LayerModule {
    const char *name;
};
LayerModule Kernel32{"kernel32.dll"};

struct Procedure {
    const char *name;
    FARPROC address;
};
const Procedure Kernel32Procedures[] = {
    {"GetFinalPathNameByHandleA", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&GetFinalPathNameByHandleA))},
    {"GetFinalPathNameByHandleW", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&GetFinalPathNameByHandleW))},
};

} // namespace

HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    if (lpModuleName && (strcasecmp(lpModuleName, "kernel32.dll") == 0 || strcasecmp(lpModuleName, "kernel32") == 0))
        return reinterpret_cast<HMODULE>(&Kernel32);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (hModule == reinterpret_cast<HMODULE>(&Kernel32) && lpProcName)
        for (const Procedure &procedure : Kernel32Procedures)
            if (std::strcmp(procedure.name, lpProcName) == 0)
                return procedure.address;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}
