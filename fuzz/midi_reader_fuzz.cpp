// Arbitrary bytes as a MIDI file: the reader either fails with a failure finding or gives notes
// within the Melody's range, which the writer takes and the reader reads again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/midi.h"
#include "formats/note_forms.h"

static bool WithinMelodyRange(const Note &note)
{
    return note.duration >= 1 && note.duration <= MaxMelodyDuration && note.pitch >= 0 && note.pitch <= 12 &&
           note.octaveShift >= MinOctaveShift && note.octaveShift <= MaxOctaveShift && note.dotted >= 0 && note.dotted <= 2;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Melody melody;
    Findings findings;
    FormatOptions options;
    if (size > 0)
        options.channel = data[size - 1] % 17; // the last byte picks a channel, or all
    const bool read = ReadMidi(data, size, options, &melody, &findings);
    if (read == HasFailure(findings) || (read && melody.notes.empty()))
        std::abort();
    if (!read)
        return 0;
    for (const Note &note : melody.notes)
        if (!WithinMelodyRange(note))
            std::abort();
    std::vector<uint8_t> bytes;
    Findings again;
    Melody back;
    if (!WriteMidi(melody, {}, &bytes, &again) || !ReadMidi(bytes.data(), bytes.size(), {}, &back, &again))
        std::abort();
    return 0;
}
