// Render speed of a ten-minute ringtone, against memset of a buffer of the same size in the same
// run, each measured on fresh memory (first touch of every page included) and on warm memory, with
// a ratio for each. Prints figures; built for both platforms (run the Windows one under Wine).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "notation/music_tables.h"
#include "app/dialog_reader.h"
#include "app/dialog_sine_table.h"
#include "sound/tone_renderer.h"
#include "win32.h"

using Clock = std::chrono::steady_clock;

static double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int main()
{
    BuildSineTable();
    const HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | ES_MULTILINE, 0, 0, 10, 10, parent, nullptr,
                                      nullptr, nullptr);
    // Quarter and eighth notes over three octaves with pauses, at 125 bpm: 10584 or 5292 samples each.
    std::string text = "bench:d=4,o=6:";
    static const char *const pieces[] = {"c", "8d#", "e5", "8f#", "g7", "p", "a", "8b5", "c#7", "d."};
    size_t samples = 0;
    for (int i = 0; samples < 22050u * 600; ++i) {
        const char *note = pieces[i % 10];
        text += note;
        text += ',';
        samples += note[0] == '8' ? 5292 : (std::strchr(note, '.') ? 15876 : 10584);
    }
    SetWindowTextA(edit, text.c_str());

    int32_t count = 0;
    Note *notes = ReadRingtone(edit, &count);
    const int32_t bpm = TempoTable[10];
    const size_t length = static_cast<size_t>(RingtoneSampleCount(notes, count, bpm));

    // Fresh: each write goes to a block just allocated and never touched, so it pays for the first
    // touch of every page, as the program's render does. The blocks are kept until all are written,
    // so that the allocator cannot hand one back.
    constexpr int freshRounds = 5;
    BYTE *blocks[2 * freshRounds];
    double renderFresh = 0, memsetFresh = 0;
    for (int round = 0; round < freshRounds; ++round) {
        blocks[2 * round] = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, length));
        blocks[2 * round + 1] = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, length));
        Clock::time_point start = Clock::now();
        RenderNotes(notes, count, bpm, SineTable, blocks[2 * round]);
        renderFresh += Seconds(start);
        start = Clock::now();
        std::memset(blocks[2 * round + 1], 128, length);
        memsetFresh += Seconds(start);
    }
    volatile BYTE keep = blocks[0][length / 2] ^ blocks[1][length / 2];
    for (BYTE *block : blocks)
        GlobalFree(block);

    // Warm: both write into one block that is already in place.
    constexpr int warmRounds = 20;
    BYTE *block = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, length));
    std::memset(block, 0, length);
    double renderWarm = 0, memsetWarm = 0;
    for (int round = 0; round < warmRounds; ++round) {
        Clock::time_point start = Clock::now();
        RenderNotes(notes, count, bpm, SineTable, block);
        renderWarm += Seconds(start);
        keep = keep ^ block[length / 3];
        start = Clock::now();
        std::memset(block, 128 + round % 2, length);
        memsetWarm += Seconds(start);
        keep = keep ^ block[length / 3];
    }
    GlobalFree(block);
    GlobalFree(notes);

    std::printf("render: %zu samples (%.1f minutes)\n", length, length / 22050.0 / 60);
    std::printf("fresh memory: render %.2f ms (%.0f Msamples/s), memset %.2f ms; render / memset = %.2f\n",
                renderFresh / freshRounds * 1e3, length / (renderFresh / freshRounds) / 1e6,
                memsetFresh / freshRounds * 1e3, renderFresh / memsetFresh);
    std::printf("warm memory:  render %.2f ms (%.0f Msamples/s), memset %.2f ms; render / memset = %.2f\n",
                renderWarm / warmRounds * 1e3, length / (renderWarm / warmRounds) / 1e6,
                memsetWarm / warmRounds * 1e3, renderWarm / memsetWarm);
    DestroyWindow(parent);
    return 0;
}
