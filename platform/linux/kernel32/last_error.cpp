// The last-error code of each thread, and the system's texts for the codes this layer sets.
#include <cstdlib>
#include <cstring>

#include "win32.h"

// Being thread_local, it starts at ERROR_SUCCESS in each thread, and a failure in one thread can't
// overwrite the code another is about to read.
static thread_local DWORD LastError = ERROR_SUCCESS;

DWORD GetLastError(void) { return LastError; }

void SetLastError(DWORD dwErrCode) { LastError = dwErrCode; }

struct SystemText {
    DWORD code;
    const char *text;
};

// Every code the layer can leave behind has a text; others have none, as on a system that lacks
// a message for them.
static constexpr SystemText SystemTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file: too many files are open."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory is available to process this command."},
    {ERROR_OUTOFMEMORY, "Not enough memory is available to complete this operation."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_PIPE_NOT_CONNECTED, "No process is on the other end of the pipe."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_NO_DATA, "The pipe is being closed."},
    {ERROR_OPERATION_ABORTED, "The I/O operation has been aborted because of either a thread exit or an application request."},
    {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error."},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
};

// Returns the length of the text without its terminating null, or 0 with the last error set. The
// source, language and argument parameters are ignored, so texts are copied as they stand, with no
// inserts expanded.
DWORD FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize, void *)
{
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || !lpBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char *text = nullptr;
    // The scan runs to the end of the table, so if two entries shared a code the later one would
    // win.
    for (const SystemText &entry : SystemTexts)
        if (entry.code == dwMessageId)
            text = entry.text;
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // The terminating null is not counted, hence the length + 1 in the size checks below: "Access
    // is denied." has 17 characters, so length is 19 and the buffer needs 20 bytes.
    const size_t length = std::strlen(text) + 2; // with the CR LF that ends every system text
    char *out = lpBuffer;
    // With this flag lpBuffer is really the address of a pointer that receives the new block, and
    // nSize is a minimum size instead of a limit. The caller owns the block and releases it with
    // LocalFree, which is a plain free; GlobalFree would also lower the count of live blocks,
    // which this malloc never raised.
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        out = static_cast<char *>(std::malloc(length + 1 > nSize ? length + 1 : nSize));
        if (!out) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        *reinterpret_cast<char **>(lpBuffer) = out;
    } else if (nSize < length + 1) {
        // Checked before any copying, so a buffer that is too small is left untouched.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, text, length - 2);
    // Three bytes: CR, LF and the literal's own terminating null.
    std::memcpy(out + length - 2, "\r\n", 3);
    return static_cast<DWORD>(length);
}
