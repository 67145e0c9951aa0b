/*
 * Starts from a copy of argv and overwrites it entry by entry, so a failed split or size query
 * leaves argv's own text.
 */
#include "cli/arguments.h"

#include "win32.h"

std::vector<std::string> Utf8Arguments(int argc, char **argv)
{
    std::vector<std::string> arguments(argv, argv + argc);
    if (GetACP() == CP_UTF8)
        return arguments;
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return arguments;
    // Both splits must agree on the count, or wide[i] could pair with another argument.
    if (count == argc) {
        for (int i = 0; i < count; ++i) {
            // With -1 the size includes the terminating zero: "é" gives 3, and pop_back leaves 2.
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            if (bytes <= 0)
                continue;
            arguments[i].resize(static_cast<size_t>(bytes));
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arguments[i].data(), bytes, nullptr, nullptr);
            arguments[i].pop_back();
        }
    }
    LocalFree(wide);
    return arguments;
}
