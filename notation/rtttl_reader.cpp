// RTTTL notation: name, ':', settings, ':', notes. The name is not read; the settings give the
// default duration and octave; each note is read by the note automaton. With a listener, each
// setting or note that is left unread is told to it with the reason, found where the automaton
// gives the setting or note up.
#include <algorithm>
#include <cstring>

#include "notation/music_tables.h"
#include "notation/notations.h"

namespace {

enum class SettingState { AwaitKey, DurationKey, OctaveKey, DurationValue, OctaveValue, SkipSetting };
enum class NoteState { NoteStart, NoteDigits, NoteLetter, NoteOctave, SkipNote };

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsOctaveDigit(char c) { return c >= '4' && c <= '7'; }

constexpr int32_t PausePitch = 12;

struct Defaults {
    int32_t duration = 4;
    int32_t octave = 6;
};

constexpr bool IsOctave(int32_t value) { return value >= 4 && value <= 7; }

// An octave value of several digits ("o=44") names no octave. Like a value with a stray character,
// it is dropped and the default keeps its value; the setting after it is read as usual.
void SetDefaultOctave(Defaults &defaults, int32_t value)
{
    if (IsOctave(value))
        defaults.octave = value;
}

// The setting or note being skipped, for the listener: where it starts, why, and where the blank
// is that gave it up, if a blank did (-1 otherwise).
struct Skip {
    int32_t start = 0;
    SkipReason reason = SkipReason::UnknownCharacter;
    int32_t blank = -1;
};

// A setting given up at a blank counts as a blank inside it when only blanks follow up to its end.
SkipReason SettingReason(const char *text, const Skip &skip, int32_t end)
{
    return skip.blank >= 0 && OnlyBlanks(text, skip.blank, end) ? SkipReason::BlankInSetting : skip.reason;
}

// A note starts at text[i]: a letter, or duration digits and a letter.
bool StartsNote(const char *text, int32_t i, int32_t end)
{
    while (i < end && IsDigit(text[i]))
        ++i;
    return i < end && LetterPosition(text[i]) >= 0;
}

// Only what may end a note, an octave digit, sharps and dots, up to end, blanks between them.
bool OnlyNoteEnd(const char *text, int32_t i, int32_t end)
{
    for (; i < end; ++i)
        if (!IsOctaveDigit(text[i]) && text[i] != '#' && text[i] != '.' && !IsBlank(text[i]))
            return false;
    return true;
}

// A note given up at a blank or ';': blanks up to its comma are blanks inside it, blanks up to the
// end of the text are blanks after the last note; a second note behind the blanks or the ';' is a
// note behind a separator that should be a comma, and blanks before the rest of the note itself
// ("c 6", "c6 .") are blanks inside it. Anything else keeps the reason of the character given up at.
SkipReason NoteReason(const char *text, const Skip &skip, int32_t end, int32_t length)
{
    if (skip.blank < 0)
        return skip.reason;
    if (OnlyBlanks(text, skip.blank, end))
        return end == length ? SkipReason::TrailingBlanks : SkipReason::BlankInNote;
    int32_t next = skip.blank;
    bool semicolon = false;
    for (; next < end && (IsBlank(text[next]) || text[next] == ';'); ++next)
        semicolon |= text[next] == ';';
    if (StartsNote(text, next, end))
        return SkipReason::MissingComma;
    return !semicolon && OnlyNoteEnd(text, next, end) ? SkipReason::BlankInNote : skip.reason;
}

// Why a note is given up at c, the character after its letter (with sharps and dots) or after its
// octave digit.
void GiveUpNote(Skip &skip, char c, int32_t at, bool afterOctave)
{
    skip.blank = IsBlank(c) || c == ';' ? at : -1;
    skip.reason = IsDigit(c)                 ? SkipReason::InvalidOctave
                  : afterOctave && c == '.'  ? SkipReason::DotAfterOctave
                  : afterOctave && c == '#'  ? SkipReason::SharpAfterNote
                                             : SkipReason::UnknownCharacter;
}

// The settings section, text[firstColon + 1] up to the second colon.
template <bool Listening>
Defaults ReadSettings(char *text, int32_t firstColon, int32_t secondColon, const SkipListener *listener)
{
    Defaults defaults;
    SettingState state = SettingState::AwaitKey;
    int32_t valueStart = -1; // -1: the value has no digits yet
    int32_t keyStart = 0;
    Skip skip;
    // A setting given up at i: from its key to the next comma, which SkipSetting looks for.
    auto giveUp = [&](int32_t i, SkipReason reason) {
        if constexpr (Listening) {
            skip = {keyStart, reason, IsBlank(text[i]) ? i : -1};
        }
        state = SettingState::SkipSetting;
    };
    // A setting ended by the comma at i, whose value swallows the setting after it.
    auto swallow = [&](int32_t i, SkipReason reason) {
        if constexpr (Listening) {
            ReportSkipped(listener, text, keyStart, i, reason);
            skip = {i + 1, SkipReason::SwallowedSetting, -1};
        }
        state = SettingState::SkipSetting;
    };
    for (int32_t i = firstColon + 1; i < secondColon; ++i) {
        const char c = text[i];
        switch (state) {
        case SettingState::AwaitKey:
            if (IsSeparator(c))
                break;
            keyStart = i;
            state = c == 'D' ? SettingState::DurationKey : c == 'O' ? SettingState::OctaveKey : SettingState::SkipSetting;
            if constexpr (Listening) {
                if (state == SettingState::SkipSetting)
                    skip = {i, c == 'B' ? SkipReason::TempoSetting : SkipReason::UnknownSetting, -1};
            }
            break;
        case SettingState::OctaveKey:
        case SettingState::DurationKey: {
            const bool octave = state == SettingState::OctaveKey;
            if (c == '=') {
                valueStart = -1;
                state = octave ? SettingState::OctaveValue : SettingState::DurationValue;
            } else if (octave ? IsOctaveDigit(c) : IsDigit(c)) {
                valueStart = i;
                state = octave ? SettingState::OctaveValue : SettingState::DurationValue;
            } else if (c == ',') {
                if constexpr (Listening)
                    ReportSkipped(listener, text, keyStart, i, SkipReason::EmptySettingValue);
                state = SettingState::AwaitKey;
            } else {
                giveUp(i, octave && IsDigit(c) ? SkipReason::InvalidOctaveSetting : SkipReason::UnknownSetting);
                if constexpr (Listening) {
                    // "d =8": blanks between the key and its '=' or value.
                    int32_t next = i;
                    while (next < secondColon && IsBlank(text[next]))
                        ++next;
                    if (next > i && next < secondColon && (text[next] == '=' || IsDigit(text[next])))
                        skip = {keyStart, SkipReason::BlankInSetting, -1};
                }
            }
            break;
        }
        case SettingState::OctaveValue:
            if (IsOctaveDigit(c)) {
                if (valueStart < 0)
                    valueStart = i;
            } else if (c == ',' && valueStart >= 0) {
                const int32_t value = CutDigitRun(text, valueStart, i);
                if constexpr (Listening) {
                    if (!IsOctave(value))
                        ReportSkipped(listener, text, keyStart, i, SkipReason::InvalidOctaveSetting);
                }
                SetDefaultOctave(defaults, value);
                state = SettingState::AwaitKey;
            } else if (c == ',') {
                swallow(i, SkipReason::EmptySettingValue);
            } else {
                giveUp(i, SkipReason::InvalidOctaveSetting);
            }
            break;
        case SettingState::DurationValue:
            if (IsDigit(c)) {
                if (valueStart < 0)
                    valueStart = i;
            } else if (c == ',' && valueStart >= 0) {
                const int32_t value = CutDigitRun(text, valueStart, i);
                // An invalid duration restores 4 and swallows the setting after it.
                defaults.duration = IsValidDuration(value) ? value : 4;
                if (IsValidDuration(value))
                    state = SettingState::AwaitKey;
                else
                    swallow(i, SkipReason::InvalidDurationSetting);
            } else if (c == ',') {
                swallow(i, SkipReason::EmptySettingValue);
            } else {
                giveUp(i, SkipReason::InvalidDurationSetting);
            }
            break;
        case SettingState::SkipSetting:
            if (c == ',') {
                if constexpr (Listening)
                    ReportSkipped(listener, text, skip.start, i, SettingReason(text, skip, i));
                state = SettingState::AwaitKey;
            }
            break;
        }
    }
    // The second colon ends a value as a comma would.
    if (valueStart >= 0 && state == SettingState::OctaveValue) {
        const int32_t value = CutDigitRun(text, valueStart, secondColon);
        if constexpr (Listening) {
            if (!IsOctave(value))
                ReportSkipped(listener, text, keyStart, secondColon, SkipReason::InvalidOctaveSetting);
        }
        SetDefaultOctave(defaults, value);
    }
    if (valueStart >= 0 && state == SettingState::DurationValue) {
        const int32_t value = CutDigitRun(text, valueStart, secondColon);
        if constexpr (Listening) {
            if (!IsValidDuration(value))
                ReportSkipped(listener, text, keyStart, secondColon, SkipReason::InvalidDurationSetting);
        }
        defaults.duration = IsValidDuration(value) ? value : 4;
    }
    if constexpr (Listening) {
        const bool valueState = state == SettingState::OctaveValue || state == SettingState::DurationValue;
        if (state == SettingState::OctaveKey || state == SettingState::DurationKey || (valueState && valueStart < 0))
            ReportSkipped(listener, text, keyStart, secondColon, SkipReason::EmptySettingValue);
        if (state == SettingState::SkipSetting)
            ReportSkipped(listener, text, skip.start, secondColon, SettingReason(text, skip, secondColon));
    }
    return defaults;
}

} // namespace

template <bool Listening>
int32_t ReadRtttlNotes(char *text, int32_t length, int32_t firstColon, int32_t secondColon, Note *notes,
                       int32_t capacity, const SkipListener *listener)
{
    const Defaults defaults = ReadSettings<Listening>(text, firstColon, secondColon, listener);
    const int32_t defaultShift = 7 - defaults.octave;

    int32_t count = 0;
    Note *note = notes; // the record at index count, the note being read
    auto resetToDefaults = [&] {
        note->duration = defaults.duration;
        note->octaveShift = defaultShift;
        note->dotted = 0;
    };
    auto accept = [&] {
        if (count < capacity)
            note = notes + ++count;
        resetToDefaults();
    };

    resetToDefaults();
    NoteState state = NoteState::NoteStart;
    int32_t digitsStart = 0;
    Skip skip; // with a listener: skip.start is where the note being read starts
    // Up to and including the terminating zero at text[length], which closes the last note. A state
    // that stays put for a run of characters (separators, digits, sharps and dots, a skipped token)
    // takes the whole run at once; no separator, digit, '#', '.' or ',' is ever a zero, so the
    // runs stop at the end of the text by themselves.
    for (int32_t i = secondColon + 1; i <= length; ++i) {
        char c = text[i];
        switch (state) {
        case NoteState::NoteStart:
            while (IsSeparator(c))
                c = text[++i];
            if constexpr (Listening)
                skip = {i, c == '0' || c == '9' ? SkipReason::InvalidDuration : SkipReason::UnknownCharacter, -1};
            if (c >= '1' && c <= '8') {
                digitsStart = i;
                state = NoteState::NoteDigits;
            } else if (const int letter = LetterPosition(c); letter >= 0) {
                note->pitch = PitchLetterTable[letter].pitch;
                state = NoteState::NoteLetter;
            } else {
                state = NoteState::SkipNote;
            }
            break;
        case NoteState::NoteDigits:
            while (IsDigit(c))
                c = text[++i];
            state = NoteState::SkipNote;
            if (const int letter = LetterPosition(c); letter >= 0) {
                const int32_t duration = CutDigitRun(text, digitsStart, i);
                if (IsValidDuration(duration)) {
                    note->duration = duration;
                    note->pitch = PitchLetterTable[letter].pitch;
                    state = NoteState::NoteLetter;
                } else if constexpr (Listening) {
                    skip.reason = SkipReason::InvalidDuration;
                }
            } else if constexpr (Listening) {
                // "8," gives up at its comma, so the note after it is read past as well.
                if (c == ',' || i == length) {
                    ReportSkipped(listener, text, skip.start, i, SkipReason::DurationWithoutNote);
                    skip = {i + 1, SkipReason::SwallowedNote, -1};
                } else {
                    // "8 c": blanks between the duration and its letter.
                    int32_t next = i;
                    while (next < length && (text[next] == ' ' || text[next] == '\t'))
                        ++next;
                    skip.reason = next > i && LetterPosition(text[next]) >= 0 ? SkipReason::BlankInNote
                                                                              : SkipReason::UnknownCharacter;
                }
            }
            break;
        case NoteState::NoteLetter:
            for (;; c = text[++i]) {
                if (c == '#')
                    // Sharps beyond the pause are held at the pause: a sharp on B or H already
                    // gives it, so "p#" or "b##" stays the pause a user hears for "b#".
                    note->pitch = std::min(note->pitch + 1, PausePitch);
                else if (c == '.')
                    note->dotted = 1;
                else
                    break;
            }
            if (c == ',' || i == length) {
                accept();
                state = NoteState::NoteStart;
            } else if (IsOctaveDigit(c)) {
                note->octaveShift = 7 - (c - '0');
                state = NoteState::NoteOctave;
            } else {
                if constexpr (Listening)
                    GiveUpNote(skip, c, i, false);
                state = NoteState::SkipNote;
            }
            break;
        case NoteState::NoteOctave:
            if (c == ',' || i == length) {
                accept();
                state = NoteState::NoteStart;
            } else {
                if constexpr (Listening)
                    GiveUpNote(skip, c, i, true);
                state = NoteState::SkipNote;
            }
            break;
        case NoteState::SkipNote:
            if (const void *comma = std::memchr(text + i, ',', static_cast<size_t>(length - i))) {
                i = static_cast<int32_t>(static_cast<const char *>(comma) - text);
                if constexpr (Listening)
                    ReportSkipped(listener, text, skip.start, i, NoteReason(text, skip, i, length));
                resetToDefaults();
                state = NoteState::NoteStart;
            } else {
                i = length;
            }
            break;
        }
    }
    // A note given up at the last character, or skipped up to it, ends with the text.
    if constexpr (Listening) {
        if (state == NoteState::SkipNote)
            ReportSkipped(listener, text, skip.start, length, NoteReason(text, skip, length, length));
    }
    return count;
}

template int32_t ReadRtttlNotes<false>(char *, int32_t, int32_t, int32_t, Note *, int32_t, const SkipListener *);
template int32_t ReadRtttlNotes<true>(char *, int32_t, int32_t, int32_t, Note *, int32_t, const SkipListener *);
