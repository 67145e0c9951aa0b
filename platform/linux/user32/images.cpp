// Icons and cursors (user objects behind numbered handles), class cursors, and what a window shows
// of an image handle.
#include <QAbstractScrollArea>
#include <QCursor>
#include <array>
#include <map>
#include <optional>

#include "gdi32/objects.h"
#include "hooks/user32_hooks.h"
#include "user32/window.h"
#include "win32.h"

namespace {

struct IconObject {
    QPixmap pixmap;
    QPoint hotspot;
    std::optional<Qt::CursorShape> shape; // a cursor of the system's own
};

std::map<HICON, IconObject> Icons;
uintptr_t LastHandle = 0x5000;
HCURSOR ShownCursor = nullptr;

HICON AddIcon(IconObject icon)
{
    LastHandle += 4;
    HICON handle = reinterpret_cast<HICON>(LastHandle);
    Icons.emplace(handle, std::move(icon));
    return handle;
}

HCURSOR SystemCursor(Qt::CursorShape shape)
{
    static std::map<Qt::CursorShape, HCURSOR> cursors;
    auto found = cursors.find(shape);
    if (found != cursors.end())
        return found->second;
    HCURSOR cursor = AddIcon({QPixmap(), QPoint(), shape});
    cursors.emplace(shape, cursor);
    return cursor;
}

// The class cursors of the predefined classes, which SetClassLongA changes for the process.
std::array<HCURSOR, WindowClassCount> &ClassCursors()
{
    static std::array<HCURSOR, WindowClassCount> cursors = [] {
        std::array<HCURSOR, WindowClassCount> initial{};
        initial.fill(SystemCursor(Qt::ArrowCursor));
        initial[static_cast<int>(WindowClass::Edit)] = SystemCursor(Qt::IBeamCursor);
        return initial;
    }();
    return cursors;
}

} // namespace

HICON LayerCreateIcon(const QPixmap &pixmap, QPoint hotspot) { return AddIcon({pixmap, hotspot, std::nullopt}); }

HCURSOR LayerClassCursor(WindowClass windowClass) { return ClassCursors()[static_cast<int>(windowClass)]; }

HCURSOR LayerShownCursor(void) { return ShownCursor; }

void LayerShowCursor(LayerWindow *window, HCURSOR cursor)
{
    auto found = Icons.find(cursor);
    if (found == Icons.end() || !window->widget)
        return;
    ShownCursor = cursor;
    const IconObject &icon = found->second;
    const QCursor shown = icon.shape ? QCursor(*icon.shape) : QCursor(icon.pixmap, icon.hotspot.x(), icon.hotspot.y());
    QWidget *target = window->widget;
    // A scrolling control shows the pointer of its viewport, which would hide the widget's own.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(target))
        area->viewport()->setCursor(shown);
    target->setCursor(shown);
}

QPixmap LayerPixmapOf(HANDLE image, UINT type)
{
    if (type == IMAGE_BITMAP) {
        const QImage *bitmap = LayerBitmapOf(reinterpret_cast<HBITMAP>(image));
        return bitmap ? QPixmap::fromImage(*bitmap) : QPixmap();
    }
    auto found = Icons.find(reinterpret_cast<HICON>(image));
    return found == Icons.end() ? QPixmap() : found->second.pixmap;
}

ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    LayerWindow *window = LayerFindWindow(hWnd);
    if (!window || nIndex != GCL_HCURSOR) {
        SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    HCURSOR &slot = ClassCursors()[static_cast<int>(window->windowClass)];
    const HCURSOR previous = slot;
    slot = reinterpret_cast<HCURSOR>(dwNewLong);
    return reinterpret_cast<ULONG_PTR>(previous);
}

DWORD SetClassLongA(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return static_cast<DWORD>(SetClassLongPtrA(hWnd, nIndex, dwNewLong));
}
