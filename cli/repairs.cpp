#include "cli/repairs.h"

#include <vector>

#include "notation/note_reader.h"

namespace {

struct Span {
    int32_t start, end;
    SkipReason reason;
};

std::vector<Span> RepairableSpans(const std::string &text)
{
    std::string copy = text;
    const int32_t length = static_cast<int32_t>(copy.size());
    std::vector<Note> notes(static_cast<size_t>(NoteCapacity(length)) + 1);
    std::vector<Span> spans;
    const SkipListener listener{[](void *context, int32_t start, int32_t end, SkipReason reason) {
                                    if (HasRepair(reason))
                                        static_cast<std::vector<Span> *>(context)->push_back({start, end, reason});
                                },
                                &spans};
    ReadNotes(copy.data(), length, notes.data(), &listener);
    return spans;
}

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr bool IsOctaveDigit(char c) { return c >= '4' && c <= '7'; }

std::string Repaired(const std::string &span, SkipReason reason)
{
    std::string repaired;
    switch (reason) {
    case SkipReason::DotAfterOctave:
        // "c6." is "c.6": the first dot straight after an octave digit goes before that digit.
        repaired = span;
        for (size_t i = 1; i < repaired.size(); ++i)
            if (repaired[i] == '.' && IsOctaveDigit(repaired[i - 1])) {
                std::swap(repaired[i], repaired[i - 1]);
                break;
            }
        break;
    case SkipReason::BlankInNote:
    case SkipReason::TrailingBlanks:
        for (char c : span)
            if (!IsBlank(c))
                repaired += c;
        break;
    case SkipReason::MissingComma: {
        // Each run of blanks and semicolons between two notes becomes one comma.
        bool pending = false;
        for (char c : span) {
            if (IsBlank(c) || c == ';') {
                pending = !repaired.empty();
                continue;
            }
            if (pending)
                repaired += ',';
            pending = false;
            repaired += c;
        }
        break;
    }
    default: repaired = span; break;
    }
    return repaired;
}

// Applies the repairs of one reading, from the last span back, so that earlier offsets hold.
std::string RepairOnce(const std::string &text, const std::vector<Span> &spans)
{
    std::string repaired = text;
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
        const std::string before = repaired.substr(static_cast<size_t>(span->start), static_cast<size_t>(span->end - span->start));
        repaired.replace(static_cast<size_t>(span->start), before.size(), Repaired(before, span->reason));
    }
    return repaired;
}

// A repair can uncover another ("c6. d": the dot, then the comma); each pass removes at least one
// skip of a repaired kind, and no text needs nearly this many.
constexpr int MostPasses = 32;

} // namespace

bool HasRepair(SkipReason reason)
{
    return reason == SkipReason::DotAfterOctave || reason == SkipReason::BlankInNote ||
           reason == SkipReason::MissingComma || reason == SkipReason::TrailingBlanks;
}

std::string RepairedText(const std::string &text)
{
    std::string repaired = text;
    for (int pass = 0; pass < MostPasses; ++pass) {
        const std::vector<Span> spans = RepairableSpans(repaired);
        if (spans.empty())
            break;
        std::string next = RepairOnce(repaired, spans);
        if (next == repaired)
            break;
        repaired = std::move(next);
    }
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
