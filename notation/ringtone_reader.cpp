// The frame of ReadRingtone: capture and upper-case the text, size the note array, choose the
// notation by counting colons, clean up.
#include "notation/ringtone_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/error_reports.h"
#include "notation/notations.h"

Note *NoteList = nullptr;

// The array's byte count travels as 32 bits. No 32-bit system holds a text long enough to reach
// this capacity; a 64-bit one might, and capping the capacity keeps the count bound and the size
// of the block in step.
constexpr int32_t MaxCapacity = (UINT32_MAX - sizeof(Note)) / sizeof(Note);

Note *ReadRingtone(HWND textBox, int32_t *count)
{
    NoteList = nullptr;
    *count = 0;
    const HWND owner = GetParent(textBox);

    // One below INT_MAX, so that the room with its terminating zero still fits an int.
    const int reported = std::clamp(GetWindowTextLengthA(textBox), 0, INT_MAX - 1);
    char *text = static_cast<char *>(AllocateOrReport(owner, static_cast<DWORD>(reported) + 1));
    if (!text)
        return nullptr;
    // A text box never copies more than the room it is given; the clamp and the zero make sure
    // that nothing later reads beyond the copy, whatever it answered.
    const int32_t length = std::clamp(GetWindowTextA(textBox, text, reported + 1), 0, reported);
    text[length] = 0;
    CharUpperA(text);

    const int32_t capacity = std::min(length / 2 + 1, MaxCapacity);
    if (length > 0)
        NoteList = static_cast<Note *>(AllocateOrReport(owner, static_cast<DWORD>(capacity + 1) * sizeof(Note)));
    if (!NoteList) {
        GlobalFree(text);
        return nullptr;
    }

    const char *firstColon = static_cast<const char *>(std::memchr(text, ':', length));
    const char *secondColon =
        firstColon ? static_cast<const char *>(std::memchr(firstColon + 1, ':', text + length - firstColon - 1))
                   : nullptr;
    const int32_t notes = secondColon ? ReadRtttlNotes(text, length, static_cast<int32_t>(firstColon - text),
                                                       static_cast<int32_t>(secondColon - text), NoteList, capacity)
                                      : ReadComposerNotes(text, length, NoteList, capacity);

    GlobalFree(text);
    *count = notes;
    return NoteList;
}
