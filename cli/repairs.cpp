#include "cli/repairs.h"

#include <vector>

#include "notation/note_reader.h"

std::string RepairedText(const std::string &text)
{
    std::string repaired = text;
    const int32_t length = static_cast<int32_t>(repaired.size());
    std::vector<char> copy(repaired.size() + 1);
    std::vector<Note> notes(static_cast<size_t>(NoteCapacity(length)) + 1);
    repaired.resize(static_cast<size_t>(RepairText(repaired.data(), length, copy.data(), notes.data())));
    return repaired;
}

std::string RepairOfSpan(const std::string &span, SkipReason reason, bool rtttl)
{
    if (!HasRepair(reason))
        return {};
    // The span alone, as the notes of a text without name or settings, gets the same repairs.
    const std::string prefix = rtttl ? "::" : "";
    std::string repaired = RepairedText(prefix + span).substr(prefix.size());
    return repaired == span ? std::string() : repaired;
}
