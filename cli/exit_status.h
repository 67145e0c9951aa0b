// The exit statuses of every command, in one place: the commands return them, and --help lists
// them from the table here.
#pragma once

#include <array>

#include "cli/command.h"

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;    // findings, or a ringtone that could not be done
inline constexpr int ExitUsage = 2;      // the command line itself is wrong: nothing was done
inline constexpr int ExitUnreadable = 3; // an input could not be read; the others were still done
inline constexpr int ExitInterrupted = 130; // as a shell reports a program ended by Ctrl+C
inline constexpr int ExitTerminated = 143;  // as a shell reports a program ended by SIGTERM
inline constexpr int ExitClosedPipe = 141;  // as a shell reports a program that a closed pipe's SIGPIPE ends

// The status a command ends with after all its jobs: an unreadable input outweighs a failed job,
// which outweighs success.
constexpr int ExitStatusOf(int unreadable, int failed)
{
    return unreadable ? ExitUnreadable : failed ? ExitFailure : ExitSuccess;
}

// What each status means to the commands of its mask, as --help says it.
struct ExitStatusWords {
    int status;
    uint32_t commands;
    const char *words;
};

inline constexpr std::array ExitStatusTable{
    ExitStatusWords{ExitSuccess, AllCommands & ~CommandBit(Command::Check), "success"},
    ExitStatusWords{ExitSuccess, CommandBit(Command::Check), "nothing found"},
    ExitStatusWords{ExitFailure, CommandBit(Command::Check), "findings"},
    ExitStatusWords{ExitFailure, CommandBit(Command::Fix),
                    "findings remain, or with --check or --diff the text would change, or the output could not be "
                    "written"},
    ExitStatusWords{ExitFailure, CommandBit(Command::Convert) | CommandBit(Command::Play),
                    "a ringtone could not be done"},
    ExitStatusWords{ExitFailure, CommandBit(Command::Info), "a ringtone gives no notes, or its format's reading failed"},
    ExitStatusWords{ExitUsage, AllCommands, "usage error"},
    ExitStatusWords{ExitUnreadable, AllCommands, "an input could not be read"},
    ExitStatusWords{ExitInterrupted, CommandBit(Command::Play) | CommandBit(Command::Convert), "stopped by Ctrl+C"},
    ExitStatusWords{ExitClosedPipe, AllCommands, "the output's reader closed its pipe early"},
    ExitStatusWords{ExitTerminated, CommandBit(Command::Convert), "stopped by SIGTERM"},
};
