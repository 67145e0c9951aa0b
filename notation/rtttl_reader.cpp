// RTTTL notation: name, ':', settings, ':', notes. The name is not read; the settings give the
// default duration and octave; each note is read by the note automaton.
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

// An octave value of several digits ("o=44") names no octave. Like a value with a stray character,
// it is dropped and the default keeps its value; the setting after it is read as usual.
void SetDefaultOctave(Defaults &defaults, int32_t value)
{
    if (value >= 4 && value <= 7)
        defaults.octave = value;
}

// The settings section, text[firstColon + 1] up to the second colon.
Defaults ReadSettings(char *text, int32_t firstColon, int32_t secondColon)
{
    Defaults defaults;
    SettingState state = SettingState::AwaitKey;
    int32_t valueStart = -1; // -1: the value has no digits yet
    for (int32_t i = firstColon + 1; i < secondColon; ++i) {
        const char c = text[i];
        switch (state) {
        case SettingState::AwaitKey:
            if (IsSeparator(c))
                break;
            state = c == 'D' ? SettingState::DurationKey : c == 'O' ? SettingState::OctaveKey : SettingState::SkipSetting;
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
            } else {
                state = c == ',' ? SettingState::AwaitKey : SettingState::SkipSetting;
            }
            break;
        }
        case SettingState::OctaveValue:
            if (IsOctaveDigit(c)) {
                if (valueStart < 0)
                    valueStart = i;
            } else if (c == ',' && valueStart >= 0) {
                SetDefaultOctave(defaults, CutDigitRun(text, valueStart, i));
                state = SettingState::AwaitKey;
            } else {
                state = SettingState::SkipSetting;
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
                state = IsValidDuration(value) ? SettingState::AwaitKey : SettingState::SkipSetting;
            } else {
                state = SettingState::SkipSetting;
            }
            break;
        case SettingState::SkipSetting:
            if (c == ',')
                state = SettingState::AwaitKey;
            break;
        }
    }
    // The second colon ends a value as a comma would.
    if (valueStart >= 0 && state == SettingState::OctaveValue)
        SetDefaultOctave(defaults, CutDigitRun(text, valueStart, secondColon));
    if (valueStart >= 0 && state == SettingState::DurationValue) {
        const int32_t value = CutDigitRun(text, valueStart, secondColon);
        defaults.duration = IsValidDuration(value) ? value : 4;
    }
    return defaults;
}

} // namespace

int32_t ReadRtttlNotes(char *text, int32_t length, int32_t firstColon, int32_t secondColon, Note *notes,
                       int32_t capacity)
{
    const Defaults defaults = ReadSettings(text, firstColon, secondColon);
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
                state = NoteState::SkipNote;
            }
            break;
        case NoteState::NoteOctave:
            if (c == ',' || i == length) {
                accept();
                state = NoteState::NoteStart;
            } else {
                state = NoteState::SkipNote;
            }
            break;
        case NoteState::SkipNote:
            if (const void *comma = std::memchr(text + i, ',', static_cast<size_t>(length - i))) {
                i = static_cast<int32_t>(static_cast<const char *>(comma) - text);
                resetToDefaults();
                state = NoteState::NoteStart;
            } else {
                i = length;
            }
            break;
        }
    }
    return count;
}
