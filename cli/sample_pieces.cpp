#include "cli/sample_pieces.h"

#include <algorithm>

#include "sound/tone_renderer.h"

const uint8_t *FilledSineTable()
{
    static uint8_t table[SineTableSize];
    static const bool filled = (FillSineTable(table), true);
    (void)filled;
    return table;
}

namespace {

uint32_t LongestNote(const Note *notes, int32_t count, int32_t bpm)
{
    uint32_t longest = 0;
    for (int32_t i = 0; i < count; ++i)
        longest = std::max(longest, NoteSampleCount(notes[i], bpm));
    return longest;
}

} // namespace

uint32_t SamplePieceCapacity(const Note *notes, int32_t count, int32_t bpm)
{
    return std::max<uint32_t>(LongestNote(notes, count, bpm), WavPieceBytes);
}

DWORD StreamSamples(const Note *notes, int32_t count, int32_t bpm, MelodyStyle style, ByteSink sink)
{
    const uint32_t longest = LongestNote(notes, count, bpm);
    const uint32_t capacity = std::max<uint32_t>(longest, WavPieceBytes);
    // Room for the note after a piece too: a style's gap at a note's end depends on the next note.
    BYTE *buffer = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, static_cast<size_t>(capacity) + longest));
    if (!buffer)
        return ERROR_NOT_ENOUGH_MEMORY;
    DWORD code = ERROR_SUCCESS;
    // Each note sounds from its own start, so rendering a few notes at a time gives the same bytes.
    for (int32_t first = 0; first < count && code == ERROR_SUCCESS;) {
        int32_t last = first;
        uint32_t samples = 0;
        while (last < count && samples + NoteSampleCount(notes[last], bpm) <= capacity)
            samples += NoteSampleCount(notes[last++], bpm);
        const int32_t rendered = last - first + (last < count ? 1 : 0);
        RenderNotes(notes + first, rendered, bpm, FilledSineTable(), buffer);
        ApplyStyle(notes + first, rendered, bpm, style, FilledSineTable(), buffer);
        code = sink.take(sink.context, buffer, samples);
        first = last;
    }
    GlobalFree(buffer);
    return code;
}
