// The exact reading without a listener, in a file of its own so that a build for size can build it
// for speed: the notes of RTTTL text after its settings, and composer text whole, each note in one
// go, with no automaton states and nothing kept for a listener. Each gives the notes that its
// notation's automaton gives (the tests and the fuzz target read every text both ways); the cases
// below say which of the automaton's states each branch stands for.
#include <array>

#include "notation/music_tables.h"
#include "notation/notations.h"

namespace {

// Per byte, in either case: the reading takes the text as it is, not upper-cased.
struct ByteInfo {
    int8_t pitch = -1;        // a note letter's pitch, -1 for any other byte
    bool octaveless = false;  // H, - and P, which in composer notation take no octave digit
    bool separator = false;
};

inline constexpr std::array<ByteInfo, 256> ByteTable = [] {
    std::array<ByteInfo, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const int position = LetterPosition(static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c));
        if (position >= 0) {
            table[c].pitch = static_cast<int8_t>(PitchLetterTable[position].pitch);
            table[c].octaveless = position >= 7;
        }
        table[c].separator = IsSeparator(static_cast<char>(c));
    }
    return table;
}();

constexpr int32_t PausePitch = 12;
constexpr int32_t NoOctaveShift = 10;

constexpr bool InRange(unsigned c, char low, char high) { return c - static_cast<unsigned>(low) <= static_cast<unsigned>(high - low); }

// The automaton's accept(): past the working record, at notes + capacity, each note writes it over.
inline void Put(Note *&note, Note *full, int32_t duration, int32_t pitch, int32_t shift, int32_t dotted)
{
    *note = {duration, pitch, shift, dotted};
    note += note < full;
}

} // namespace

int32_t ReadExactRtttlNotes(const char *text, int32_t i, int32_t length, int32_t defaultDuration, int32_t defaultShift,
                            Note *notes, int32_t capacity)
{
    const auto *t = reinterpret_cast<const unsigned char *>(text);
    Note *note = notes, *const full = notes + capacity;
    for (;;) {
        while (ByteTable[t[i]].separator)
            ++i;
        if (i >= length)
            break;
        int32_t at = i, duration = defaultDuration;
        unsigned c = t[at];
        if (InRange(c, '1', '8')) {
            // NoteDigits: any run of digits. Only one or two make a valid duration, as the run
            // starts at 1 to 8.
            duration = static_cast<int32_t>(c - '0');
            c = t[++at];
            if (InRange(c, '0', '9')) {
                duration = duration * 10 + static_cast<int32_t>(c - '0');
                for (c = t[++at]; InRange(c, '0', '9'); c = t[++at])
                    duration = 0;
            }
            if (ByteTable[c].pitch < 0) {
                // No letter: "8," gives up at its comma, and so the note after it is skipped too.
                if (c == ',' && at < length)
                    ++at;
                goto skip;
            }
            if (!IsValidDuration(duration))
                goto skip;
        }
        {
            // NoteLetter: sharps beyond the pause are held at the pause; any dots are one.
            int32_t pitch = ByteTable[c].pitch, dotted = 0, shift = defaultShift;
            if (pitch < 0)
                goto skip;
            for (c = t[++at];; c = t[++at]) {
                if (c == '#')
                    pitch = pitch < PausePitch ? pitch + 1 : PausePitch;
                else if (c == '.')
                    dotted = 1;
                else
                    break;
            }
            // NoteOctave: a comma or the end after it, or the note is given up.
            if (InRange(c, '4', '7')) {
                shift = static_cast<int32_t>('7' - c);
                c = t[++at];
            }
            if (c != ',' && at != length)
                goto skip;
            Put(note, full, duration, pitch, shift, dotted);
            if (at >= length)
                break;
            i = at + 1;
            continue;
        }
    skip:
        // SkipNote: up to the next comma, after which the next note starts; none, and the text ends.
        while (at < length && t[at] != ',')
            ++at;
        if (at >= length)
            break;
        i = at + 1;
    }
    return static_cast<int32_t>(note - notes);
}

int32_t ReadExactComposerNotes(const char *text, int32_t length, Note *notes, int32_t capacity)
{
    const auto *t = reinterpret_cast<const unsigned char *>(text);
    Note *note = notes, *const full = notes + capacity;
    int32_t i = 0;
    for (;;) {
        while (ByteTable[t[i]].separator)
            ++i;
        if (i >= length)
            break;
        int32_t at = i;
        unsigned c = t[at];
        if (!InRange(c, '1', '8'))
            goto skip;
        {
            // TokenDigits: a run of 1 to 8; one or two of them make a valid duration.
            int32_t duration = static_cast<int32_t>(c - '0');
            c = t[++at];
            if (InRange(c, '1', '8')) {
                duration = duration * 10 + static_cast<int32_t>(c - '0');
                for (c = t[++at]; InRange(c, '1', '8'); c = t[++at])
                    duration = 0;
            }
            // Given up at a separator, the token ends there; at anything else it is skipped: both
            // are what skipping from here does.
            if (!IsValidDuration(duration))
                goto skip;
            // TokenDot: the character after the dot is held, whatever it is. TokenLetter decides
            // on the held character and the one after it, c.
            const int32_t dotted = c == '.';
            unsigned held = c;
            if (dotted)
                held = t[++at];
            if (++at > length)
                break;
            c = t[at];
            // Any run of sharps before the letter is one sharp.
            int32_t sharp = 0;
            while (held == '#') {
                sharp = 1;
                held = c;
                if (++at > length)
                    goto done;
                c = t[at];
            }
            const ByteInfo letter = ByteTable[held];
            if (letter.pitch >= 0 && !letter.octaveless) {
                if (InRange(c, '1', '3')) {
                    Put(note, full, duration, letter.pitch + sharp, static_cast<int32_t>('3' - c), dotted);
                    i = at + 1;
                    continue;
                }
                // "8c 4d2": the separator is taken as the token's own, so the next is skipped.
                if (ByteTable[c].separator)
                    ++at;
            } else if (letter.pitch >= 0 && (ByteTable[c].separator || at == length)) {
                Put(note, full, duration, letter.pitch, NoOctaveShift, dotted);
                if (at >= length)
                    break;
                i = at + 1;
                continue;
            }
            // Anything else: the token ends at the separator c, or is skipped from c on.
        }
    skip:
        // SkipToken: up to the next separator, after which the next token starts.
        while (at < length && !ByteTable[t[at]].separator)
            ++at;
        if (at >= length)
            break;
        i = at + 1;
    }
done:
    return static_cast<int32_t>(note - notes);
}
