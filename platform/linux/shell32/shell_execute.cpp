// Opening a mailto: URL with the desktop's handler, started directly, never through a shell, so
// nothing in the URL can become a command.
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "hooks/shell32_hooks.h"
#include "win32.h"

extern char **environ;

static std::function<INT_PTR(const LayerShellExecuteCall &)> ScriptedResult;

void LayerScriptShellExecute(std::function<INT_PTR(const LayerShellExecuteCall &)> result)
{
    ScriptedResult = std::move(result);
}

// The codes that the shell gives for "no program is associated" and for success.
constexpr INT_PTR NoAssociation = 31;
constexpr INT_PTR Started = 42;

static INT_PTR StartHandler(const char *url)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program prints nothing, and neither may the programs it starts.
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    char program[] = "xdg-open";
    char *argv[] = {program, const_cast<char *>(url), nullptr};
    pid_t child;
    const int error = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error)
        return ERROR_FILE_NOT_FOUND;
    // The opener reports a missing handler by its exit status, soon; one that is still running
    // after a while has become, or started, the mail program.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Started : NoAssociation;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return Started;
}

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd)
{
    INT_PTR result;
    if (ScriptedResult) {
        result = ScriptedResult({hwnd, lpOperation ? lpOperation : "", lpFile ? lpFile : "",
                                 lpParameters ? lpParameters : "", lpDirectory ? lpDirectory : "", nShowCmd});
    } else if (!lpFile || std::strncmp(lpFile, "mailto:", 7) != 0 || (lpOperation && *lpOperation &&
                                                                         std::strcmp(lpOperation, "open") != 0)) {
        result = NoAssociation; // only mail links are opened here
    } else {
        result = StartHandler(lpFile);
    }
    return reinterpret_cast<HINSTANCE>(result);
}
