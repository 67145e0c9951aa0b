#include "export/composer_writer.h"

#include <array>
#include <cstdint>

#include "export/export_buffer.h"
#include "notation/music_tables.h"

// The sharp stands before the letter.
static constexpr std::array<const char *, 13> ComposerNameTable{
    "c", "#c", "d", "#d", "e", "f", "#f", "g", "#g", "a", "#a", "b", "-",
};

// One note and its space at out (or only measured, when out is null). Composer octaves count
// from octave 4 as "0" up to octave 7 as "3".
static int PutComposerNote(char *out, const Note &note)
{
    const bool pause = WrittenAsPause(note);
    int length = 0;
    const auto at = [&] { return out ? out + length : nullptr; };
    length += PutDecimal(at(), note.duration);
    if (note.dotted)
        length += PutText(at(), ".");
    length += PutText(at(), ComposerNameTable[pause ? 12 : note.pitch]);
    if (!pause)
        length += PutDecimal(at(), 3 - note.octaveShift);
    length += PutText(at(), " ");
    return length;
}

char *BuildComposerText(HWND textBox, int tempoIndex)
{
    int32_t count = 0;
    Note *notes = ReadNotesForExport(textBox, &count);
    if (!notes)
        return nullptr;

    char tempoLine[16];
    const int tempoLength = wsprintfA(tempoLine, "%d bpm\n\n", TempoTable[tempoIndex]);
    // Seven characters a note with its space and 15 for the tempo line, the final line feed and the
    // zero hold every note that the reader makes; a note beyond those limits still gets its room.
    DWORD notesLength = 0;
    for (int32_t i = 0; i < count; ++i)
        notesLength += static_cast<DWORD>(PutComposerNote(nullptr, notes[i]));
    const DWORD planned = static_cast<DWORD>(count) * 7 + 15;
    const DWORD needed = static_cast<DWORD>(tempoLength) + notesLength + 2;
    char *text = AllocateExportBuffer(textBox, notes, planned, needed);
    if (!text)
        return nullptr;

    char *out = text + PutText(text, tempoLine);
    for (int32_t i = 0; i < count; ++i)
        out += PutComposerNote(out, notes[i]);
    out[0] = '\n';
    out[1] = '\0';
    GlobalFree(notes);
    return text;
}
