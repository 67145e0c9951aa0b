// The two notations behind ReadNotes. Both read the upper-cased copy of the text, whose terminating
// zero stands at text[length], use it as scratch, and fill notes, which has room for capacity + 1
// records; they return the count of accepted notes, at most capacity. Each is built twice, with and
// without a listener, so that reading without one does no work for it.
#pragma once

#include <array>
#include <cstdint>

#include "notation/music_tables.h"
#include "notation/note_list.h"
#include "notation/skip_reason.h"

// firstColon and secondColon are the positions of the text's first two ':'.
template <bool Listening>
int32_t ReadRtttlNotes(char *text, int32_t length, int32_t firstColon, int32_t secondColon, Note *notes,
                       int32_t capacity, const SkipListener *listener);
template <bool Listening>
int32_t ReadComposerNotes(char *text, int32_t length, Note *notes, int32_t capacity, const SkipListener *listener);

// Per byte of the text: its PitchLetterTable position (or -1), and whether it is a separator
// (space, ',', CR, LF or tab; the end of the text is none). One lookup instead of a search: the
// automata ask this of nearly every character.
struct CharacterInfo {
    int8_t letter = -1;
    bool separator = false;
};

inline constexpr std::array<CharacterInfo, 256> CharacterTable = [] {
    std::array<CharacterInfo, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[c].letter = static_cast<int8_t>(PitchLetterPosition(static_cast<char>(c)));
        table[c].separator = c == ' ' || c == ',' || c == '\r' || c == '\n' || c == '\t';
    }
    return table;
}();

constexpr bool IsSeparator(char c) { return CharacterTable[static_cast<unsigned char>(c)].separator; }
constexpr int LetterPosition(char c) { return CharacterTable[static_cast<unsigned char>(c)].letter; }

// The value of the digit run from text[runStart] to the character before text[runEnd], which ends
// the run and has been examined: a zero written over it cuts the run out of the copy. A value that
// does not fit in 32 bits is held at INT32_MAX, which no setting or duration accepts, so a run
// never overflows and a long run never turns into a valid duration by wrapping around.
inline int32_t CutDigitRun(char *text, int32_t runStart, int32_t runEnd)
{
    constexpr int32_t Limit = INT32_MAX / 10;
    text[runEnd] = 0;
    int32_t value = 0;
    for (const char *digit = text + runStart; *digit; ++digit) {
        const int32_t d = *digit - '0';
        value = value < Limit || (value == Limit && d <= INT32_MAX % 10) ? value * 10 + d : INT32_MAX;
    }
    return value;
}

// Space, tab and the line breaks: what a user types between the parts of a note by mistake.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline bool OnlyBlanks(const char *text, int32_t start, int32_t end)
{
    for (int32_t i = start; i < end; ++i)
        if (!IsBlank(text[i]))
            return false;
    return true;
}

// Tells the listener of [start, end) without the separators it begins with; an empty span is no
// skip. The scratch zeros of cut digit runs are no separators, so they stay inside.
inline void ReportSkipped(const SkipListener *listener, const char *text, int32_t start, int32_t end, SkipReason reason)
{
    while (start < end && IsSeparator(text[start]))
        ++start;
    if (start < end)
        listener->skipped(listener->context, start, end, reason);
}
