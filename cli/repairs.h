// fix's repairs (notation/repairs.h) over the command line's strings.
#pragma once

#include <cstdint>
#include <string>

#include "cli/options.h"
#include "notation/repairs.h"
#include "notation/skip_reason.h"

// Whether check reports a skip of that reason, and fix counts it: b= is none, since the tempo is
// the player's to choose (check's summary names a b= that differs), nor are --ignore's reasons.
inline bool IsFinding(const Options &options, SkipReason reason)
{
    return reason != SkipReason::TempoSetting && Reported(options, reason);
}

// text with every repair applied, as often as the reader finds another one to make.
std::string RepairedText(const std::string &text, RepairOptions options = {});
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
