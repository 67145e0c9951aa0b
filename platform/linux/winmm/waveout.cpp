// The wave-out calls over one backend: the checks of every argument, the registry of open
// devices, and per device the queue of written headers with the worker thread that plays it.
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "hooks/winmm_hooks.h"
#include "winmm/backend.h"
#include "win32.h"

namespace {

constexpr DWORD SampleRate = 22050;
// The worker hands the device a hundredth of a second at a time and waits no longer than that
// between looks at its queue, so that a reset finds it within a period.
constexpr size_t PeriodBytes = SampleRate / 100;
constexpr auto Period = std::chrono::milliseconds(10);

struct QueuedHeader {
    WAVEHDR *header;
    // Position just after the header's last byte, counted over the bytes written to the device
    // since its queue was last empty.
    uint64_t end;
};

struct WaveOut {
    HWAVEOUT handle = nullptr;
    UINT device = 0;
    const WaveBackend *backend = nullptr;
    WaveStream *stream = nullptr;
    HWND window = nullptr;   // receives the notices (CALLBACK_WINDOW)
    HANDLE event = nullptr;  // or is set at each of them (CALLBACK_EVENT)

    std::mutex lock;
    std::condition_variable wake;     // the worker waits here for work
    std::condition_variable released; // a reset waits here for the worker
    std::deque<QueuedHeader> queue;   // written and not yet done, oldest first
    uint64_t queued = 0;              // position after the last written byte
    uint64_t handed = 0;              // position after the last byte the device took
    uint64_t heard = 0;               // position after the last byte known to be heard
    uint64_t before = 0;              // bytes heard before the queue was last empty, since open or reset
    MMRESULT failure = MMSYSERR_NOERROR; // why the device cannot go on, once it cannot
    bool resetting = false;
    bool closed = false;
    std::thread worker;
};

// Handles are numbers that are never used twice, so that a stale handle names no device at all
// rather than whichever device took its address. The registry is never destroyed: a device still
// open when the process ends keeps its worker to the end instead of ending the process on an
// unjoined thread.
std::mutex RegistryLock;
std::map<HWAVEOUT, std::shared_ptr<WaveOut>> &Registry = *new std::map<HWAVEOUT, std::shared_ptr<WaveOut>>;
uintptr_t LastHandle = 0x57A00000;

struct ScriptedFailure {
    MMRESULT code = MMSYSERR_NOERROR;
    int countdown = 0; // 0: every call fails
};

// The backend, its device list once probed, and what the tests asked for.
std::mutex StateLock;
std::condition_variable NoticePosted;
const WaveBackend *Backend = &AlsaWaveBackend;
std::optional<std::vector<DWORD>> DeviceList;
std::array<ScriptedFailure, static_cast<size_t>(LayerWaveOutCall::GetPosition) + 1> Failures;
bool Recording = false;
std::vector<LayerWaveOutCallRecord> Calls;
std::vector<LayerWaveOutNotice> Notices;

std::shared_ptr<WaveOut> Find(HWAVEOUT handle)
{
    std::lock_guard guard(RegistryLock);
    auto found = Registry.find(handle);
    return found == Registry.end() ? nullptr : found->second;
}

std::vector<DWORD> Devices(const WaveBackend **backend = nullptr)
{
    std::lock_guard guard(StateLock);
    if (!DeviceList)
        DeviceList = Backend->devices();
    if (backend)
        *backend = Backend;
    return *DeviceList;
}

MMRESULT TakeScriptedFailure(LayerWaveOutCall call)
{
    std::lock_guard guard(StateLock);
    ScriptedFailure &failure = Failures[static_cast<size_t>(call)];
    if (failure.code == MMSYSERR_NOERROR)
        return MMSYSERR_NOERROR;
    if (failure.countdown == 0)
        return failure.code;
    if (--failure.countdown > 0)
        return MMSYSERR_NOERROR;
    MMRESULT code = failure.code;
    failure = {};
    return code;
}

MMRESULT Record(LayerWaveOutCall call, UINT device, HWAVEOUT handle, MMRESULT result)
{
    std::lock_guard guard(StateLock);
    if (Recording)
        Calls.push_back({call, device, handle, result});
    return result;
}

MMRESULT Record(LayerWaveOutCall call, HWAVEOUT handle, const WaveOut *device, MMRESULT result)
{
    return Record(call, device ? device->device : WAVE_MAPPER, handle, result);
}

// Callers hold the device's lock, so that a device's notices reach the window in the order of
// the events: a done notice can never follow the close notice. An event is set as often: the
// waiter looks at the headers' flags to learn what happened.
void Notify(const WaveOut &device, UINT message, LPARAM lParam)
{
    if (device.event)
        SetEvent(device.event);
    if (!device.window)
        return;
    {
        std::lock_guard guard(StateLock);
        if (Recording) {
            Notices.push_back({device.window, message, reinterpret_cast<WPARAM>(device.handle), lParam});
            NoticePosted.notify_all();
        }
    }
    PostMessageA(device.window, message, reinterpret_cast<WPARAM>(device.handle), lParam);
}

void FinishFront(WaveOut &device)
{
    WAVEHDR *header = device.queue.front().header;
    device.queue.pop_front();
    header->dwFlags = (header->dwFlags | WHDR_DONE) & ~WHDR_INQUEUE;
    Notify(device, MM_WOM_DONE, reinterpret_cast<LPARAM>(header));
    if (device.queue.empty()) {
        device.before += device.heard;
        device.queued = device.handed = device.heard = 0;
    }
}

void Work(WaveOut &device)
{
    std::unique_lock guard(device.lock);
    for (;;) {
        if (device.resetting) {
            device.backend->stop(device.stream);
            while (!device.queue.empty())
                FinishFront(device);
            device.before = 0;
            device.resetting = false;
            device.released.notify_all();
            continue;
        }
        if (device.closed)
            return;
        if (device.queue.empty()) {
            device.wake.wait(guard);
            continue;
        }
        if (device.handed < device.queued) {
            // The first header not wholly handed over; headers of no bytes are skipped here and
            // finished below, in their turn.
            auto next = std::find_if(device.queue.begin(), device.queue.end(),
                                     [&](const QueuedHeader &q) { return q.end > device.handed; });
            const WAVEHDR *header = next->header;
            const uint64_t start = next->end - header->dwBufferLength;
            const BYTE *bytes = reinterpret_cast<const BYTE *>(header->lpData) + (device.handed - start);
            const size_t count = static_cast<size_t>(std::min<uint64_t>(PeriodBytes, next->end - device.handed));
            // Writes may append to the queue meanwhile; only this thread takes from it.
            guard.unlock();
            size_t taken = 0;
            const MMRESULT failure = device.backend->play(device.stream, bytes, count, &taken);
            guard.lock();
            device.handed += std::min(taken, count);
            if (failure != MMSYSERR_NOERROR) {
                // What the device held when it failed is lost: the position stays at what was
                // heard, and every buffer comes back done as a removed device's do.
                device.failure = failure;
                while (!device.queue.empty())
                    FinishFront(device);
                continue;
            }
        } else {
            device.wake.wait_for(guard, Period);
        }
        const uint64_t unheard = std::min<uint64_t>(device.handed, device.backend->unheard(device.stream));
        device.heard = std::max(device.heard, device.handed - unheard);
        while (!device.queue.empty() && device.queue.front().end <= device.heard && !device.resetting)
            FinishFront(device);
    }
}

bool SameFormat(const WAVEFORMATEX &format)
{
    // Only the PCMWAVEFORMAT part is read: callers pass that shorter record, without cbSize.
    return format.wFormatTag == WAVE_FORMAT_PCM && format.nChannels == 1 && format.nSamplesPerSec == SampleRate &&
           format.nAvgBytesPerSec == SampleRate && format.nBlockAlign == 1 && format.wBitsPerSample == 8;
}

MMRESULT GetDevCaps(UINT_PTR id, LPWAVEOUTCAPSA caps, UINT size)
{
    if (MMRESULT failure = TakeScriptedFailure(LayerWaveOutCall::GetDevCaps))
        return failure;
    const WaveBackend *backend = nullptr;
    const std::vector<DWORD> devices = Devices(&backend);
    // The mapper stands for the first device.
    if (id == WAVE_MAPPER)
        id = 0;
    if (id >= devices.size())
        return MMSYSERR_BADDEVICEID;
    if (!caps)
        return MMSYSERR_INVALPARAM;
    constexpr DWORD StereoFormats = 0xAAA; // WAVE_FORMAT_1S08, 1S16, 2S08, ... 4S16
    WAVEOUTCAPSA filled{};
    filled.vDriverVersion = 0x0100;
    std::strncpy(filled.szPname, backend->name, MAXPNAMELEN - 1);
    filled.dwFormats = devices[id];
    filled.wChannels = (devices[id] & StereoFormats) ? 2 : 1;
    std::memcpy(caps, &filled, std::min<size_t>(size, sizeof filled));
    return MMSYSERR_NOERROR;
}

MMRESULT Open(HWAVEOUT *result, UINT id, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD flags, UINT *opened)
{
    if (MMRESULT failure = TakeScriptedFailure(LayerWaveOutCall::Open))
        return failure;
    if (flags != CALLBACK_NULL && flags != CALLBACK_WINDOW && flags != CALLBACK_EVENT)
        return MMSYSERR_INVALFLAG;
    if (!result || !format)
        return MMSYSERR_INVALPARAM;
    const WaveBackend *backend = nullptr;
    const std::vector<DWORD> devices = Devices(&backend);
    if (id == WAVE_MAPPER) {
        if (devices.empty())
            return MMSYSERR_BADDEVICEID;
        auto fits = std::find_if(devices.begin(), devices.end(), [](DWORD f) { return f & WAVE_FORMAT_2M08; });
        if (fits == devices.end())
            return WAVERR_BADFORMAT;
        id = static_cast<UINT>(fits - devices.begin());
    }
    if (id >= devices.size())
        return MMSYSERR_BADDEVICEID;
    *opened = id;
    if (!SameFormat(*format) || !(devices[id] & WAVE_FORMAT_2M08))
        return WAVERR_BADFORMAT;

    auto device = std::make_shared<WaveOut>();
    device->device = id;
    device->backend = backend;
    device->window = flags == CALLBACK_WINDOW ? reinterpret_cast<HWND>(callback) : nullptr;
    device->event = flags == CALLBACK_EVENT ? reinterpret_cast<HANDLE>(callback) : nullptr;
    if (MMRESULT code = backend->open(id, &device->stream))
        return code;
    std::lock_guard guard(device->lock);
    try {
        device->worker = std::thread(Work, std::ref(*device));
    } catch (const std::system_error &) {
        backend->close(device->stream);
        return MMSYSERR_NOMEM;
    }
    {
        std::lock_guard registry(RegistryLock);
        LastHandle += 0x10;
        device->handle = reinterpret_cast<HWAVEOUT>(LastHandle);
        Registry[device->handle] = device;
    }
    *result = device->handle;
    Notify(*device, MM_WOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

// What every call on an open device checks first: a scripted failure, then the handle.
MMRESULT CheckDeviceCall(LayerWaveOutCall call, WaveOut *device)
{
    if (MMRESULT failure = TakeScriptedFailure(call))
        return failure;
    return device ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

// And a call on a header, the header and its size as well.
MMRESULT CheckHeaderCall(LayerWaveOutCall call, WaveOut *device, LPWAVEHDR header, UINT size)
{
    if (MMRESULT bad = CheckDeviceCall(call, device))
        return bad;
    return header && size == sizeof(WAVEHDR) ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
}

// Prepare and unprepare: the flag changes only while the device does not hold the header.
MMRESULT MarkPrepared(LayerWaveOutCall call, WaveOut *device, LPWAVEHDR header, UINT size, bool prepared)
{
    if (MMRESULT bad = CheckHeaderCall(call, device, header, size))
        return bad;
    std::lock_guard guard(device->lock);
    if (device->closed)
        return MMSYSERR_INVALHANDLE;
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    // A failed device still lets go of its buffers, but takes no new ones.
    if (prepared && device->failure)
        return device->failure;
    header->dwFlags = prepared ? header->dwFlags | WHDR_PREPARED : header->dwFlags & ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT Prepare(WaveOut *device, LPWAVEHDR header, UINT size)
{
    return MarkPrepared(LayerWaveOutCall::Prepare, device, header, size, true);
}

MMRESULT Unprepare(WaveOut *device, LPWAVEHDR header, UINT size)
{
    return MarkPrepared(LayerWaveOutCall::Unprepare, device, header, size, false);
}

MMRESULT Write(WaveOut *device, LPWAVEHDR header, UINT size)
{
    if (MMRESULT bad = CheckHeaderCall(LayerWaveOutCall::Write, device, header, size))
        return bad;
    std::lock_guard guard(device->lock);
    if (device->closed)
        return MMSYSERR_INVALHANDLE;
    if (device->failure)
        return device->failure;
    if (!(header->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    if (!header->lpData && header->dwBufferLength)
        return MMSYSERR_INVALPARAM;
    // Loops are not played: a buffer plays once whatever its loop flags say.
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    device->queued += header->dwBufferLength;
    device->queue.push_back({header, device->queued});
    device->wake.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT Reset(WaveOut *device)
{
    if (MMRESULT bad = CheckDeviceCall(LayerWaveOutCall::Reset, device))
        return bad;
    std::unique_lock guard(device->lock);
    if (device->closed)
        return MMSYSERR_INVALHANDLE;
    if (device->queue.empty()) {
        device->before = 0;
        return MMSYSERR_NOERROR;
    }
    device->resetting = true;
    device->wake.notify_all();
    device->released.wait(guard, [&] { return !device->resetting; });
    return MMSYSERR_NOERROR;
}

// Bytes and samples are one in the one format; any other unit is answered in bytes, as callers
// of the call must expect.
MMRESULT GetPosition(WaveOut *device, LPMMTIME time, UINT size)
{
    if (MMRESULT bad = CheckDeviceCall(LayerWaveOutCall::GetPosition, device))
        return bad;
    if (!time || size < sizeof(MMTIME))
        return MMSYSERR_INVALPARAM;
    std::lock_guard guard(device->lock);
    if (device->closed)
        return MMSYSERR_INVALHANDLE;
    if (device->failure)
        return device->failure;
    const DWORD position = static_cast<DWORD>(device->before + device->heard);
    if (time->wType == TIME_SAMPLES) {
        time->u.sample = position;
    } else {
        time->wType = TIME_BYTES;
        time->u.cb = position;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT Close(WaveOut *device)
{
    if (MMRESULT bad = CheckDeviceCall(LayerWaveOutCall::Close, device))
        return bad;
    {
        std::lock_guard guard(device->lock);
        if (device->closed)
            return MMSYSERR_INVALHANDLE;
        if (!device->queue.empty())
            return WAVERR_STILLPLAYING;
        device->closed = true;
        device->wake.notify_all();
    }
    {
        std::lock_guard registry(RegistryLock);
        Registry.erase(device->handle);
    }
    device->worker.join();
    device->backend->close(device->stream);
    std::lock_guard guard(device->lock);
    Notify(*device, MM_WOM_CLOSE, 0);
    return MMSYSERR_NOERROR;
}

struct ErrorText {
    MMRESULT code;
    const char *text;
};

constexpr ErrorText ErrorTexts[] = {
    {MMSYSERR_NOERROR, "The operation completed successfully"},
    {MMSYSERR_ERROR, "An unspecified error occurred in the sound device"},
    {MMSYSERR_BADDEVICEID, "There is no sound device with this identifier"},
    {MMSYSERR_NOTENABLED, "The sound device driver could not be enabled"},
    {MMSYSERR_ALLOCATED, "The sound device is already in use by another program"},
    {MMSYSERR_INVALHANDLE, "The sound device handle is not valid"},
    {MMSYSERR_NODRIVER, "There is no sound device driver on this system"},
    {MMSYSERR_NOMEM, "There is not enough memory for the sound device"},
    {MMSYSERR_NOTSUPPORTED, "The sound device does not support this function"},
    {MMSYSERR_BADERRNUM, "The error number is not one the sound system knows"},
    {MMSYSERR_INVALFLAG, "A flag given to the sound device is not valid"},
    {MMSYSERR_INVALPARAM, "A parameter given to the sound device is not valid"},
    {WAVERR_BADFORMAT, "The sound device cannot play this wave format"},
    {WAVERR_STILLPLAYING, "The sound device is still playing a buffer"},
    {WAVERR_UNPREPARED, "The wave buffer has not been prepared"},
};

} // namespace

void UseWaveBackend(const WaveBackend *backend)
{
    std::lock_guard guard(StateLock);
    Backend = backend;
    DeviceList.reset();
    Failures = {};
    Recording = true;
    Calls.clear();
    Notices.clear();
}

void LayerUseAlsaWaveOut(void) { UseWaveBackend(&AlsaWaveBackend); }

void LayerFailWaveOut(LayerWaveOutCall call, MMRESULT code, int n)
{
    std::lock_guard guard(StateLock);
    Failures[static_cast<size_t>(call)] = {code, n};
}

std::vector<LayerWaveOutCallRecord> LayerWaveOutCalls(void)
{
    std::lock_guard guard(StateLock);
    return Calls;
}

std::vector<LayerWaveOutNotice> LayerWaveOutNotices(void)
{
    std::lock_guard guard(StateLock);
    return Notices;
}

bool LayerWaitWaveOutNotices(size_t count)
{
    std::unique_lock guard(StateLock);
    return NoticePosted.wait_for(guard, std::chrono::seconds(10), [&] { return Notices.size() >= count; });
}

int LayerOpenWaveOutDevices(void)
{
    std::lock_guard guard(RegistryLock);
    return static_cast<int>(Registry.size());
}

UINT waveOutGetNumDevs(void) { return static_cast<UINT>(Devices().size()); }

MMRESULT waveOutGetDevCapsA(UINT_PTR uDeviceID, LPWAVEOUTCAPSA pwoc, UINT cbwoc)
{
    return Record(LayerWaveOutCall::GetDevCaps, static_cast<UINT>(uDeviceID), nullptr,
                  GetDevCaps(uDeviceID, pwoc, cbwoc));
}

MMRESULT waveOutOpen(HWAVEOUT *phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen)
{
    // Window and event notices carry no instance data, so dwInstance has nowhere to go.
    (void)dwInstance;
    UINT opened = uDeviceID;
    MMRESULT result = Open(phwo, uDeviceID, pwfx, dwCallback, fdwOpen, &opened);
    return Record(LayerWaveOutCall::Open, opened, result == MMSYSERR_NOERROR ? *phwo : nullptr, result);
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    std::shared_ptr<WaveOut> device = Find(hwo);
    return Record(LayerWaveOutCall::Prepare, hwo, device.get(), Prepare(device.get(), pwh, cbwh));
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    std::shared_ptr<WaveOut> device = Find(hwo);
    return Record(LayerWaveOutCall::Unprepare, hwo, device.get(), Unprepare(device.get(), pwh, cbwh));
}

MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    std::shared_ptr<WaveOut> device = Find(hwo);
    return Record(LayerWaveOutCall::Write, hwo, device.get(), Write(device.get(), pwh, cbwh));
}

MMRESULT waveOutReset(HWAVEOUT hwo)
{
    std::shared_ptr<WaveOut> device = Find(hwo);
    return Record(LayerWaveOutCall::Reset, hwo, device.get(), Reset(device.get()));
}

MMRESULT waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt)
{
    std::shared_ptr<WaveOut> device = Find(hwo);
    return Record(LayerWaveOutCall::GetPosition, hwo, device.get(), GetPosition(device.get(), pmmt, cbmmt));
}

MMRESULT waveOutClose(HWAVEOUT hwo)
{
    std::shared_ptr<WaveOut> device = Find(hwo);
    return Record(LayerWaveOutCall::Close, hwo, device.get(), Close(device.get()));
}

MMRESULT waveOutGetErrorTextA(MMRESULT mmrError, LPSTR pszText, UINT cchText)
{
    if (MMRESULT failure = TakeScriptedFailure(LayerWaveOutCall::GetErrorText))
        return failure;
    if (!pszText)
        return MMSYSERR_INVALPARAM;
    auto found = std::find_if(std::begin(ErrorTexts), std::end(ErrorTexts),
                              [&](const ErrorText &e) { return e.code == mmrError; });
    if (found == std::end(ErrorTexts))
        return MMSYSERR_BADERRNUM;
    // A buffer of no bytes has no room even for the terminating zero.
    if (cchText == 0)
        return MMSYSERR_NOERROR;
    const size_t length = std::min<size_t>(std::strlen(found->text), cchText - 1);
    std::memcpy(pszText, found->text, length);
    pszText[length] = '\0';
    return MMSYSERR_NOERROR;
}
