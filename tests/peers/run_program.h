// Runs a shell command and gives back its standard output, for the peer readers' tests.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

inline std::string RunProgram(const std::string &command, int *status)
{
    std::string out;
    FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) {
        *status = -1;
        return out;
    }
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}
