#include "app/dialog_playback.h"

#include "app/error_reports.h"
#include "app/resource.h"
#include "app/dialog_renderer.h"

int32_t WaveOutDeviceCount = 0;
HWAVEOUT PlaybackDevice = nullptr;

// Idle: no device open, no buffer. Playing: buffer written. Stopping: reset issued, done pending.
enum class PlaybackState { Idle, Playing, Stopping };
static PlaybackState State = PlaybackState::Idle;

// The buffer handed to the device. A WAV export may render into PlaybackHeader while the done
// message of a stopped playback is still pending, so the done handling frees the buffer it wrote,
// not whatever the header holds by then.
static LPSTR PlayingBuffer = nullptr;

void FindWaveOutDevice(void)
{
    WaveOutDeviceCount = 0;
    const UINT count = waveOutGetNumDevs();
    WAVEOUTCAPSA caps;
    caps.dwFormats = 0;
    // The highest-numbered device that plays the format wins.
    for (UINT id = count; id-- > 0;) {
        waveOutGetDevCapsA(id, &caps, sizeof caps);
        if (caps.dwFormats & WAVE_FORMAT_2M08) {
            WaveOutDeviceCount = static_cast<int32_t>(id) + 1;
            return;
        }
    }
}

static void ShowState(HWND dialog, bool playEnabled, bool stopEnabled)
{
    EnableWindow(GetDlgItem(dialog, IDC_PLAY), playEnabled);
    EnableWindow(GetDlgItem(dialog, IDC_STOP), stopEnabled);
}

static void CloseDevice(HWND dialog)
{
    if (const MMRESULT result = waveOutClose(PlaybackDevice))
        ReportMultimediaError(dialog, result);
    PlaybackDevice = nullptr;
}

static void ReleaseBuffer(void)
{
    if (PlaybackHeader.lpData == PlayingBuffer) {
        PlaybackHeader.lpData = nullptr;
        PlaybackHeader.dwBufferLength = 0;
    }
    GlobalFree(PlayingBuffer);
    PlayingBuffer = nullptr;
}

BOOL PlayCommand(HWND dialog)
{
    // Enter reaches here whatever Play's state: only Idle with a device plays.
    if (State != PlaybackState::Idle || WaveOutDeviceCount == 0)
        return TRUE;
    const HWND textBox = GetDlgItem(dialog, IDC_RINGTONE);
    EnableWindow(GetDlgItem(dialog, IDC_PLAY), FALSE);
    SetFocus(textBox);

    MMRESULT result = waveOutOpen(&PlaybackDevice, static_cast<UINT>(WaveOutDeviceCount - 1),
                                  reinterpret_cast<LPCWAVEFORMATEX>(&PcmFormat), reinterpret_cast<DWORD_PTR>(dialog),
                                  0, CALLBACK_WINDOW);
    if (result) {
        ReportMultimediaError(dialog, result);
        PlaybackDevice = nullptr;
        EnableWindow(GetDlgItem(dialog, IDC_PLAY), TRUE);
        return TRUE;
    }

    const int tempoIndex = static_cast<int>(SendDlgItemMessageA(dialog, IDC_TEMPO, CB_GETCURSEL, 0, 0));
    PlayingBuffer = reinterpret_cast<LPSTR>(RenderRingtone(textBox, tempoIndex < 0 ? 10 : tempoIndex));
    if (!PlayingBuffer) {
        CloseDevice(dialog);
        EnableWindow(GetDlgItem(dialog, IDC_PLAY), TRUE);
        return TRUE;
    }

    result = waveOutPrepareHeader(PlaybackDevice, &PlaybackHeader, sizeof PlaybackHeader);
    const bool prepared = result == MMSYSERR_NOERROR;
    if (prepared)
        result = waveOutWrite(PlaybackDevice, &PlaybackHeader, sizeof PlaybackHeader);
    if (result == MMSYSERR_NOERROR) {
        State = PlaybackState::Playing;
        EnableWindow(GetDlgItem(dialog, IDC_STOP), TRUE);
        return TRUE;
    }

    ReportMultimediaError(dialog, result);
    // A prepared header is undone before its buffer goes, as the done handling does.
    if (prepared)
        waveOutUnprepareHeader(PlaybackDevice, &PlaybackHeader, sizeof PlaybackHeader);
    CloseDevice(dialog);
    ReleaseBuffer();
    EnableWindow(GetDlgItem(dialog, IDC_PLAY), TRUE);
    return TRUE;
}

BOOL StopCommand(HWND dialog)
{
    // Esc reaches here whatever Stop's state; with nothing open there is nothing to stop.
    if (State == PlaybackState::Idle)
        return TRUE;
    EnableWindow(GetDlgItem(dialog, IDC_STOP), FALSE);
    SetFocus(GetDlgItem(dialog, IDC_RINGTONE));

    const MMRESULT result = waveOutReset(PlaybackDevice);
    if (result == MMSYSERR_NOERROR) {
        State = PlaybackState::Stopping;
        return TRUE;
    }
    ReportMultimediaError(dialog, result);
    // The device may still be working on the buffer. Only once it has let go (the header is out of
    // its queue) may the buffer be freed; until then the done message will finish the work.
    if (PlaybackHeader.dwFlags & WHDR_INQUEUE) {
        State = PlaybackState::Stopping;
        return TRUE;
    }
    waveOutUnprepareHeader(PlaybackDevice, &PlaybackHeader, sizeof PlaybackHeader);
    CloseDevice(dialog);
    ReleaseBuffer();
    State = PlaybackState::Idle;
    ShowState(dialog, true, false);
    return TRUE;
}

BOOL PlaybackDone(HWND dialog, WPARAM device, LPARAM header)
{
    // A done message for a device that a failure path has already closed finds nothing to do.
    if (State == PlaybackState::Idle || reinterpret_cast<HWAVEOUT>(device) != PlaybackDevice)
        return FALSE;
    EnableWindow(GetDlgItem(dialog, IDC_STOP), FALSE);
    SetFocus(GetDlgItem(dialog, IDC_RINGTONE));

    MMRESULT result = waveOutUnprepareHeader(PlaybackDevice, reinterpret_cast<LPWAVEHDR>(header), sizeof(WAVEHDR));
    if (result)
        ReportMultimediaError(dialog, result);
    CloseDevice(dialog);
    ReleaseBuffer();
    State = PlaybackState::Idle;
    EnableWindow(GetDlgItem(dialog, IDC_PLAY), TRUE);
    return FALSE;
}

void TearDownPlayback(void)
{
    if (State == PlaybackState::Idle)
        return;
    waveOutReset(PlaybackDevice);
    waveOutUnprepareHeader(PlaybackDevice, &PlaybackHeader, sizeof PlaybackHeader);
    waveOutClose(PlaybackDevice);
    PlaybackDevice = nullptr;
    ReleaseBuffer();
    State = PlaybackState::Idle;
}
