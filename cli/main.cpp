// zelvan-cli: plays, converts, checks and repairs ringtones from files and scripts.
#include "cli/arguments.h"
#include "cli/options.h"

int main(int argc, char **argv)
{
    std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    std::vector<char *> pointers;
    for (std::string &argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return RunCommandLine(argc, pointers.data());
}
