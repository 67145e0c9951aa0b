// Arbitrary text through fix's repairs and the lenient reading. fix only ever adds: every note read
// from the text is read from the repaired text, in order, with its value (a silent note as the C
// it means); a repaired text repairs to itself; each span's repair fits the span and keeps its
// line breaks. The lenient reading stays inside a Melody's range. The input's first byte picks
// fix's command line (--lines or not) for the rest, read as a file: there every line break of the
// input is one of the output (with --lines a split adds some), and fix(fix(x)) = fix(x) with the
// same findings left, which are what check finds in the file written. fuzz/repairs_seeds holds
// such files ('0' or '1' first): splits, blank lines, lone CRs.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/repairs.h"
#include "cli/ringtones.h"
#include "notation/lenient_reader.h"
#include "notation/note_reader.h"
#include "notation/repairs.h"

namespace {

std::vector<Note> Read(const std::string &text)
{
    std::string copy = text;
    std::vector<Note> notes(static_cast<size_t>(NoteCapacity(static_cast<int32_t>(text.size()))) + 1);
    notes.resize(static_cast<size_t>(ReadNotes(copy.data(), static_cast<int32_t>(copy.size()), notes.data(), nullptr)));
    return notes;
}

std::string Repaired(const std::string &text)
{
    const int32_t length = static_cast<int32_t>(text.size());
    std::string repaired = text;
    std::vector<Note> work(static_cast<size_t>(RepairWorkSize(length) / sizeof(Note)) + 1);
    repaired.resize(static_cast<size_t>(RepairText(repaired.data(), length, work.data())));
    return repaired;
}

bool Keeps(const Note &before, const Note &after)
{
    return std::memcmp(&before, &after, sizeof(Note)) == 0 ||
           (before.pitch == 12 && before.octaveShift != 10 && after.pitch == 0 &&
            after.octaveShift == before.octaveShift - 1 && after.duration == before.duration &&
            after.dotted == before.dotted);
}

// The same pitch and dots, or a silent note and the C it means, whatever the length and octave.
bool SamePitch(const Note &before, const Note &after)
{
    return before.dotted == after.dotted &&
           (before.pitch == after.pitch || (before.pitch == 12 && before.octaveShift != 10 && after.pitch == 0));
}

// With new settings (a colon left the name) the notes keep their pitches and dots; their lengths
// and octaves are the settings'.
bool KeepsAll(const std::vector<Note> &before, const std::vector<Note> &after, bool newSettings)
{
    size_t kept = 0;
    for (size_t i = 0; i < after.size() && kept < before.size(); ++i)
        if (newSettings ? SamePitch(before[kept], after[i])
                        : Keeps(before[kept], after[i]))
            ++kept;
    return kept == before.size();
}

bool InMelodyRange(const Note &note)
{
    return note.duration >= 1 && note.duration <= MaxMelodyDuration && note.pitch >= 0 && note.pitch <= 12 &&
           ((note.octaveShift >= MinOctaveShift && note.octaveShift <= MaxOctaveShift) || note.octaveShift == 10) &&
           note.dotted >= 0 && note.dotted <= 2;
}

struct Spans {
    const std::string *text;
    bool colonInName = false;
};

// The line breaks of text in order, as check counts lines: LF, CR LF or a lone CR.
std::vector<std::string> LineBreaks(const std::string &text)
{
    std::vector<std::string> breaks;
    for (const TextLine &line : LinesOf(text))
        if (line.breakLength)
            breaks.push_back(text.substr(line.start + line.length, line.breakLength));
    return breaks;
}

bool IsSubsequence(const std::vector<std::string> &part, const std::vector<std::string> &whole)
{
    size_t found = 0;
    for (size_t i = 0; i < whole.size() && found < part.size(); ++i)
        found += whole[i] == part[found];
    return found == part.size();
}

// fix of bytes as a file's (no zero byte in them), with --lines or not.
void FixAsFile(const std::string &bytes, bool lines)
{
    const TextFrame frame = FrameOf(bytes);
    const std::string text = bytes.substr(frame.bom.size(), bytes.size() - frame.bom.size() - frame.lineBreak.size());
    Options options;
    options.lines = lines;
    if (!lines) {
        // fix refuses a collection without --lines.
        int rtttl = 0;
        for (const TextLine &line : LinesOf(text))
            rtttl += IsRtttlText(text.data() + line.start, static_cast<int32_t>(line.length));
        if (rtttl > 1)
            return;
    }
    const FixedText once = FixText(options, text, frame);
    const std::vector<std::string> before = LineBreaks(text + frame.lineBreak), after = LineBreaks(once.text + frame.lineBreak);
    if (once.failed || (lines ? !IsSubsequence(before, after) : before != after))
        std::abort();
    // fix of the file written, as fix reads it.
    const std::string written = frame.bom + once.text + frame.lineBreak;
    const TextFrame read = FrameOf(written);
    const FixedText twice =
        FixText(options, written.substr(read.bom.size(), written.size() - read.bom.size() - read.lineBreak.size()), read);
    if (read.bom + twice.text + read.lineBreak != written || twice.repairs != 0 || twice.findings != once.findings ||
        twice.withoutNotes != once.withoutNotes)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 0 && !std::memchr(data + 1, 0, size - 1))
        FixAsFile(std::string(reinterpret_cast<const char *>(data) + 1, size - 1), data[0] & 1);

    // A text ends at its first NUL, as every face hands it over.
    const void *nul = std::memchr(data, 0, size);
    const std::string text(reinterpret_cast<const char *>(data), nul ? static_cast<const uint8_t *>(nul) - data : size);

    // Each span's repair alone, into a block exactly as long as the span.
    Spans spans{&text};
    std::string copy = text;
    std::vector<Note> notes(static_cast<size_t>(NoteCapacity(static_cast<int32_t>(text.size()))) + 1);
    const SkipListener listener{[](void *context, int32_t start, int32_t end, SkipReason reason) {
                                    const std::string &t = *static_cast<Spans *>(context)->text;
                                    std::vector<char> out(static_cast<size_t>(end - start));
                                    const int32_t length = RepairSpan(t.data(), static_cast<int32_t>(t.size()), start,
                                                                      end, reason, out.data());
                                    if (length > end - start || (length >= 0 && !HasRepair(reason)))
                                        std::abort();
                                    // A repair keeps every CR and LF; a split adds one LF.
                                    const auto breaks = [](const char *bytes, int32_t count) {
                                        return std::count_if(bytes, bytes + count,
                                                             [](char c) { return c == '\r' || c == '\n'; });
                                    };
                                    if (length >= 0 && breaks(out.data(), length) !=
                                                           breaks(t.data() + start, end - start) +
                                                               (reason == SkipReason::TwoRingtones))
                                        std::abort();
                                    static_cast<Spans *>(context)->colonInName |= reason == SkipReason::ColonInName;
                                },
                                &spans};
    ReadNotes(copy.data(), static_cast<int32_t>(copy.size()), notes.data(), &listener);

    // Only the colon-in-name repair removes a colon: a round may uncover one (a stray character
    // gone, the settings after the name are settings), so the count says whether one was made.
    const std::string repaired = Repaired(text);
    const bool colonsGone = std::count(repaired.begin(), repaired.end(), ':') < std::count(text.begin(), text.end(), ':');
    if (repaired.size() > text.size() || !KeepsAll(Read(text), Read(repaired), spans.colonInName || colonsGone) ||
        Repaired(repaired) != repaired)
        std::abort();

    Melody melody;
    ReadMelody(text.data(), static_cast<int32_t>(text.size()), &melody, nullptr);
    for (const Note &note : melody.notes)
        if (!InMelodyRange(note))
            std::abort();
    return 0;
}
