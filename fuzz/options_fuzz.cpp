// Arbitrary command lines through the option parser: the bytes are the arguments, split at zero
// bytes. It never reads past an argument, and a command line it takes to run holds only what its
// options allow: a tempo in range, an output with a name, fix with one input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> arguments{"zelvan-cli"};
    std::string argument;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(argument);
            argument.clear();
        } else {
            argument += static_cast<char>(data[i]);
        }
    }
    arguments.push_back(argument);
    // Each argument in a block of its own, so that the sanitizer sees a read past its end.
    std::vector<char *> pointers;
    for (const std::string &text : arguments) {
        char *copy = static_cast<char *>(std::malloc(text.size() + 1));
        std::copy(text.begin(), text.end(), copy);
        copy[text.size()] = '\0';
        pointers.push_back(copy);
    }
    pointers.push_back(nullptr);
    Options options;
    const int status = ParseCommandLine(static_cast<int>(arguments.size()), pointers.data(), &options);
    for (char *copy : pointers)
        std::free(copy);
    if (status != ParsedToRun && status != ExitSuccess && status != ExitFailure && status != ExitUsage)
        std::abort();
    if (status != ParsedToRun)
        return 0;
    const bool tempoInRange = options.tempo == TempoFromText ||
                              (options.tempo >= LowestTempo && options.tempo <= HighestTempo);
    const bool outputNamed = !options.hasOutput || !options.output.empty();
    const bool convertHasOutput = options.command != Command::Convert || options.hasOutput;
    // Several texts are repaired only as diffs or as a status.
    const bool fixTakesOne =
        options.command != Command::Fix || options.inputs.size() <= 1 || options.diff || options.checkOnly;
    const bool forceOrKeep = !(options.force && options.noClobber);
    if (!tempoInRange || !outputNamed || !convertHasOutput || !fixTakesOne || !forceOrKeep)
        std::abort();
    return 0;
}
