// The bytes the end-to-end tests expect: renders a ringtone with the system's own renderer, through
// a text box made with plain Win32 calls, and writes the samples (or a WAV file of them) to a file.
//   render_reference OUTPUT TEMPO-INDEX RINGTONE [wav]
// The file is opened with fopen, so under Wine a Unix path reaches it through drive Z:. The WAV
// header is laid out here field by field rather than taken from the export code, so that an export
// test compares the program's file with an image made independently of it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/dialog_renderer.h"
#include "app/dialog_sine_table.h"

namespace {

void PutLittleEndian(unsigned char *at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// RIFF, a 16-byte format chunk of 22050 Hz mono 8-bit PCM, and the data chunk of count bytes.
void FillWavHeader(unsigned char header[44], uint32_t count)
{
    std::memcpy(header, "RIFF", 4);
    PutLittleEndian(header + 4, count + 36, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLittleEndian(header + 16, 16, 4);
    PutLittleEndian(header + 20, 1, 2);
    PutLittleEndian(header + 22, 1, 2);
    PutLittleEndian(header + 24, 22050, 4);
    PutLittleEndian(header + 28, 22050, 4);
    PutLittleEndian(header + 32, 1, 2);
    PutLittleEndian(header + 34, 8, 2);
    std::memcpy(header + 36, "data", 4);
    PutLittleEndian(header + 40, count, 4);
}

int Fail(const char *reason)
{
    std::fprintf(stderr, "render_reference: %s\n", reason);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    const bool wav = argc == 5 && std::strcmp(argv[4], "wav") == 0;
    if (argc != 4 && !wav)
        return Fail("usage: render_reference OUTPUT TEMPO-INDEX RINGTONE [wav]");
    const int tempoIndex = std::atoi(argv[2]);
    if (tempoIndex < 0 || tempoIndex > 15)
        return Fail("the tempo index is 0 to 15");

    const HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    const HWND text = CreateWindowExA(0, "Edit", "", WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 200, 200,
                                      parent, nullptr, nullptr, nullptr);
    if (!parent || !text)
        return Fail("no window for the text box");
    SetWindowTextA(text, argv[3]);
    if (!BuildSineTable())
        return Fail("no memory for the wavetable");
    const BYTE *samples = RenderRingtone(text, tempoIndex);
    if (!samples)
        return Fail("the ringtone has no notes");

    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out)
        return Fail("cannot create the output file");
    const uint32_t count = PlaybackHeader.dwBufferLength;
    unsigned char header[44];
    FillWavHeader(header, count);
    const bool written = (!wav || std::fwrite(header, 1, sizeof header, out) == sizeof header) &&
                         std::fwrite(samples, 1, count, out) == count;
    if (std::fclose(out) != 0 || !written)
        return Fail("cannot write the output file");
    GlobalFree(PlaybackHeader.lpData);
    GlobalFree(SineTable);
    DestroyWindow(parent);
    return 0;
}
