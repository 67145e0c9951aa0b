#include "cli/finding_tally.h"

#include <algorithm>

void Tally(FindingTally &tally, std::string_view key, std::string_view words)
{
    ++tally.total;
    for (FindingTally::Row &row : tally.rows)
        if (row.key == key) {
            ++row.count;
            return;
        }
    tally.rows.push_back({std::string(key), std::string(words), 1});
}

std::string TallyLines(const Options &options, const FindingTally &tally)
{
    std::string lines;
    if (options.statistics) {
        std::vector<const FindingTally::Row *> rows;
        size_t keyWidth = 0, countWidth = 1;
        for (const FindingTally::Row &row : tally.rows) {
            rows.push_back(&row);
            keyWidth = std::max(keyWidth, row.key.size());
            countWidth = std::max(countWidth, std::to_string(row.count).size());
        }
        std::sort(rows.begin(), rows.end(), [](const auto *a, const auto *b) { return a->key < b->key; });
        for (const FindingTally::Row *row : rows) {
            const std::string count = std::to_string(row->count);
            std::string line = std::string(countWidth - count.size(), ' ') + count + "  " + row->key;
            if (!row->words.empty())
                line += std::string(keyWidth - row->key.size(), ' ') + "  " + row->words;
            lines += line + "\n";
        }
    }
    if (options.count)
        lines += std::to_string(tally.total) + "\n";
    return lines;
}

int CheckStatus(const Options &options, int unreadable, int findings)
{
    return ExitStatusOf(unreadable, options.exitZero ? 0 : findings);
}
