// The scripted test devices: they report the formats a test gives them and play each buffer at
// once into a record, or hold it until the test lets go.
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

size_t Play(WaveStream *, const BYTE *bytes, size_t count)
{
    std::unique_lock guard(Lock);
    // A held device waits no longer than a period at a time, as a real one waits for room.
    if (!HoldLifted.wait_for(guard, std::chrono::milliseconds(10), [] { return !Held; }))
        return 0;
    Played.insert(Played.end(), bytes, bytes + count);
    return count;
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

std::vector<BYTE> LayerWaveOutPlayedBytes(void)
{
    std::lock_guard guard(Lock);
    return Played;
}
