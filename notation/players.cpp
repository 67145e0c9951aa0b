#include "notation/players.h"

#include <algorithm>
#include <climits>

namespace {

using E = Effect;
constexpr ValueRange Powers{1, 32, true};
constexpr ValueRange Any{1, INT32_MAX, false};

// Each row as its parser reads a text; the comments name the lines of the version in `checked`.
constexpr PlayerDialect Phone{
    "phone", "the phone dialect of this program's own reader", "notation/rtttl_reader.cpp (this program)",
    0, 0,
    false, false, false,
    E::Reads, E::Reads, E::Reads, E::Skips, E::Skips, E::Reads, E::Skips,
    Powers, E::Skips, {4, 7, false}, E::Skips,
    INT32_MAX, E::Reads, // the tempo is the player's own choice
    Powers, E::Skips, {4, 7, false}, E::Skips,
    DotSide::Before, E::Skips,
    // upper case, '_', 'h', not a note, empty, blank after duration / letter, before / after a note, line break
    E::Reads, E::Skips, E::Reads, E::Skips, E::Reads, E::Skips, E::Skips, E::Reads, E::Skips, E::Reads,
};

constexpr PlayerDialect Esphome{
    "esphome", "ESPHome rtttl component",
    "esphome/esphome 2024.10.2-70-g33fdbbe30c, esphome/components/rtttl/rtttl.cpp",
    15, 0, // play(): the first ':' must come within 15 bytes (l.55)
    // d=, o= and b= are found with find() in that order, lower case, '=' right after the key (l.64-99)
    true, false, false,
    E::Refuses, E::Refuses, E::Refuses, E::Refuses,
    E::Default, // a blank where the digits start reads as no value (get_integer, rtttl.h:62)
    E::Reads, E::Reads,
    {1, 255, false}, E::Wraps, // get_integer() sums into a uint8_t (rtttl.h:62)
    {3, 7, false}, E::Default, // o= 3..7, else 6 (l.82); a note at octave 3 then stops it (l.273)
    255, E::Wraps,
    {1, 255, false}, E::Wraps,
    {4, 7, false}, E::Stops, // "Octave out of valid range" ends the tune (l.273-277)
    DotSide::Before, E::ExtraRest, // the dot is read between the sharp and the octave (l.263); after the
                                   // octave the next round reads '.' as a rest (l.227-253)
    E::Rest,     // the note switch knows lower case only; anything else is a rest (l.227-253)
    E::Misreads, // '_' ends the note there; the next round reads it as a rest and the octave as a duration
    E::Reads,    // 'h' is b (l.246)
    E::Rest, E::Reads, // commas and spaces before a note are skipped (l.212)
    E::Rest, E::Misreads, E::Reads, E::Reads,
    E::Rest, // only ',' and ' ' are skipped: a line break is read as a note letter, a rest
};

constexpr PlayerDialect Flipper{
    "flipper", "Flipper Zero music player",
    "flipperdevices/flipperzero-firmware 06d742d5c20c, lib/music_worker/music_worker.c",
    0, 0,
    // music_worker_load_rtttl_from_string: the values after the first three '=' are the duration,
    // octave and tempo, whatever their keys; a missing one fails the load
    true, true, false,
    E::Refuses, E::Misreads, E::Reads, E::Reads,
    E::Misreads, // extract_number() of a blank is 0: duration 0 fails every note, octave 0 moves them
    E::Reads, E::Misreads,
    {1, 128, false}, E::Refuses, {0, 16, false}, E::Refuses,
    INT32_MAX, E::Reads,
    // music_worker_parse_notes: duration 1..128, letters A-G and P in either case, '#' or '_',
    // octave, then any number of dots; one invalid note fails the whole load
    {1, 128, false}, E::Refuses,
    {1, 16, false}, E::DropsOctave, // octave 0 reads as "none": the default octave
    DotSide::After, E::DropsOctave, // "c.6": the dot is read, then skip_till(',') passes the octave
    E::Reads, E::Reads,
    E::Refuses, E::Refuses, E::Refuses, // 'h', not a note, an empty note: "Invalid note"
    E::Refuses,    // a blank where the letter should be
    E::DropsOctave, // a blank where the octave should be: skip_till(',') passes it
    E::Reads, E::Reads, // spaces and tabs before a note (is_space), anything up to the comma after it
    E::Refuses,         // a line break is no space: a note without letter (the file itself is trimmed)
};

constexpr PlayerDialect Esp8266Audio{
    "esp8266audio", "ESP8266Audio AudioGeneratorRTTTL",
    "earlephilhower/ESP8266Audio 2.4.2-1-g10d929a, src/AudioGeneratorRTTTL.cpp",
    0, 0,
    // ParseHeader: d, o and b in this order, either case, blanks allowed, ',' ',' ':' after the
    // values; anything else fails begin() (l.123-207)
    true, false, false,
    E::Refuses, E::Refuses, E::Reads, E::Reads, E::Reads, E::Reads, E::Refuses,
    Any, E::Reads, {0, INT32_MAX, false}, E::Reads,
    INT32_MAX, E::Reads,
    Any, E::Reads,
    {4, 7, false}, E::Clamps, // scale below 4 plays 4, above 7 plays 7 (l.307-312)
    DotSide::After, // the dot is read after the octave (l.297); "c.6" leaves "6,": read as the next
    E::Stops,       // note's duration, then ',' is no note letter and GetNextNote fails (l.288)
    E::Reads,                     // either case (l.280-287)
    E::Stops, E::Stops, E::Stops, // '_', 'h', anything else: not a note letter, the tune ends (l.288)
    E::Stops,                     // an empty note: ',' is no letter
    E::Stops,                     // the letter is read right after the duration, blanks unskipped (l.279)
    E::Reads,                     // ReadInt skips blanks before the octave (l.105)
    E::Reads, E::Reads,           // blanks before the duration (l.105) and before the comma (l.302)
    E::Stops,                     // SkipWhitespace skips ' ' only (l.94)
};

constexpr PlayerDialect AnyRtttl{
    "anyrtttl", "AnyRtttl Arduino library",
    "end2endzone/AnyRtttl 2.6.0, src/anyrtttl.cpp (RTTTL_PARSER_RELAXED, the default: src/rtttl_utils.h:17)",
    0, 0,
    // begin(): the control section is read a character at a time, keys in any order and case (l.259-296)
    false, false, false,
    E::Reads, E::Reads, E::Reads,
    E::Default, E::Default, // one character is skipped for '=', then readInteger (l.265): a blank gives 0
    E::Reads, E::Reads,
    // isValidDuration() takes 1..32 in the relaxed build: the #ifndef of rtttl_utils.h:21 swaps the
    // two ranges
    {1, 32, false}, E::Default, {4, 7, false}, E::Default,
    65535, E::Misreads, // bpm_value_t is 16 bits
    {1, 32, false}, E::Default, // a duration it does not take plays the default one (l.374)
    {4, 7, false}, E::DropsOctave, // other digits are passed over (l.391)
    DotSide::Either, E::Reads, // '.' anywhere in the note (l.386)
    E::Reads,   // readLowerCaseChar (l.379)
    E::Natural, // '_' is passed over (l.406)
    E::Rest,    // 'h' is no note letter (rtttl_utils.h:112): the note stays a rest
    E::Rest, E::Rest, // unknown characters are passed over; a note of none is a rest (l.401)
    E::Reads, E::Reads, E::Reads, E::Reads, E::Reads, // blanks are passed over
};

constexpr PlayerDialect NonBlockingRtttl{
    "nonblockingrtttl", "NonBlockingRTTTL Arduino library",
    "end2endzone/NonBlockingRTTTL 1.4.0, src/NonBlockingRtttl.cpp",
    0, 0,
    // begin(): 'd', 'o' and 'b' are looked for right where the setting before ends, each "x=" and
    // each comma skipped as two and one characters (l.173-217); the first unexpected byte starts
    // the notes
    false, false, false,
    E::Reads, E::Misreads, E::Misreads, E::Misreads, E::Misreads, E::Misreads, E::Misreads,
    {1, 255, false}, E::Wraps, // byte default_dur (l.30)
    {3, 7, false}, E::Default, // one digit, 3..7, else 6 (l.197-198); octave 3 is off the table (l.337)
    INT32_MAX, E::Reads,
    Any, E::Reads,
    {4, 7, false}, E::WrongPitch, // notes[(scale - 4) * 12 + note] (l.337)
    DotSide::Either, E::Reads, // before the octave (l.292) and after it (l.315)
    E::Rest,     // the note switch knows lower case only; default is a rest (l.255-281)
    E::Misreads, // '_' is read as a rest of its own, the octave digit as the next duration
    E::Rest,     // 'h': default, a rest
    E::Misreads, E::Rest,
    E::Misreads, E::Misreads, // the blank is read where the letter or octave should be
    E::Rest, E::Rest, E::Rest, // no blank is skipped: each is read as a rest
};

// The Meshtastic buzzer plays the ringtone with NonBlockingRTTTL 1.4.0 (platformio.ini:101), from a
// field of 231 bytes with its terminating zero (src/mesh/generated/meshtastic/rtttl.pb.h:16).
// Devices with an I2S speaker play it with ESP8266Audio's generator (src/AudioThread.h:41).
constexpr PlayerDialect Meshtastic = [] {
    PlayerDialect row = NonBlockingRtttl;
    row.key = "meshtastic";
    row.name = "Meshtastic ringtone (buzzer)";
    row.checked = "meshtastic/firmware v2.7.23.b246bcd-640-g775406858, src/modules/ExternalNotificationModule.cpp";
    row.longestText = 230;
    return row;
}();

constexpr PlayerDialect PlayRtttl{
    "playrtttl", "PlayRtttl Arduino library", "ArminJo/PlayRtttl V2.1.0-3-g7f13d04, src/PlayRtttl.hpp",
    0, 0,
    // startPlayRtttl: after each separator the next byte is looked at for d, o, s, l or b, lower
    // case, any order; any other byte is passed over (l.120-198)
    false, false, true,
    E::Reads, E::Reads, E::Default, E::Default, E::Default, E::Reads, E::Reads,
    {1, 255, false}, E::Wraps, // uint8_t DefaultDuration (src/PlayRtttl.h:140)
    {0, 9, false}, E::Reads,   // one digit; the range check (l.152) can never hold
    INT32_MAX, E::Reads,
    {1, 255, false}, E::Wraps, // uint8_t tDurationNumber (l.329)
    {0, 9, false}, E::Reads,   // one digit, shifted from octave 7 (l.401, l.432)
    DotSide::Either, E::Reads, // before the octave (l.391) and after it (l.409)
    E::Rest,  // lower case only; default is a rest (l.347-371)
    E::Reads, // '#' or '_' (l.381)
    E::Reads, // 'h' is b (l.366)
    E::Misreads, E::Rest,
    E::Misreads, E::Misreads,
    E::Rest, E::Rest, E::Rest, // no blank is skipped: each is read as a rest
};

// The strictest of the rows before it: an effect differs wherever any player does not read the
// feature as meant, and a range is what all of them take.
constexpr PlayerDialect PortableOf(std::array<const PlayerDialect *, 8> rows)
{
    PlayerDialect p = *rows[0];
    p.key = "portable";
    p.name = "every player listed alike";
    p.checked = "the rows above";
    const auto merge = [](Effect &into, Effect e) {
        if (e != Effect::Reads)
            into = Effect::Differs;
    };
    const auto narrow = [](ValueRange &into, const ValueRange &r) {
        into.lowest = std::max(into.lowest, r.lowest);
        into.highest = std::min(into.highest, r.highest);
        into.powersOfTwo = into.powersOfTwo || r.powersOfTwo;
    };
    const auto shortest = [](int32_t &into, int32_t limit) {
        if (limit > 0 && (into == 0 || limit < into))
            into = limit;
    };
    Effect *const effects[] = {&p.missingSetting, &p.settingsOrder, &p.upperCaseSetting, &p.blankBeforeEquals,
                               &p.blankAfterEquals, &p.blankBetweenSettings, &p.extraSetting,
                               &p.durationSettingOutside, &p.octaveSettingOutside, &p.tempoOver, &p.durationOutside,
                               &p.octaveOutside, &p.dotOtherSide, &p.upperCaseNote, &p.underscoreSharp, &p.letterH,
                               &p.notANote, &p.emptyNote, &p.blankAfterDuration, &p.blankAfterLetter,
                               &p.blankBeforeNote, &p.blankAfterNote, &p.lineBreak};
    for (Effect *e : effects)
        *e = *e == Effect::Reads ? Effect::Reads : Effect::Differs;
    for (const PlayerDialect *row : rows) {
        shortest(p.longestName, row->longestName);
        shortest(p.longestText, row->longestText);
        p.needsAllSettings = p.needsAllSettings || row->needsAllSettings;
        p.readsLoopAndStyle = p.readsLoopAndStyle && row->readsLoopAndStyle;
        merge(p.missingSetting, row->missingSetting);
        merge(p.settingsOrder, row->settingsOrder);
        merge(p.upperCaseSetting, row->upperCaseSetting);
        merge(p.blankBeforeEquals, row->blankBeforeEquals);
        merge(p.blankAfterEquals, row->blankAfterEquals);
        merge(p.blankBetweenSettings, row->blankBetweenSettings);
        merge(p.extraSetting, row->extraSetting);
        narrow(p.durationSetting, row->durationSetting);
        merge(p.durationSettingOutside, row->durationSettingOutside);
        narrow(p.octaveSetting, row->octaveSetting);
        merge(p.octaveSettingOutside, row->octaveSettingOutside);
        p.highestTempo = std::min(p.highestTempo, row->highestTempo);
        merge(p.tempoOver, row->tempoOver);
        narrow(p.duration, row->duration);
        merge(p.durationOutside, row->durationOutside);
        narrow(p.octave, row->octave);
        merge(p.octaveOutside, row->octaveOutside);
        if (row->dot != DotSide::Either && row->dot != p.dot)
            p.dot = p.dot == DotSide::Either ? row->dot : DotSide::Neither;
        merge(p.dotOtherSide, row->dotOtherSide);
        merge(p.upperCaseNote, row->upperCaseNote);
        merge(p.underscoreSharp, row->underscoreSharp);
        merge(p.letterH, row->letterH);
        merge(p.notANote, row->notANote);
        merge(p.emptyNote, row->emptyNote);
        merge(p.blankAfterDuration, row->blankAfterDuration);
        merge(p.blankAfterLetter, row->blankAfterLetter);
        merge(p.blankBeforeNote, row->blankBeforeNote);
        merge(p.blankAfterNote, row->blankAfterNote);
        merge(p.lineBreak, row->lineBreak);
    }
    // Flipper's positional settings are met by the one order every other player reads too.
    p.keysIgnored = false;
    return p;
}

} // namespace

extern constexpr std::array<PlayerDialect, 9> PlayerTable{
    Phone, Esphome, Flipper, Esp8266Audio, AnyRtttl, NonBlockingRtttl, PlayRtttl, Meshtastic,
    PortableOf({&Phone, &Esphome, &Flipper, &Esp8266Audio, &AnyRtttl, &NonBlockingRtttl, &PlayRtttl, &Meshtastic}),
};

const PlayerDialect *FindPlayer(std::string_view key)
{
    for (const PlayerDialect &player : PlayerTable)
        if (key == player.key)
            return &player;
    return nullptr;
}

bool IsPortable(const PlayerDialect &player) { return &player == &PlayerTable.back(); }

Effect EffectOf(const PlayerDialect &p, PlayerRule rule)
{
    switch (rule) {
    case PlayerRule::NotRtttl: return Effect::Refuses;
    case PlayerRule::NameTooLong: return Effect::Refuses;
    case PlayerRule::TextTooLong: return Effect::Cuts;
    case PlayerRule::MissingSetting: return p.needsAllSettings ? p.missingSetting : Effect::Reads;
    case PlayerRule::SettingsOrder: return p.settingsOrder;
    case PlayerRule::UpperCaseSetting: return p.upperCaseSetting;
    case PlayerRule::BlankBeforeEquals: return p.blankBeforeEquals;
    case PlayerRule::BlankAfterEquals: return p.blankAfterEquals;
    case PlayerRule::BlankBetweenSettings: return p.blankBetweenSettings;
    case PlayerRule::ExtraSetting: return p.extraSetting;
    case PlayerRule::DurationSetting: return p.durationSettingOutside;
    case PlayerRule::OctaveSetting: return p.octaveSettingOutside;
    case PlayerRule::TempoSetting: return p.tempoOver;
    case PlayerRule::NotANote: return p.notANote;
    case PlayerRule::EmptyNote: return p.emptyNote;
    case PlayerRule::Duration: return p.durationOutside;
    case PlayerRule::Octave: return p.octaveOutside;
    case PlayerRule::DotAfterOctave:
        return p.dot == DotSide::Before || p.dot == DotSide::Neither ? p.dotOtherSide : Effect::Reads;
    case PlayerRule::DotBeforeOctave:
        return p.dot == DotSide::After || p.dot == DotSide::Neither ? p.dotOtherSide : Effect::Reads;
    case PlayerRule::UpperCaseNote: return p.upperCaseNote;
    case PlayerRule::UnderscoreSharp: return p.underscoreSharp;
    case PlayerRule::LetterH: return p.letterH;
    case PlayerRule::BlankAfterDuration: return p.blankAfterDuration;
    case PlayerRule::BlankAfterLetter: return p.blankAfterLetter;
    case PlayerRule::BlankBeforeNote: return p.blankBeforeNote;
    case PlayerRule::BlankAfterNote: return p.blankAfterNote;
    case PlayerRule::LineBreak: return p.lineBreak;
    case PlayerRule::MissingEquals: return p.keysIgnored ? Effect::Misreads : p.extraSetting;
    }
    return Effect::Reads;
}

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsSpace(char c) { return c == ' '; }
constexpr bool IsBreak(char c) { return c == '\r' || c == '\n' || c == '\t'; }
constexpr bool IsBlankByte(char c) { return IsSpace(c) || IsBreak(c); }
constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr int32_t MeantDuration = 4, MeantOctave = 6, MeantTempo = 63;

// A digit run's value, held at INT32_MAX.
int32_t Number(std::string_view text, size_t &i)
{
    int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    return static_cast<int32_t>(value);
}

struct WrittenSetting {
    int32_t start, end; // the setting without the blanks around it
    char key = 0;       // lower case; 0 when the key is no single letter
    bool upperKey = false, blankBeforeEquals = false, blankAfterEquals = false, hasValue = false, valid = true;
    bool missingEquals = false; // a key and its digits, no '=' between them
    bool blankAround = false, lineBreak = false; // blanks between it and its commas
    int32_t value = 0;
};

struct WrittenNote {
    int32_t start, end; // the note without the blanks around it
    int32_t rawStart, rawEnd; // with them: all between its commas
    bool valid = false, empty = false;
    int32_t duration = 0; // 0: none written
    char letter = 0;      // lower case
    bool upper = false;
    char sharp = 0; // '#' or '_'
    bool dotBefore = false, dotAfter = false;
    int32_t octave = -1; // -1: none written
    bool blankAfterDuration = false, blankAfterLetter = false;
    int32_t blankBefore = -1, blankBeforeEnd = -1; // the blanks between the comma before and the note
    int32_t blankAfter = -1, blankAfterEnd = -1;   // and between the note and the comma after it
};

struct WrittenText {
    size_t firstColon = 0, secondColon = 0;
    std::vector<WrittenSetting> settings;
    std::vector<WrittenNote> notes;
    int32_t duration = MeantDuration, octave = MeantOctave, tempo = MeantTempo;
    bool hasDuration = false, hasOctave = false, hasTempo = false;
};

// The note between two commas, [start, end), as its writer meant it.
WrittenNote ScanNote(std::string_view text, int32_t start, int32_t end)
{
    WrittenNote note{};
    int32_t s = start, e = end;
    while (s < e && IsBlankByte(text[s]))
        ++s;
    while (e > s && IsBlankByte(text[e - 1]))
        --e;
    note.start = s;
    note.end = e;
    note.rawStart = start;
    note.rawEnd = end;
    if (s > start)
        note.blankBefore = start, note.blankBeforeEnd = s;
    if (e < end)
        note.blankAfter = e, note.blankAfterEnd = end;
    if (s == e) {
        note.empty = true;
        return note;
    }
    const std::string_view t = text.substr(0, static_cast<size_t>(e));
    size_t i = static_cast<size_t>(s);
    const auto blanks = [&] {
        const size_t from = i;
        while (i < t.size() && IsBlankByte(t[i]))
            ++i;
        return i > from;
    };
    if (IsDigit(t[i])) {
        note.duration = Number(t, i);
        note.blankAfterDuration = blanks();
    }
    if (i < t.size() && t[i] == '#') // "#c": the sharp first is no note any player reads
        return note;
    if (i >= t.size())
        return note;
    const char letter = Lower(t[i]);
    if (!((letter >= 'a' && letter <= 'h') || letter == 'p'))
        return note;
    note.letter = letter;
    note.upper = t[i] != letter;
    ++i;
    note.blankAfterLetter = blanks();
    if (i < t.size() && (t[i] == '#' || t[i] == '_')) {
        note.sharp = t[i++];
        note.blankAfterLetter |= blanks();
    }
    if (i < t.size() && t[i] == '.') {
        note.dotBefore = true;
        ++i;
        note.blankAfterLetter |= blanks();
    }
    if (i < t.size() && IsDigit(t[i])) {
        note.octave = Number(t, i);
        note.blankAfterLetter |= blanks();
    }
    if (i < t.size() && t[i] == '.' && !note.dotBefore) {
        note.dotAfter = true;
        ++i;
    }
    note.valid = i == t.size();
    return note;
}

// The setting between two commas of the settings section.
WrittenSetting ScanSetting(std::string_view text, int32_t start, int32_t end)
{
    int32_t s = start, e = end;
    while (s < e && IsBlankByte(text[s]))
        ++s;
    while (e > s && IsBlankByte(text[e - 1]))
        --e;
    WrittenSetting setting{s, e};
    setting.blankAround = s > start || e < end;
    for (int32_t i = start; i < end; ++i)
        setting.lineBreak = setting.lineBreak || IsBreak(text[i]);
    size_t i = static_cast<size_t>(s);
    const std::string_view t = text.substr(0, static_cast<size_t>(e));
    const auto blanks = [&] {
        const size_t from = i;
        while (i < t.size() && IsBlankByte(t[i]))
            ++i;
        return i > from;
    };
    if (i < t.size() && ((t[i] >= 'a' && t[i] <= 'z') || (t[i] >= 'A' && t[i] <= 'Z'))) {
        setting.key = Lower(t[i]);
        setting.upperKey = t[i] != setting.key;
        ++i;
    }
    setting.blankBeforeEquals = blanks();
    // "o5": the value is meant all the same, though no player finds it.
    if (setting.key != 0 && i < t.size() && IsDigit(t[i])) {
        setting.value = Number(t, i);
        setting.missingEquals = setting.hasValue = i == t.size();
        setting.valid = false;
        return setting;
    }
    setting.valid = setting.key != 0 && i < t.size() && t[i] == '=';
    if (!setting.valid)
        return setting;
    ++i;
    setting.blankAfterEquals = blanks();
    setting.hasValue = i < t.size() && IsDigit(t[i]);
    setting.value = Number(t, i);
    // s= takes a letter (natural, continuous, staccato)
    if (!setting.hasValue && setting.key == 's' && i < t.size())
        ++i;
    setting.valid = i == t.size();
    return setting;
}

// The ranges [start, end) between the commas of text[from, to).
template <typename Each>
void ForEachPart(std::string_view text, size_t from, size_t to, Each each)
{
    size_t start = from;
    for (size_t i = from; i <= to; ++i)
        if (i == to || text[i] == ',') {
            each(static_cast<int32_t>(start), static_cast<int32_t>(i));
            start = i + 1;
        }
}

bool Scan(std::string_view text, WrittenText &written)
{
    written.firstColon = text.find(':');
    if (written.firstColon == std::string_view::npos)
        return false;
    written.secondColon = text.find(':', written.firstColon + 1);
    if (written.secondColon == std::string_view::npos)
        return false;
    ForEachPart(text, written.firstColon + 1, written.secondColon, [&](int32_t start, int32_t end) {
        WrittenSetting setting = ScanSetting(text, start, end);
        if (setting.start == setting.end)
            return;
        if ((setting.valid && setting.hasValue) || setting.missingEquals) {
            // Found is what a player finds: "o5" is meant as o=5, but is no o=.
            const bool found = !setting.missingEquals;
            if (setting.key == 'd')
                written.duration = setting.value, written.hasDuration |= found;
            else if (setting.key == 'o')
                written.octave = setting.value, written.hasOctave |= found;
            else if (setting.key == 'b')
                written.tempo = setting.value, written.hasTempo |= found;
        }
        written.settings.push_back(setting);
    });
    // Blanks and commas at the very end are no note: every player ends there.
    size_t end = text.size();
    while (end > written.secondColon + 1 && (IsBlankByte(text[end - 1]) || text[end - 1] == ','))
        --end;
    if (end > written.secondColon + 1)
        ForEachPart(text, written.secondColon + 1, end,
                    [&](int32_t start, int32_t stop) { written.notes.push_back(ScanNote(text, start, stop)); });
    return true;
}

bool IsCoreKey(char key) { return key == 'd' || key == 'o' || key == 'b'; }

bool KnownKey(const PlayerDialect &player, char key)
{
    return IsCoreKey(key) || (player.readsLoopAndStyle && (key == 'l' || key == 's'));
}

// What player reads of the settings as they are, and the section it reads as meant.
bool SettingsReadAsMeant(const PlayerDialect &player, const WrittenText &written, std::vector<PlayerFinding> *out,
                         const std::string &form)
{
    bool meant = true;
    const auto add = [&](int32_t start, int32_t end, PlayerRule rule, Effect effect) {
        if (effect == Effect::Reads)
            return;
        meant = false;
        // No form of the settings changes a value the player cannot take.
        const bool value = rule == PlayerRule::DurationSetting || rule == PlayerRule::OctaveSetting ||
                           rule == PlayerRule::TempoSetting;
        if (out)
            out->push_back({start, end, rule, effect, value ? std::string() : form, value});
    };
    const int32_t sectionStart = static_cast<int32_t>(written.firstColon + 1);
    const int32_t sectionEnd = static_cast<int32_t>(written.secondColon);
    if (player.keysIgnored) {
        // Only the first three values count, as duration, octave and tempo.
        static constexpr char Order[] = {'d', 'o', 'b'};
        size_t position = 0;
        bool inOrder = true;
        for (const WrittenSetting &setting : written.settings) {
            if (position < 3 && setting.valid)
                inOrder = inOrder && setting.key == Order[position];
            position += setting.valid ? 1 : 0;
        }
        if (position < 3)
            add(sectionStart, sectionEnd, PlayerRule::MissingSetting, player.missingSetting);
        else if (!inOrder)
            add(sectionStart, sectionEnd, PlayerRule::SettingsOrder, player.settingsOrder);
    } else {
        if (player.needsAllSettings && !(written.hasDuration && written.hasOctave && written.hasTempo))
            add(sectionStart, sectionEnd, PlayerRule::MissingSetting, player.missingSetting);
        int last = -1;
        for (const WrittenSetting &setting : written.settings) {
            const char *order = "dob";
            const char *at = setting.valid && IsCoreKey(setting.key) ? std::char_traits<char>::find(order, 3, setting.key)
                                                                     : nullptr;
            if (at && at - order < last)
                add(setting.start, setting.end, PlayerRule::SettingsOrder, player.settingsOrder);
            if (at)
                last = static_cast<int>(at - order);
        }
    }
    for (const WrittenSetting &setting : written.settings) {
        if (setting.lineBreak)
            add(setting.start, setting.end, PlayerRule::LineBreak, player.lineBreak);
        else if (setting.blankAround)
            add(setting.start, setting.end, PlayerRule::BlankBetweenSettings, player.blankBetweenSettings);
        if (setting.missingEquals && IsCoreKey(setting.key)) {
            // Its value is meant all the same, and is what the form gives the player.
            add(setting.start, setting.end, PlayerRule::MissingEquals, EffectOf(player, PlayerRule::MissingEquals));
        } else if (!setting.valid || !KnownKey(player, setting.key)) {
            add(setting.start, setting.end, PlayerRule::ExtraSetting, player.keysIgnored ? Effect::Reads : player.extraSetting);
            continue;
        } else {
            if (setting.upperKey)
                add(setting.start, setting.end, PlayerRule::UpperCaseSetting, player.upperCaseSetting);
            if (setting.blankBeforeEquals)
                add(setting.start, setting.end, PlayerRule::BlankBeforeEquals, player.blankBeforeEquals);
            if (setting.blankAfterEquals)
                add(setting.start, setting.end, PlayerRule::BlankAfterEquals, player.blankAfterEquals);
        }
        if (!setting.hasValue)
            continue;
        if (setting.key == 'd') {
            if (!player.durationSetting.Holds(setting.value))
                add(setting.start, setting.end, PlayerRule::DurationSetting, player.durationSettingOutside);
            else if (!player.duration.Holds(setting.value))
                add(setting.start, setting.end, PlayerRule::DurationSetting, player.durationOutside);
        } else if (setting.key == 'o') {
            if (!player.octaveSetting.Holds(setting.value))
                add(setting.start, setting.end, PlayerRule::OctaveSetting, player.octaveSettingOutside);
            else if (!player.octave.Holds(setting.value))
                add(setting.start, setting.end, PlayerRule::OctaveSetting, player.octaveOutside);
        } else if (setting.key == 'b' && setting.value > player.highestTempo) {
            add(setting.start, setting.end, PlayerRule::TempoSetting, player.tempoOver);
        }
    }
    return meant;
}

// The section every player that reads settings at all reads as meant: d=, o=, b= in this order,
// lower case, no blanks; l= and s= kept for a player that knows them.
std::string SettingsForm(const PlayerDialect &player, std::string_view text, const WrittenText &written)
{
    std::string form = "d=" + std::to_string(written.duration) + ",o=" + std::to_string(written.octave) +
                       ",b=" + std::to_string(written.tempo);
    for (const WrittenSetting &setting : written.settings)
        if (setting.valid && (setting.key == 'l' || setting.key == 's') && player.readsLoopAndStyle) {
            form += ',';
            form += setting.key;
            form += '=';
            size_t i = text.find('=', static_cast<size_t>(setting.start)) + 1;
            while (IsBlankByte(text[i]))
                ++i;
            form.append(text.substr(i, static_cast<size_t>(setting.end) - i));
        }
    return form;
}

// A note as player reads it as meant; empty when it is no note.
std::string NoteForm(const PlayerDialect &player, const WrittenNote &note, const WrittenText &written)
{
    if (!note.valid)
        return {};
    std::string form;
    if (note.duration)
        form += std::to_string(note.duration);
    form += note.letter == 'h' && player.letterH != Effect::Reads ? 'b' : note.letter;
    if (note.sharp)
        form += '#';
    const bool dotted = note.dotBefore || note.dotAfter;
    const std::string octave = note.octave >= 0 ? std::to_string(note.octave) : std::string();
    if (!dotted || octave.empty())
        return form + (dotted ? "." : "") + octave;
    switch (player.dot) {
    case DotSide::Before: return form + "." + octave;
    case DotSide::After: return form + octave + ".";
    case DotSide::Either: return form + (note.dotBefore ? "." + octave : octave + ".");
    case DotSide::Neither: break;
    }
    // No player misreads a dot without octave digit: drop the digit where it is the default one,
    // else write the note and its half as two notes.
    if (note.octave == written.octave)
        return form + ".";
    const int64_t half = 2 * static_cast<int64_t>(note.duration ? note.duration : written.duration);
    if (half > player.duration.highest || !player.duration.Holds(static_cast<int32_t>(half)))
        return {};
    std::string second = std::to_string(half) + form.substr(note.duration ? std::to_string(note.duration).size() : 0);
    return form + octave + "," + second + octave;
}

bool HasBreak(std::string_view text, int32_t start, int32_t end)
{
    for (int32_t i = start; i < end; ++i)
        if (IsBreak(text[i]))
            return true;
    return false;
}

// The rules a note shows, with the spans they cover: the note itself, or the blanks around it.
template <typename Add>
void NoteRules(std::string_view text, const WrittenNote &note, Add add)
{
    if (note.blankBefore >= 0)
        add(note.blankBefore, note.blankBeforeEnd,
            HasBreak(text, note.blankBefore, note.blankBeforeEnd) ? PlayerRule::LineBreak : PlayerRule::BlankBeforeNote);
    if (note.empty) {
        add(note.rawStart, note.rawEnd, PlayerRule::EmptyNote);
        return;
    }
    if (!note.valid) {
        add(note.start, note.end, PlayerRule::NotANote);
    } else {
        if (note.duration)
            add(note.start, note.end, PlayerRule::Duration);
        if (note.octave >= 0)
            add(note.start, note.end, PlayerRule::Octave);
        if (note.octave >= 0 && note.dotAfter)
            add(note.start, note.end, PlayerRule::DotAfterOctave);
        if (note.octave >= 0 && note.dotBefore)
            add(note.start, note.end, PlayerRule::DotBeforeOctave);
        if (note.upper && note.letter != 'p')
            add(note.start, note.end, PlayerRule::UpperCaseNote);
        if (note.sharp == '_')
            add(note.start, note.end, PlayerRule::UnderscoreSharp);
        if (note.letter == 'h')
            add(note.start, note.end, PlayerRule::LetterH);
        if (note.blankAfterDuration)
            add(note.start, note.end, PlayerRule::BlankAfterDuration);
        if (note.blankAfterLetter)
            add(note.start, note.end, PlayerRule::BlankAfterLetter);
    }
    if (note.blankAfter >= 0)
        add(note.blankAfter, note.blankAfterEnd,
            HasBreak(text, note.blankAfter, note.blankAfterEnd) ? PlayerRule::LineBreak : PlayerRule::BlankAfterNote);
}

// Whether player reads the value rule is about; the rest of the rules are about the form alone.
bool ValueRead(const PlayerDialect &player, const WrittenNote &note, PlayerRule rule)
{
    if (rule == PlayerRule::Duration)
        return player.duration.Holds(note.duration);
    if (rule == PlayerRule::Octave)
        return player.octave.Holds(note.octave);
    return false;
}

// What player does with each rule of the note, Reads left out.
template <typename Add>
void NoteFindings(const PlayerDialect &player, std::string_view text, const WrittenNote &note, Add add)
{
    NoteRules(text, note, [&](int32_t start, int32_t end, PlayerRule rule) {
        if (!ValueRead(player, note, rule) && EffectOf(player, rule) != Effect::Reads)
            add(start, end, rule, EffectOf(player, rule));
    });
}

// The blanks text[start, end) as written, or dropped but for their line breaks: no line is lost.
void AppendBlank(std::string &out, std::string_view text, int32_t start, int32_t end, bool drop)
{
    for (int32_t i = start; i < end; ++i)
        if (!drop || text[i] == '\r' || text[i] == '\n')
            out += text[i];
}

bool IsBlankRule(PlayerRule rule)
{
    return rule == PlayerRule::BlankBeforeNote || rule == PlayerRule::BlankAfterNote || rule == PlayerRule::LineBreak ||
           rule == PlayerRule::EmptyNote;
}

} // namespace

std::vector<PlayerFinding> CheckForPlayer(const PlayerDialect &player, std::string_view text)
{
    std::vector<PlayerFinding> findings;
    const int32_t length = static_cast<int32_t>(text.size());
    WrittenText written;
    if (!Scan(text, written)) {
        findings.push_back({0, length, PlayerRule::NotRtttl, Effect::Refuses, {}, true});
        return findings;
    }
    const int32_t firstColon = static_cast<int32_t>(written.firstColon);
    if (player.longestName && firstColon > player.longestName)
        findings.push_back({0, firstColon, PlayerRule::NameTooLong, Effect::Refuses,
                            std::string(text.substr(0, static_cast<size_t>(player.longestName))), true});
    SettingsReadAsMeant(player, written, &findings, SettingsForm(player, text, written));
    for (const WrittenNote &note : written.notes) {
        const std::string form = NoteForm(player, note, written);
        NoteFindings(player, text, note, [&](int32_t start, int32_t end, PlayerRule rule, Effect effect) {
            const bool blank = IsBlankRule(rule);
            // A dotted note written as two notes keeps its length, not its one attack.
            const bool lost = !blank && (form.empty() || rule == PlayerRule::Duration || rule == PlayerRule::Octave ||
                                         form.find(',') != std::string::npos);
            const bool value = rule == PlayerRule::Duration || rule == PlayerRule::Octave;
            findings.push_back({start, end, rule, effect, blank || value ? std::string() : form, lost});
        });
    }
    if (player.longestText && length > player.longestText)
        findings.push_back({player.longestText, length, PlayerRule::TextTooLong, Effect::Cuts, {}, true});
    std::stable_sort(findings.begin(), findings.end(),
                     [](const PlayerFinding &a, const PlayerFinding &b) { return a.start < b.start; });
    return findings;
}

std::string WriteForPlayer(const PlayerDialect &player, std::string_view text)
{
    WrittenText written;
    if (!Scan(text, written))
        return std::string(text);
    std::string out(text.substr(0, player.longestName ? std::min<size_t>(written.firstColon, static_cast<size_t>(player.longestName))
                                                      : written.firstColon));
    out += ':';
    if (SettingsReadAsMeant(player, written, nullptr, {})) {
        out.append(text.substr(written.firstColon + 1, written.secondColon - written.firstColon - 1));
    } else {
        out += SettingsForm(player, text, written);
        AppendBlank(out, text, static_cast<int32_t>(written.firstColon + 1), static_cast<int32_t>(written.secondColon), true);
    }
    out += ':';
    size_t rest = written.secondColon + 1;
    bool first = true;
    for (const WrittenNote &note : written.notes) {
        rest = static_cast<size_t>(note.rawEnd);
        bool dropBefore = false, dropAfter = false, rewrite = false, dropNote = false;
        NoteFindings(player, text, note, [&](int32_t start, int32_t, PlayerRule rule, Effect) {
            if (rule == PlayerRule::EmptyNote)
                dropNote = true;
            else if (IsBlankRule(rule))
                (start < note.start ? dropBefore : dropAfter) = true;
            else
                rewrite = true;
        });
        if (dropNote)
            continue;
        if (!first)
            out += ',';
        first = false;
        if (note.blankBefore >= 0)
            AppendBlank(out, text, note.blankBefore, note.blankBeforeEnd, dropBefore);
        const std::string form = rewrite ? NoteForm(player, note, written) : std::string();
        if (!form.empty())
            out += form;
        else
            out.append(text.substr(static_cast<size_t>(note.start), static_cast<size_t>(note.end - note.start)));
        if (note.blankAfter >= 0)
            AppendBlank(out, text, note.blankAfter, note.blankAfterEnd, dropAfter);
    }
    out.append(text.substr(rest));
    return out;
}

namespace {

constexpr size_t ShownSpan = 80;

// A span between double quotes, its control characters escaped as C does.
std::string Shown(std::string_view span)
{
    std::string shown = "\"";
    for (const char c : span.substr(0, ShownSpan)) {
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

} // namespace

bool KeepsLineBreak(std::string_view text, const PlayerFinding &finding)
{
    if (finding.rule != PlayerRule::LineBreak)
        return false;
    // A setting's finding spans the setting alone, a note's the blanks themselves: look at both sides.
    size_t from = static_cast<size_t>(finding.start), to = static_cast<size_t>(finding.end);
    while (from > 0 && IsBlankByte(text[from - 1]))
        --from;
    while (to < text.size() && IsBlankByte(text[to]))
        ++to;
    return text.substr(from, to - from).find_first_of("\r\n") != std::string_view::npos;
}

PlayerTextFindings CheckTextForPlayer(const PlayerDialect &player, std::string_view text)
{
    PlayerTextFindings findings{CheckForPlayer(player, text), {}};
    if (IsPortable(player))
        for (const PlayerDialect &other : PlayerTable) {
            findings.others.push_back(IsPortable(other) ? std::vector<PlayerFinding>() : CheckForPlayer(other, text));
            // By their starts, for WhatPlayerDoes to look each finding up; equal starts keep their order.
            std::stable_sort(findings.others.back().begin(), findings.others.back().end(),
                             [](const PlayerFinding &a, const PlayerFinding &b) { return a.start < b.start; });
        }
    return findings;
}

std::string WhatPlayerDoes(const PlayerDialect &player, const PlayerTextFindings &findings, const PlayerFinding &finding)
{
    if (!IsPortable(player))
        return std::string(player.key) + " " + EffectText(finding.effect);
    std::string text = "not read alike:";
    bool first = true;
    for (size_t row = 0; row < findings.others.size(); ++row) {
        const std::vector<PlayerFinding> &others = findings.others[row];
        auto other = std::lower_bound(others.begin(), others.end(), finding.start,
                                      [](const PlayerFinding &a, int32_t start) { return a.start < start; });
        for (; other != others.end() && other->start == finding.start; ++other)
            if (other->rule == finding.rule && other->end == finding.end) {
                text += std::string(first ? " " : ", ") + PlayerTable[row].key + " " + EffectText(other->effect);
                first = false;
                break;
            }
    }
    return text;
}

std::string PlayerFindingMessage(const PlayerDialect &player, std::string_view text, const PlayerTextFindings &findings,
                                 const PlayerFinding &finding, bool fixing)
{
    const std::string_view span = text.substr(static_cast<size_t>(finding.start),
                                              static_cast<size_t>(finding.end - finding.start));
    std::string line = Shown(span) + ": " + PlayerRuleText(finding.rule) + ": " + WhatPlayerDoes(player, findings, finding);
    if (fixing && KeepsLineBreak(text, finding))
        line += "; kept, as every line break is";
    else if (fixing)
        line += finding.form.empty() ? "; cannot be kept" : "; written as " + Shown(finding.form) + ", the nearest it reads";
    else if (finding.lost)
        line += finding.form.empty() ? "; no form it reads keeps it" : "; nearest: " + Shown(finding.form);
    else
        line += finding.form.empty() ? "; remove it" : "; write " + Shown(finding.form);
    return line + " [" + player.key + ":" + PlayerRuleKey(finding.rule) + "]";
}
