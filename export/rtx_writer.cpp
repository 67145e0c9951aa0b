#include "export/rtx_writer.h"

#include <array>
#include <cstdint>

#include "export/export_buffer.h"
#include "notation/music_tables.h"


static constexpr std::array<const char *, 13> RtxNameTable{
    "c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b", "p",
};

// One note and its comma at out (or only measured, when out is null): the duration and the octave
// only where they differ from the defaults, the dot before the octave digit.
static int PutRtxNote(char *out, const Note &note, int32_t defaultDuration, int32_t defaultShift)
{
    const bool pause = WrittenAsPause(note);
    int length = 0;
    const auto at = [&] { return out ? out + length : nullptr; };
    if (note.duration != defaultDuration)
        length += PutDecimal(at(), note.duration);
    length += PutText(at(), RtxNameTable[pause ? 12 : note.pitch]);
    if (note.dotted)
        length += PutText(at(), ".");
    if (!pause && note.octaveShift != defaultShift)
        length += PutDecimal(at(), 7 - note.octaveShift);
    length += PutText(at(), ",");
    return length;
}

char *BuildRtxText(HWND textBox, int tempoIndex)
{
    int32_t count = 0;
    Note *notes = ReadNotesForExport(textBox, &count);
    if (!notes)
        return nullptr;

    std::array<int32_t, 32> durationCounts{};
    std::array<int32_t, 4> shiftCounts{};
    for (int32_t i = 0; i < count; ++i) {
        if (notes[i].duration >= 1 && notes[i].duration <= 32)
            ++durationCounts[notes[i].duration - 1];
        if (notes[i].octaveShift >= 0 && notes[i].octaveShift <= 3)
            ++shiftCounts[notes[i].octaveShift];
    }
    // A tie goes to the smaller number: the longer note, the higher octave.
    int32_t defaultDuration = 1;
    for (int32_t d = 2; d <= 32; ++d)
        if (durationCounts[d - 1] > durationCounts[defaultDuration - 1])
            defaultDuration = d;
    int32_t defaultShift = 0;
    for (int32_t s = 1; s <= 3; ++s)
        if (shiftCounts[s] > shiftCounts[defaultShift])
            defaultShift = s;

    char settings[32];
    const int settingsLength = wsprintfA(settings, "MyMelody:d=%d,o=%d,b=%d:", defaultDuration, 7 - defaultShift,
                                         TempoTable[tempoIndex]);
    // Seven characters a note with its comma and 24 for the settings hold every note that the
    // reader makes; a note beyond those limits still gets the room it is written with.
    DWORD notesLength = 0;
    for (int32_t i = 0; i < count; ++i)
        notesLength += static_cast<DWORD>(PutRtxNote(nullptr, notes[i], defaultDuration, defaultShift));
    const DWORD planned = static_cast<DWORD>(count) * 7 + 24;
    const DWORD needed = static_cast<DWORD>(settingsLength) + notesLength; // the last comma becomes the zero
    char *text = AllocateExportBuffer(textBox, notes, planned, needed);
    if (!text)
        return nullptr;

    char *out = text + PutText(text, settings);
    for (int32_t i = 0; i < count; ++i)
        out += PutRtxNote(out, notes[i], defaultDuration, defaultShift);
    out[-1] = '\0';
    GlobalFree(notes);
    return text;
}
