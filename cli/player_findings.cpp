#include "cli/player_findings.h"

#include "cli/streams.h"

namespace {

std::string FindingLine(const PlayerDialect &player, const Ringtone &ringtone, Locator &locator,
                        const PlayerTextFindings &findings, const PlayerFinding &finding, bool fixing)
{
    return locator.Place(finding.start) + ": warning: " +
           PlayerFindingMessage(player, ringtone.text, findings, finding, fixing) + "\n";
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
        const PlayerTextFindings findings = CheckTextForPlayer(*options.player, ringtone.text);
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
        const PlayerTextFindings findings = CheckTextForPlayer(player, part);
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
                    " bytes long: " + WhatPlayerDoes(player, CheckTextForPlayer(player, form),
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
