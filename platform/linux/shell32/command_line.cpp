// Splitting a command line into arguments, as the C runtime of Windows splits one.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "win32.h"

// Splits a command line into a null-terminated array of UTF-16 strings and stores their count
// through pNumArgs, which is written only on success. A null or empty line yields one entry, the
// path of the running executable. Otherwise the program's name is cut off by simpler rules than
// the arguments after it, where backslashes and quotes interact. The strings are gathered in a
// vector first, because the size of the single returned block depends on all of them.
LPWSTR *CommandLineToArgvW(LPCWSTR lpCmdLine, int *pNumArgs)
{
    if (!pNumArgs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::u16string> arguments;
    const WCHAR *at = lpCmdLine;
    if (!at || !*at) {
        char self[4096];
        // readlink adds no terminator, so one byte is kept back for it; a failure returns -1 and
        // leaves an empty name.
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        self[length > 0 ? length : 0] = '\0';
        std::u16string name(std::strlen(self) + 1, u'\0');
        const int units = MultiByteToWideChar(CP_UTF8, 0, self, -1, name.data(), static_cast<int>(name.size()));
        name.resize(units > 0 ? static_cast<size_t>(units - 1) : 0);
        arguments.push_back(name);
    } else {
        // The program's name: to a blank, or inside quotes to the next quote.
        std::u16string name;
        if (*at == u'"') {
            for (++at; *at && *at != u'"'; ++at)
                name += *at;
            // Without a closing quote this is already the terminator, and stepping on would leave
            // the string.
            if (*at)
                ++at;
        } else {
            for (; *at && *at != u' ' && *at != u'\t'; ++at)
                name += *at;
        }
        arguments.push_back(name);
        for (;;) {
            while (*at == u' ' || *at == u'\t')
                ++at;
            if (!*at)
                break;
            std::u16string argument;
            bool quoted = false;
            // Blanks inside quotes belong to the argument, and an unclosed quote runs to the end
            // of the line.
            for (; *at && (quoted || (*at != u' ' && *at != u'\t')); ++at) {
                size_t backslashes = 0;
                while (at[backslashes] == u'\\')
                    ++backslashes;
                if (at[backslashes] == u'"') {
                    argument.append(backslashes / 2, u'\\');
                    at += backslashes;
                    // Three backslashes and a quote give \" as text; two give one backslash, and
                    // the quote then opens or closes quoting.
                    if (backslashes % 2)
                        argument += u'"';
                    else if (quoted && at[1] == u'"')
                        argument += u'"', ++at;
                    else
                        quoted = !quoted;
                } else if (backslashes > 0) {
                    argument.append(backslashes, u'\\');
                    // One short of the run, since the loop's own ++at takes the last backslash.
                    at += backslashes - 1;
                } else {
                    argument += *at;
                }
            }
            arguments.push_back(argument);
        }
    }
    // One block: the pointers, then the texts they point at.
    size_t size = (arguments.size() + 1) * sizeof(LPWSTR);
    for (const std::u16string &argument : arguments)
        size += (argument.size() + 1) * sizeof(WCHAR);
    auto **block = static_cast<LPWSTR *>(std::malloc(size));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The texts start after the pointers and their closing null slot.
    auto *text = reinterpret_cast<WCHAR *>(block + arguments.size() + 1);
    for (size_t i = 0; i < arguments.size(); ++i) {
        block[i] = text;
        std::memcpy(text, arguments[i].c_str(), (arguments[i].size() + 1) * sizeof(WCHAR));
        text += arguments[i].size() + 1;
    }
    block[arguments.size()] = nullptr;
    *pNumArgs = static_cast<int>(arguments.size());
    return block;
}
