// check --format sarif: the findings as one SARIF 2.1.0 log, for code-scanning dashboards. The
// run's results are written as they are found; its rules, the reasons met, at the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/finding_tally.h"

enum class SarifLevel { Note, Warning, Error };

struct SarifPlace {
    std::string source; // the input as messages name it
    int32_t line = 0;   // from 1; 0: a binary file's byte offset in column
    int32_t column = 0; // from 1, in characters; or that offset from 0
};

// The log's start, up to its results.
std::string SarifStart();
// One result, after first (none before it) or another.
std::string SarifResult(bool first, std::string_view rule, SarifLevel level, std::string_view message,
                        const SarifPlace &place, bool suppressed);
// The log's end: the rules met, each with its words, and the inputs that could not be read.
struct SarifProblem {
    std::string source, reason;
};
std::string SarifEnd(const FindingTally &rules, const std::vector<SarifProblem> &problems);
