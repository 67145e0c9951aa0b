// The table behind the wave-out calls. waveout.cpp checks every argument, keeps the handles and
// the queue of headers, and runs one worker thread per open device; a backend only moves bytes of
// unsigned 8-bit mono at 22050 Hz to a device. Two backends fill it: the machine's ALSA device and
// the scripted devices of the tests.
//
// What waveout.cpp guarantees to a backend:
// - devices() is called at most once after the backend is chosen, before any open.
// - open() gets a device number below the length of that list whose formats hold
//   WAVE_FORMAT_2M08; the format is always 22050 Hz, mono, 8 bit.
// - play(), unheard() and stop() run only on the stream's worker thread, never at the same time;
//   close() runs once the worker has ended. A stream is never used after close().
// What every backend must do:
// - play() never blocks for longer than about one period (ten milliseconds), so that a reset
//   finds the worker quickly. When the device cannot go on (it has gone, or its writes fail) play()
//   says why, once: waveout.cpp then finishes every queued buffer unplayed, refuses what follows
//   with that code, and calls the stream's stop() and close() only.
// - After stop() nothing that was handed over is heard any more, and unheard() is 0.
#pragma once

#include <cstddef>
#include <vector>

#include "win32.h"

struct WaveStream;

struct WaveBackend {
    // The product name that waveOutGetDevCapsA reports for every device of the backend.
    const char *name;
    // One entry per device, its WAVE_FORMAT_* bits; empty when there is no device.
    std::vector<DWORD> (*devices)(void);
    // MMSYSERR_ALLOCATED when another program holds the device.
    MMRESULT (*open)(UINT device, WaveStream **stream);
    // Hands over up to count bytes and sets taken to how many the device took, possibly 0.
    // MMSYSERR_NODRIVER when the device has gone, MMSYSERR_ERROR when it fails otherwise.
    MMRESULT (*play)(WaveStream *stream, const BYTE *bytes, size_t count, size_t *taken);
    // Bytes handed over that have not been heard yet.
    size_t (*unheard)(WaveStream *stream);
    // Silences the device at once, dropping every byte not yet heard.
    void (*stop)(WaveStream *stream);
    void (*close)(WaveStream *stream);
};

extern const WaveBackend AlsaWaveBackend;
extern const WaveBackend ScriptedWaveBackend;

// Makes later opens use backend (open devices keep theirs), forgets the device list and the test
// scripts of waveout.cpp, and starts recording calls and notices for the tests.
void UseWaveBackend(const WaveBackend *backend);
