// The whole WAV file over notes in memory, as the command line and the web page write it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "export/wav_header.h"
#include "sound/tone_renderer.h"

namespace {

TEST(WavFileTest, FileIsTheHeaderAndTheRenderedSamples)
{
    const std::vector<Note> notes{{8, 0, 2, 0}, {32, 7, 1, 1}, {4, 12, 10, 0}};
    const uint64_t samples = RingtoneSampleCount(notes.data(), 3, 125);
    ASSERT_EQ(WavFileSize(notes.data(), 3, 125), WavHeaderSize + samples);
    uint8_t table[SineTableSize];
    FillSineTable(table);
    std::vector<uint8_t> file(WavHeaderSize + samples), expected(WavHeaderSize + samples);
    PutWavFile(file.data(), notes.data(), 3, 125, table);
    ASSERT_TRUE(FillWavHeader(expected.data(), static_cast<uint32_t>(samples)));
    RenderNotes(notes.data(), 3, 125, table, expected.data() + WavHeaderSize);
    EXPECT_EQ(file, expected);
}

TEST(WavFileTest, FileBeyondThirtyTwoBitsHasNoSize)
{
    // A dotted whole note at 40 bpm lasts 198450 samples; 21644 of them exceed 2^32 bytes.
    const std::vector<Note> notes(21644, Note{1, 0, 1, 1});
    EXPECT_GT(RingtoneSampleCount(notes.data(), 21644, 40), uint64_t{UINT32_MAX});
    EXPECT_EQ(WavFileSize(notes.data(), 21644, 40), 0u);
    // Just below: the last file whose size the header can state.
    EXPECT_EQ(WavFileSize(notes.data(), 21642, 40), 21642u * 198450 + WavHeaderSize);
}

} // namespace
