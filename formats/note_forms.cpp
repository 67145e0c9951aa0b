#include "formats/note_forms.h"

#include <array>
#include <cstdlib>

namespace {

constexpr std::array<const char *, 12> NameTable{"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};

// Lengths as fractions of a whole note, Quarters / (4 x duration); the 4 cancels in comparisons.
struct Fraction {
    int64_t numerator, denominator;
};

bool Less(const Fraction &a, const Fraction &b) { return a.numerator * b.denominator < b.numerator * a.denominator; }

Fraction Distance(const NoteForm &form, const Note &note)
{
    const int64_t a = Quarters(form.dotted), b = form.duration, t = Quarters(note.dotted), u = note.duration;
    return {std::llabs(a * u - t * b), b * u};
}

NoteForm Nearest(const Note &note, std::span<const NoteForm> forms)
{
    NoteForm best = forms[0];
    for (const NoteForm &form : forms) {
        const Fraction d = Distance(form, note), bestDistance = Distance(best, note);
        const bool longer = Less({Quarters(best.dotted), best.duration}, {Quarters(form.dotted), form.duration});
        if (Less(d, bestDistance) || (!Less(bestDistance, d) && longer))
            best = form;
    }
    return best;
}

} // namespace

std::string DescribeNote(const std::vector<Note> &notes, size_t index)
{
    const Note &note = notes[index];
    std::string text = "note " + std::to_string(index + 1) + " (" + std::to_string(note.duration);
    if (IsSilent(note))
        text += "p";
    else
        text += std::string(NameTable[static_cast<size_t>(note.pitch)]);
    text += std::string(static_cast<size_t>(note.dotted), '.');
    if (!IsSilent(note))
        text += std::to_string(OctaveOf(note));
    return text + ")";
}

void FitNotes(std::vector<Note> *notes, const NoteRange &range, Findings *findings)
{
    ChangeTally moved, lengths;
    std::string firstMoved, firstLength;
    for (size_t i = 0; i < notes->size(); ++i) {
        Note &note = (*notes)[i];
        if (!IsSilent(note) && (OctaveOf(note) < range.lowestOctave || OctaveOf(note) > range.highestOctave)) {
            if (moved.count == 0)
                firstMoved = DescribeNote(*notes, i);
            moved.Add(static_cast<int64_t>(i));
            const int32_t octave = OctaveOf(note) < range.lowestOctave ? range.lowestOctave : range.highestOctave;
            note.octaveShift = 7 - octave;
        }
        bool held = range.forms.empty();
        for (const NoteForm &form : range.forms)
            held = held || (form.duration == note.duration && form.dotted == note.dotted);
        if (!held) {
            if (lengths.count == 0)
                firstLength = DescribeNote(*notes, i);
            lengths.Add(static_cast<int64_t>(i));
            const NoteForm form = Nearest(note, range.forms);
            note.duration = form.duration;
            note.dotted = form.dotted;
        }
    }
    const std::string where = std::string(range.format) + " has octaves " + std::to_string(range.lowestOctave) +
                              " to " + std::to_string(range.highestOctave);
    if (moved.count)
        AddNoteFinding(findings, FindingReason::OctaveMoved,
                       std::to_string(moved.count) + " note(s) moved by octaves into range (" + where + "), first " +
                           firstMoved);
    if (lengths.count)
        AddNoteFinding(findings, FindingReason::LengthChanged,
                       std::to_string(lengths.count) + " note(s) given the nearest length " + range.format +
                           " has, first " + firstLength);
}
