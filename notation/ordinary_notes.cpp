// The hot loops of the exact reading without a listener, in a file of their own so that a build
// for size can build them for speed: ordinary notes and tokens one after another, each in one go.
// Each takes a note as its notation's automaton does, without its states, and stops at the first
// that is no ordinary one, which the automaton then reads from its start.
#include <algorithm>

#include "notation/music_tables.h"
#include "notation/notations.h"

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsOctaveDigit(char c) { return c >= '4' && c <= '7'; }
constexpr bool IsDurationDigit(char c) { return c >= '1' && c <= '8'; }
constexpr int32_t PausePitch = 12;
// Positions 0..6 of PitchLetterTable (C to B) take a composer octave digit; H, - and P take none.
constexpr int FirstLetterWithoutOctave = 7;
constexpr int32_t NoOctaveShift = 10;

// Adds note as the automata's accept() does, past the working record writing the last one over, and
// passes the separators after text[end], where the note ends; returns where the next one starts,
// or length.
int32_t Add(const Note &note, const char *text, int32_t end, int32_t length, Note *notes, int32_t capacity,
            int32_t &count)
{
    notes[count] = note;
    if (count < capacity)
        ++count;
    if (end == length)
        return length;
    while (IsSeparator(text[++end])) {
    }
    return end;
}

} // namespace

// Each note duration digits (a valid duration) or none, a letter, sharps and dots, and an octave
// digit or none, up to a comma or the end, then separators. The digit run is not cut: no reading
// without a listener looks at it again.
int32_t ReadOrdinaryRtttlNotes(const char *text, int32_t i, int32_t length, int32_t defaultDuration,
                               int32_t defaultShift, Note *notes, int32_t capacity, int32_t &count)
{
    while (i < length) {
        int32_t at = i, duration = defaultDuration;
        char c = text[at];
        if (c >= '1' && c <= '8') {
            duration = c - '0';
            c = text[++at];
            if (IsDigit(c)) {
                duration = duration * 10 + (c - '0');
                c = text[++at];
            }
            if (!IsValidDuration(duration))
                return i;
        }
        const int letter = LetterPosition(c);
        if (letter < 0)
            return i;
        int32_t pitch = PitchLetterTable[letter].pitch, dotted = 0, shift = defaultShift;
        for (c = text[++at];; c = text[++at]) {
            if (c == '#')
                pitch = std::min(pitch + 1, PausePitch);
            else if (c == '.')
                dotted = 1;
            else
                break;
        }
        if (IsOctaveDigit(c)) {
            shift = 7 - (c - '0');
            c = text[++at];
        }
        if (c != ',' && at != length)
            return i;
        i = Add({duration, pitch, shift, dotted}, text, at, length, notes, capacity, count);
    }
    return i;
}

// Each token duration digits (a valid duration), a dot or none, sharps or none, a letter, and for C
// to B an octave digit, for H, - and P a separator or the end; then separators.
int32_t ReadOrdinaryComposerTokens(const char *text, int32_t i, int32_t length, Note *notes, int32_t capacity,
                                   int32_t &count)
{
    while (i < length) {
        int32_t at = i;
        char c = text[at];
        if (!IsDurationDigit(c))
            return i;
        int32_t duration = c - '0';
        c = text[++at];
        if (IsDurationDigit(c)) {
            duration = duration * 10 + (c - '0');
            c = text[++at];
        }
        if (!IsValidDuration(duration) || IsDurationDigit(c))
            return i;
        const int32_t dotted = c == '.';
        if (dotted)
            c = text[++at];
        // Any run of sharps is one sharp, as the automaton takes them.
        int32_t sharp = 0;
        for (; c == '#'; c = text[++at])
            sharp = 1;
        const int letter = LetterPosition(c);
        if (letter < 0)
            return i;
        c = text[++at];
        if (letter < FirstLetterWithoutOctave) {
            if (c < '1' || c > '3')
                return i;
            i = Add({duration, PitchLetterTable[letter].pitch + sharp, 3 - (c - '0'), dotted}, text, at, length, notes,
                    capacity, count);
        } else {
            if (!IsSeparator(c) && at != length)
                return i;
            i = Add({duration, PitchLetterTable[letter].pitch, NoOctaveShift, dotted}, text, at, length, notes, capacity,
                    count);
        }
    }
    return i;
}
