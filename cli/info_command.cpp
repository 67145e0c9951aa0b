// info: what each input is, as a probe of sound files tells it: the format and what told it, the
// name, tempo, notes, length and range, a MIDI file's tracks and channels (for --track and
// --channel), and what a reading changes; in lines, or as one JSON document.
#include <algorithm>
#include <array>
#include <cstdio>

#include "cli/format_findings.h"
#include "cli/report_text.h"
#include "cli/ringtones.h"
#include "cli/streams.h"
#include "formats/format_table.h"
#include "formats/midi.h"
#include "formats/note_forms.h"
#include "sound/tone_renderer.h"

namespace {

// The JSON document's version: raised whenever a field changes its meaning or goes.
constexpr int InfoVersion = 1;

constexpr std::array<const char *, 12> PitchNames{"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};

std::string KeyName(int32_t key) { return PitchNames[static_cast<size_t>(key % 12)] + std::to_string(key / 12 - 1); }

// What told the format: the bytes, the extension, or the dialog's rule for its two notations.
const char *ToldBy(const Ringtone &ringtone, const Reading &reading)
{
    if (!ringtone.format)
        return reading.rtttl ? "colons" : "default";
    const auto *bytes = reinterpret_cast<const uint8_t *>(ringtone.text.data());
    return ringtone.format->probe && ringtone.format->probe(bytes, ringtone.text.size()) ? "content" : "extension";
}

std::string ToldByWords(const Ringtone &ringtone, const Reading &reading)
{
    const std::string told = ToldBy(ringtone, reading);
    if (told == "content")
        return std::string(ringtone.format->title) + ", told by its bytes";
    if (told == "extension")
        return std::string(ringtone.format->title) + ", told by its extension";
    return told == "colons" ? "RTTTL text, told by its two colons" : "composer text, which no other format claims";
}

struct Facts {
    int32_t notes = 0, rests = 0;
    size_t skipped = 0; // spans of a text the reading leaves, the tempo setting apart
    int32_t lowest = -1, highest = -1; // MIDI keys of the sounding notes
    int32_t tempo = 0;
    std::string exactTempo; // a tempo the whole one rounds, else empty
    uint64_t samples = 0;
    std::vector<MidiTrackNotes> tracks;
};

Facts FactsOf(const Options &options, const Ringtone &ringtone, const Reading &reading)
{
    Facts facts;
    for (int32_t i = 0; i < reading.count; ++i) {
        const Note &note = reading.notes[i];
        if (IsSilent(note)) {
            ++facts.rests;
            continue;
        }
        ++facts.notes;
        const int32_t key = MidiKeyOf(note);
        facts.lowest = facts.lowest < 0 ? key : std::min(facts.lowest, key);
        facts.highest = std::max(facts.highest, key);
    }
    facts.tempo = TempoOf(options, reading);
    facts.skipped = static_cast<size_t>(std::count_if(reading.skips.begin(), reading.skips.end(),
                                                      [](const Skip &skip) { return skip.reason != SkipReason::TempoSetting; }));
    if (reading.format && !options.tempoGiven) {
        const std::string words = TempoWords(reading.melody, facts.tempo);
        if (words != std::to_string(facts.tempo))
            facts.exactTempo = words;
    }
    facts.samples = RingtoneSampleCount(reading.notes, reading.count, facts.tempo);
    if (ringtone.format && ringtone.format->name == "midi")
        facts.tracks = MidiTracks(reinterpret_cast<const uint8_t *>(ringtone.text.data()), ringtone.text.size());
    return facts;
}

std::string TrackWords(const MidiTrackNotes &track)
{
    std::string channels;
    for (size_t c = 0; c < track.notes.size(); ++c)
        if (track.notes[c])
            channels += (channels.empty() ? "" : ", ") + std::string("channel ") + std::to_string(c + 1) + ": " +
                        std::to_string(track.notes[c]) + (track.notes[c] == 1 ? " note" : " notes");
    return "track " + std::to_string(track.track) + (track.name.empty() ? "" : " " + Quoted(track.name, false)) + ": " +
           (channels.empty() ? "no notes" : channels);
}

std::string Lines(const Ringtone &ringtone, const Reading &reading, const Facts &facts)
{
    std::string out = PlaceOf(ringtone) + ": " + ToldByWords(ringtone, reading) + "\n";
    const std::string name = RingtoneName(ringtone, reading);
    if (!name.empty())
        out += "  name: " + Quoted(name, false) + "\n";
    out += "  tempo: " + std::to_string(facts.tempo) + " bpm";
    if (!facts.exactTempo.empty())
        out += " (" + facts.exactTempo + " in the file)";
    else if (!reading.format && reading.textTempo >= 0 && reading.textTempo != facts.tempo)
        out += " (the text says b=" + std::to_string(reading.textTempo) + "; --tempo text plays it)";
    out += "\n  notes: " + std::to_string(facts.notes) + " and " + std::to_string(facts.rests) +
           (facts.rests == 1 ? " rest, " : " rests, ") + Seconds(facts.samples) + " s\n";
    if (facts.lowest >= 0)
        out += "  range: " + KeyName(facts.lowest) + " to " + KeyName(facts.highest) + "\n";
    if (reading.melody.repeats > 0)
        out += "  repeats: " + (reading.melody.repeats >= 15 ? std::string("forever") : std::to_string(reading.melody.repeats)) + "\n";
    for (const MidiTrackNotes &track : facts.tracks)
        out += "  " + TrackWords(track) + "\n";
    if (facts.skipped)
        out += "  skipped: " + std::to_string(facts.skipped) + (facts.skipped == 1 ? " part" : " parts") +
               " of the text (check lists them)\n";
    if (reading.count == 0)
        out += "  no notes" + LayoutSeen(ringtone) + "\n";
    for (const Finding &finding : reading.findings)
        out += std::string("  ") + (IsFailure(finding.reason) ? "error: " : "reading changes: ") + finding.message + " [" +
               FindingReasonKey(finding.reason) + "]\n";
    return out;
}

std::string Json(const Ringtone &ringtone, const Reading &reading, const Facts &facts)
{
    const std::string told = ToldBy(ringtone, reading);
    std::string out = "\n    {" + TextMember("input", ringtone.source) + ", \"line\": " + std::to_string(ringtone.line) +
                      ", \"format\": \"" +
                      (ringtone.format ? std::string(ringtone.format->name) : reading.rtttl ? "rtx" : "txt") +
                      "\", \"toldBy\": \"" + told + "\", " + TextMember("name", RingtoneName(ringtone, reading)) +
                      ", \"tempo\": " + std::to_string(facts.tempo) +
                      ", \"exactTempo\": " + (facts.exactTempo.empty() ? "null" : facts.exactTempo) +
                      ", \"notes\": " + std::to_string(facts.notes) + ", \"rests\": " + std::to_string(facts.rests) +
                      ", \"seconds\": " + Seconds(facts.samples) + ", \"lowest\": " +
                      (facts.lowest < 0 ? "null" : "\"" + KeyName(facts.lowest) + "\"") + ", \"highest\": " +
                      (facts.highest < 0 ? "null" : "\"" + KeyName(facts.highest) + "\"") +
                      ", \"repeats\": " + std::to_string(reading.melody.repeats) +
                      ", \"skipped\": " + std::to_string(facts.skipped) + ",\n     \"tracks\": [";
    for (size_t t = 0; t < facts.tracks.size(); ++t) {
        const MidiTrackNotes &track = facts.tracks[t];
        out += std::string(t ? ", " : "") + "{\"track\": " + std::to_string(track.track) + ", " +
               TextMember("name", track.name) + ", \"channels\": [";
        bool first = true;
        for (size_t c = 0; c < track.notes.size(); ++c)
            if (track.notes[c]) {
                out += std::string(first ? "" : ", ") + "{\"channel\": " + std::to_string(c + 1) +
                       ", \"notes\": " + std::to_string(track.notes[c]) + "}";
                first = false;
            }
        out += "]}";
    }
    out += "],\n     \"changes\": [";
    for (size_t i = 0; i < reading.findings.size(); ++i) {
        const Finding &finding = reading.findings[i];
        out += std::string(i ? ", " : "") + "{\"reason\": \"" + FindingReasonKey(finding.reason) +
               "\", \"error\": " + (IsFailure(finding.reason) ? "true" : "false") + ", \"line\": " +
               std::to_string(finding.line) + ", \"column\": " + std::to_string(finding.column) +
               ", \"message\": " + Quoted(finding.message, true) + "}";
    }
    return out + "]}";
}

} // namespace

int InfoCommand(const Options &options)
{
    const bool json = options.format == ReportFormat::Json;
    int unreadable = 0, failed = 0;
    bool first = true, written = true;
    std::string out = json ? "{\n  \"version\": " + std::to_string(InfoVersion) + ",\n  \"ringtones\": [" : "";
    ForEachRingtone(options, &unreadable, [&](Ringtone &&ringtone) {
        Reading reading;
        if (!ReadRingtoneAsGiven(options, ringtone, true, &reading)) {
            ++failed;
            return true;
        }
        // A reading that failed or gave nothing is still described, and counts as a ringtone not done.
        failed += HasFailure(reading.findings) || reading.count == 0;
        const Facts facts = FactsOf(options, ringtone, reading);
        out += json ? std::string(first ? "" : ",") + Json(ringtone, reading, facts) : Lines(ringtone, reading, facts);
        first = false;
        if (out.size() > (1 << 16)) {
            written = written && WriteStandardOutput(out);
            out.clear();
        }
        return written;
    });
    if (json)
        out += first ? "]\n}\n" : "\n  ]\n}\n";
    written = written && WriteStandardOutput(out);
    if (!written) {
        Complain("standard output: " + SystemText(GetLastError()));
        return ExitFailure;
    }
    return ExitStatusOf(unreadable, failed);
}
