// Every MIDI file written from the corpus, read by two independent readers from Debian (midicsv and
// python3-mido): the note events they see are the ones the notes call for.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/format_test_support.h"
#include "formats/midi.h"
#include "peers/run_program.h"
#include "support/scratch_folder.h"

namespace {

// "TICK on KEY" and "TICK off KEY", one a line, as the notes call for at 480 ticks a quarter.
std::string ExpectedEvents(const std::vector<Note> &notes)
{
    std::string out;
    int64_t at = 0;
    for (const Note &note : notes) {
        const int64_t length = int64_t{MidiTicksPerQuarter} * Quarters(note.dotted) / note.duration;
        if (!IsSilent(note)) {
            out += std::to_string(at) + " on " + std::to_string(MidiKeyOf(note)) + "\n";
            out += std::to_string(at + length) + " off " + std::to_string(MidiKeyOf(note)) + "\n";
        }
        at += length;
    }
    return out;
}

struct Written {
    std::string path;
    std::string expected;
};

// Format 0, or with format 1 the tempo in a track of its own.
std::vector<Written> WriteCorpus(const ScratchFolder &scratch, int32_t format = 0)
{
    std::vector<Written> files;
    for (const std::string &line : CorpusLines()) {
        Melody melody = MelodyOfText(line);
        const std::string expected = ExpectedEvents(melody.notes);
        if (expected.empty())
            continue;
        melody.name = "Corpus " + std::to_string(files.size());
        melody.bpm = 160;
        std::vector<uint8_t> bytes;
        Findings findings;
        FormatOptions options;
        options.midiFormat = format;
        EXPECT_TRUE(WriteMidi(melody, options, &bytes, &findings));
        const std::string path = scratch.Path(std::to_string(files.size()) + ".mid");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        files.push_back({path, expected});
    }
    return files;
}

TEST(MidiPeers, MidicsvReadsTheExpectedEvents)
{
    for (const int32_t format : {0, 1}) {
        ScratchFolder scratch;
        const std::vector<Written> files = WriteCorpus(scratch, format);
        ASSERT_GT(files.size(), 400u);
        for (const Written &file : files) {
            int status = -1;
            const std::string csv = RunProgram("midicsv '" + file.path + "'", &status);
            ASSERT_EQ(status, 0) << file.path << "\n" << csv;
            // "2, 480, Note_on_c, 0, 69, 100": track, tick, event, channel, key, velocity.
            std::istringstream in(csv);
            std::string events, header;
            std::string tempo, program, name;
            for (std::string row; std::getline(in, row);) {
                std::vector<std::string> fields;
                std::istringstream split(row);
                for (std::string field; std::getline(split, field, ',');)
                    fields.push_back(field.substr(field.find_first_not_of(' ')));
                if (fields[2] == "Header")
                    header = fields[3] + " " + fields[4] + " " + fields[5];
                else if (fields[2] == "Note_on_c" || fields[2] == "Note_off_c")
                    events += fields[1] + (fields[2] == "Note_on_c" ? " on " : " off ") + fields[4] + "\n";
                else if (fields[2] == "Tempo")
                    tempo = fields[3];
                else if (fields[2] == "Program_c")
                    program = fields[3] + " " + fields[4];
                else if (fields[2] == "Title_t")
                    name = fields[3];
            }
            EXPECT_EQ(header, format ? "1 2 480" : "0 1 480") << file.path;
            EXPECT_EQ(tempo, "375000") << file.path; // 160 beats a minute
            EXPECT_EQ(program, "0 80") << file.path;
            EXPECT_EQ(name.substr(0, 8), "\"Corpus ") << file.path;
            EXPECT_EQ(events, file.expected) << file.path;
        }
    }
}

TEST(MidiPeers, MidoReadsTheExpectedEvents)
{
    ScratchFolder scratch;
    const std::vector<Written> files = WriteCorpus(scratch);
    std::string list, expected;
    for (const Written &file : files) {
        list += file.path + "\n";
        expected += file.expected + "--\n";
    }
    const std::string listPath = scratch.Path("list");
    std::ofstream(listPath) << list;
    // Absolute ticks of each note event, with a note on of velocity 0 counted as note off.
    const std::string script = R"(
import sys, mido
for path in open(sys.argv[1]).read().split():
    f = mido.MidiFile(path)
    assert f.type == 0 and f.ticks_per_beat == 480 and len(f.tracks) == 1
    tick = 0
    for m in f.tracks[0]:
        tick += m.time
        if m.type in ('note_on', 'note_off'):
            print(tick, 'on' if m.type == 'note_on' and m.velocity else 'off', m.note)
    print('--')
)";
    const std::string scriptPath = scratch.Path("read.py");
    std::ofstream(scriptPath) << script;
    int status = -1;
    const std::string seen = RunProgram("/usr/bin/python3 '" + scriptPath + "' '" + listPath + "'", &status);
    ASSERT_EQ(status, 0) << seen.substr(0, 2000);
    EXPECT_EQ(seen, expected);
}

} // namespace
