#include "notation/note_reader.h"

#include <cstring>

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

int32_t ReadNotes(char *text, int32_t length, Note *notes, const SkipListener *listener)
{
    UpperCase(text, length);
    const int32_t capacity = NoteCapacity(length);
    const char *firstColon = static_cast<const char *>(std::memchr(text, ':', static_cast<size_t>(length)));
    const char *secondColon =
        firstColon ? static_cast<const char *>(std::memchr(firstColon + 1, ':', static_cast<size_t>(text + length - firstColon - 1)))
                   : nullptr;
    if (secondColon) {
        const int32_t first = static_cast<int32_t>(firstColon - text), second = static_cast<int32_t>(secondColon - text);
        return listener ? ReadRtttlNotes<true>(text, length, first, second, notes, capacity, listener)
                        : ReadRtttlNotes<false>(text, length, first, second, notes, capacity, nullptr);
    }
    return listener ? ReadComposerNotes<true>(text, length, notes, capacity, listener)
                    : ReadComposerNotes<false>(text, length, notes, capacity, nullptr);
}
