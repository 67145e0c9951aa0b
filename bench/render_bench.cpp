// Render speed of a ten-minute ringtone, against memset of a buffer of the same size in the same
// run. Prints figures; built for both platforms (run the Windows one under Wine).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sound/renderer.h"
#include "sound/sine_table.h"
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
    static const char *const notes[] = {"c", "8d#", "e5", "8f#", "g7", "p", "a", "8b5", "c#7", "d."};
    size_t samples = 0;
    for (int i = 0; samples < 22050u * 600; ++i) {
        const char *note = notes[i % 10];
        text += note;
        text += ',';
        samples += note[0] == '8' ? 5292 : (std::strchr(note, '.') ? 15876 : 10584);
    }
    SetWindowTextA(edit, text.c_str());

    const int rounds = 20;
    double renderTime = 0, memsetTime = 0;
    DWORD length = 0;
    for (int round = 0; round < rounds; ++round) {
        Clock::time_point start = Clock::now();
        BYTE *buffer = RenderRingtone(edit, 10);
        renderTime += Seconds(start);
        length = PlaybackHeader.dwBufferLength;
        GlobalFree(buffer);

        // The same work a render cannot avoid: a fresh block of that size, written once.
        start = Clock::now();
        BYTE *block = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, length));
        std::memset(block, 128, length);
        memsetTime += Seconds(start);
        volatile BYTE keep = block[length / 2];
        (void)keep;
        GlobalFree(block);
    }
    std::printf("render: %u samples (%.1f minutes) in %.2f ms: %.0f Msamples/s\n", static_cast<unsigned>(length),
                length / 22050.0 / 60, renderTime / rounds * 1e3, length / (renderTime / rounds) / 1e6);
    std::printf("memset: %.2f ms; render / memset = %.2f\n", memsetTime / rounds * 1e3, renderTime / memsetTime);
    DestroyWindow(parent);
    return 0;
}
