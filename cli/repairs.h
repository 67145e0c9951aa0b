// The repairs that have one meaning, applied to a text until the reader finds none of their kinds.
#pragma once

#include <string>

#include "notation/skip_reason.h"

// The kinds of skip that fix repairs.
bool HasRepair(SkipReason reason);
// text with every repair applied, as often as the reader finds another one to make.
std::string RepairedText(const std::string &text);
// The repair of one skipped span of an RTTTL or composer text, fully repaired; empty when its kind
// has none or the repair changes nothing.
std::string RepairOfSpan(const std::string &span, SkipReason reason, bool rtttl);
