// The machine's one wave-out device: ALSA's "default" PCM, opened for each playback with unsigned
// 8-bit mono at 22050 Hz and written without blocking.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

#include "winmm/backend.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *DeviceName = "default";
constexpr unsigned Rate = 22050;
constexpr unsigned LatencyMicroseconds = 100000;
constexpr int PeriodMilliseconds = 10;

struct AlsaStream {
    snd_pcm_t *pcm;
    snd_pcm_uframes_t bufferFrames;
    // A device without a clock of its own (the null device under a file PCM) takes any amount
    // at once, so the wall clock paces the writes too: frames handed over since the run began
    // never run more than two buffers ahead of the time gone by. A run begins whenever
    // everything handed over has been heard.
    Clock::time_point runStart;
    uint64_t runFrames;
};

AlsaStream &Of(WaveStream *stream) { return *reinterpret_cast<AlsaStream *>(stream); }

// The program prints nothing: ALSA's messages about missing cards and bad configurations would
// otherwise reach the terminal.
void Quiet(const char *, int, const char *, int, const char *, ...) {}

void SilenceAlsa(void)
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(Quiet); });
}

bool Accepts(snd_pcm_t *pcm, const snd_pcm_hw_params_t *any, snd_pcm_hw_params_t *trial, snd_pcm_format_t format,
             unsigned channels, unsigned rate)
{
    snd_pcm_hw_params_copy(trial, any);
    return snd_pcm_hw_params_set_access(pcm, trial, SND_PCM_ACCESS_RW_INTERLEAVED) == 0 &&
           snd_pcm_hw_params_set_format(pcm, trial, format) == 0 &&
           snd_pcm_hw_params_set_channels(pcm, trial, channels) == 0 &&
           snd_pcm_hw_params_set_rate(pcm, trial, rate, 0) == 0;
}

// The WAVE_FORMAT_* bits of the classic formats the device accepts: bit by bit 11025, 22050 and
// 44100 Hz, each as 8 and then 16 bits, each as mono and then stereo.
DWORD AcceptedFormats(snd_pcm_t *pcm)
{
    snd_pcm_hw_params_t *any = nullptr;
    snd_pcm_hw_params_t *trial = nullptr;
    DWORD formats = 0;
    if (snd_pcm_hw_params_malloc(&any) == 0 && snd_pcm_hw_params_malloc(&trial) == 0 &&
        snd_pcm_hw_params_any(pcm, any) >= 0) {
        DWORD bit = 1;
        for (unsigned rate : {11025u, 22050u, 44100u})
            for (snd_pcm_format_t format : {SND_PCM_FORMAT_U8, SND_PCM_FORMAT_S16_LE})
                for (unsigned channels : {1u, 2u}) {
                    if (Accepts(pcm, any, trial, format, channels, rate))
                        formats |= bit;
                    bit <<= 1;
                }
    }
    snd_pcm_hw_params_free(trial);
    snd_pcm_hw_params_free(any);
    return formats;
}

std::vector<DWORD> Devices(void)
{
    SilenceAlsa();
    snd_pcm_t *pcm = nullptr;
    const int error = snd_pcm_open(&pcm, DeviceName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    // A device that another program holds cannot be asked; it is still the machine's device, and
    // opening it will say that it is busy.
    if (error == -EBUSY)
        return {WAVE_FORMAT_2M08};
    if (error < 0)
        return {};
    const DWORD formats = AcceptedFormats(pcm);
    snd_pcm_close(pcm);
    if (!(formats & WAVE_FORMAT_2M08))
        return {};
    return {formats};
}

MMRESULT OpenError(int error)
{
    switch (error) {
    case -EBUSY: return MMSYSERR_ALLOCATED;
    case -ENOMEM: return MMSYSERR_NOMEM;
    case -ENOENT:
    case -ENODEV: return MMSYSERR_NODRIVER;
    default: return MMSYSERR_ERROR;
    }
}

// Fills what has been played with silence, so that running dry after the last buffer never
// replays stale samples. A device that refuses plays on without it.
void FillPlayedWithSilence(snd_pcm_t *pcm)
{
    snd_pcm_sw_params_t *params = nullptr;
    snd_pcm_uframes_t boundary = 0;
    if (snd_pcm_sw_params_malloc(&params) == 0 && snd_pcm_sw_params_current(pcm, params) == 0 &&
        snd_pcm_sw_params_get_boundary(params, &boundary) == 0 &&
        snd_pcm_sw_params_set_silence_threshold(pcm, params, 0) == 0 &&
        snd_pcm_sw_params_set_silence_size(pcm, params, boundary) == 0)
        snd_pcm_sw_params(pcm, params);
    snd_pcm_sw_params_free(params);
}

MMRESULT Open(UINT, WaveStream **stream)
{
    SilenceAlsa();
    snd_pcm_t *pcm = nullptr;
    const int error = snd_pcm_open(&pcm, DeviceName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (error < 0)
        return OpenError(error);
    snd_pcm_uframes_t bufferFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_U8, SND_PCM_ACCESS_RW_INTERLEAVED, 1, Rate, 1,
                           LatencyMicroseconds) < 0 ||
        snd_pcm_get_params(pcm, &bufferFrames, &periodFrames) < 0) {
        snd_pcm_close(pcm);
        return WAVERR_BADFORMAT;
    }
    FillPlayedWithSilence(pcm);
    AlsaStream *opened = new (std::nothrow) AlsaStream{pcm, bufferFrames, {}, 0};
    if (!opened) {
        snd_pcm_close(pcm);
        return MMSYSERR_NOMEM;
    }
    *stream = reinterpret_cast<WaveStream *>(opened);
    return MMSYSERR_NOERROR;
}

uint64_t ElapsedFrames(const AlsaStream &a, Clock::time_point now)
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - a.runStart).count();
    return static_cast<uint64_t>(elapsed) * Rate / 1000000;
}

size_t Unheard(WaveStream *stream)
{
    AlsaStream &a = Of(stream);
    const uint64_t elapsed = ElapsedFrames(a, Clock::now());
    // Two buffers after the clock says that all was played, it has been heard whatever the device
    // says: some plugins never report a delay of zero.
    if (elapsed >= a.runFrames + 2 * a.bufferFrames)
        return 0;
    snd_pcm_sframes_t delay = 0;
    // Once the device has run dry it reports an underrun instead of a delay: nothing is pending.
    if (snd_pcm_delay(a.pcm, &delay) < 0 || delay < 0)
        delay = 0;
    const uint64_t ahead = a.runFrames > elapsed ? a.runFrames - elapsed : 0;
    return static_cast<size_t>(std::max<uint64_t>(static_cast<uint64_t>(delay), ahead));
}

// A device that cannot go on: unplugged cards answer -ENODEV; a file PCM whose disk is full or
// whose folder is missing answers -EIO, and a stream that failed to recover -EBADFD.
MMRESULT PlayError(snd_pcm_sframes_t error)
{
    return error == -ENODEV ? MMSYSERR_NODRIVER : MMSYSERR_ERROR;
}

MMRESULT Play(WaveStream *stream, const BYTE *bytes, size_t count, size_t *taken)
{
    AlsaStream &a = Of(stream);
    *taken = 0;
    if (Unheard(stream) == 0) {
        a.runStart = Clock::now();
        a.runFrames = 0;
    }
    const uint64_t allowed = ElapsedFrames(a, Clock::now()) + 2 * a.bufferFrames;
    if (a.runFrames >= allowed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(PeriodMilliseconds));
        return MMSYSERR_NOERROR;
    }
    count = static_cast<size_t>(std::min<uint64_t>(count, allowed - a.runFrames));
    const snd_pcm_sframes_t written = snd_pcm_writei(a.pcm, bytes, count);
    if (written == -EAGAIN) {
        snd_pcm_wait(a.pcm, PeriodMilliseconds);
        return MMSYSERR_NOERROR;
    }
    // An underrun or a suspend: prepare afresh and write again; resuming could wait for seconds.
    if (written == -EPIPE || written == -ESTRPIPE) {
        const int prepared = snd_pcm_prepare(a.pcm);
        return prepared == 0 ? MMSYSERR_NOERROR : PlayError(prepared);
    }
    if (written < 0)
        return PlayError(written);
    a.runFrames += static_cast<uint64_t>(written);
    // The device would wait for a full ring before it starts, which a short buffer never fills.
    if (snd_pcm_state(a.pcm) == SND_PCM_STATE_PREPARED)
        snd_pcm_start(a.pcm);
    *taken = static_cast<size_t>(written);
    return MMSYSERR_NOERROR;
}

void Stop(WaveStream *stream)
{
    AlsaStream &a = Of(stream);
    snd_pcm_drop(a.pcm);
    snd_pcm_prepare(a.pcm);
    a.runFrames = 0;
}

void Close(WaveStream *stream)
{
    AlsaStream *a = &Of(stream);
    snd_pcm_close(a->pcm);
    delete a;
}

} // namespace

const WaveBackend AlsaWaveBackend = {"ALSA default output", Devices, Open, Play, Unheard, Stop, Close};
