// play: each ringtone rendered and written to the sound device, waited for through an event that
// the device sets at each of its notices, and that Ctrl+C sets too. A device that fails midway still
// returns the buffer done; it is its position that tells, and then the rest is not played.
#include <atomic>
#include <cstdio>

#include "cli/format_findings.h"
#include "cli/ringtones.h"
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
    uint8_t sineTable[SineTableSize];
    FillSineTable(sineTable);
    HWAVEOUT device = nullptr;
    bool deviceFailed = false;
    size_t number = 0;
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
            Complain(PlaceOf(ringtone) + ": no notes to play");
            ++failed;
            continue;
        }
        const int32_t tempo = TempoOf(options, reading);
        const uint64_t samples = RingtoneSampleCount(reading.notes, reading.count, tempo);
        if (samples > UINT32_MAX) {
            Complain(PlaceOf(ringtone) + ": too long to play");
            ++failed;
            continue;
        }
        BYTE *buffer = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, samples));
        if (!buffer) {
            Complain(PlaceOf(ringtone) + ": " + SystemText(GetLastError()));
            ++failed;
            continue;
        }
        RenderNotes(reading.notes, reading.count, tempo, sineTable, buffer);
        ApplyStyle(reading.notes, reading.count, tempo, reading.style, sineTable, buffer);
        // The device opens with the first ringtone and stays open for the others.
        if (!device && waveOutGetNumDevs() == 0) {
            GlobalFree(buffer);
            Complain("no sound device to play on: " + std::string(SoundDeviceHint));
            return ExitFailure;
        }
        if (!device) {
            const MMRESULT opened = waveOutOpen(&device, WAVE_MAPPER, reinterpret_cast<LPCWAVEFORMATEX>(&Format),
                                                reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT);
            if (opened != MMSYSERR_NOERROR) {
                GlobalFree(buffer);
                Complain("sound device: " + MultimediaText(opened) + ": " + SoundDeviceHint);
                device = nullptr;
                return ExitFailure;
            }
        }
        WAVEHDR header{};
        header.lpData = reinterpret_cast<LPSTR>(buffer);
        header.dwBufferLength = static_cast<DWORD>(samples);
        MMRESULT result = waveOutPrepareHeader(device, &header, sizeof header);
        const bool prepared = result == MMSYSERR_NOERROR;
        if (prepared)
            result = waveOutWrite(device, &header, sizeof header);
        if (result == MMSYSERR_NOERROR) {
            const DWORD start = GetTickCount();
            const uint64_t total = samples * 1000 / SampleRate;
            const std::string label = "[" + std::to_string(number) + "/" + std::to_string(ringtones.size()) + "] " +
                                      RingtoneName(ringtone, reading) + " (" + PlaceOf(ringtone) + ")  ";
            while (!(header.dwFlags & WHDR_DONE) && !Interrupted) {
                const uint64_t elapsed = std::min<uint64_t>(GetTickCount() - start, total);
                progress.Show(label + Clock(elapsed) + " / " + Clock(total));
                WaitForSingleObject(event, ProgressPeriod);
            }
            // Stopped or done, the buffer is the program's again once the reset returns.
            if (Interrupted)
                waveOutReset(device);
            progress.Clear();
            // A device that was removed or whose writes failed answers with its error here.
            MMTIME position{};
            position.wType = TIME_BYTES;
            const MMRESULT gone =
                Interrupted ? MMSYSERR_NOERROR : waveOutGetPosition(device, &position, sizeof position);
            if (gone != MMSYSERR_NOERROR) {
                const size_t others = ringtones.size() - number;
                const std::string rest = others == 1 ? "; the ringtone after it was not played"
                                         : others      ? "; the " + std::to_string(others) +
                                                        " ringtones after it were not played"
                                                       : "";
                Complain(PlaceOf(ringtone) + ": sound device failed: " + MultimediaText(gone) + rest);
                deviceFailed = true;
                ++failed;
            }
        } else {
            Complain("sound device: " + MultimediaText(result));
            ++failed;
        }
        if (prepared)
            waveOutUnprepareHeader(device, &header, sizeof header);
        GlobalFree(buffer);
        if (deviceFailed)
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
