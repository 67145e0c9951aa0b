/*
 * Repairs a whole text or a single span on copies of the caller's string, the span's first repair
 * going through the whole-text repair behind the text's header.
 */
#include "cli/repairs.h"

#include <vector>

#include "notation/note_reader.h"

std::string RepairedText(const std::string &text, RepairOptions options)
{
    std::string repaired = text;
    const int32_t length = static_cast<int32_t>(repaired.size());
    // The size is in bytes, rounded up to whole Notes: were a Note 8 bytes, 17 bytes would take 3.
    std::vector<Note> work(static_cast<size_t>((RepairWorkSize(length) + sizeof(Note) - 1) / sizeof(Note)));
    repaired.resize(static_cast<size_t>(RepairText(repaired.data(), length, work.data(), options)));
    return repaired;
}

std::string RepairOfSpan(const std::string &text, int32_t start, int32_t end, SkipReason reason)
{
    std::string repair(static_cast<size_t>(end - start), '\0');
    const int32_t length = RepairSpan(text.data(), static_cast<int32_t>(text.size()), start, end, reason, repair.data());
    if (length < 0)
        return {};
    repair.resize(static_cast<size_t>(length));
    // The repair may uncover another ("c6. d": the comma, then the dot): the span repaired in full,
    // after the text's own name and settings.
    const size_t first = text.find(':'), second = first == std::string::npos ? first : text.find(':', first + 1);
    // In "a:d=4:c6. d" the second colon is at 5, so a span from 6 on gets "a:d=4:" before it; a
    // span within the header gets nothing.
    const std::string header =
        second == std::string::npos || second >= static_cast<size_t>(start) ? std::string() : text.substr(0, second + 1);
    // If this changes the header too, the prefix no longer matches and the first repair stands.
    const std::string repaired = RepairedText(header + repair);
    if (repaired.compare(0, header.size(), header) == 0)
        repair = repaired.substr(header.size());
    return repair == text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)) ? std::string() : repair;
}
