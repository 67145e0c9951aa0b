#pragma once

#include <cstddef>
#include <vector>

#include "win32.h"

// Scripted wave-out devices replace the machine's ALSA device: one device per entry, each with
// the dwFormats that waveOutGetDevCapsA reports; an empty list means no device. A scripted device
// plays every written buffer at once unless held (see LayerHoldWaveOut) or failing (see
// LayerFailWaveOutDevice). Devices already open keep the backend they were opened with. Scripting
// devices clears the failures, the records and the hold.
void LayerScriptWaveOutDevices(std::vector<DWORD> formats);
// Back to the machine's ALSA device, probed afresh on the next call; clears the failures and the
// records of calls and notices.
void LayerUseAlsaWaveOut(void);

// GetErrorText fails as the driver's text call itself: waveOutGetErrorTextA then answers the code.
enum class LayerWaveOutCall { GetDevCaps, Open, Prepare, Write, Reset, Unprepare, Close, GetErrorText, GetPosition };

// Makes a wave-out call return code and do nothing else: only the n-th call of that kind from now
// (1 = the next one), or every call when n is 0. MMSYSERR_NOERROR cancels the failure of that call.
void LayerFailWaveOut(LayerWaveOutCall call, MMRESULT code, int n = 0);

// Scripted devices play after more bytes, then fail as a device fails midway: code is
// MMSYSERR_NODRIVER for one that has gone, MMSYSERR_ERROR for one whose writes fail.
void LayerFailWaveOutDevice(size_t after, MMRESULT code);

// While held, scripted devices play nothing: a written buffer stays queued until the hold is
// lifted or the device is reset.
void LayerHoldWaveOut(bool hold);

// What the wave-out calls did since the devices were scripted (or ALSA restored), in order: each
// call with its result, the device number asked for (GetDevCaps, Open) or that the handle was
// opened with (WAVE_MAPPER for an unknown handle), and the handle (for Open, the new one or null).
struct LayerWaveOutCallRecord {
    LayerWaveOutCall call;
    UINT device;
    HWAVEOUT handle;
    MMRESULT result;
};
std::vector<LayerWaveOutCallRecord> LayerWaveOutCalls(void);
// The bytes that scripted devices have played, in order.
std::vector<BYTE> LayerWaveOutPlayedBytes(void);

// The messages that devices posted to their callback windows, in order.
struct LayerWaveOutNotice {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<LayerWaveOutNotice> LayerWaveOutNotices(void);
// Waits until at least count notices have been posted; false if that has not happened after
// several seconds (a hung worker, not a slow one).
bool LayerWaitWaveOutNotices(size_t count);

// Devices opened and not yet closed.
int LayerOpenWaveOutDevices(void);
