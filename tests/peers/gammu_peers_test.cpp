// Smart Messaging and iMelody against gammu (gammu copyringtone): every .ott written from the corpus
// reads back in gammu to the same notes, and gammu's own .ott and .imy of each corpus ringtone read
// in our readers to the notes of gammu's own RTTTL of it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/format_test_support.h"
#include "formats/imelody.h"
#include "formats/smart_messaging.h"
#include "peers/run_program.h"
#include "support/scratch_folder.h"

namespace {

std::vector<uint8_t> Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Put(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool Gammu(const std::string &from, const std::string &to, const char *type = nullptr)
{
    int status = -1;
    RunProgram("gammu copyringtone '" + from + "' '" + to + "'" + (type ? std::string(" ") + type : ""), &status);
    return status == 0;
}

std::vector<Note> WithoutLeadingPauses(std::vector<Note> notes)
{
    size_t first = 0;
    while (first < notes.size() && IsSilent(notes[first]))
        ++first;
    notes.erase(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(first));
    return notes;
}

// The RTTTL corpus lines that gammu reads with notes.
std::vector<std::string> RtttlLines()
{
    std::vector<std::string> lines;
    for (const std::string &line : CorpusLines())
        if (IsRtttlText(line.data(), static_cast<int32_t>(line.size())) && !MelodyOfText(line).notes.empty())
            lines.push_back(line);
    return lines;
}

TEST(GammuPeers, GammuReadsEveryOttWeWriteToTheSameNotes)
{
    ScratchFolder scratch;
    int compared = 0;
    for (const std::string &line : CorpusLines()) {
        Melody melody = MelodyOfText(line);
        if (melody.notes.empty())
            continue;
        melody.name = "Tune";
        melody.bpm = 160;
        std::vector<uint8_t> bytes;
        Findings findings;
        ASSERT_TRUE(WriteSmartMessaging(melody, {}, &bytes, &findings));
        if (bytes.size() > 200)
            continue; // gammu reads no song of several patterns (see below)
        const std::string ott = scratch.Path("ours.ott"), rtttl = scratch.Path("theirs.rtttl");
        Put(ott, bytes);
        ASSERT_TRUE(Gammu(ott, rtttl, "RTTL")) << line;
        const std::vector<uint8_t> text = Contents(rtttl);
        const std::string back(text.begin(), text.end());
        EXPECT_EQ(Timeline(MelodyOfText(back).notes), Timeline(melody.notes)) << line << "\n" << back;
        EXPECT_EQ(back.substr(0, 5), "Tune:") << back;
        EXPECT_NE(back.find("b=160"), std::string::npos) << back;
        ++compared;
    }
    EXPECT_GT(compared, 300);
}

// Where gammu and the published layout part: gammu refuses a song of several patterns (a pattern's
// instruction count is one octet, so a long melody needs them), and writes a long title past its
// length field. Both are pinned here, so that a gammu that changes shows up.
TEST(GammuPeers, WhereGammuPartsFromTheLayout)
{
    ScratchFolder scratch;
    Melody melody = MelodyOfText("Long:d=16,o=5:" + [] {
        std::string notes;
        for (int i = 0; i < 300; ++i)
            notes += i % 2 ? "c," : "e6,";
        return notes;
    }() + "c");
    std::vector<uint8_t> bytes;
    Findings findings;
    ASSERT_TRUE(WriteSmartMessaging(melody, {}, &bytes, &findings));
    const std::string ott = scratch.Path("long.ott");
    Put(ott, bytes);
    EXPECT_FALSE(Gammu(ott, scratch.Path("long.rtttl"), "RTTL"));

    const std::string input = scratch.Path("title.rtttl"), theirs = scratch.Path("title.ott");
    std::ofstream(input) << "A title of twenty chars:d=4,o=5,b=160:c,d\n";
    ASSERT_TRUE(Gammu(input, theirs));
    const std::vector<uint8_t> written = Contents(theirs);
    ASSERT_GT(written.size(), 4u);
    // After the sound command's seven bits and the song type's three, the length's four bits.
    EXPECT_EQ((written[3] >> 2) & 15, 23 & 15) << "gammu keeps only the low four bits of the title's length";
    Melody read;
    findings.clear();
    EXPECT_FALSE(ReadSmartMessaging(written.data(), written.size(), {}, &read, &findings));
}

TEST(GammuPeers, OurReadersReadGammusOttAndImelodyToItsOwnNotes)
{
    ScratchFolder scratch;
    int compared = 0;
    for (const std::string &line : RtttlLines()) {
        const std::string input = scratch.Path("in.rtttl"), ott = scratch.Path("theirs.ott"),
                          imy = scratch.Path("theirs.imy"), rtttl = scratch.Path("theirs.rtttl");
        // gammu writes a title of more than 15 characters whole, past its 4-bit length (a stream no
        // reader can follow: see below), so the name is one that fits.
        std::ofstream(input) << "Tune" << line.substr(line.find(':')) << "\n";
        if (!Gammu(input, rtttl, "RTTL") || !Gammu(input, ott) || !Gammu(input, imy))
            continue; // a line gammu does not read
        const std::vector<uint8_t> text = Contents(rtttl);
        // gammu's .ott and .imy writers leave out the pauses a melody starts with, which its RTTTL
        // writer keeps: compared from the first sounding note.
        const std::vector<Note> theirs = WithoutLeadingPauses(MelodyOfText(std::string(text.begin(), text.end())).notes);
        // gammu writes a pattern's instruction count in its octet modulo 256 and every instruction
        // after it, so past 255 the layout's reader stops where the count says: compared only below.
        if (theirs.empty() || theirs.size() * 2 + 3 > 255)
            continue;
        const std::vector<uint8_t> ottBytes = Contents(ott), imyBytes = Contents(imy);
        Melody fromOtt, fromImy;
        Findings ottFindings, imyFindings;
        ASSERT_TRUE(ReadSmartMessaging(ottBytes.data(), ottBytes.size(), {}, &fromOtt, &ottFindings)) << line;
        ASSERT_TRUE(ReadImelody(imyBytes.data(), imyBytes.size(), {}, &fromImy, &imyFindings)) << line;
        EXPECT_EQ(Timeline(fromOtt.notes), Timeline(theirs)) << line;
        EXPECT_EQ(Timeline(fromImy.notes), Timeline(theirs)) << line << "\n" << std::string(imyBytes.begin(), imyBytes.end());
        EXPECT_FALSE(::HasFailure(ottFindings)) << line;
        EXPECT_FALSE(::HasFailure(imyFindings)) << line;
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

} // namespace
