// Composer notation: header-less tokens such as "8#c2 4.- 16a1", each with its own duration and,
// for a note, its own octave digit.
#include "notation/music_tables.h"
#include "notation/notations.h"

namespace {

enum class TokenState { TokenStart, TokenDigits, TokenDot, TokenLetter, SkipToken };

constexpr bool IsDurationDigit(char c) { return c >= '1' && c <= '8'; }

// Positions 0..6 of PitchLetterTable (C to B) take an octave digit; H, - and P take none.
constexpr int FirstLetterWithoutOctave = 7;
constexpr int32_t NoOctaveShift = 10;

} // namespace

int32_t ReadComposerNotes(char *text, int32_t length, Note *notes, int32_t capacity)
{
    int32_t count = 0;
    Note *note = notes; // the record at index count; every accepted token sets all four fields
    TokenState state = TokenState::TokenStart;
    int32_t digitsStart = 0;
    char held = 0; // the character that the next step decides on
    int32_t sharp = 0;
    auto accept = [&] {
        if (count < capacity)
            note = notes + ++count;
    };

    // Up to and including the terminating zero at text[length], the end. As in RTTTL notation, a
    // state that stays put for a run of characters takes the whole run at once; the runs stop at
    // the end of the text by themselves, since it is neither a separator nor a digit.
    for (int32_t i = 0; i <= length; ++i) {
        char c = text[i];
        switch (state) {
        case TokenState::TokenStart:
            while (IsSeparator(c))
                c = text[++i];
            if (IsDurationDigit(c)) {
                digitsStart = i;
                state = TokenState::TokenDigits;
            } else {
                state = TokenState::SkipToken;
            }
            break;
        case TokenState::TokenDigits: {
            while (IsDurationDigit(c))
                c = text[++i];
            const int32_t duration = CutDigitRun(text, digitsStart, i);
            if (IsValidDuration(duration)) {
                note->duration = duration;
                note->dotted = c == '.';
                sharp = 0;
                held = c;
                state = c == '.' ? TokenState::TokenDot : TokenState::TokenLetter;
            } else {
                state = IsSeparator(c) ? TokenState::TokenStart : TokenState::SkipToken;
            }
            break;
        }
        case TokenState::TokenDot:
            held = c;
            state = TokenState::TokenLetter;
            break;
        case TokenState::TokenLetter: {
            if (held == '#') {
                sharp = 1;
                held = c;
                break;
            }
            const int letter = LetterPosition(held);
            if (letter >= 0 && letter < FirstLetterWithoutOctave) {
                if (c >= '1' && c <= '3') {
                    note->pitch = PitchLetterTable[letter].pitch + sharp;
                    note->octaveShift = 3 - (c - '0');
                    accept();
                    state = TokenState::TokenStart;
                } else {
                    state = TokenState::SkipToken;
                }
            } else if (letter >= FirstLetterWithoutOctave) {
                if (IsSeparator(c) || i == length) {
                    note->pitch = PitchLetterTable[letter].pitch;
                    note->octaveShift = NoOctaveShift;
                    accept();
                    state = TokenState::TokenStart;
                } else {
                    state = TokenState::SkipToken;
                }
            } else {
                state = IsSeparator(c) ? TokenState::TokenStart : TokenState::SkipToken;
            }
            break;
        }
        case TokenState::SkipToken:
            while (i < length && !IsSeparator(c))
                c = text[++i];
            if (IsSeparator(c))
                state = TokenState::TokenStart;
            break;
        }
    }
    return count;
}
