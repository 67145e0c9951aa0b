// Arguments as compilers and coreutils take them: options before, between or after the inputs,
// "--" before an input that starts with '-', long options with "=VALUE" or the next argument.
#include "cli/options.h"

#include <array>
#include <cstring>
#include <string_view>

#include "cli/streams.h"

namespace {

const char MainHelp[] = "Usage: zelvan-cli COMMAND [OPTIONS] [INPUT...]\n"
                        "Plays, converts, checks and repairs ringtones in RTTTL or composer notation.\n"
                        "\n"
                        "Commands:\n"
                        "  play      play ringtones through the sound device\n"
                        "  convert   write ringtones as .wav, .rtx or .txt files\n"
                        "  check     report every note or setting that the reader skips\n"
                        "  fix       write the text with the repairs that have one meaning\n"
                        "\n"
                        "  -h, --help     show this help; after a command, the command's\n"
                        "  -V, --version  show the version\n"
                        "\n"
                        "Exit status: 0 success, 1 a job failed or check found something, 2 usage error.\n";

const char InputHelp[] = "Input:\n"
                         "  INPUT               a file of one ringtone; '-' or none: standard input\n"
                         "  -e, --ringtone TEXT a ringtone given here (may be repeated)\n"
                         "      --lines         each non-empty line of an input is a ringtone\n"
                         "  -t, --tempo BPM     beats per minute, 25 to 900 (default 125), or 'text'\n"
                         "                      for each RTTTL text's own b=\n";

struct CommandInfo {
    const char *name;
    Command command;
    const char *usage;
    const char *purpose;
    const char *options;
};

constexpr std::array<CommandInfo, 4> Commands{{
    {"play", Command::Play, "play [OPTIONS] [INPUT...]",
     "Plays each ringtone through the sound device, one after another. Ctrl+C stops.\n",
     "Play:\n"
     "  -q, --quiet         no progress line on a terminal\n"},
    {"convert", Command::Convert, "convert [OPTIONS] [INPUT...] -o OUTPUT",
     "Writes each ringtone as a WAV sound, an RTTTL text (.rtx) or a composer text (.txt).\n",
     "Output:\n"
     "  -o, --output PATH   the file to write, '-' for standard output, or a folder for\n"
     "                      several ringtones, each file named from its ringtone\n"
     "      --type TYPE     wav, rtx or txt (default: the output's extension)\n"
     "  -f, --force         replace existing files\n"},
    {"check", Command::Check, "check [OPTIONS] [INPUT...]",
     "Reports every span that the reader skips, as INPUT:LINE:COLUMN, with its reason and the\n"
     "repair where it has one meaning; then a summary line for each ringtone.\n"
     "Exit status 1 when anything was skipped.\n",
     "Report:\n"
     "      --json          one JSON document on standard output instead\n"},
    {"fix", Command::Fix, "fix [OPTIONS] [INPUT]",
     "Writes the text with the repairs that have one meaning applied; the rest stays as it is.\n",
     "Output:\n"
     "  -o, --output FILE   the file to write (default: standard output)\n"
     "  -f, --force         replace an existing file\n"},
}};

void ShowHelp(const CommandInfo &info)
{
    std::string text = std::string("Usage: zelvan-cli ") + info.usage + "\n" + info.purpose + "\n" + InputHelp +
                       info.options + "  -h, --help          show this help\n";
    WriteStandardOutput(text);
}

int UsageError(const CommandInfo *info, const std::string &message)
{
    Complain(message);
    WriteStandardError(std::string("Try 'zelvan-cli ") + (info ? std::string(info->name) + " " : "") +
                       "--help' for more information.\n");
    return ExitUsage;
}

bool ParseTempo(std::string_view text, int32_t *tempo)
{
    if (text == "text") {
        *tempo = TempoFromText;
        return true;
    }
    if (text.empty() || text.size() > 3)
        return false;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    *tempo = value;
    return value >= LowestTempo && value <= HighestTempo;
}

bool ParseType(std::string_view text, OutputType *type)
{
    *type = text == "wav" ? OutputType::Wav : text == "rtx" ? OutputType::Rtx : text == "txt" ? OutputType::Txt
                                                                                            : OutputType::None;
    return *type != OutputType::None;
}

// Which options a command takes, beyond the input options that all take.
bool Takes(Command command, std::string_view option)
{
    if (option == "quiet")
        return command == Command::Play;
    if (option == "output" || option == "force")
        return command == Command::Convert || command == Command::Fix;
    if (option == "type")
        return command == Command::Convert;
    if (option == "json")
        return command == Command::Check;
    return true;
}

struct OptionName {
    char shortName;
    const char *longName;
    bool takesValue;
};

constexpr std::array<OptionName, 10> OptionNames{{
    {'e', "ringtone", true},
    {0, "lines", false},
    {'t', "tempo", true},
    {'q', "quiet", false},
    {'o', "output", true},
    {0, "type", true},
    {'f', "force", false},
    {0, "json", false},
    {'h', "help", false},
    {'V', "version", false},
}};

} // namespace

int RunCommandLine(int argc, char **argv)
{
    if (argc < 2)
        return UsageError(nullptr, "a command is needed: play, convert, check or fix");
    const std::string_view first = argv[1];
    if (first == "-h" || first == "--help") {
        WriteStandardOutput(MainHelp);
        return ExitSuccess;
    }
    if (first == "-V" || first == "--version") {
        WriteStandardOutput("zelvan-cli " ZELVAN_VERSION "\n");
        return ExitSuccess;
    }
    const CommandInfo *info = nullptr;
    for (const CommandInfo &candidate : Commands)
        if (first == candidate.name)
            info = &candidate;
    if (!info)
        return UsageError(nullptr, "unknown command '" + std::string(first) + "'");

    Options options;
    options.command = info->command;
    bool inputsOnly = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (inputsOnly || argument == "-" || argument.size() < 2 || argument[0] != '-') {
            options.inputs.push_back({false, std::string(argument)});
            continue;
        }
        if (argument == "--") {
            inputsOnly = true;
            continue;
        }
        // The option's entry, and its value when given in the same argument.
        const OptionName *name = nullptr;
        std::string_view value;
        bool attached = false;
        if (argument[1] == '-') {
            std::string_view longName = argument.substr(2);
            if (const size_t equals = longName.find('='); equals != std::string_view::npos) {
                value = longName.substr(equals + 1);
                longName = longName.substr(0, equals);
                attached = true;
            }
            for (const OptionName &candidate : OptionNames)
                if (longName == candidate.longName)
                    name = &candidate;
        } else {
            for (const OptionName &candidate : OptionNames)
                if (candidate.shortName && argument[1] == candidate.shortName)
                    name = &candidate;
            if (name && argument.size() > 2) {
                value = argument.substr(2);
                attached = true;
            }
        }
        if (!name || !Takes(options.command, name->longName))
            return UsageError(info, "unknown option '" + std::string(argument) + "'");
        if (attached && !name->takesValue)
            return UsageError(info, "option '--" + std::string(name->longName) + "' takes no value");
        if (name->takesValue && !attached) {
            if (i + 1 >= argc)
                return UsageError(info, "option '--" + std::string(name->longName) + "' needs a value");
            value = argv[++i];
        }
        const std::string_view key = name->longName;
        if (key == "help") {
            ShowHelp(*info);
            return ExitSuccess;
        } else if (key == "version") {
            WriteStandardOutput("zelvan-cli " ZELVAN_VERSION "\n");
            return ExitSuccess;
        } else if (key == "ringtone") {
            options.inputs.push_back({true, std::string(value)});
        } else if (key == "lines") {
            options.lines = true;
        } else if (key == "tempo") {
            if (!ParseTempo(value, &options.tempo))
                return UsageError(info, "the tempo is a whole number from 25 to 900, or 'text': '" +
                                            std::string(value) + "'");
        } else if (key == "quiet") {
            options.quiet = true;
        } else if (key == "output") {
            options.hasOutput = true;
            options.output = value;
            if (options.output.empty())
                return UsageError(info, "the output needs a name");
        } else if (key == "type") {
            if (!ParseType(value, &options.type))
                return UsageError(info, "the type is wav, rtx or txt: '" + std::string(value) + "'");
        } else if (key == "force") {
            options.force = true;
        } else if (key == "json") {
            options.json = true;
        }
    }
    switch (options.command) {
    case Command::Play: return PlayCommand(options);
    case Command::Convert:
        if (!options.hasOutput)
            return UsageError(info, "convert needs an output: -o FILE, -o FOLDER or -o -");
        return ConvertCommand(options);
    case Command::Check: return CheckCommand(options);
    case Command::Fix:
        if (options.inputs.size() > 1)
            return UsageError(info, "fix takes one input");
        return FixCommand(options);
    }
    return ExitUsage;
}
