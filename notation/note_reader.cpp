#include "notation/note_reader.h"

#include <cstdio>
#include <cstring>

#include "notation/lenient_reader.h"
#include "notation/notations.h"

bool IsRtttlText(const char *text, int32_t length)
{
    const void *first = std::memchr(text, ':', static_cast<size_t>(length));
    if (!first)
        return false;
    const char *after = static_cast<const char *>(first) + 1;
    return std::memchr(after, ':', static_cast<size_t>(text + length - after)) != nullptr;
}

// Upper case by the rules the notations need: only a to z have another case in them.
static void UpperCase(char *text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (text[i] >= 'a' && text[i] <= 'z')
            text[i] = static_cast<char>(text[i] - ('a' - 'A'));
}

namespace {

constexpr bool IsPunctuation(char c)
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// Characters that no note of either notation uses: punctuation other than '#', '.', '_' and '-',
// and ':', which frames the settings.
bool IsStray(const char *text, int32_t start, int32_t end)
{
    for (int32_t i = start; i < end; ++i) {
        const char c = text[i];
        if (!IsPunctuation(c) || c == '#' || c == '.' || c == '_' || c == '-' || c == ':')
            return false;
    }
    return true;
}

// Between the reader and the caller's listener: a span the automaton gives up for a character it
// does not know gets the reason of the extension that would read it, when one would. The reader's
// copy stays whole while it listens, so the span is there to be read again.
struct Refiner {
    const SkipListener *listener;
    const char *text;
    bool rtttl;
};

SkipReason Refined(const Refiner &refiner, int32_t start, int32_t end, SkipReason reason)
{
    if (reason != SkipReason::UnknownCharacter)
        return reason;
    Note note;
    uint32_t used = 0;
    if (ReadLoneNote(refiner.text + start, end - start, refiner.rtttl, 4, 6, TextReading::Lenient, &note, &used)) {
        if (used & UsedUnderscore)
            return SkipReason::UnderscoreSharp;
        if (used & UsedFlat)
            return SkipReason::FlatNote;
        if (used & UsedSharpBefore)
            return SkipReason::SharpBeforeLetter;
        if (used & UsedDotAfterDuration)
            return SkipReason::DotAfterDuration;
        return reason;
    }
    return IsStray(refiner.text, start, end) ? SkipReason::StrayCharacter : reason;
}

template <TextReading Reading, bool Listening>
int32_t ReadIn(char *text, int32_t length, int32_t capacity, Note *notes, const SkipListener *listener,
               RtttlSettings *settings, uint32_t *used, int32_t firstColon, int32_t secondColon)
{
    if (secondColon >= 0)
        return ReadRtttlNotes<Listening, Reading>(text, length, firstColon, secondColon, notes, capacity, listener,
                                                  settings, used);
    return ReadComposerNotes<Listening, Reading>(text, length, notes, capacity, listener, used);
}

// The positions of the first two colons, -1 each when the text has none.
void FirstColons(const char *text, int32_t length, int32_t *first, int32_t *second)
{
    *first = *second = -1;
    const char *firstColon = static_cast<const char *>(std::memchr(text, ':', static_cast<size_t>(length)));
    if (!firstColon)
        return;
    const char *secondColon =
        static_cast<const char *>(std::memchr(firstColon + 1, ':', static_cast<size_t>(text + length - firstColon - 1)));
    if (!secondColon)
        return;
    *first = static_cast<int32_t>(firstColon - text);
    *second = static_cast<int32_t>(secondColon - text);
}

} // namespace

int32_t ReadNotes(char *text, int32_t length, Note *notes, const SkipListener *listener)
{
    UpperCase(text, length);
    const int32_t capacity = NoteCapacity(length);
    int32_t first, second;
    FirstColons(text, length, &first, &second);
    if (!listener)
        return ReadIn<TextReading::Exact, false>(text, length, capacity, notes, nullptr, nullptr, nullptr, first, second);
    Refiner refiner{listener, text, second >= 0};
    const SkipListener refining{[](void *context, int32_t start, int32_t end, SkipReason reason) {
                                    const Refiner &r = *static_cast<const Refiner *>(context);
                                    r.listener->skipped(r.listener->context, start, end, Refined(r, start, end, reason));
                                },
                                &refiner};
    return ReadIn<TextReading::Exact, true>(text, length, capacity, notes, &refining, nullptr, nullptr, first, second);
}

bool ReadLoneNote(const char *span, int32_t length, bool rtttl, int32_t duration, int32_t octave, TextReading reading,
                  Note *note, uint32_t *used)
{
    // ":D=512,O=8:" and the span, with the end's zero.
    constexpr int32_t Header = 16, Longest = 48;
    if (length <= 0 || length > Longest)
        return false;
    char text[Header + Longest + 1];
    int32_t at = 0;
    if (rtttl)
        at = std::snprintf(text, Header, ":D=%d,O=%d:", static_cast<int>(duration), static_cast<int>(octave));
    std::memcpy(text + at, span, static_cast<size_t>(length));
    const int32_t total = at + length;
    text[total] = 0;
    UpperCase(text, total);
    Note read[(Header + Longest) / 2 + 2];
    int skips = 0;
    const SkipListener counting{[](void *context, int32_t, int32_t, SkipReason) { ++*static_cast<int *>(context); },
                                &skips};
    uint32_t use = 0;
    const int32_t first = rtttl ? 0 : -1, second = rtttl ? at - 1 : -1;
    const int32_t count =
        reading == TextReading::Lenient
            ? ReadIn<TextReading::Lenient, true>(text, total, NoteCapacity(total), read, &counting, nullptr, &use, first, second)
            : ReadIn<TextReading::Exact, true>(text, total, NoteCapacity(total), read, &counting, nullptr, &use, first, second);
    if (count != 1 || skips != 0)
        return false;
    *note = read[0];
    *used = use;
    return true;
}

namespace {

constexpr bool IsSettingsCharacter(char c)
{
    return c == '=' || c == ',' || IsBlank(c) || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
}

} // namespace

bool LooksLikeSettings(const char *text, int32_t start, int32_t end)
{
    bool any = false;
    for (int32_t i = start; i < end; ++i) {
        if (!IsSettingsCharacter(text[i]))
            return false;
        any |= text[i] == '=';
    }
    return any;
}

bool ReadMelody(const char *text, int32_t length, Melody *melody, const SkipListener *listener)
{
    std::string copy(text, static_cast<size_t>(length));
    UpperCase(copy.data(), length);
    // The settings are the last section between two colons that holds key=value settings, so that
    // a name holding colons is read whole; without one, the first two colons frame them.
    int32_t first, second;
    FirstColons(copy.data(), length, &first, &second);
    if (second >= 0) {
        for (int32_t i = 0, colon = -1; i < length; ++i) {
            if (copy[static_cast<size_t>(i)] != ':')
                continue;
            if (colon >= 0 && LooksLikeSettings(copy.data(), colon + 1, i)) {
                first = colon;
                second = i;
            }
            colon = i;
        }
    }
    melody->name.clear();
    if (second >= 0) {
        // The name as written, its colons and the blanks around it left out.
        for (int32_t i = 0; i < first; ++i)
            if (text[i] != ':')
                melody->name += text[i];
        const size_t begin = melody->name.find_first_not_of(" \t\r\n");
        const size_t last = melody->name.find_last_not_of(" \t\r\n");
        melody->name = begin == std::string::npos ? std::string() : melody->name.substr(begin, last - begin + 1);
    }
    const int32_t capacity = NoteCapacity(length);
    melody->notes.resize(static_cast<size_t>(capacity) + 1);
    RtttlSettings settings;
    const int32_t count =
        listener ? ReadIn<TextReading::Lenient, true>(copy.data(), length, capacity, melody->notes.data(), listener,
                                                      &settings, nullptr, first, second)
                 : ReadIn<TextReading::Lenient, false>(copy.data(), length, capacity, melody->notes.data(), nullptr,
                                                       &settings, nullptr, first, second);
    melody->notes.resize(static_cast<size_t>(count));
    melody->bpm = settings.bpm;
    melody->repeats = settings.repeats;
    // Without s= the notes follow each other as the exact reading plays them, without a gap.
    melody->style = settings.style < 0 ? MelodyStyle::Continuous : static_cast<MelodyStyle>(settings.style);
    melody->volume = -1;
    return second >= 0;
}
