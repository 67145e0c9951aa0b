// Files over POSIX descriptors. A handle is a record of the layer; every failure leaves the Win32
// code that matches the errno as the thread's last error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "hooks/kernel32_hooks.h"
#include "kernel32/objects.h"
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

void LayerFailFileWrite(int n, DWORD code)
{
    WriteFailCountdown = n;
    WriteFailCode = code;
}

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
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    struct stat before;
    const bool existed = stat(lpFileName, &before) == 0;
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
    const int fd = open(lpFileName, flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetLastError(errno == ENOENT && dwCreationDisposition == OPEN_EXISTING ? ERROR_FILE_NOT_FOUND
                                                                                : Win32CodeFor(errno));
        return INVALID_HANDLE_VALUE;
    }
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

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = 0;
    const LayerFile *file = FileOf(hFile);
    if (!file || lpOverlapped) {
        SetLastError(!file ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (WriteFailCountdown > 0 && --WriteFailCountdown == 0) {
        SetLastError(WriteFailCode);
        return FALSE;
    }
    const char *bytes = static_cast<const char *>(lpBuffer);
    DWORD written = 0;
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
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = 0;
    const LayerFile *file = FileOf(hFile);
    if (!file || lpOverlapped) {
        SetLastError(!file ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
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
    if (!lpFileName || stat(lpFileName, &info) != 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : Win32CodeFor(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(info.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    return access(lpFileName, W_OK) == 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName)
{
    if (!lpPathName || !lpTempFileName || uUnique != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    char prefix[4] = {};
    std::strncpy(prefix, lpPrefixString ? lpPrefixString : "", 3);
    const size_t pathLength = std::strlen(lpPathName);
    const char *separator = pathLength && lpPathName[pathLength - 1] == '/' ? "" : "/";
    static std::minstd_rand numbers(std::random_device{}());
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        const UINT unique = (numbers() & 0xFFFF) | 1; // never 0, which means "no number"
        char name[MAX_PATH];
        const int length = std::snprintf(name, sizeof name, "%s%s%s%04X.tmp", lpPathName, separator, prefix, unique);
        if (length < 0 || length >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            std::memcpy(lpTempFileName, name, static_cast<size_t>(length) + 1);
            return unique;
        }
        if (errno != EEXIST) {
            SetLastError(Win32CodeFor(errno));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}
