// The dialog's reader: captures the text box into a copy and sizes the note array, both from
// AllocateOrReport, then reads the copy with ReadNotes.
#include "app/dialog_reader.h"

#include <algorithm>
#include <climits>

#include "app/error_reports.h"
#include "notation/note_reader.h"

Note *NoteList = nullptr;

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

    if (length > 0)
        NoteList = static_cast<Note *>(
            AllocateOrReport(owner, static_cast<DWORD>(NoteCapacity(length) + 1) * sizeof(Note)));
    if (!NoteList) {
        GlobalFree(text);
        return nullptr;
    }
    const int32_t notes = ReadNotes(text, length, NoteList, nullptr);
    GlobalFree(text);
    *count = notes;
    return NoteList;
}
