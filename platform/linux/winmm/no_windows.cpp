// winmm tells a window that a buffer is done through user32's PostMessageA. A program without
// windows (the command line) links no user32, and no window handle names a window there: a post
// to any is refused. Weak, so that user32's own PostMessageA takes its place wherever it is linked.
#include "win32.h"

[[gnu::weak]] BOOL PostMessageA(HWND, UINT, WPARAM, LPARAM)
{
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}
