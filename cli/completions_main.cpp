// zelvan-cli-completions SHELL FILE: writes the completion script of zelvan-cli for bash, zsh or
// fish, at build time.
#include <cstdio>

#include "cli/completions.h"

int main(int argc, char **argv)
{
    const std::string script = argc == 3 ? CompletionScript(argv[1]) : std::string();
    if (script.empty()) {
        std::fprintf(stderr, "usage: zelvan-cli-completions bash|zsh|fish FILE\n");
        return 2;
    }
    std::FILE *file = std::fopen(argv[2], "wb");
    if (!file) {
        std::perror(argv[2]);
        return 1;
    }
    const bool written = std::fwrite(script.data(), 1, script.size(), file) == script.size();
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
