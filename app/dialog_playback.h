// Wave-out playback: one device chosen at start-up, one buffer at a time, and the Play and Stop
// buttons kept in step with it.
#pragma once

#include <cstdint>

#include "win32.h"

// 0 when no device offers 22.05 kHz mono 8 bit; otherwise the chosen device's identifier + 1.
extern int32_t WaveOutDeviceCount;
// The open device, from a successful open until the done handling or a failure path closes it.
extern HWAVEOUT PlaybackDevice;

void FindWaveOutDevice(void);

// WM_COMMAND 1, 2 and MM_WOM_DONE of the main dialog.
BOOL PlayCommand(HWND dialog);
BOOL StopCommand(HWND dialog);
BOOL PlaybackDone(HWND dialog, WPARAM device, LPARAM header);

// Close-down: silences and releases whatever playback is open, reporting nothing.
void TearDownPlayback(void);
