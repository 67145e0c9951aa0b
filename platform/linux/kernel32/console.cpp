// The console as a terminal and its standard descriptors: the standard handles, the terminal test,
// and Ctrl+C delivered to the program's routines as the system delivers it, on a thread of its own.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "kernel32/objects.h"
#include "win32.h"

namespace {

std::mutex RoutinesLock;
std::vector<PHANDLER_ROUTINE> Routines;
int SignalPipe[2] = {-1, -1};

// The signal that stands for each event, for the end the process meets when no routine takes it.
int SignalOf(char event) { return event == CTRL_CLOSE_EVENT ? SIGTERM : SIGINT; }

// Runs in the signal handler: only the write, which is safe there. SIGTERM, the end a session or a
// service manager asks for, is the close event, as closing the console is on Windows.
void OnInterrupt(int signal)
{
    const int saved = errno;
    const char event = signal == SIGTERM ? CTRL_CLOSE_EVENT : CTRL_C_EVENT;
    [[maybe_unused]] const ssize_t written = write(SignalPipe[1], &event, 1);
    errno = saved;
}

void DeliverEvents()
{
    for (;;) {
        char event = 0;
        const ssize_t n = read(SignalPipe[0], &event, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        std::vector<PHANDLER_ROUTINE> routines;
        {
            std::lock_guard guard(RoutinesLock);
            routines.assign(Routines.rbegin(), Routines.rend());
        }
        // No routine took it, or it was the close event, after which the system ends the process
        // whatever its routines did: the process ends as the signal would have ended it.
        if (std::none_of(routines.begin(), routines.end(), [&](PHANDLER_ROUTINE r) { return r(event); }) ||
            event == CTRL_CLOSE_EVENT) {
            signal(SignalOf(event), SIG_DFL);
            kill(getpid(), SignalOf(event));
        }
    }
}

bool StartDelivery()
{
    if (pipe2(SignalPipe, O_CLOEXEC) != 0)
        return false;
    std::thread(DeliverEvents).detach();
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

} // namespace

HANDLE GetStdHandle(DWORD nStdHandle)
{
    // Once the program asks for its standard handles it writes to pipes like a Win32 program,
    // which is told of a gone reader by the failed write, never by a signal.
    static const bool pipeSignalIgnored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipeSignalIgnored;
    switch (nStdHandle) {
    case STD_INPUT_HANDLE: return LayerStandardFile(0);
    case STD_OUTPUT_HANDLE: return LayerStandardFile(1);
    case STD_ERROR_HANDLE: return LayerStandardFile(2);
    default: SetLastError(ERROR_INVALID_HANDLE); return INVALID_HANDLE_VALUE;
    }
}

BOOL GetConsoleMode(HANDLE hConsoleHandle, LPDWORD lpMode)
{
    const int descriptor = LayerDescriptorOf(hConsoleHandle);
    if (descriptor < 0 || !isatty(descriptor)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (lpMode)
        *lpMode = 0x7;
    return TRUE;
}

void ExitProcess(UINT uExitCode) { _exit(static_cast<int>(uExitCode)); }

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE HandlerRoutine, BOOL Add)
{
    if (!HandlerRoutine) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    static std::once_flag started;
    static bool delivering = false;
    std::call_once(started, [] { delivering = StartDelivery(); });
    if (!delivering) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    std::lock_guard guard(RoutinesLock);
    if (Add) {
        Routines.push_back(HandlerRoutine);
        return TRUE;
    }
    auto found = std::find(Routines.rbegin(), Routines.rend(), HandlerRoutine);
    if (found == Routines.rend()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Routines.erase(std::next(found).base());
    return TRUE;
}
