// fix: the text with the repairs that have one meaning, everything else as it was: the name, the
// settings, every line break and the file's frame. A text of several RTTTL ringtones is repaired
// only line by line, so that no repair can join two of them.
#include <algorithm>

#include "cli/player_findings.h"
#include "cli/repairs.h"
#include "cli/ringtones.h"
#include "cli/streams.h"
#include "files/safe_file.h"
#include "notation/note_reader.h"

namespace {

constexpr size_t DiffContext = 3;

// The lines of a text as diff and patch see them: each up to and with its LF.
std::vector<std::string_view> DiffLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

void PutDiffLine(std::string &out, char mark, std::string_view line)
{
    out += mark;
    out += line;
    if (!line.ends_with('\n'))
        out += "\n\\ No newline at end of file\n";
}

std::string HunkRange(size_t start, size_t count)
{
    return std::to_string(count == 0 ? start : start + 1) + "," + std::to_string(count);
}

// A unified diff of two texts. fix keeps every line break, so line i of one is line i of the other
// and the hunks are the changed lines with their context; texts of different line counts (none that
// fix makes) would get one hunk of the whole.
std::string UnifiedDiff(const std::string &name, const std::string &from, const std::string &to)
{
    const std::vector<std::string_view> a = DiffLines(from), b = DiffLines(to);
    std::string out = "--- " + name + "\n+++ " + name + "\n";
    if (a.size() != b.size()) {
        out += "@@ -" + HunkRange(0, a.size()) + " +" + HunkRange(0, b.size()) + " @@\n";
        for (std::string_view line : a)
            PutDiffLine(out, '-', line);
        for (std::string_view line : b)
            PutDiffLine(out, '+', line);
        return out;
    }
    const size_t n = a.size();
    size_t i = 0;
    while (i < n) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        // A hunk from the context before this change to the context after the last change that
        // lies within twice the context of the one before it.
        const size_t start = i > DiffContext ? i - DiffContext : 0;
        size_t last = i;
        for (size_t k = i; k < n && k <= last + 2 * DiffContext; ++k)
            if (a[k] != b[k])
                last = k;
        const size_t end = std::min(n, last + DiffContext + 1);
        out += "@@ -" + HunkRange(start, end - start) + " +" + HunkRange(start, end - start) + " @@\n";
        for (size_t k = start; k < end;) {
            if (a[k] == b[k]) {
                PutDiffLine(out, ' ', a[k++]);
                continue;
            }
            size_t runEnd = k;
            while (runEnd < end && a[runEnd] != b[runEnd])
                ++runEnd;
            for (size_t r = k; r < runEnd; ++r)
                PutDiffLine(out, '-', a[r]);
            for (size_t r = k; r < runEnd; ++r)
                PutDiffLine(out, '+', b[r]);
            k = runEnd;
        }
        i = end;
    }
    return out;
}

std::string Plural(int count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

int FixCommand(const Options &options)
{
    Options whole = options;
    whole.lines = false;
    int unreadable = 0;
    const std::vector<Ringtone> inputs = GatherRingtones(whole, &unreadable, nullptr, false);
    if (inputs.empty())
        return ExitStatusOf(unreadable, 1);
    const Ringtone &input = inputs.front();
    const std::string &text = input.text;
    const std::vector<TextLine> lines = LinesOf(text);
    if (!options.lines) {
        int rtttl = 0;
        for (const TextLine &line : lines)
            rtttl += IsRtttlText(text.data() + line.start, static_cast<int32_t>(line.length));
        if (rtttl > 1)
            return UsageError(Command::Fix, input.source + ": holds " + std::to_string(rtttl) +
                                                " RTTTL ringtones, one a line: give --lines to repair each of "
                                                "them; nothing was written");
    }
    std::string fixed = input.frame.bom;
    FixedText after;
    if (options.player) {
        const WrittenForm form = WrittenForPlayer(options, *options.player, input, text, options.lines);
        fixed += form.text;
        after.repairs = std::max(0, form.before - form.after);
        after.findings = form.after;
    } else {
        after = FixText(options, text, input.frame);
        if (after.failed)
            return ExitFailure;
        fixed += after.text;
    }
    const int repairs = after.repairs;
    fixed += input.frame.lineBreak;
    const std::string original = input.frame.bom + text + input.frame.lineBreak;
    const bool changed = fixed != original;
    const bool dryRun = options.diff || options.checkOnly;
    const auto summary = [&] {
        std::string line = input.source + ": " + (dryRun ? "would make " : "") + Plural(repairs, "repair", "repairs") +
                           "; " + Plural(after.findings, "finding", "findings") +
                           (dryRun ? " would remain" : after.findings == 1 ? " remains" : " remain");
        if (after.withoutNotes > 0)
            line += "; " + Plural(after.withoutNotes, "ringtone", "ringtones") + " without notes";
        Complain(line);
    };
    if (options.checkOnly) {
        summary();
        return changed ? ExitFailure : ExitSuccess;
    }
    if (options.diff) {
        summary();
        if (changed && !WriteStandardOutput(UnifiedDiff(input.source, original, fixed))) {
            Complain("standard output: " + SystemText(GetLastError()));
            return ExitFailure;
        }
        return changed ? ExitFailure : ExitSuccess;
    }
    const int remaining = after.findings > 0 || after.withoutNotes > 0;
    // The count is said once the text is written: a write that fails made no repair.
    if (!options.hasOutput || options.output == "-") {
        if (WriteStandardOutput(fixed)) {
            summary();
            return ExitStatusOf(0, remaining);
        }
        Complain("standard output: " + SystemText(GetLastError()));
        return ExitFailure;
    }
    const FilePiece pieces[] = {{fixed.data(), static_cast<DWORD>(fixed.size())}};
    const DWORD code = WriteFileSafely(options.output.c_str(), pieces, options.force, NameRule::Followed, NameCoding::Utf8);
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
        Complain(options.output + ": exists; give --force to replace it");
    else if (code != ERROR_SUCCESS)
        Complain(options.output + ": " + SystemText(code));
    if (code == ERROR_SUCCESS)
        summary();
    return code == ERROR_SUCCESS ? ExitStatusOf(0, remaining) : ExitFailure;
}
