// What the native build of the core makes of each ringtone, for the web module's tests to compare
// with, byte for byte.
//   web_reference BPM... < RINGTONES
// Reads one ringtone a line (the line feed ends it and is not part of it) and writes, for each
// ringtone and each tempo in turn, one record of little-endian 32-bit numbers and bytes:
//   notes, findings, then start, end and reason of each finding,
//   then the length and the bytes of the RTX text, the composer text and the WAV file
// (the three lengths are 0 when no note was read).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "export/composer_text.h"
#include "export/rtx_text.h"
#include "export/wav_header.h"
#include "notation/note_reader.h"
#include "sound/tone_renderer.h"

namespace {

std::vector<int32_t> Findings;

void Found(void *, int32_t start, int32_t end, SkipReason reason)
{
    Findings.insert(Findings.end(), {start, end, static_cast<int32_t>(reason)});
}

void PutNumber(uint32_t value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    std::fwrite(bytes, 1, 4, stdout);
}

void PutBlock(const void *bytes, uint32_t length)
{
    PutNumber(length);
    std::fwrite(bytes, 1, length, stdout);
}

void PutRecord(const std::vector<char> &line, int32_t bpm, const uint8_t *sineTable)
{
    const int32_t length = static_cast<int32_t>(line.size());
    std::vector<char> copy(line);
    copy.push_back(0);
    std::vector<Note> notes(static_cast<size_t>(NoteCapacity(length)) + 1);
    Findings.clear();
    const SkipListener listener{Found, nullptr};
    const int32_t count = ReadNotes(copy.data(), length, notes.data(), &listener);

    PutNumber(static_cast<uint32_t>(count));
    PutNumber(static_cast<uint32_t>(Findings.size() / 3));
    for (const int32_t value : Findings)
        PutNumber(static_cast<uint32_t>(value));
    if (count == 0) {
        PutNumber(0);
        PutNumber(0);
        PutNumber(0);
        return;
    }
    std::vector<char> text(RtxTextLength(notes.data(), count, bpm) + 1);
    PutRtxText(text.data(), notes.data(), count, bpm);
    PutBlock(text.data(), static_cast<uint32_t>(text.size() - 1));
    text.assign(ComposerTextLength(notes.data(), count, bpm) + 1, 0);
    PutComposerText(text.data(), notes.data(), count, bpm);
    PutBlock(text.data(), static_cast<uint32_t>(text.size() - 1));

    std::vector<uint8_t> wav(WavFileSize(notes.data(), count, bpm));
    if (wav.empty()) {
        std::fprintf(stderr, "web_reference: a ringtone too long for a WAV file\n");
        std::exit(1);
    }
    PutWavFile(wav.data(), notes.data(), count, bpm, sineTable);
    PutBlock(wav.data(), static_cast<uint32_t>(wav.size()));
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int32_t> tempos;
    for (int i = 1; i < argc; ++i)
        tempos.push_back(std::atoi(argv[i]));
    if (tempos.empty()) {
        std::fprintf(stderr, "usage: web_reference BPM... < RINGTONES\n");
        return 2;
    }
    uint8_t sineTable[SineTableSize];
    FillSineTable(sineTable);
    std::vector<char> line;
    for (int c; (c = std::getchar()) != EOF;) {
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        for (const int32_t bpm : tempos)
            PutRecord(line, bpm, sineTable);
        line.clear();
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
