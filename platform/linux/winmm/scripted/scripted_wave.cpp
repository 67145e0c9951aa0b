// The scripted test devices: they report the formats a test gives them and play each buffer at
// once into a record, or hold it until the test lets go, or fail after as many bytes as it says.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "hooks/winmm_hooks.h"
#include "winmm/backend.h"

namespace {

// Scripted devices keep nothing per stream; each open still gets a stream of its own.
struct ScriptedStream {};

std::mutex Lock;
std::condition_variable HoldLifted;
std::vector<DWORD> Formats;
bool Held = false;
std::vector<BYTE> Played;
// MMSYSERR_NOERROR while the devices work; once Budget bytes more are played they fail with it.
MMRESULT Failure = MMSYSERR_NOERROR;
size_t Budget = 0;

std::vector<DWORD> Devices(void)
{
    std::lock_guard guard(Lock);
    return Formats;
}

MMRESULT Open(UINT, WaveStream **stream)
{
    ScriptedStream *opened = new (std::nothrow) ScriptedStream;
    *stream = reinterpret_cast<WaveStream *>(opened);
    return opened ? MMSYSERR_NOERROR : MMSYSERR_NOMEM;
}

MMRESULT Play(WaveStream *, const BYTE *bytes, size_t count, size_t *taken)
{
    *taken = 0;
    std::unique_lock guard(Lock);
    // A held device waits no longer than a period at a time, as a real one waits for room.
    if (!HoldLifted.wait_for(guard, std::chrono::milliseconds(10), [] { return !Held; }))
        return MMSYSERR_NOERROR;
    if (Failure != MMSYSERR_NOERROR) {
        if (Budget == 0)
            return Failure;
        count = std::min(count, Budget);
        Budget -= count;
    }
    Played.insert(Played.end(), bytes, bytes + count);
    *taken = count;
    return MMSYSERR_NOERROR;
}

size_t Unheard(WaveStream *) { return 0; }

void Stop(WaveStream *) {}

void Close(WaveStream *stream) { delete reinterpret_cast<ScriptedStream *>(stream); }

} // namespace

const WaveBackend ScriptedWaveBackend = {"Scripted wave-out device", Devices, Open, Play, Unheard, Stop, Close};

void LayerScriptWaveOutDevices(std::vector<DWORD> formats)
{
    {
        std::lock_guard guard(Lock);
        Formats = std::move(formats);
        Held = false;
        Played.clear();
        Failure = MMSYSERR_NOERROR;
        HoldLifted.notify_all();
    }
    UseWaveBackend(&ScriptedWaveBackend);
}

void LayerHoldWaveOut(bool hold)
{
    std::lock_guard guard(Lock);
    Held = hold;
    HoldLifted.notify_all();
}

void LayerFailWaveOutDevice(size_t after, MMRESULT code)
{
    std::lock_guard guard(Lock);
    Failure = code;
    Budget = after;
}

std::vector<BYTE> LayerWaveOutPlayedBytes(void)
{
    std::lock_guard guard(Lock);
    return Played;
}
