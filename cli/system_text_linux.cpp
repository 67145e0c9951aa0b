// Linux: the layer's last-error codes said in the system's own words, strerror's, which users know
// ("No such file or directory", not the Windows text the layer's FormatMessage gives the dialog's
// boxes). Each code stands for the errno values the layer turns into it; the first is said.
#include <array>
#include <cerrno>
#include <cstring>

#include "cli/streams.h"

namespace {

struct CodeErrno {
    DWORD code;
    int error;
};

constexpr std::array CodeErrnos{
    CodeErrno{ERROR_SUCCESS, 0},
    CodeErrno{ERROR_FILE_NOT_FOUND, ENOENT},
    CodeErrno{ERROR_PATH_NOT_FOUND, ENOENT},
    CodeErrno{ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    CodeErrno{ERROR_ACCESS_DENIED, EACCES},
    CodeErrno{ERROR_INVALID_HANDLE, EBADF},
    CodeErrno{ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    CodeErrno{ERROR_OUTOFMEMORY, ENOMEM},
    CodeErrno{ERROR_WRITE_PROTECT, EROFS},
    CodeErrno{ERROR_GEN_FAILURE, EIO},
    CodeErrno{ERROR_SHARING_VIOLATION, EBUSY},
    CodeErrno{ERROR_HANDLE_DISK_FULL, ENOSPC},
    CodeErrno{ERROR_DISK_FULL, ENOSPC},
    CodeErrno{ERROR_FILE_EXISTS, EEXIST},
    CodeErrno{ERROR_ALREADY_EXISTS, EEXIST},
    CodeErrno{ERROR_INVALID_PARAMETER, EINVAL},
    CodeErrno{ERROR_INVALID_NAME, EINVAL},
    CodeErrno{ERROR_BROKEN_PIPE, EPIPE},
    CodeErrno{ERROR_NO_DATA, EPIPE},
    CodeErrno{ERROR_PIPE_NOT_CONNECTED, ENXIO},
    CodeErrno{ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    CodeErrno{ERROR_IO_DEVICE, EIO},
};

} // namespace

std::string SystemText(DWORD code)
{
    for (const CodeErrno &entry : CodeErrnos)
        if (entry.code == code)
            // The description alone, never a translated or "Unknown error" text, and safe on any thread.
            if (const char *text = strerrordesc_np(entry.error))
                return text;
    return "system error " + std::to_string(code);
}
