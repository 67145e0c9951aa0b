// fix's repairs (notation/repairs.h) over the command line's strings.
#pragma once

#include <string>

#include "notation/repairs.h"
#include "notation/skip_reason.h"

// text with every repair applied, as often as the reader finds another one to make.
std::string RepairedText(const std::string &text);
// The repair of one skipped span of an RTTTL or composer text, fully repaired; empty when its kind
// has none or the repair changes nothing.
std::string RepairOfSpan(const std::string &span, SkipReason reason, bool rtttl);
