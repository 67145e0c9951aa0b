// fix's repairs (notation/repairs.h) over the command line's strings.
#pragma once

#include <cstdint>
#include <string>

#include "cli/options.h"
#include "cli/ringtones.h"
#include "notation/repairs.h"
#include "notation/skip_reason.h"

// Whether check reports a skip of that reason, and fix counts it: b= is none, since the tempo is
// the player's to choose (check's summary names a b= that differs), nor are --ignore's reasons.
inline bool IsFinding(const Options &options, SkipReason reason)
{
    return reason != SkipReason::TempoSetting && Reported(options, reason);
}

// text with every repair applied, as often as the reader finds another one to make; *made, when
// given, counts them.
std::string RepairedText(std::string text, RepairOptions options = {}, int32_t *made = nullptr);
// The reasons that check does not report, as RepairOptions::leftAlone holds them: fix repairs
// only what it counts.
uint64_t ReasonsLeftAlone(const Options &options);
// What the repairs of one text's spans share, found once for all of them: its notation, its
// defaults and where its name and settings end.
struct SpanRepairs {
    const std::string &text;
    RepairFacts facts;
    size_t header; // the bytes of the name and settings, through the second colon; npos: none
};
SpanRepairs SpanRepairsOf(const std::string &text);
// The repair of the span [start, end) of the text that the reader told with reason, fully repaired;
// empty when its kind has none or the repair changes nothing.
std::string RepairOfSpan(const SpanRepairs &repairs, int32_t start, int32_t end, SkipReason reason);

// fix's text: text (frame, the file's byte order mark and final line break, already gone) with the
// repairs of the reasons check reports, every line break where it was, as check reads it: with
// --lines line by line (a second ringtone put on a line of its own, repaired as that line), else
// whole with the dialog's CR LF. With what check finds in the result, which decides fix's status
// as it decides check's: what check reads of the file of frame around the result.
struct FixedText {
    std::string text;
    int repairs = 0;      // spans repaired
    int findings = 0;     // that check reports in text
    int withoutNotes = 0; // ringtones of text without a note, an error to check
    bool failed = false;  // no memory to read it, said on standard error
};
FixedText FixText(const Options &options, const std::string &text, const TextFrame &frame);
