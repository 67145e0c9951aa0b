// The window table and the calls that create, find, destroy, enable and focus windows.
#include <QApplication>
#include <QEventLoop>
#include <map>
#include <memory>
#include <strings.h>

#include "user32/window.h"
#include "win32.h"

namespace {

// Owns the window records and carries out the calls that reach them by handle. Creation registers
// a record, builds its widget, ties the two together and shows the widget last; destruction takes
// the children first and frees the record at the end. LayerFindWindow goes from handle to record,
// LayerWindowOfWidget from widget to record through a property on the widget. Focus questions go
// to Qt first, with FocusRecord as the fallback.
std::map<HWND, std::unique_ptr<LayerWindow>> Windows;
uintptr_t LastHandle = 0x10000;
// The focus as the program last set it, for when Qt knows of none (no window is active).
HWND FocusRecord = nullptr;

// The property holds the handle and not a pointer to the record, so a lookup through it after the
// record has gone finds nothing.
const char *const HandleProperty = "layerWindow";

struct ClassName {
    const char *name;
    WindowClass windowClass;
};
// Dialog is absent, so CreateWindowExA refuses it as an unknown class.
constexpr ClassName ClassNames[] = {
    {"Static", WindowClass::Static},
    {"Edit", WindowClass::Edit},
    {"Button", WindowClass::Button},
    {"ComboBox", WindowClass::ComboBox},
};

// Needs the QApplication to exist, hence its place after LayerEnsureApplication in LayerNewWindow.
// When focus goes to nothing, or to a widget without a record, FocusRecord keeps its old value for
// GetFocus to fall back on.
void TrackQtFocus()
{
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    QObject::connect(qApp, &QApplication::focusChanged, [](QWidget *, QWidget *now) {
        if (LayerWindow *window = now ? LayerWindowOfWidget(now) : nullptr)
            FocusRecord = window->handle;
    });
}

// Erasing the table entry frees the record, so it comes last, after every other use of window.
void Unregister(LayerWindow *window)
{
    if (LayerWindow *parent = LayerFindWindow(window->parent))
        std::erase(parent->children, window->handle);
    if (FocusRecord == window->handle)
        FocusRecord = nullptr;
    LayerMarkHandleLive(window->handle, false);
    Windows.erase(window->handle);
}

void DestroyTree(HWND handle)
{
    LayerWindow *window = LayerFindWindow(handle);
    if (!window)
        return;
    // As on Win32: the window hears of its end before its children go.
    if (window->windowClass == WindowClass::Dialog && window->dialogProc)
        window->dialogProc(handle, WM_DESTROY, 0, 0);
    // A copy, because each child removes itself from its parent's list in Unregister, which would
    // upset a loop over the original.
    const std::vector<HWND> children = window->children;
    for (HWND child : children)
        DestroyTree(child);
    // Looked up again, since a procedure run while the children went may have destroyed this
    // window too.
    window = LayerFindWindow(handle);
    if (!window)
        return;
    // Lets the modal loop return; without this it would go on running for a dialog that no longer
    // exists.
    if (window->modalLoop) {
        window->ended = true;
        window->modalLoop->exit();
    }
    if (window->widget) {
        // The widget lives on until deleteLater takes effect. With the property gone,
        // LayerWindowOfWidget no longer stops at it.
        window->widget->setProperty(HandleProperty, QVariant());
        window->widget->hide();
        // Later: the widget may be inside one of its own signal handlers right now.
        window->widget->deleteLater();
    }
    Unregister(window);
}

} // namespace

QString LayerQString(LPCSTR text) { return text ? QString::fromUtf8(text) : QString(); }

std::string LayerUtf8(const QString &text) { return text.toUtf8().toStdString(); }

// The pointer holds until that window is destroyed: records are allocated one by one, so adding
// others does not move them.
LayerWindow *LayerFindWindow(HWND hWnd)
{
    auto found = Windows.find(hWnd);
    return found == Windows.end() ? nullptr : found->second.get();
}

LayerWindow *LayerWindowOfWidget(const QWidget *widget)
{
    // The inner widgets of a control (an edit's viewport, a scroll bar) belong to it; a window of
    // Qt's own (a message box over the dialog) does not.
    for (; widget; widget = widget->parentWidget()) {
        // Tested before isWindow(), or a dialog's own top-level widget would never be matched to
        // its record.
        const QVariant handle = widget->property(HandleProperty);
        if (handle.isValid())
            return LayerFindWindow(reinterpret_cast<HWND>(handle.value<quintptr>()));
        if (widget->isWindow())
            return nullptr;
    }
    return nullptr;
}

LayerWindow *LayerNewWindow(WindowClass windowClass, HWND parent, int id, DWORD style, DWORD exStyle)
{
    LayerEnsureApplication();
    TrackQtFocus();
    // Raised before use, so the first handle is 0x10002 and none is ever null.
    LastHandle += 2;
    auto window = std::make_unique<LayerWindow>();
    window->handle = reinterpret_cast<HWND>(LastHandle);
    window->parent = parent;
    window->id = id;
    window->windowClass = windowClass;
    window->style = style;
    window->exStyle = exStyle;
    window->enabled = !(style & WS_DISABLED);
    LayerWindow *record = window.get();
    Windows.emplace(record->handle, std::move(window));
    // Owned top-level windows join this list as well as children, so DestroyTree takes them along
    // with their owner.
    if (LayerWindow *parentWindow = LayerFindWindow(parent))
        parentWindow->children.push_back(record->handle);
    LayerMarkHandleLive(record->handle, true);
    return record;
}

// Sets only the link and the enabled state; place, text and visibility are left to the caller, as
// CreateWindowExA shows.
void LayerAttachWidget(LayerWindow *window, QWidget *widget)
{
    window->widget = widget;
    widget->setProperty(HandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(window->handle)));
    widget->setEnabled(window->enabled);
}

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE, LPVOID)
{
    const ClassName *found = nullptr;
    // A class given as an atom is a small number and not an address, so it must be ruled out
    // before strcasecmp reads it.
    for (const ClassName &entry : ClassNames)
        if (lpClassName && !IS_INTRESOURCE(lpClassName) && strcasecmp(entry.name, lpClassName) == 0)
            found = &entry;
    if (!found) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // The parent is checked before anything is registered, so a failed call leaves no record
    // behind.
    LayerWindow *parent = LayerFindWindow(hWndParent);
    if (hWndParent && !parent) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if ((dwStyle & WS_CHILD) && !parent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    // A child's menu handle is its control id; a top-level window's would be a menu, which no
    // window of the system has.
    const int id = (dwStyle & WS_CHILD) ? static_cast<int>(reinterpret_cast<INT_PTR>(hMenu)) : 0;
    LayerWindow *window = LayerNewWindow(found->windowClass, hWndParent, id, dwStyle, dwExStyle);
    window->text = lpWindowName ? lpWindowName : "";
    QWidget *widget = LayerCreateControlWidget(window, parent ? parent->widget.data() : nullptr);
    LayerAttachWidget(window, widget);
    if (dwStyle & WS_CHILD) {
        widget->setGeometry(X, Y, nWidth, nHeight);
    } else {
        // The widget may have been made inside its owner's widget; the flag turns it into a window
        // of its own, placed on the screen and not within the owner.
        widget->setWindowFlag(Qt::Window);
        widget->move(X, Y);
        widget->resize(nWidth, nHeight);
    }
    LayerApplyText(window);
    // Shown last, so that it appears with its final place and text.
    widget->setVisible(dwStyle & WS_VISIBLE);
    return window->handle;
}

BOOL DestroyWindow(HWND hWnd)
{
    if (!LayerFindWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DestroyTree(hWnd);
    return TRUE;
}

BOOL IsWindow(HWND hWnd) { return LayerFindWindow(hWnd) != nullptr; }

HWND GetParent(HWND hWnd)
{
    LayerWindow *window = LayerFindWindow(hWnd);
    return window && LayerFindWindow(window->parent) ? window->parent : nullptr;
}

int GetDlgCtrlID(HWND hWnd)
{
    LayerWindow *window = LayerFindWindow(hWnd);
    return window && (window->style & WS_CHILD) ? window->id : 0;
}

// Searches direct children only, and with duplicate ids the one created first wins. The WS_CHILD
// test keeps out owned top-level windows, whose id of 0 would otherwise match a search for 0.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    LayerWindow *dialog = LayerFindWindow(hDlg);
    if (!dialog)
        return nullptr;
    for (HWND child : dialog->children) {
        LayerWindow *window = LayerFindWindow(child);
        if (window && (window->style & WS_CHILD) && window->id == nIDDlgItem)
            return child;
    }
    return nullptr;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    if (!LayerFindWindow(hWnd))
        return FALSE;
    return SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0;
}

BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowTextA(item, lpString) : FALSE;
}

int GetWindowTextLengthA(HWND hWnd) { return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0)); }

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    // Emptied first, so the caller has a valid string even when the handle is stale and
    // SendMessageA writes nothing.
    lpString[0] = '\0';
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXT, nMaxCount, reinterpret_cast<LPARAM>(lpString)));
}

// Returns the state before the call, nonzero if the window was disabled. The flag and the
// WS_DISABLED bit change together and must stay in step.
BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    LayerWindow *window = LayerFindWindow(hWnd);
    if (!window)
        return FALSE;
    const BOOL wasDisabled = !window->enabled;
    window->enabled = bEnable != FALSE;
    window->style = bEnable ? (window->style & ~WS_DISABLED) : (window->style | WS_DISABLED);
    if (window->widget)
        window->widget->setEnabled(window->enabled);
    return wasDisabled;
}

// Looks at the window's own flag only: a control in a disabled dialog still counts as enabled.
BOOL IsWindowEnabled(HWND hWnd)
{
    LayerWindow *window = LayerFindWindow(hWnd);
    return window && window->enabled;
}

// Null comes back on failure, but also when nothing had the focus before.
HWND SetFocus(HWND hWnd)
{
    const HWND previous = GetFocus();
    if (!hWnd) {
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        FocusRecord = nullptr;
        return previous;
    }
    LayerWindow *window = LayerFindWindow(hWnd);
    if (!window || !window->widget) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    window->widget->setFocus(Qt::OtherFocusReason);
    // Set by hand because Qt reports no focus change while the window is inactive; done after
    // setFocus, so that it also overrides what the focusChanged handler stored.
    FocusRecord = hWnd;
    return previous;
}

HWND GetFocus(void)
{
    if (QWidget *focus = QApplication::focusWidget()) {
        // Focus in a window of Qt's own, such as a message box, gives null here and does not fall
        // through to the recorded focus.
        LayerWindow *window = LayerWindowOfWidget(focus);
        return window ? window->handle : nullptr;
    }
    // No window is active (yet): the focus that Qt keeps for the window the program last set
    // the focus in, which Tab moves too.
    LayerWindow *recorded = LayerFindWindow(FocusRecord);
    if (!recorded || !recorded->widget)
        return nullptr;
    if (QWidget *focus = recorded->widget->window()->focusWidget())
        if (LayerWindow *window = LayerWindowOfWidget(focus))
            return window->handle;
    // Reached when Qt keeps no focus widget for that window, or one that belongs to no record.
    return FocusRecord;
}
