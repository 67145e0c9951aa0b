// check and fix: the reader's own findings, with their places, reasons and repairs.
#include <cstdio>

#include "cli/player_findings.h"
#include "cli/repairs.h"
#include "cli/ringtones.h"
#include "cli/streams.h"
#include "files/safe_file.h"
#include "sound/tone_renderer.h"

namespace {

constexpr size_t ShownSpan = 80;

// b= is no finding: the tempo is the player's to choose, and the summary names a b= that differs.
bool IsFinding(const Skip &skip) { return skip.reason != SkipReason::TempoSetting; }

// Text between double quotes, as C and JSON both read it: quotes, backslashes and control
// characters escaped. In JSON a byte that is not part of valid UTF-8 becomes U+FFFD.
std::string Quoted(const std::string &text, bool json)
{
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char escape[8];
        switch (c) {
        case '"': quoted += "\\\""; continue;
        case '\\': quoted += "\\\\"; continue;
        case '\n': quoted += "\\n"; continue;
        case '\r': quoted += "\\r"; continue;
        case '\t': quoted += "\\t"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, json ? "\\u%04x" : "\\x%02x", c);
            quoted += escape;
        } else if (c < 0x80 || !json) {
            quoted += static_cast<char>(c);
        } else {
            // One UTF-8 character: a lead byte and its continuation bytes, no overlong form.
            const int count = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
            bool valid = count > 0 && i + count < text.size() + 1;
            for (int k = 1; valid && k <= count; ++k)
                valid = i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            if (valid) {
                quoted.append(text, i, static_cast<size_t>(count) + 1);
                i += static_cast<size_t>(count);
            } else {
                quoted += "\\ufffd";
            }
        }
    }
    return quoted + "\"";
}

std::string Seconds(uint64_t samples)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(samples) / SampleRate);
    return text;
}

std::string NameOf(const Ringtone &ringtone) { return ringtone.text.substr(0, ringtone.text.find(':')); }

struct Totals {
    int findings = 0;
    int failed = 0;
};

void CheckText(const Options &options, const Ringtone &ringtone, const Reading &reading, Totals &totals,
               std::string &out, bool first)
{
    const int32_t tempo = TempoOf(options, reading);
    const uint64_t samples = RingtoneSampleCount(reading.notes, reading.count, tempo);
    const bool tempoDiffers = reading.textTempo >= 0 && reading.textTempo != tempo;
    Locator locator(ringtone);
    if ((options.format == ReportFormat::Json)) {
        out += first ? "\n" : ",\n";
        out += "    {\"input\": " + Quoted(ringtone.source, true) + ", \"line\": " + std::to_string(ringtone.line) +
               ", \"notation\": \"" + (reading.rtttl ? "rtttl" : "composer") + "\"";
        if (reading.rtttl)
            out += ", \"name\": " + Quoted(NameOf(ringtone), true);
        out += ", \"notes\": " + std::to_string(reading.count) + ", \"seconds\": " + Seconds(samples) +
               ", \"tempo\": " + std::to_string(tempo) + ", \"textTempo\": " +
               (reading.textTempo >= 0 ? std::to_string(reading.textTempo) : "null") + ",\n     \"skipped\": [";
    }
    bool firstSkip = true;
    for (const Skip &skip : reading.skips) {
        if (!IsFinding(skip))
            continue;
        ++totals.findings;
        const std::string span = ringtone.text.substr(static_cast<size_t>(skip.start),
                                                      static_cast<size_t>(skip.end - skip.start));
        const std::string repair = RepairOfSpan(span, skip.reason, reading.rtttl);
        // A long span (binary bytes, a text in another notation) is shown by its start.
        const std::string shown = span.size() > ShownSpan ? span.substr(0, ShownSpan) + "..." : span;
        if ((options.format == ReportFormat::Json)) {
            out += firstSkip ? "\n" : ",\n";
            out += "       {\"line\": " + std::to_string(ringtone.line + locator.Line(skip.start)) +
                   ", \"column\": " + std::to_string(locator.Column(skip.start)) + ", \"text\": " + Quoted(shown, true) +
                   ", \"length\": " + std::to_string(span.size()) +
                   ", \"reason\": \"" + SkipReasonKey(skip.reason) + "\", \"message\": " +
                   Quoted(SkipReasonText(skip.reason), true) +
                   ", \"repair\": " + (repair.empty() ? std::string("null") : Quoted(repair, true)) + "}";
        } else {
            out += locator.Place(skip.start) + ": skipped " + Quoted(shown, false) + ": " + SkipReasonText(skip.reason);
            if (!repair.empty())
                out += "; write " + Quoted(repair, false);
            out += '\n';
        }
        firstSkip = false;
    }
    if (reading.count == 0)
        ++totals.failed;
    if ((options.format == ReportFormat::Json)) {
        out += firstSkip ? "]}" : "\n     ]}";
        return;
    }
    out += PlaceOf(ringtone) + ": " +
           (reading.rtttl ? "RTTTL " + Quoted(NameOf(ringtone), false) : std::string("composer notation")) + ", ";
    if (reading.count == 0)
        out += "no notes";
    else
        out += std::to_string(reading.count) + (reading.count == 1 ? " note, " : " notes, ") + Seconds(samples) +
               " s at " + std::to_string(tempo) + " bpm";
    if (tempoDiffers)
        out += "; the text says b=" + std::to_string(reading.textTempo);
    out += '\n';
}

bool Flush(std::string &out)
{
    const bool written = WriteStandardOutput(out);
    if (!written)
        Complain("standard output: " + SystemText(GetLastError()));
    out.clear();
    return written;
}

} // namespace

int CheckCommand(const Options &options)
{
    if (options.player)
        return CheckForPlayerCommand(options);
    int unreadable = 0;
    const std::vector<Ringtone> ringtones = GatherRingtones(options, &unreadable);
    Totals totals;
    std::string out = (options.format == ReportFormat::Json) ? "{\n  \"ringtones\": [" : "";
    bool first = true;
    for (const Ringtone &ringtone : ringtones) {
        Reading reading;
        if (!ReadRingtone(ringtone, true, &reading)) {
            ++totals.failed;
            continue;
        }
        CheckText(options, ringtone, reading, totals, out, first);
        first = false;
        // Findings go out as they are made: a large collection is not held in memory twice.
        if (out.size() > (1 << 16) && !Flush(out))
            return ExitFailure;
    }
    if ((options.format == ReportFormat::Json))
        out += std::string(first ? "]" : "\n  ]") + ",\n  \"skipped\": " + std::to_string(totals.findings) +
               ", \"withoutNotes\": " + std::to_string(totals.failed) + ", \"unreadable\": " +
               std::to_string(unreadable) + "\n}\n";
    if (!Flush(out))
        return ExitFailure;
    return ExitStatusOf(unreadable, totals.findings + totals.failed);
}

int FixCommand(const Options &options)
{
    Options whole = options;
    whole.lines = false;
    int unreadable = 0;
    const std::vector<Ringtone> inputs = GatherRingtones(whole, &unreadable);
    if (inputs.empty())
        return ExitStatusOf(unreadable, 1);
    const std::string &text = inputs.front().text;
    std::string fixed;
    if (options.player) {
        fixed = WrittenForPlayer(*options.player, inputs.front(), text, options.lines);
    } else if (!options.lines) {
        fixed = RepairedText(text);
    } else {
        // Line by line, each line break kept as it was.
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            const bool last = end == std::string::npos;
            if (last)
                end = text.size();
            size_t contentEnd = end;
            if (!last && contentEnd > start && text[contentEnd - 1] == '\r')
                --contentEnd;
            fixed += RepairedText(text.substr(start, contentEnd - start));
            fixed.append(text, contentEnd, end - contentEnd + (last ? 0 : 1));
            start = end + 1;
        }
    }
    if (!options.hasOutput || options.output == "-") {
        if (WriteStandardOutput(fixed))
            return ExitSuccess;
        Complain("standard output: " + SystemText(GetLastError()));
        return ExitFailure;
    }
    const FilePiece pieces[] = {{fixed.data(), static_cast<DWORD>(fixed.size())}};
    const DWORD code = WriteFileSafely(options.output.c_str(), pieces, options.force);
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
        Complain(options.output + ": exists; give --force to replace it");
    else if (code != ERROR_SUCCESS)
        Complain(options.output + ": " + SystemText(code));
    return code == ERROR_SUCCESS ? ExitSuccess : ExitFailure;
}
