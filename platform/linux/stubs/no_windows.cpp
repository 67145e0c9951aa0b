// The windowless layer has no windows, so no window handle names one: a post to any is refused.
#include "win32.h"

BOOL PostMessageA(HWND, UINT, WPARAM, LPARAM)
{
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}
