#include "cli/repairs.h"

#include <vector>

#include "notation/note_reader.h"

std::string RepairedText(const std::string &text, RepairOptions options)
{
    std::string repaired = text;
    const int32_t length = static_cast<int32_t>(repaired.size());
    std::vector<Note> work(static_cast<size_t>((RepairWorkSize(length) + sizeof(Note) - 1) / sizeof(Note)));
    repaired.resize(static_cast<size_t>(RepairText(repaired.data(), length, work.data(), options)));
    return repaired;
}

SpanRepairs SpanRepairsOf(const std::string &text)
{
    const size_t first = text.find(':'), second = first == std::string::npos ? first : text.find(':', first + 1);
    return {text, RepairFactsOf(text.data(), static_cast<int32_t>(text.size())),
            second == std::string::npos ? second : second + 1};
}

std::string RepairOfSpan(const SpanRepairs &repairs, int32_t start, int32_t end, SkipReason reason)
{
    const std::string &text = repairs.text;
    std::string repair(static_cast<size_t>(end - start), '\0');
    const int32_t length = RepairSpan(repairs.facts, start, end, reason, repair.data());
    if (length < 0)
        return {};
    repair.resize(static_cast<size_t>(length));
    // The repair may uncover another ("c6. d": the comma, then the dot): the span repaired in full,
    // after the text's own name and settings.
    const std::string header = repairs.header == std::string::npos || repairs.header > static_cast<size_t>(start)
                                   ? std::string()
                                   : text.substr(0, repairs.header);
    const std::string repaired = RepairedText(header + repair);
    if (repaired.compare(0, header.size(), header) == 0)
        repair = repaired.substr(header.size());
    return repair == text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)) ? std::string() : repair;
}
