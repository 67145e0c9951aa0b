// The dialog manager.
#include "user32/window.h"
#include "win32.h"

LayerWindow *LayerDialogOf(LayerWindow *window)
{
    for (; window; window = LayerFindWindow(window->parent))
        if (window->windowClass == WindowClass::Dialog)
            return window;
    return nullptr;
}

LRESULT LayerDialogMessage(LayerWindow *dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const HWND handle = dialog->handle;
    const INT_PTR answer = dialog->dialogProc ? dialog->dialogProc(handle, msg, wParam, lParam) : FALSE;
    dialog = LayerFindWindow(handle);
    if (answer || !dialog)
        return answer;
    return LayerDefaultWindowMessage(dialog, msg, wParam, lParam);
}

bool LayerDialogKey(LayerWindow *, int, Qt::KeyboardModifiers) { return false; }
