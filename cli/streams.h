// Standard output and standard error through the system's handles, as bytes: no text mode, no
// buffering beyond one call. Diagnostics go to standard error; results to standard output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "win32.h"

// Writes every byte to standard output; false with the last error set when it could not. A
// reader that closed the pipe ends the program at once, silently, with ExitClosedPipe.
bool WriteStandardOutput(const void *bytes, size_t count);
bool WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);
// What this thread writes to standard error is appended to *into instead, until it gives null: a
// batch's workers keep each ringtone's lines for saying them in input order.
void KeepStandardError(std::string *into);
// The code a write gets from a pipe whose reader has gone (ERROR_NO_DATA on Windows and the
// layer, ERROR_BROKEN_PIPE or, under Wine, ERROR_PIPE_NOT_CONNECTED from other systems' pipes).
bool IsClosedPipe(DWORD code);
// One line on standard error: "zelvan-cli: " and the message.
void Complain(std::string_view message);
// The system's text for a last-error code, without its line break; the code when it has none.
// Windows' words on Windows, strerror's on Linux (cli/system_text_*.cpp).
std::string SystemText(DWORD code);
// A line of status on standard error (a terminal's), redrawn in place; every other line written
// there clears it first, and ClearStatusLine leaves the line as it was before.
void ShowStatusLine(std::string_view line);
void ClearStatusLine();
// Standard error, standard output or standard input is a terminal (a console on Windows).
bool StandardErrorIsTerminal(void);
bool StandardOutputIsTerminal(void);
bool StandardInputIsTerminal(void);
