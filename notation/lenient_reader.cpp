#include "notation/lenient_reader.h"

#include <string>

#include "notation/notations.h"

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
    // A composer text's tempo line gives the tempo, and is no notes.
    int32_t tempo = 0;
    if (second < 0) {
        const int32_t lineEnd = TempoLineEnd(copy.data(), length);
        for (int32_t i = 0; i < lineEnd; ++i) {
            if (copy[static_cast<size_t>(i)] >= '0' && copy[static_cast<size_t>(i)] <= '9')
                tempo = tempo * 10 + (copy[static_cast<size_t>(i)] - '0');
            copy[static_cast<size_t>(i)] = ' ';
        }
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
    melody->bpm = second < 0 ? tempo : settings.bpm;
    melody->repeats = settings.repeats;
    // Without s= the notes follow each other as the exact reading plays them, without a gap.
    melody->style = settings.style < 0 ? MelodyStyle::Continuous : static_cast<MelodyStyle>(settings.style);
    melody->volume = -1;
    return second >= 0;
}
