// play: each ringtone rendered a piece at a time and handed to the sound device, two pieces in
// flight, waited for through an event that the device sets at each of its notices, and that Ctrl+C
// sets too. A device that fails midway still returns its buffers done; it is its answer to the next
// piece or to the position that tells, and then the rest is not played.
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "cli/format_findings.h"
#include "cli/ringtones.h"
#include "cli/sample_pieces.h"
#include "cli/streams.h"
#include "sound/tone_renderer.h"

namespace {

constexpr PCMWAVEFORMAT Format = {{WAVE_FORMAT_PCM, 1, SampleRate, SampleRate, 1}, 8};
// What to look at when no device plays; convert writes the sound without one.
constexpr const char *SoundDeviceHint =
    "check that the system has a sound output that other programs play on (on Linux, ALSA's "
    "default device: aplay -l lists the cards), or write a WAV file with convert";
// How often the progress line is redrawn.
constexpr DWORD ProgressPeriod = 100;

std::atomic<bool> Interrupted{false};
std::atomic<HANDLE> Wakeup{nullptr};

// Runs on a thread of its own: only flags the stop and wakes the waiting loop.
BOOL WINAPI OnControl(DWORD type)
{
    if (type != CTRL_C_EVENT)
        return FALSE;
    Interrupted = true;
    if (const HANDLE event = Wakeup.load())
        SetEvent(event);
    return TRUE;
}

std::string Clock(uint64_t milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u:%04.1f", static_cast<unsigned>(milliseconds / 60000),
                  static_cast<double>(milliseconds % 60000) / 1000.0);
    return text;
}

struct Progress {
    bool shown;
    size_t width = 0;
    void Show(const std::string &line)
    {
        if (!shown)
            return;
        std::string text = "\r" + line;
        if (line.size() < width)
            text.append(width - line.size(), ' ');
        width = line.size();
        WriteStandardError(text);
    }
    // Leaves the terminal's line as it was before.
    void Clear()
    {
        if (!shown || width == 0)
            return;
        WriteStandardError("\r" + std::string(width, ' ') + "\r");
        width = 0;
    }
};

std::string MultimediaText(MMRESULT code)
{
    char text[MAXERRORLENGTH];
    if (waveOutGetErrorTextA(code, text, sizeof text) != MMSYSERR_NOERROR)
        std::snprintf(text, sizeof text, "sound device error %u", code);
    return text;
}

// One ringtone's way to the device: each piece copied into a buffer of its own, so that the next
// is rendered while one sounds. Memory stays at a few pieces whatever the sound's length.
struct DeviceQueue {
    HWAVEOUT device;
    HANDLE event;
    Progress *progress;
    std::string label;
    uint64_t total; // milliseconds
    int32_t volume; // percent
    std::array<BYTE *, 2> buffers{};
    std::array<WAVEHDR, 2> headers{};
    size_t next = 0;
    DWORD start = 0;
    uint64_t handed = 0;              // bytes the device took
    MMRESULT refused = MMSYSERR_NOERROR; // what the device answered to a piece it did not take
};

bool Queued(const WAVEHDR &header)
{
    return (header.dwFlags & WHDR_PREPARED) && !(header.dwFlags & WHDR_DONE);
}

// Waits, showing the time played, until the header is the program's again or Ctrl+C is pressed.
bool WaitUntilDone(DeviceQueue &queue, const WAVEHDR &header)
{
    while (Queued(header) && !Interrupted) {
        const uint64_t elapsed = std::min<uint64_t>(GetTickCount() - queue.start, queue.total);
        queue.progress->Show(queue.label + Clock(elapsed) + " / " + Clock(queue.total));
        WaitForSingleObject(queue.event, ProgressPeriod);
    }
    return !Interrupted;
}

DWORD IntoDevice(void *context, const BYTE *bytes, DWORD count)
{
    DeviceQueue &queue = *static_cast<DeviceQueue *>(context);
    WAVEHDR &header = queue.headers[queue.next];
    if (!WaitUntilDone(queue, header))
        return ERROR_OPERATION_ABORTED;
    if (header.dwFlags & WHDR_PREPARED)
        waveOutUnprepareHeader(queue.device, &header, sizeof header);
    std::memcpy(queue.buffers[queue.next], bytes, count);
    // At 100 the bytes are the dialog's; below, each swings less about the silence of 128.
    if (queue.volume < 100)
        for (BYTE *at = queue.buffers[queue.next], *end = at + count; at < end; ++at)
            *at = static_cast<BYTE>(128 + (static_cast<int32_t>(*at) - 128) * queue.volume / 100);
    header = {};
    header.lpData = reinterpret_cast<LPSTR>(queue.buffers[queue.next]);
    header.dwBufferLength = count;
    MMRESULT result = waveOutPrepareHeader(queue.device, &header, sizeof header);
    if (result == MMSYSERR_NOERROR) {
        if (queue.handed == 0)
            queue.start = GetTickCount();
        result = waveOutWrite(queue.device, &header, sizeof header);
        if (result != MMSYSERR_NOERROR)
            waveOutUnprepareHeader(queue.device, &header, sizeof header);
    }
    if (result != MMSYSERR_NOERROR) {
        header = {};
        queue.refused = result;
        return ERROR_GEN_FAILURE;
    }
    queue.handed += count;
    queue.next = (queue.next + 1) % queue.headers.size();
    return ERROR_SUCCESS;
}

} // namespace

int PlayCommand(const Options &options)
{
    const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!event) {
        Complain(SystemText(GetLastError()));
        return ExitFailure;
    }
    Wakeup = event;
    SetConsoleCtrlHandler(OnControl, TRUE);

    int unreadable = 0, failed = 0;
    const std::vector<Ringtone> ringtones = GatherRingtones(options, &unreadable);
    Progress progress{!options.quiet && StandardErrorIsTerminal()};
    HWAVEOUT device = nullptr;
    bool deviceFailed = false;
    size_t number = 0;
    // --loop: the ringtones over again, until a round in which none played (each failed, or the
    // device did).
    for (int32_t round = 0; (options.loop == 0 || round < options.loop) && !Interrupted && !deviceFailed; ++round) {
        const int failedBefore = failed;
        number = 0;
        for (const Ringtone &ringtone : ringtones) {
            ++number;
            if (Interrupted)
                break;
            Reading reading;
            if (!ReadRingtoneAsGiven(options, ringtone, TempoNeedsListening(options), &reading)) {
                ++failed;
                continue;
            }
            WriteStandardError(FindingLines(reading.findings, ringtone, {}, false));
            if (HasFailure(reading.findings)) {
                ++failed;
                continue;
            }
            if (reading.count == 0) {
                Complain(PlaceOf(ringtone) + ": no notes to play" + LayoutSeen(ringtone));
                ++failed;
                continue;
            }
            const int32_t tempo = TempoOf(options, reading);
            const uint64_t samples = RingtoneSampleCount(reading.notes, reading.count, tempo);
            // The device opens with the first ringtone and stays open for the others.
            if (!device && waveOutGetNumDevs() == 0) {
                Complain("no sound device to play on: " + std::string(SoundDeviceHint));
                return ExitFailure;
            }
            if (!device) {
                const MMRESULT opened = waveOutOpen(&device, WAVE_MAPPER, reinterpret_cast<LPCWAVEFORMATEX>(&Format),
                                                    reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT);
                if (opened != MMSYSERR_NOERROR) {
                    Complain("sound device: " + MultimediaText(opened) + ": " + SoundDeviceHint);
                    device = nullptr;
                    return ExitFailure;
                }
            }
            DeviceQueue queue{device, event, &progress,
                              "[" + std::to_string(number) + "/" + std::to_string(ringtones.size()) + "] " +
                                  RingtoneName(ringtone, reading) + " (" + PlaceOf(ringtone) + ")  ",
                              samples * 1000 / SampleRate, options.volume};
            const uint32_t capacity = SamplePieceCapacity(reading.notes, reading.count, tempo);
            bool allocated = true;
            for (BYTE *&buffer : queue.buffers)
                allocated = allocated && (buffer = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, capacity)));
            DWORD code = allocated ? StreamSamples(reading.notes, reading.count, tempo, reading.style, {IntoDevice, &queue})
                                   : ERROR_NOT_ENOUGH_MEMORY;
            if (code == ERROR_SUCCESS)
                for (const WAVEHDR &header : queue.headers)
                    if (!WaitUntilDone(queue, header))
                        break;
            // Stopped or done, the buffers are the program's again once the reset returns.
            if (Interrupted)
                waveOutReset(device);
            progress.Clear();
            // A device that was removed or whose writes failed answers with its error to the next
            // piece, or to the position once the last has come back.
            MMRESULT gone = queue.handed ? queue.refused : MMSYSERR_NOERROR;
            if (gone == MMSYSERR_NOERROR && queue.handed && !Interrupted) {
                MMTIME position{};
                position.wType = TIME_BYTES;
                gone = waveOutGetPosition(device, &position, sizeof position);
            }
            if (gone != MMSYSERR_NOERROR) {
                const size_t others = ringtones.size() - number;
                const std::string rest = others == 1 ? "; the ringtone after it was not played"
                                         : others      ? "; the " + std::to_string(others) +
                                                        " ringtones after it were not played"
                                                       : "";
                Complain(PlaceOf(ringtone) + ": sound device failed: " + MultimediaText(gone) + rest);
                deviceFailed = true;
                ++failed;
            } else if (queue.refused != MMSYSERR_NOERROR) {
                Complain("sound device: " + MultimediaText(queue.refused));
                ++failed;
            } else if (code != ERROR_SUCCESS && code != ERROR_OPERATION_ABORTED) {
                Complain(PlaceOf(ringtone) + ": " + SystemText(code));
                ++failed;
            }
            for (size_t i = 0; i < queue.headers.size(); ++i) {
                if (queue.headers[i].dwFlags & WHDR_PREPARED)
                    waveOutUnprepareHeader(device, &queue.headers[i], sizeof queue.headers[i]);
                if (queue.buffers[i])
                    GlobalFree(queue.buffers[i]);
            }
            if (deviceFailed)
                break;
        }
        if (failed - failedBefore == static_cast<int>(ringtones.size()))
            break;
    }
    if (device)
        waveOutClose(device);
    Wakeup = nullptr;
    CloseHandle(event);
    if (Interrupted)
        return ExitInterrupted;
    if (ringtones.empty() && unreadable == 0 && failed == 0) {
        Complain("no ringtone in the input");
        return ExitFailure;
    }
    return ExitStatusOf(unreadable, failed);
}
