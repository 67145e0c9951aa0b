// check's findings counted over a whole run: how many of each reason for --statistics, how many in
// all for --count, and the status they give, which --exit-zero keeps at 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

struct FindingTally {
    struct Row {
        std::string key;   // the name in brackets
        std::string words; // the reason in words; empty when its findings each say their own
        int count;
    };
    std::vector<Row> rows; // in the order first found
    int total = 0;
};

void Tally(FindingTally &tally, std::string_view key, std::string_view words = {});

// The lines --statistics and --count add after the findings: "COUNT  NAME  WORDS" for each reason,
// by name, then the total alone; none without them.
std::string TallyLines(const Options &options, const FindingTally &tally);

// check's status: 3 for an unreadable input, else 1 for findings unless --exit-zero.
int CheckStatus(const Options &options, int unreadable, int findings);
