#include "app/contact_link.h"

#include <cstring>

#include "app/main_dialog.h"
#include "app/resource.h"

// At a reserved example domain, and short enough for the 64 dialog units of the link in its font.
#define CONTACT_ADDRESS "ideas@example.org"

// The subject goes to the mail program as it stands: spaces and quotes are not percent-encoded.
const char ContactUrl[] = "mailto:" CONTACT_ADDRESS "?subject=\"Zelvan RingTone player\" V.0.0b";

HFONT NoticeFont = nullptr;
HFONT LinkFont = nullptr;
HBRUSH LinkBrush = nullptr;

static LOGFONTA LinkFontDescription = {-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial"};

void SetUpLink(HWND dialog)
{
    // The address alone: the URL without "mailto:" and without its subject.
    char text[sizeof ContactUrl];
    const char *address = ContactUrl + std::strlen("mailto:");
    const size_t length = std::strcspn(address, "?");
    std::memcpy(text, address, length);
    text[length] = '\0';
    SetDlgItemTextA(dialog, IDC_LINK, text);

    LinkFontDescription.lfUnderline = 0;
    NoticeFont = CreateFontIndirectA(&LinkFontDescription);
    LinkFontDescription.lfUnderline = 1;
    LinkFont = CreateFontIndirectA(&LinkFontDescription);
    SendDlgItemMessageA(dialog, IDC_NOTICE, WM_SETFONT, reinterpret_cast<WPARAM>(NoticeFont), 0);
    SendDlgItemMessageA(dialog, IDC_LINK, WM_SETFONT, reinterpret_cast<WPARAM>(LinkFont), 0);
}

void SetUpLinkBrush(void) { LinkBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE)); }

BOOL LinkCursor(HWND link)
{
    // The class is the predefined static class, so every static control gets the hand from now on.
    const HCURSOR hand = LoadCursorA(Instance, MAKEINTRESOURCEA(IDCUR_HAND));
    SetClassLongPtrA(link, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(hand));
    return FALSE;
}

HBRUSH LinkColours(HDC deviceContext)
{
    SetTextColor(deviceContext, RGB(0, 0, 255));
    SetBkColor(deviceContext, GetSysColor(COLOR_BTNFACE));
    return LinkBrush;
}

BOOL LinkClick(HWND dialog, WPARAM wParam)
{
    if (HIWORD(wParam) != STN_CLICKED)
        return FALSE;
    const INT_PTR result = reinterpret_cast<INT_PTR>(ShellExecuteA(dialog, nullptr, ContactUrl, nullptr, nullptr, SW_HIDE));
    if (result <= 32)
        MessageBoxA(dialog, "The post client was not possible to start.\n\nTry to send the letter in another way.",
                    "Error", MB_ICONERROR);
    return FALSE;
}

void ReleaseLink(void)
{
    DeleteObject(LinkBrush);
    DeleteObject(NoticeFont);
    DeleteObject(LinkFont);
    LinkBrush = nullptr;
    NoticeFont = LinkFont = nullptr;
}
