#include "cli/player_findings.h"

#include "cli/streams.h"

namespace {

std::string FindingLine(const PlayerDialect &player, const Ringtone &ringtone, Locator &locator,
                        const PlayerTextFindings &findings, const PlayerFinding &finding, bool fixing)
{
    return locator.Place(finding.start) + ": warning: " +
           PlayerFindingMessage(player, ringtone.text, findings, finding, fixing) + "\n";
}

int ReportedCount(const Options &options, const std::vector<PlayerFinding> &findings)
{
    int count = 0;
    for (const PlayerFinding &finding : findings)
        count += Reported(options, finding.rule);
    return count;
}

} // namespace

WrittenForm WrittenForPlayer(const Options &options, const PlayerDialect &player, const Ringtone &input,
                             const std::string &text, bool lines)
{
    WrittenForm result;
    std::string &written = result.text;
    std::string lost;
    const auto write = [&](const std::string &part, int32_t line) {
        Ringtone located = input;
        located.text = part;
        located.line = line;
        Locator locator(located);
        const PlayerTextFindings findings = CheckTextForPlayer(player, part);
        bool tooLong = false;
        result.before += ReportedCount(options, findings.own);
        for (const PlayerFinding &finding : findings.own)
            if (finding.lost || KeepsLineBreak(part, finding)) {
                ++result.said;
                lost += FindingLine(player, located, locator, findings, finding, true);
                tooLong = tooLong || finding.rule == PlayerRule::TextTooLong;
            }
        const std::string form = WriteForPlayer(player, part);
        // As check --for reads the form: with the line breaks of the dialog's text box.
        result.after += ReportedCount(options, CheckForPlayer(player, WithDialogLineBreaks(form)));
        // Two notes for one dotted note can make a text too long that was not.
        if (!tooLong && player.longestText && form.size() > static_cast<size_t>(player.longestText) && ++result.said)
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
            // Blank lines and comments are no ringtone: kept as they are.
            Suppression ignored;
            if (text.find_first_not_of(" \t", part.start) < part.start + part.length &&
                !IsCommentLine(options, std::string_view(text).substr(part.start, part.length), {}, line, &ignored))
                write(text.substr(part.start, part.length), line);
            else
                written.append(text, part.start, part.length);
            written.append(text, part.start + part.length, part.breakLength);
            ++line;
        }
    }
    WriteStandardError(lost);
    return result;
}
