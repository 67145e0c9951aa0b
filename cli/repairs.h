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
// The repair of the span [start, end) of text that the reader told with reason, fully repaired;
// empty when its kind has none or the repair changes nothing.
std::string RepairOfSpan(const std::string &text, int32_t start, int32_t end, SkipReason reason);
