// The text box alone: the dialog's own template shown with a procedure that does nothing but lift the
// text limit as the dialog does, and a text of ringtones put into its edit control with WM_SETTEXT,
// timed until the control has laid it out and painted it. Beside it the same control without
// wrapping (ES_AUTOHSCROLL added, all else alike), to tell the wrapping's share. No code of the
// dialog runs, so what is measured is the system's edit control. Sizes in KB are the arguments
// (default 25 50 100 300 1024); a single line is measured only up to 100 KB unless --long is given,
// as a wrapped single line grows with the square of its length.
//   edit_text_bench.exe [--long] [KB...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/resource.h"
#include "win32.h"

static std::vector<int> Sizes;
static bool Long = false;

// Ringtones one a line, as a collection is pasted, or the same text as a single line.
static std::string RingtoneText(size_t bytes, bool lines)
{
    static const char *const tunes[] = {
        "Morning:d=8,o=5:g,e,c6,e,g,4c.6,p,a,f,d6,f,a,4d.6,p,b,g,e6,g,b,2c6",
        "x:d=4,o=5,b=160:e6,8b,8c6,8d6,16e6,16d6,8c6,8b,a,8a,8c6,e6,8d6,8c6",
        "8#c2 4.- 16a1 8e2 8f2 4g2 8a2 16b2 4c3 8- 8g1 4a1 2e2",
    };
    std::string text;
    for (size_t i = 0; text.size() < bytes; ++i) {
        text += tunes[i % 3];
        text += lines ? "\r\n" : ",";
    }
    text.resize(bytes);
    return text;
}

static void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

static double Measure(HWND dialog, HWND box, const std::string &text)
{
    SetWindowTextA(box, "");
    Pump();
    const auto start = std::chrono::steady_clock::now();
    SetWindowTextA(box, text.c_str());
    UpdateWindow(dialog);
    Pump();
    const auto end = std::chrono::steady_clock::now();
    if (GetWindowTextLengthA(box) != static_cast<int>(text.size()))
        std::printf("  (the box holds %d of %zu bytes)\n", GetWindowTextLengthA(box), text.size());
    return std::chrono::duration<double, std::milli>(end - start).count();
}

static void Run(HWND dialog)
{
    const HWND wrapped = GetDlgItem(dialog, IDC_RINGTONE);
    RECT area;
    GetWindowRect(wrapped, &area);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&area), 2);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(wrapped, GWL_STYLE));
    const HWND unwrapped =
        CreateWindowExA(static_cast<DWORD>(GetWindowLongA(wrapped, GWL_EXSTYLE)), "EDIT", "", style | ES_AUTOHSCROLL,
                        area.left, area.top, area.right - area.left, area.bottom - area.top, dialog, nullptr,
                        GetModuleHandleA(nullptr), nullptr);
    SendMessageA(unwrapped, WM_SETFONT, SendMessageA(wrapped, WM_GETFONT, 0, 0), FALSE);
    SendMessageA(unwrapped, EM_SETLIMITTEXT, 0, 0);
    ShowWindow(unwrapped, SW_HIDE);
    std::printf("%-26s %14s %14s\n", "WM_SETTEXT of", "wrapped (box)", "not wrapped");
    for (const bool lines : {true, false}) {
        for (const int kb : Sizes) {
            if (!lines && kb > 100 && !Long)
                continue;
            const std::string text = RingtoneText(static_cast<size_t>(kb) * 1024, lines);
            const double inBox = Measure(dialog, wrapped, text);
            ShowWindow(wrapped, SW_HIDE);
            ShowWindow(unwrapped, SW_SHOW);
            const double flat = Measure(dialog, unwrapped, text);
            ShowWindow(unwrapped, SW_HIDE);
            ShowWindow(wrapped, SW_SHOW);
            SetWindowTextA(unwrapped, "");
            char name[64];
            std::snprintf(name, sizeof name, "%d KB, %s", kb, lines ? "one ringtone a line" : "one line");
            std::printf("%-26s %11.0f ms %11.0f ms\n", name, inBox, flat);
            std::fflush(stdout);
        }
    }
}

static INT_PTR CALLBACK BareProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessageA(dialog, IDC_RINGTONE, EM_SETLIMITTEXT, 0, 0);
        PostMessageA(dialog, WM_APP, 0, 0);
        return TRUE;
    case WM_APP:
        Run(dialog);
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--long"))
            Long = true;
        else
            Sizes.push_back(std::atoi(argv[i]));
    }
    if (Sizes.empty())
        Sizes = {25, 50, 100, 300, 1024};
    return static_cast<int>(
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MAIN), nullptr, BareProc, 0));
}
