// The contact link of the dialog's top row: an address in blue underlined text, a hand cursor, and
// a click that opens the user's mail program.
#pragma once

#include "win32.h"

extern const char ContactUrl[];
extern HFONT NoticeFont;
extern HFONT LinkFont;
extern HBRUSH LinkBrush;

void SetUpLink(HWND dialog);
void SetUpLinkBrush(void);
BOOL LinkCursor(HWND link);
HBRUSH LinkColours(HDC deviceContext);
BOOL LinkClick(HWND dialog, WPARAM wParam);
void ReleaseLink(void);
