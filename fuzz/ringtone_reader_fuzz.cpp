// Arbitrary text in the ringtone text box: the reader must stay inside its blocks and hand on only
// notes that every consumer can index its tables with. Read again with a listener, the same text
// gives the same notes, and the spans it is told are ordered, disjoint, non-empty and inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "notation/note_reader.h"
#include "app/dialog_reader.h"
#include "win32.h"

static HWND TextBox()
{
    static const HWND edit = [] {
        const HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
        return CreateWindowExA(0, "Edit", "", WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 200, 200, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(103)), nullptr, nullptr);
    }();
    return edit;
}

static bool WithinLimits(const Note &note)
{
    const bool shiftOk = (note.octaveShift >= 0 && note.octaveShift <= 3) || note.octaveShift == 10;
    return IsValidDuration(note.duration) && note.pitch >= 0 && note.pitch <= 12 && shiftOk &&
           (note.dotted == 0 || note.dotted == 1);
}

// The font configuration library keeps caches for the life of the process, grown as the edit
// control meets new scripts; they are no leaks of the reader's.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Before the first window: there is no display to fuzz on.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TextBox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A text box holds no NUL: the text ends at the first one.
    const void *nul = std::memchr(data, 0, size);
    const std::string text(reinterpret_cast<const char *>(data), nul ? static_cast<const uint8_t *>(nul) - data : size);
    const HWND box = TextBox();
    SetWindowTextA(box, text.c_str());

    int32_t count = -1;
    Note *notes = ReadRingtone(box, &count);
    const int32_t capacity = GetWindowTextLengthA(box) / 2 + 1;
    if (count < 0 || count > capacity || (!notes && count != 0) || (!notes && GetWindowTextLengthA(box) > 0))
        std::abort();
    for (int32_t i = 0; i < count; ++i)
        if (!WithinLimits(notes[i]))
            std::abort();

    // The text as the box holds it (line breaks as CR LF), read with a listener.
    std::string copy(static_cast<size_t>(GetWindowTextLengthA(box)) + 1, '\0');
    copy.resize(static_cast<size_t>(GetWindowTextA(box, copy.data(), static_cast<int>(copy.size()))));
    const int32_t length = static_cast<int32_t>(copy.size());
    std::vector<Note> told(static_cast<size_t>(NoteCapacity(length)) + 1);
    struct Spans {
        int32_t length;
        int32_t previousEnd = 0;
    } spans{length};
    const SkipListener listener{[](void *context, int32_t start, int32_t end, SkipReason reason) {
                                    auto *s = static_cast<Spans *>(context);
                                    if (start < s->previousEnd || end <= start || end > s->length ||
                                        static_cast<int>(reason) >= SkipReasonCount)
                                        std::abort();
                                    s->previousEnd = end;
                                },
                                &spans};
    if (ReadNotes(copy.data(), length, told.data(), &listener) != count ||
        (count > 0 && std::memcmp(told.data(), notes, static_cast<size_t>(count) * sizeof(Note)) != 0))
        std::abort();
    GlobalFree(notes);
    return 0;
}
