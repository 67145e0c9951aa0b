// Test hooks that act as the user would (pointer, clicks, keys, the close box) and that show what
// a window looks like. Input goes through Qt's own delivery, so the widgets react as to real input.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "hooks/user32_hooks.h"
#include "user32/window.h"
#include "win32.h"

// Qt's own entry for shortcut handling of a synthesised key, exported from Qt GUI for its test
// library: without it no mnemonic or shortcut would see the key.
bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString &text, bool autorep, ushort count);

namespace {

QWidget *WidgetOf(HWND hWnd)
{
    LayerWindow *window = LayerFindWindow(hWnd);
    return window ? window->widget.data() : nullptr;
}

// The widget that Qt would give a pointer event at the centre of the window, and the point in it.
QWidget *PointerTarget(QWidget *widget, QPoint *local, QPoint *global)
{
    *global = widget->mapToGlobal(widget->rect().center());
    QWidget *top = widget->window();
    QWidget *target = top->childAt(top->mapFromGlobal(*global));
    if (!target)
        target = top;
    *local = target->mapFromGlobal(*global);
    return target;
}

void SendMouse(QWidget *target, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

struct KeyName {
    UINT virtualKey;
    int qtKey;
    const char *text;
};
constexpr KeyName KeyNames[] = {
    {LAYER_VK_TAB, Qt::Key_Tab, "\t"},  {LAYER_VK_RETURN, Qt::Key_Return, "\r"}, {LAYER_VK_ESCAPE, Qt::Key_Escape, "\x1b"},
    {LAYER_VK_SPACE, Qt::Key_Space, " "}, {LAYER_VK_UP, Qt::Key_Up, ""},         {LAYER_VK_DOWN, Qt::Key_Down, ""},
    {LAYER_VK_F4, Qt::Key_F4, ""},
};

} // namespace

void LayerPointAt(HWND hWnd)
{
    QWidget *widget = WidgetOf(hWnd);
    if (!widget)
        return;
    QPoint local, global;
    QWidget *target = PointerTarget(widget, &local, &global);
    SendMouse(target, QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton);
}

void LayerClickControl(HWND hWnd)
{
    QWidget *widget = WidgetOf(hWnd);
    if (!widget)
        return;
    QPoint local, global;
    QPointer<QWidget> target = PointerTarget(widget, &local, &global);
    SendMouse(target, QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton);
    if (target)
        SendMouse(target, QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton);
    if (target)
        SendMouse(target, QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton);
}

void LayerPutOnClipboard(const std::string &text)
{
    LayerEnsureApplication();
    QApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void LayerPressKey(UINT virtualKey, bool alt, bool control)
{
    int qtKey = 0;
    QString text;
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
        qtKey = static_cast<int>(virtualKey); // Qt's letter and digit keys share these codes
        text = QChar(static_cast<char16_t>(virtualKey)).toLower();
    }
    for (const KeyName &name : KeyNames)
        if (name.virtualKey == virtualKey) {
            qtKey = name.qtKey;
            text = QString::fromLatin1(name.text);
        }
    if (!qtKey)
        return;
    // The focus as Qt has it; else, before any window is active, a modal box over everything
    // (a message box or the save dialog), then the window of GetFocus.
    QPointer<QWidget> target = QApplication::focusWidget();
    if (QWidget *modal = QApplication::activeModalWidget(); !target && modal)
        target = modal->focusWidget() ? modal->focusWidget() : modal;
    if (!target)
        target = WidgetOf(GetFocus());
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        return;
    // With Alt held a keyboard still gives the key's character, as it does on X11; with Ctrl, a
    // letter gives its control character.
    Qt::KeyboardModifiers modifiers = alt ? Qt::AltModifier : Qt::NoModifier;
    if (control) {
        modifiers |= Qt::ControlModifier;
        if (virtualKey >= 'A' && virtualKey <= 'Z')
            text = QChar(static_cast<char16_t>(virtualKey - 'A' + 1));
    }
    if (qt_sendShortcutOverrideEvent(target, 0, qtKey, modifiers, text, false, 1))
        return;
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(target, &press);
    if (!target)
        return;
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(target, &release);
}

void LayerCloseBox(HWND hWnd)
{
    if (QWidget *widget = WidgetOf(hWnd))
        widget->close();
}

LayerImage LayerRenderWindow(HWND hWnd)
{
    QWidget *widget = WidgetOf(hWnd);
    if (!widget)
        return {};
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    LayerImage result{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            result.pixels.push_back(image.pixel(x, y));
    return result;
}

LayerImage LayerWindowIcon(HWND hWnd)
{
    QWidget *widget = WidgetOf(hWnd);
    if (!widget || widget->windowIcon().isNull() || widget->windowIcon().availableSizes().isEmpty())
        return {};
    const QIcon icon = widget->windowIcon();
    const QImage image = icon.pixmap(icon.availableSizes().first()).toImage().convertToFormat(QImage::Format_ARGB32);
    LayerImage result{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            result.pixels.push_back(image.pixel(x, y));
    return result;
}

LayerWindowState LayerStateOf(HWND hWnd)
{
    QWidget *widget = WidgetOf(hWnd);
    if (!widget)
        return {};
    const QRect rect = widget->geometry();
    const Qt::WindowFlags flags = widget->windowFlags();
    return {widget->isVisible(),
            {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()},
            flags.testFlag(Qt::WindowStaysOnTopHint),
            flags.testFlag(Qt::WindowMinimizeButtonHint),
            flags.testFlag(Qt::WindowMaximizeButtonHint),
            flags.testFlag(Qt::WindowCloseButtonHint),
            widget->minimumSize() != widget->maximumSize()};
}
