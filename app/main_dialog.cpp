#include "app/main_dialog.h"

#include "app/contact_link.h"
#include "app/resource.h"
#include "app/dialog_export.h"
#include "notation/music_tables.h"
#include "app/dialog_playback.h"
#include "app/dialog_renderer.h"

HINSTANCE Instance = nullptr;

static void SetButtonImage(HWND dialog, int button, int bitmap)
{
    const HANDLE image = LoadImageA(Instance, MAKEINTRESOURCEA(bitmap), IMAGE_BITMAP, 0, 0, 0);
    SendDlgItemMessageA(dialog, button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
}

static BOOL InitMainDialog(HWND dialog)
{
    const HANDLE icon = LoadImageA(Instance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, 0, 0, 0);
    SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SetButtonImage(dialog, IDC_PLAY, IDB_PLAY);
    SetButtonImage(dialog, IDC_STOP, IDB_STOP);
    SetUpLink(dialog);
    // An edit takes 30000 characters by default and cuts a longer paste without a word: the text
    // box takes the whole text.
    SendDlgItemMessageA(dialog, IDC_RINGTONE, EM_SETLIMITTEXT, 0, 0);
    for (const int32_t tempo : TempoTable) {
        char entry[16];
        wsprintfA(entry, "%d bpm", tempo);
        SendDlgItemMessageA(dialog, IDC_TEMPO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    }
    SendDlgItemMessageA(dialog, IDC_TEMPO, CB_SETCURSEL, 10, 0);
    if (WaveOutDeviceCount == 0)
        EnableWindow(GetDlgItem(dialog, IDC_PLAY), FALSE);
    FillPcmFormat();
    InitExportDialog(dialog);
    SetUpLinkBrush();
    // TRUE: the focus goes to the first tab stop, the ringtone text box.
    return TRUE;
}

static BOOL CloseMainDialog(HWND dialog)
{
    // The default close handling that follows beeps when the cancel button (Stop) is disabled.
    EnableWindow(GetDlgItem(dialog, IDC_STOP), TRUE);
    ReleaseLink();
    TearDownPlayback();
    EndDialog(dialog, 0);
    return FALSE;
}

static bool IsLink(HWND dialog, HWND control) { return control && control == GetDlgItem(dialog, IDC_LINK); }

static BOOL Command(HWND dialog, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDC_PLAY:   return PlayCommand(dialog);
    case IDC_STOP:   return StopCommand(dialog);
    case IDC_LINK:   return LinkClick(dialog, wParam);
    case IDC_EXPORT: ExportCommand(dialog); return TRUE;
    default:         return FALSE;
    }
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:     return InitMainDialog(dialog);
    case WM_SETCURSOR:      return IsLink(dialog, reinterpret_cast<HWND>(wParam)) ? LinkCursor(reinterpret_cast<HWND>(wParam)) : FALSE;
    case WM_COMMAND:        return Command(dialog, wParam);
    case WM_SYSCOMMAND:     return wParam == SC_CLOSE ? CloseMainDialog(dialog) : FALSE;
    case WM_CTLCOLORSTATIC: return IsLink(dialog, reinterpret_cast<HWND>(lParam)) ? reinterpret_cast<INT_PTR>(LinkColours(reinterpret_cast<HDC>(wParam))) : FALSE;
    case MM_WOM_DONE:       return PlaybackDone(dialog, wParam, lParam);
    default:                return FALSE;
    }
}
