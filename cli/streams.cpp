#include "cli/streams.h"

#include <algorithm>
#include <mutex>

#include "cli/exit_status.h"

// Large writes go in pieces: a console on older Windows refuses very long writes.
constexpr size_t PieceSize = 1 << 20;

static bool WriteAll(DWORD which, const void *bytes, size_t count)
{
    const HANDLE handle = GetStdHandle(which);
    const char *at = static_cast<const char *>(bytes);
    while (count > 0) {
        DWORD written = 0;
        const DWORD piece = static_cast<DWORD>(std::min(count, PieceSize));
        if (!WriteFile(handle, at, piece, &written, nullptr)) {
            if (which == STD_OUTPUT_HANDLE && IsClosedPipe(GetLastError()))
                ExitProcess(ExitClosedPipe);
            return false;
        }
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        at += written;
        count -= written;
    }
    return true;
}

bool IsClosedPipe(DWORD code)
{
    return code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED;
}

bool WriteStandardOutput(const void *bytes, size_t count) { return WriteAll(STD_OUTPUT_HANDLE, bytes, count); }

bool WriteStandardOutput(std::string_view text) { return WriteAll(STD_OUTPUT_HANDLE, text.data(), text.size()); }

static thread_local std::string *Kept = nullptr;

void KeepStandardError(std::string *into) { Kept = into; }

// The status line shown at the terminal's last line, which other lines clear first; its width.
static std::mutex StatusLock;
static size_t StatusWidth = 0;

static void ClearStatusLocked()
{
    if (StatusWidth == 0)
        return;
    const std::string blank = "\r" + std::string(StatusWidth, ' ') + "\r";
    WriteAll(STD_ERROR_HANDLE, blank.data(), blank.size());
    StatusWidth = 0;
}

void WriteStandardError(std::string_view text)
{
    if (Kept) {
        Kept->append(text);
        return;
    }
    const std::lock_guard<std::mutex> lock(StatusLock);
    ClearStatusLocked();
    WriteAll(STD_ERROR_HANDLE, text.data(), text.size());
}

void ShowStatusLine(std::string_view line)
{
    const std::lock_guard<std::mutex> lock(StatusLock);
    std::string text = "\r" + std::string(line);
    if (line.size() < StatusWidth)
        text.append(StatusWidth - line.size(), ' ');
    WriteAll(STD_ERROR_HANDLE, text.data(), text.size());
    StatusWidth = std::max<size_t>(line.size(), 1);
}

void ClearStatusLine()
{
    const std::lock_guard<std::mutex> lock(StatusLock);
    ClearStatusLocked();
}

void Complain(std::string_view message)
{
    std::string line = "zelvan-cli: ";
    line += message;
    line += '\n';
    WriteStandardError(line);
}

static bool IsTerminal(DWORD which)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != FALSE;
}

bool StandardErrorIsTerminal(void) { return IsTerminal(STD_ERROR_HANDLE); }

bool StandardOutputIsTerminal(void) { return IsTerminal(STD_OUTPUT_HANDLE); }

bool StandardInputIsTerminal(void) { return IsTerminal(STD_INPUT_HANDLE); }
