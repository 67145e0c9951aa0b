// The command line: the command, its inputs and its options, and the exit statuses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Command { Play, Convert, Check, Fix };
enum class OutputType { None, Wav, Rtx, Txt };

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1; // a job failed, or check found something
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInterrupted = 130; // as a shell reports a program ended by Ctrl+C

inline constexpr int32_t DefaultTempo = 125;
inline constexpr int32_t LowestTempo = 25;
inline constexpr int32_t HighestTempo = 900;
// --tempo text: each RTTTL text's own b=, or DefaultTempo.
inline constexpr int32_t TempoFromText = 0;

struct Input {
    bool given; // -e TEXT: the text itself; otherwise a file's path, or "-" for standard input
    std::string text;
};

struct Options {
    Command command = Command::Check;
    std::vector<Input> inputs; // none: standard input
    bool lines = false;
    int32_t tempo = DefaultTempo;
    bool quiet = false;
    bool force = false;
    bool json = false;
    bool hasOutput = false;
    std::string output;
    OutputType type = OutputType::None;
};

// Parses the arguments, runs the command and returns the exit status.
int RunCommandLine(int argc, char **argv);

int PlayCommand(const Options &options);
int ConvertCommand(const Options &options);
int CheckCommand(const Options &options);
int FixCommand(const Options &options);
