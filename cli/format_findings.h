// What the formats' readers and writers changed or stopped at, said as check says its findings.
#pragma once

#include <string>
#include <string_view>

#include "cli/ringtones.h"
#include "formats/format_io.h"

// One line a finding, "PLACE: warning: MESSAGE [reason]": a reader's at its place in the ringtone's
// input (a binary format's as line 0 and the byte offset), a writer's at written, the file it was
// writing. A failure, and under strict every finding, is an error.
std::string FindingLines(const Findings &findings, const Ringtone &ringtone, std::string_view written, bool strict);

// The name a written file keeps: --name's, or the ringtone's own without the control characters
// that a line of RTTTL cannot hold.
std::string NameToWrite(const Options &options, const Ringtone &ringtone, const Reading &reading);

// The melody to write in another format: a format's or the lenient reading's as read, or the exact
// reading's notes; its name --name's or the ringtone's own, its tempo the one it plays at.
Melody MelodyToWrite(const Options &options, const Ringtone &ringtone, const Reading &reading);
