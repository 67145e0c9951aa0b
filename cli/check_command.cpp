// check: the reader's own findings, with their places, reasons and repairs, in the form of
// compilers and linters or as one JSON document whose shape docs/check-report.schema.json gives.
#include <cstdio>

#include "cli/batch_progress.h"
#include "cli/configuration.h"
#include "cli/finding_tally.h"
#include "cli/report_text.h"
#include "cli/sarif_report.h"
#include "cli/format_findings.h"
#include "cli/player_findings.h"
#include "cli/repairs.h"
#include "cli/ringtones.h"
#include "cli/streams.h"
#include "sound/tone_renderer.h"

namespace {

constexpr size_t ShownSpan = 80;
// The JSON document's version: raised whenever a field changes its meaning or goes.
constexpr int ReportVersion = 1;

// A players' rule in words, by its name.
std::string_view RuleInWords(std::string_view key)
{
    for (const auto &row : PlayerRuleTable)
        if (key == row.key)
            return row.text;
    return {};
}



struct Totals {
    FindingTally rules; // the reasons of SARIF's results
    bool anyResult = false;
    FindingTally tally; // what the lines report, for --statistics and --count
    int suppressed = 0;  // findings that a comment ignores
    int findings = 0;
    int withoutNotes = 0;
    int failed = 0; // no notes, or no memory to read
    int formatFindings = 0; // what a format's reader changed
};

std::string JsonNumber(int64_t value) { return std::to_string(value); }

// Columns in characters, as SARIF counts them, from the byte columns of findings in the text's
// order: counted on from the last one on the same line.
struct CharacterColumns {
    int32_t line = -1, offset = 0, column = 1;
    int32_t At(const std::string &text, int32_t start, int32_t byteLine, int32_t byteColumn)
    {
        if (byteLine != line) {
            line = byteLine;
            offset = start - (byteColumn - 1);
            column = 1;
        }
        for (; offset < start; ++offset)
            column += (static_cast<unsigned char>(text[static_cast<size_t>(offset)]) & 0xC0) != 0x80;
        return column;
    }
};

// A finding's line of the linter form as SARIF's message: without its severity and its name.
std::string SarifMessage(std::string line)
{
    for (const char *severity : {"warning: ", "note: ", "error: "})
        if (line.starts_with(severity)) {
            line.erase(0, std::string_view(severity).size());
            break;
        }
    if (const size_t name = line.rfind(" ["); name != std::string::npos && line.ends_with("]"))
        line.resize(name);
    return line;
}

void SarifFinding(Totals &totals, std::string &out, const std::string &rule, std::string_view words, SarifLevel level,
                  const std::string &message, const SarifPlace &place, bool suppressed)
{
    Tally(totals.rules, rule, words);
    out += SarifResult(!totals.anyResult, rule, level, message, place, suppressed);
    totals.anyResult = true;
}

std::string NotationOf(const Reading &reading)
{
    return reading.format ? std::string(reading.format->name) : reading.rtttl ? "rtttl" : "composer";
}

// What a format's reader changed or stopped at: lines as the skips' are, or JSON's "findings" (none
// for a text, which has its skips).
void ReportFormatFindings(const Options &options, const Ringtone &ringtone, const Reading &reading, Totals &totals,
                          std::string &out)
{
    const bool json = options.format == ReportFormat::Json;
    totals.formatFindings += static_cast<int>(reading.findings.size());
    for (const Finding &finding : reading.findings)
        Tally(totals.tally, FindingReasonKey(finding.reason));
    if (options.format == ReportFormat::Sarif) {
        for (const Finding &finding : reading.findings)
            SarifFinding(totals, out, FindingReasonKey(finding.reason), {},
                         IsFailure(finding.reason) ? SarifLevel::Error : SarifLevel::Warning, finding.message,
                         {ringtone.source, finding.line > 0 ? ringtone.line + finding.line - 1 : 0, finding.column},
                         false);
        return;
    }
    if (!json) {
        out += FindingLines(reading.findings, ringtone, {}, false);
        return;
    }
    out += ",\n     \"findings\": [";
    for (size_t i = 0; i < reading.findings.size(); ++i) {
        const Finding &finding = reading.findings[i];
        out += std::string(i ? ",\n" : "\n") + "       {\"line\": " +
               JsonNumber(finding.line > 0 ? ringtone.line + finding.line - 1 : 0) + ", \"column\": " +
               JsonNumber(finding.column) + ", \"reason\": \"" + FindingReasonKey(finding.reason) +
               "\", \"error\": " + (IsFailure(finding.reason) ? "true" : "false") +
               ", \"message\": " + Quoted(finding.message, true) + "}";
    }
    out += reading.findings.empty() ? "]" : "\n     ]";
}

bool Flush(std::string &out)
{
    const bool written = WriteStandardOutput(out);
    if (!written)
        Complain("standard output: " + SystemText(GetLastError()));
    out.clear();
    return written;
}

// Findings go out as they are made, a long ringtone's too: what is held stays a few lines, however
// many there are. False when standard output failed.
constexpr size_t HeldOutput = 1 << 16;

// One finding as check reports it: a span the reader skipped, or with --for what the player would
// not read as meant.
struct ReportedFinding {
    int32_t start, end;
    std::string reason;  // the name in JSON's "reason"
    std::string message; // JSON's "message"
    std::string repair;  // empty: none
    std::string line;    // what follows "FILE:LINE:COLUMN: " in a line of the linter form
    bool note = false;   // passed over by every player: it fails nothing
    bool suppressed = false; // a "zelvan: ignore" comment ignores it: in JSON alone, marked so
};

// Each finding of the ringtone handed to visit as it is made; false when visit returned false.
template <typename Visit>
bool ForEachFinding(const Options &options, const Ringtone &ringtone, const Reading &reading, Visit visit)
{
    if (options.player) {
        // The player's findings, of the text as written.
        const PlayerDialect &player = *options.player;
        const PlayerTextFindings findings = CheckTextForPlayer(player, ringtone.text);
        for (const PlayerFinding &finding : findings.own)
            if (Reported(options, finding.rule) &&
                !visit(ReportedFinding{finding.start, finding.end, PlayerRuleKey(finding.rule),
                                       std::string(PlayerRuleText(finding.rule)) + ": " +
                                           WhatPlayerDoes(player, findings, finding),
                                       finding.lost ? std::string() : finding.form,
                                       "warning: " + PlayerFindingMessage(player, ringtone.text, findings, finding, false),
                                       false,
                                       ringtone.suppressed.all || ringtone.suppressed.rules[static_cast<size_t>(finding.rule)]}))
                return false;
        return true;
    }
    const SpanRepairs repairs = SpanRepairsOf(ringtone.text);
    for (const Skip &skip : reading.skips) {
        if (!IsFinding(options, skip.reason))
            continue;
        const std::string span = ringtone.text.substr(static_cast<size_t>(skip.start),
                                                      static_cast<size_t>(skip.end - skip.start));
        const std::string repair = RepairOfSpan(repairs, skip.start, skip.end, skip.reason);
        // A long span (binary bytes, a text in another notation) is shown by its start.
        const std::string shown = span.size() > ShownSpan ? span.substr(0, ShownSpan) + "..." : span;
        // What is read all the same says so; what every player passes over is a note.
        const FindingKind kind = KindOf(skip.reason);
        std::string line = std::string(kind == FindingKind::Note      ? "note: "
                                       : kind == FindingKind::Skipped ? "warning: skipped "
                                                                      : "warning: read ") +
                           Quoted(shown, false) + ": " + SkipReasonText(skip.reason);
        if (!repair.empty())
            line += "; write " + Quoted(repair, false);
        line += std::string(" [") + SkipReasonKey(skip.reason) + "]";
        if (!visit(ReportedFinding{skip.start, skip.end, SkipReasonKey(skip.reason), SkipReasonText(skip.reason), repair,
                                   std::move(line), kind == FindingKind::Note,
                                   ringtone.suppressed.all || ringtone.suppressed.reasons[static_cast<size_t>(skip.reason)]}))
            return false;
    }
    return true;
}

bool ReportRingtone(const Options &options, const Ringtone &ringtone, const Reading &reading, Totals &totals,
                    std::string &out, bool first)
{
    const bool json = options.format == ReportFormat::Json;
    const bool sarif = options.format == ReportFormat::Sarif;
    const int32_t tempo = TempoOf(options, reading);
    const uint64_t samples = RingtoneSampleCount(reading.notes, reading.count, tempo);
    Locator locator(ringtone);
    if (json) {
        out += first ? "\n" : ",\n";
        out += "    {" + TextMember("input", ringtone.source) + ", \"line\": " + JsonNumber(ringtone.line) +
               ", \"notation\": \"" + NotationOf(reading) + "\", " + TextMember("name", RingtoneName(ringtone, reading)) +
               ", \"notes\": " + JsonNumber(reading.count) + ", \"seconds\": " + Seconds(samples) +
               ", \"tempo\": " + JsonNumber(tempo) + ", \"textTempo\": " +
               (reading.textTempo >= 0 ? JsonNumber(reading.textTempo) : "null") + ",\n     \"skipped\": [";
    }
    bool firstSkip = true;
    int found = 0;
    CharacterColumns characters;
    const bool written = ForEachFinding(options, ringtone, reading, [&](const ReportedFinding &r) {
        // Suppressed, a finding counts nowhere and only JSON and SARIF list it.
        if (r.suppressed && !json && !sarif)
            return true;
        if (r.suppressed)
            ++totals.suppressed;
        else
            totals.findings += !r.note;
        found += !r.note && !r.suppressed;
        // A note is no finding: --count and --statistics, as the status, leave it out.
        if (!r.note && !r.suppressed && options.player)
            Tally(totals.tally, std::string(options.player->key) + ":" + r.reason, RuleInWords(r.reason));
        else if (!r.note && !r.suppressed)
            Tally(totals.tally, r.reason, r.message);
        if (sarif) {
            const int32_t line = locator.Line(r.start), column = locator.Column(r.start);
            SarifFinding(totals, out, options.player ? std::string(options.player->key) + ":" + r.reason : r.reason,
                         options.player ? RuleInWords(r.reason) : std::string_view(r.message),
                         r.note ? SarifLevel::Note : SarifLevel::Warning, SarifMessage(r.line),
                         {ringtone.source, ringtone.line + line, characters.At(ringtone.text, r.start, line, column)},
                         r.suppressed);
        } else if (json) {
            const std::string span = ringtone.text.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.end - r.start));
            const std::string shown = span.size() > ShownSpan ? span.substr(0, ShownSpan) + "..." : span;
            out += firstSkip ? "\n" : ",\n";
            out += "       {\"line\": " + JsonNumber(ringtone.line + locator.Line(r.start)) +
                   ", \"column\": " + JsonNumber(locator.Column(r.start)) + ", " + TextMember("text", shown) +
                   ", \"length\": " + JsonNumber(static_cast<int64_t>(span.size())) + ", \"reason\": \"" + r.reason +
                   "\", \"message\": " + Quoted(r.message, true) +
                   ", \"repair\": " + (r.repair.empty() ? std::string("null") : Quoted(r.repair, true)) +
                   ", \"suppressed\": " + (r.suppressed ? "true" : "false") + "}";
        } else {
            out += locator.Place(r.start) + ": " + r.line + "\n";
        }
        firstSkip = false;
        return out.size() <= HeldOutput || Flush(out);
    });
    if (!written)
        return false;
    if (json)
        out += firstSkip ? "]" : "\n     ]";
    if (!options.player)
        ReportFormatFindings(options, ringtone, reading, totals, out);
    else if (json)
        out += ",\n     \"findings\": []";
    const bool formatFailed = HasFailure(reading.findings);
    // A text the phone's reading finds no note in may still play on the player: its findings say.
    if (reading.count == 0 && !options.player) {
        ++totals.withoutNotes;
        ++totals.failed;
    }
    if (json) {
        out += "}";
        return true;
    }
    if (sarif) {
        if (reading.count == 0 && !formatFailed && !options.player)
            SarifFinding(totals, out, "no-notes", "nothing of this ringtone would play", SarifLevel::Error,
                         "no notes: nothing of this ringtone would play", {ringtone.source, ringtone.line, 1}, false);
        return true;
    }
    // Nothing to play is an error of its own, whatever was skipped; a format's failure says why.
    if (reading.count == 0 && !formatFailed && !options.player) {
        out += PlaceOf(ringtone) + ":1: error: no notes: nothing of this ringtone would play" + LayoutSeen(ringtone) + "\n";
        Tally(totals.tally, "no-notes", "nothing of this ringtone would play");
    }
    if (!options.summary)
        return true;
    // A note, as compilers write one, so that editors do not take it for an error.
    out += PlaceOf(ringtone) + ": note: " +
           (reading.format  ? std::string(reading.format->title) + " " + Quoted(RingtoneName(ringtone, reading), false)
            : reading.rtttl ? "RTTTL " + Quoted(RingtoneName(ringtone, true), false)
                            : std::string("composer notation")) +
           ", ";
    if (options.player)
        out += std::to_string(found) + (found == 1 ? " finding for " : " findings for ") + options.player->key + "; ";
    if (reading.count == 0)
        out += "no notes";
    else
        out += std::to_string(reading.count) + (reading.count == 1 ? " note, " : " notes, ") + Seconds(samples) +
               " s at " + std::to_string(tempo) + " bpm";
    if (reading.textTempo >= 0 && reading.textTempo != tempo)
        out += "; the text says b=" + std::to_string(reading.textTempo);
    out += '\n';
    return true;
}

} // namespace

int CheckCommand(const Options &options)
{
    if (options.fix)
        RepairInPlace(options);
    const bool json = options.format == ReportFormat::Json;
    int unreadable = 0;
    std::vector<UnreadableInput> problems;
    Totals totals;
    std::string out = json ? "{\n  \"version\": " + JsonNumber(ReportVersion) +
                                 (options.player ? ",\n  \"player\": \"" + std::string(options.player->key) + "\"" : "") +
                                 ",\n  \"ringtones\": ["
                           : "";
    const bool sarif = options.format == ReportFormat::Sarif;
    if (sarif)
        out = SarifStart();
    bool first = true;
    std::string currentSource;
    Options fileOptions;
    const Options *current = &options;
    // A long batch shows its progress on a terminal, when the findings go elsewhere.
    StartProgress(options, !StandardOutputIsTerminal());
    // One ringtone at a time, as each is found: a collection is never held whole.
    const bool reported = ForEachRingtone(
        options, &unreadable,
        [&](Ringtone &&ringtone) {
            AdvanceProgress(ringtone.text.size() + 1);
            // A configuration's per-file settings, found once for each input's ringtones.
            if (ringtone.source != currentSource) {
                currentSource = ringtone.source;
                current = OptionsFor(options, currentSource, &fileOptions) ? &fileOptions : &options;
            }
            Reading reading;
            if (!ReadRingtoneAsGiven(*current, ringtone, true, &reading)) {
                ++totals.failed;
                return true;
            }
            if (!ReportRingtone(*current, ringtone, reading, totals, out, first))
                return false;
            // What follows a zero byte is left unread, as a skipped span is.
            totals.findings += ringtone.endsAtZero;
            first = false;
            return out.size() <= HeldOutput || Flush(out);
        },
        &problems);
    EndProgress();
    if (!reported)
        return ExitFailure;
    if (json) {
        out += std::string(first ? "]" : "\n  ]") + ",\n  \"unreadable\": [";
        for (size_t i = 0; i < problems.size(); ++i)
            out += std::string(i ? ",\n" : "\n") + "    {" + TextMember("input", problems[i].source) +
                   ", " + TextMember("place", problems[i].place) + ", \"reason\": " +
                   Quoted(problems[i].reason, true) + "}";
        out += std::string(problems.empty() ? "]" : "\n  ]") + ",\n  \"skipped\": " + JsonNumber(totals.findings) +
               ", \"suppressed\": " + JsonNumber(totals.suppressed) +
               ", \"withoutNotes\": " + JsonNumber(totals.withoutNotes) + ", \"failed\": " +
               JsonNumber(totals.failed) + "\n}\n";
    }
    if (sarif) {
        std::vector<SarifProblem> unread;
        for (const UnreadableInput &problem : problems)
            unread.push_back({problem.source, problem.place + ": " + problem.reason});
        out += SarifEnd(totals.rules, unread);
    } else if (!json) {
        out += TallyLines(options, totals.tally);
    }
    if (!Flush(out))
        return ExitFailure;
    return CheckStatus(options, unreadable, totals.findings + totals.formatFindings + totals.failed);
}
