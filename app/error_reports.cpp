#include "app/error_reports.h"

void *AllocateOrReport(HWND owner, DWORD byteCount)
{
    void *block = GlobalAlloc(GMEM_FIXED, byteCount);
    if (!block)
        ReportSystemError(owner);
    return block;
}

void ReportSystemError(HWND owner)
{
    // Read first: any later platform call may overwrite it.
    const DWORD code = GetLastError();
    char *text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code, LANG_USER_DEFAULT,
                   reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (text) {
        MessageBoxA(owner, text, "System error", MB_ICONERROR);
        LocalFree(text);
        return;
    }
    // The system has no text for this code: name the code, so the user can still look it up.
    char fallback[64];
    wsprintfA(fallback, "The system has no description of error %u.", static_cast<unsigned>(code));
    MessageBoxA(owner, fallback, "System error", MB_ICONERROR);
}

void ReportMultimediaError(HWND owner, MMRESULT code)
{
    constexpr UINT TextSize = 256;
    char *text = static_cast<char *>(AllocateOrReport(owner, TextSize));
    if (!text)
        return;
    const char *fixed = nullptr;
    switch (waveOutGetErrorTextA(code, text, TextSize)) {
    case MMSYSERR_NOERROR: break;
    case MMSYSERR_NODRIVER: fixed = "No multimedia device driver is present"; break;
    case MMSYSERR_NOMEM: fixed = "Not enough memory for detailed error message"; break;
    default: fixed = "Unknown multimedia error"; break;
    }
    if (fixed)
        lstrcpynA(text, fixed, TextSize);
    MessageBoxA(owner, text, "Multimedia error", MB_ICONERROR);
    GlobalFree(text);
}
