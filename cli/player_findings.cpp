#include "cli/player_findings.h"

#include "cli/streams.h"

namespace {

constexpr size_t ShownSpan = 80;

// A span between double quotes, its control characters escaped as C does.
std::string Shown(const std::string &span)
{
    std::string shown = "\"";
    for (const char c : span.size() > ShownSpan ? span.substr(0, ShownSpan) : span) {
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (c == '"' || c == '\\')
            shown += std::string("\\") + c;
        else
            shown += c;
    }
    return shown + (span.size() > ShownSpan ? "...\"" : "\"");
}

// A text's findings for one player and, for portable, for each of the others, which its lines name.
struct TextFindings {
    std::vector<PlayerFinding> own;
    std::vector<std::vector<PlayerFinding>> others; // by PlayerTable's rows
};

TextFindings FindingsOf(const PlayerDialect &player, const std::string &text)
{
    TextFindings findings{CheckForPlayer(player, text), {}};
    if (IsPortable(player))
        for (const PlayerDialect &other : PlayerTable)
            findings.others.push_back(IsPortable(other) ? std::vector<PlayerFinding>() : CheckForPlayer(other, text));
    return findings;
}

// "the player EFFECT", or for portable, which players read it otherwise and how.
std::string WhatItDoes(const PlayerDialect &player, const TextFindings &findings, const PlayerFinding &finding)
{
    if (!IsPortable(player))
        return std::string(player.key) + " " + EffectText(finding.effect);
    std::string text = "not read alike:";
    bool first = true;
    for (size_t row = 0; row < findings.others.size(); ++row)
        for (const PlayerFinding &other : findings.others[row])
            if (other.rule == finding.rule && other.start == finding.start && other.end == finding.end) {
                text += std::string(first ? " " : ", ") + PlayerTable[row].key + " " + EffectText(other.effect);
                first = false;
                break;
            }
    return text;
}

std::string FindingLine(const PlayerDialect &player, const Ringtone &ringtone, Locator &locator,
                        const TextFindings &findings, const PlayerFinding &finding, bool fixing)
{
    const std::string span = ringtone.text.substr(static_cast<size_t>(finding.start),
                                                  static_cast<size_t>(finding.end - finding.start));
    std::string line = locator.Place(finding.start) + ": warning: " + Shown(span) + ": " + PlayerRuleText(finding.rule) +
                       ": " + WhatItDoes(player, findings, finding);
    if (fixing)
        line += finding.form.empty() ? "; cannot be kept" : "; written as " + Shown(finding.form) + ", the nearest it reads";
    else if (finding.lost)
        line += finding.form.empty() ? "; no form it reads keeps it" : "; nearest: " + Shown(finding.form);
    else
        line += finding.form.empty() ? "; remove it" : "; write " + Shown(finding.form);
    return line + " [" + player.key + ":" + PlayerRuleKey(finding.rule) + "]\n";
}

} // namespace

int CheckForPlayerCommand(const Options &options)
{
    int unreadable = 0;
    const std::vector<Ringtone> ringtones = GatherRingtones(options, &unreadable);
    int count = 0;
    std::string out;
    for (const Ringtone &ringtone : ringtones) {
        Locator locator(ringtone);
        const TextFindings findings = FindingsOf(*options.player, ringtone.text);
        for (const PlayerFinding &finding : findings.own) {
            if (!Reported(options, finding.rule))
                continue;
            out += FindingLine(*options.player, ringtone, locator, findings, finding, false);
            ++count;
        }
        if (out.size() > (1 << 16)) {
            if (!WriteStandardOutput(out))
                return ExitFailure;
            out.clear();
        }
    }
    if (!WriteStandardOutput(out)) {
        Complain("standard output: " + SystemText(GetLastError()));
        return ExitFailure;
    }
    return ExitStatusOf(unreadable, count);
}

std::string WrittenForPlayer(const PlayerDialect &player, const Ringtone &input, const std::string &text, bool lines)
{
    std::string written, lost;
    const auto write = [&](const std::string &part, int32_t line) {
        Ringtone located = input;
        located.text = part;
        located.line = line;
        Locator locator(located);
        const TextFindings findings = FindingsOf(player, part);
        bool tooLong = false;
        for (const PlayerFinding &finding : findings.own)
            if (finding.lost) {
                lost += FindingLine(player, located, locator, findings, finding, true);
                tooLong = tooLong || finding.rule == PlayerRule::TextTooLong;
            }
        const std::string form = WriteForPlayer(player, part);
        // Two notes for one dotted note can make a text too long that was not.
        if (!tooLong && player.longestText && form.size() > static_cast<size_t>(player.longestText))
            lost += PlaceOf(located) + ": warning: the text written is " + std::to_string(form.size()) +
                    " bytes long: " + WhatItDoes(player, FindingsOf(player, form),
                                                 {player.longestText, static_cast<int32_t>(form.size()),
                                                  PlayerRule::TextTooLong, Effect::Cuts, {}, true}) +
                    " [" + player.key + ":" + PlayerRuleKey(PlayerRule::TextTooLong) + "]\n";
        written += form;
    };
    if (!lines) {
        write(text, input.line);
    } else {
        int32_t line = input.line;
        for (const TextLine &part : LinesOf(text)) {
            // Blank lines are no ringtone: kept as they are.
            if (text.find_first_not_of(" \t", part.start) < part.start + part.length)
                write(text.substr(part.start, part.length), line);
            else
                written.append(text, part.start, part.length);
            written.append(text, part.start + part.length, part.breakLength);
            ++line;
        }
    }
    WriteStandardError(lost);
    return written;
}
