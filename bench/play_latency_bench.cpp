// Time from the Play command to the first sample reaching ALSA, for a one-minute ringtone, with
// ALSA's default device a file: the file's first bytes are the first samples handed to ALSA.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "app/resource.h"
#include "app/dialog_playback.h"
#include "app/dialog_renderer.h"
#include "app/dialog_sine_table.h"
#include "win32.h"

using Clock = std::chrono::steady_clock;

static HWND Child(HWND parent, const char *windowClass, int id)
{
    return CreateWindowExA(0, windowClass, "", WS_CHILD, 0, 0, 20, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

int main()
{
    char folder[] = "/tmp/zelvan-latency-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string output = std::string(folder) + "/played.raw";
    const std::string config = std::string(folder) + "/asound.conf";
    std::ofstream(config) << "pcm.!default { type file slave.pcm { type null } file \"" << output
                          << "\" format \"raw\" }\n";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    BuildSineTable();
    FillPcmFormat();
    FindWaveOutDevice();
    if (WaveOutDeviceCount == 0) {
        std::printf("no wave-out device\n");
        return 1;
    }
    const HWND dialog = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 99, 99, nullptr, nullptr, nullptr, nullptr);
    Child(dialog, "Button", IDC_PLAY);
    Child(dialog, "Button", IDC_STOP);
    const HWND text = Child(dialog, "Edit", IDC_RINGTONE);
    const HWND tempo = Child(dialog, "ComboBox", IDC_TEMPO);
    for (int i = 0; i < 16; ++i)
        SendMessageA(tempo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("tempo"));
    SendMessageA(tempo, CB_SETCURSEL, 10, 0);
    // 120 quarter notes at 125 bpm: 57.6 seconds.
    std::string ringtone = "minute:d=4,o=6:";
    for (int i = 0; i < 120; ++i)
        ringtone += "cdefgab"[i % 7] + std::string(",");
    SetWindowTextA(text, ringtone.c_str());

    const Clock::time_point start = Clock::now();
    PlayCommand(dialog);
    const Clock::time_point returned = Clock::now();
    struct stat info {};
    while ((stat(output.c_str(), &info) != 0 || info.st_size == 0) && Clock::now() - start < std::chrono::seconds(5))
        std::this_thread::yield();
    const Clock::time_point heard = Clock::now();
    std::printf("Play command returned after %.2f ms; first samples reached ALSA after %.2f ms\n",
                std::chrono::duration<double, std::milli>(returned - start).count(),
                std::chrono::duration<double, std::milli>(heard - start).count());
    TearDownPlayback();
    DestroyWindow(dialog);
    unlink(output.c_str());
    unlink(config.c_str());
    rmdir(folder);
    return 0;
}
