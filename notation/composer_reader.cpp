// Composer notation: header-less tokens such as "8#c2 4.- 16a1", each with its own duration and,
// for a note, its own octave digit. With a listener, each token that is left unread is told to it
// with the reason, found where the automaton gives the token up.
#include "notation/music_tables.h"
#include "notation/notations.h"

namespace {

enum class TokenState { TokenStart, TokenDigits, TokenDot, TokenLetter, SkipToken };

constexpr bool IsDurationDigit(char c) { return c >= '1' && c <= '8'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Positions 0..6 of PitchLetterTable (C to B) take an octave digit; H, - and P take none.
constexpr int FirstLetterWithoutOctave = 7;
constexpr int32_t NoOctaveShift = 10;

// Why a token whose letter held no octave digit is given up at c.
constexpr SkipReason OctaveReason(char c)
{
    return IsDigit(c) ? SkipReason::InvalidOctave : c == '#' ? SkipReason::SharpAfterNote : SkipReason::UnknownCharacter;
}

// Why a token is given up when the character held in place of its letter is none.
constexpr SkipReason HeldReason(char held)
{
    return held == '.' ? SkipReason::MisplacedDot : IsDigit(held) ? SkipReason::InvalidDuration : SkipReason::UnknownCharacter;
}

} // namespace

template <bool Listening>
int32_t ReadComposerNotes(char *text, int32_t length, Note *notes, int32_t capacity, const SkipListener *listener)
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
    // With a listener: where the token being read or skipped starts, and why it is skipped.
    int32_t tokenStart = 0;
    SkipReason reason = SkipReason::UnknownCharacter;
    auto report = [&](int32_t end, SkipReason why) {
        if constexpr (Listening)
            ReportSkipped(listener, text, tokenStart, end, why);
    };
    auto skipFrom = [&](int32_t start, SkipReason why) {
        if constexpr (Listening) {
            tokenStart = start;
            reason = why;
        }
        state = TokenState::SkipToken;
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
            if constexpr (Listening)
                tokenStart = i;
            if (IsDurationDigit(c)) {
                digitsStart = i;
                state = TokenState::TokenDigits;
            } else {
                skipFrom(i, IsDigit(c) ? SkipReason::InvalidDuration
                            : LetterPosition(c) >= 0 || c == '#' || c == '.' ? SkipReason::MissingDuration
                                                                             : SkipReason::UnknownCharacter);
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
            } else if (IsSeparator(c)) {
                report(i, SkipReason::InvalidDuration);
                state = TokenState::TokenStart;
            } else {
                skipFrom(tokenStart, SkipReason::InvalidDuration);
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
                } else if (IsSeparator(c)) {
                    // "8c 4d2": the separator is taken as the token's own, so the next is read past.
                    report(i, SkipReason::MissingOctave);
                    skipFrom(i + 1, SkipReason::SwallowedNote);
                } else if (i == length) {
                    report(i, SkipReason::MissingOctave);
                    state = TokenState::TokenStart;
                } else {
                    skipFrom(tokenStart, OctaveReason(c));
                }
            } else if (letter >= FirstLetterWithoutOctave) {
                if (IsSeparator(c) || i == length) {
                    note->pitch = PitchLetterTable[letter].pitch;
                    note->octaveShift = NoOctaveShift;
                    accept();
                    state = TokenState::TokenStart;
                } else {
                    skipFrom(tokenStart, IsDigit(c) ? SkipReason::OctaveOnPause : SkipReason::UnknownCharacter);
                }
            } else if (IsSeparator(held)) {
                // The duration's digits were followed by a separator (held at i - 1): "8 c2" is a
                // note with a blank inside, "8,c2" a duration without a note that swallows the next.
                if (IsSeparator(c)) {
                    report(i - 1, SkipReason::DurationWithoutNote);
                    state = TokenState::TokenStart;
                } else if ((held == ' ' || held == '\t') && (LetterPosition(c) >= 0 || c == '#')) {
                    skipFrom(tokenStart, SkipReason::BlankInNote);
                } else {
                    report(i - 1, SkipReason::DurationWithoutNote);
                    skipFrom(i, SkipReason::SwallowedNote);
                }
            } else if (IsSeparator(c)) {
                report(i, HeldReason(held));
                state = TokenState::TokenStart;
            } else {
                skipFrom(tokenStart, HeldReason(held));
            }
            break;
        }
        case TokenState::SkipToken:
            while (i < length && !IsSeparator(c))
                c = text[++i];
            if (IsSeparator(c)) {
                report(i, reason);
                state = TokenState::TokenStart;
            }
            break;
        }
    }
    // A token cut off by the end of the text: skipped up to it, or digits (with a dot or sharps)
    // that the end left without a letter.
    if constexpr (Listening) {
        if (state == TokenState::SkipToken)
            report(length, reason);
        else if (state == TokenState::TokenDot || state == TokenState::TokenLetter)
            report(length, SkipReason::DurationWithoutNote);
    }
    return count;
}

template int32_t ReadComposerNotes<false>(char *, int32_t, Note *, int32_t, const SkipListener *);
template int32_t ReadComposerNotes<true>(char *, int32_t, Note *, int32_t, const SkipListener *);
