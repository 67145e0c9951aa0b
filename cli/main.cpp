// zelvan-cli: plays, converts, checks and repairs ringtones from files and scripts.
#include "cli/arguments.h"
#include "cli/interruption.h"
#include "cli/options.h"

int main(int argc, char **argv)
{
    // From the first moment, Ctrl+C ends the program with its own status: Wine's default routine
    // ends a program with 0, as if it had done its work.
    WatchInterruptions();
    std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    std::vector<char *> pointers;
    for (std::string &argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return RunCommandLine(argc, pointers.data());
}
