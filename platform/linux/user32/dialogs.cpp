// The dialog manager: builds a dialog from a classic DLGTEMPLATE, runs it modally, and sends its
// procedure what a Win32 dialog sends: WM_INITDIALOG and its focus rule, WM_COMMAND for buttons,
// notifying statics, Enter and Esc, WM_SETCURSOR for the window under the pointer, WM_CTLCOLORSTATIC
// (from the statics' painting), and WM_SYSCOMMAND for the close box with its default handling.
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gdi32/objects.h"
#include "hooks/user32_hooks.h"
#include "kernel32/resources.h"
#include "user32/window.h"
#include "win32.h"

namespace {

// DialogBoxParamA drives everything: it parses the whole template first, so a bad one fails before
// any window exists, then has CreateDialog build the widgets and runs a nested event loop until
// EndDialog. Qt events come in through DialogWidget and two shared event filters, which turn them
// into window messages or into calls of LayerDialogKey and LayerDialogMnemonic. LayerDialogMessage
// supplies the default for what the procedure leaves unanswered. The LayerWindow carries the
// shared state: base units, font, ended, result and modalLoop. A procedure can destroy its own
// window, so the handle is looked up again after it has run.
std::function<void(HWND)> DialogLoopHook;

// ---------------------------------------------------------------------------------------------
// The template

struct ItemTemplate {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    WORD id;
    std::optional<WindowClass> windowClass;
    std::string text;
};

struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    std::string caption;
    WORD pointSize = 0;
    std::string face;
    std::vector<ItemTemplate> items;
};

// Reads the little-endian fields of a template, failing on any read past its end.
struct TemplateReader {
    const BYTE *data;
    size_t size;
    size_t at = 0;
    // Once set it stays set and later reads give 0 or an empty text, so a caller can read many
    // fields in a row and test this once at the end.
    bool failed = false;

    const BYTE *Take(size_t count)
    {
        // AlignToDword can move the position past the end, where size - at wraps to a huge number
        // and passes the first test. With size 30 and at 32 it is the last test that makes the
        // read fail.
        if (failed || size - at < count || at > size) {
            failed = true;
            return nullptr;
        }
        const BYTE *taken = data + at;
        at += count;
        return taken;
    }
    WORD Word()
    {
        const BYTE *p = Take(2);
        return p ? static_cast<WORD>(p[0] | p[1] << 8) : 0;
    }
    DWORD Dword()
    {
        // The low half needs a statement of its own: within one expression the order of the two
        // Word calls would be unspecified.
        const WORD low = Word();
        return low | static_cast<DWORD>(Word()) << 16;
    }
    short Short() { return static_cast<short>(Word()); }
    // Counts from the start of the template, not from its address in memory: 45 becomes 48, and 48
    // stays 48.
    void AlignToDword() { at = (at + 3) & ~static_cast<size_t>(3); }
    // A zero-terminated UTF-16 text, given back as UTF-8.
    std::string Text()
    {
        std::u16string text;
        for (WORD c = Word(); c && !failed; c = Word())
            text += static_cast<char16_t>(c);
        return LayerUtf8(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    }
    // A text or, after 0xFFFF, an ordinal.
    std::string TextOrOrdinal(WORD *ordinal)
    {
        *ordinal = 0;
        // The first word is only peeked at. If it is not the 0xFFFF mark, the position goes back
        // so that Text reads it as its first character. An empty text is a single zero word and
        // gives ordinal 0 with an empty string.
        const size_t start = at;
        if (Word() == 0xFFFF) {
            *ordinal = Word();
            return {};
        }
        at = start;
        return Text();
    }
};

std::optional<WindowClass> ClassOf(WORD ordinal, const std::string &name)
{
    switch (ordinal) {
    case 0x80:
        return WindowClass::Button;
    case 0x81:
        return WindowClass::Edit;
    case 0x82:
        return WindowClass::Static;
    case 0x85:
        return WindowClass::ComboBox;
    case 0:
        break;
    default:
        return std::nullopt;
    }
    const QString given = QString::fromUtf8(name);
    for (auto [known, windowClass] : {std::pair{"Button", WindowClass::Button}, {"Edit", WindowClass::Edit},
                                      {"Static", WindowClass::Static}, {"ComboBox", WindowClass::ComboBox}})
        if (given.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return windowClass;
    return std::nullopt;
}

std::optional<DialogTemplate> ParseTemplate(const BYTE *data, size_t size)
{
    TemplateReader reader{data, size};
    DialogTemplate dialog;
    dialog.style = reader.Dword();
    // The extended form starts with version 1 and signature 0xFFFF instead of a style.
    if (dialog.style == 0xFFFF0001u)
        return std::nullopt;
    dialog.exStyle = reader.Dword();
    const WORD count = reader.Word();
    dialog.x = reader.Short();
    dialog.y = reader.Short();
    dialog.cx = reader.Short();
    dialog.cy = reader.Short();
    WORD ordinal;
    reader.TextOrOrdinal(&ordinal); // menu: the system's dialog has none
    reader.TextOrOrdinal(&ordinal); // class: the predefined dialog class
    dialog.caption = reader.Text();
    // Size and face are stored only with this style; reading them without it would take the first
    // item's bytes for a font.
    if (dialog.style & DS_SETFONT) {
        dialog.pointSize = reader.Word();
        dialog.face = reader.Text();
    }
    // Items begin on a 4-byte boundary, whatever the length of the texts before them. Testing
    // failed here stops a count that is larger than the data.
    for (WORD i = 0; i < count && !reader.failed; ++i) {
        reader.AlignToDword();
        ItemTemplate item;
        item.style = reader.Dword();
        item.exStyle = reader.Dword();
        item.x = reader.Short();
        item.y = reader.Short();
        item.cx = reader.Short();
        item.cy = reader.Short();
        item.id = reader.Word();
        const std::string className = reader.TextOrOrdinal(&ordinal);
        item.windowClass = ClassOf(ordinal, className);
        item.text = reader.TextOrOrdinal(&ordinal);
        const WORD extra = reader.Word();
        reader.Take(extra);
        if (!item.windowClass)
            return std::nullopt;
        dialog.items.push_back(std::move(item));
    }
    if (reader.failed)
        return std::nullopt;
    return dialog;
}

// ---------------------------------------------------------------------------------------------
// Widgets

LayerWindow *DialogOfWidget(QWidget *widget)
{
    LayerWindow *window = LayerWindowOfWidget(widget);
    return window && window->windowClass == WindowClass::Dialog ? window : nullptr;
}

class DialogWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Qt hides a window whose close event is accepted, which could leave DialogBoxParamA waiting
    // in its loop with nothing on the screen. So the event is ignored and the procedure gets the
    // command instead.
    void closeEvent(QCloseEvent *event) override
    {
        // The close box is a system command; whether the dialog ends is its procedure's business.
        event->ignore();
        if (LayerWindow *dialog = DialogOfWidget(this))
            SendMessageA(dialog->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        LayerWindow *dialog = DialogOfWidget(this);
        if (dialog && LayerDialogKey(dialog, event->key(), event->modifiers()))
            event->accept();
        else
            QWidget::keyPressEvent(event);
    }
};

// Sends WM_SETCURSOR for whatever window the pointer moves over.
class PointerWatcher : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseMove && event->type() != QEvent::Enter)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        LayerWindow *window = widget ? LayerWindowOfWidget(widget) : nullptr;
        if (!window)
            return false;
        // Only for the widget right under the pointer: an event that a child ignored reaches its
        // parents too.
        QWidget *top = widget->window();
        const QPoint global = static_cast<QSinglePointEvent *>(event)->globalPosition().toPoint();
        QWidget *under = top->childAt(top->mapFromGlobal(global));
        if ((under ? under : top) != widget)
            return false;
        // A control's scroll bar is outside its client area; the class cursor is not for there.
        const WORD hit = qobject_cast<QScrollBar *>(widget) ? 7 /* HTVSCROLL */ : HTCLIENT;
        SendMessageA(window->handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(window->handle),
                     MAKELPARAM(hit, WM_MOUSEMOVE));
        return false;
    }
};

void WatchPointer(QWidget *widget)
{
    static PointerWatcher *watcher = new PointerWatcher;
    // Without tracking, Qt reports moves only while a mouse button is held.
    widget->setMouseTracking(true);
    widget->installEventFilter(watcher);
    // Goes down through the inner parts of a control, such as a viewport or a scroll bar, but
    // stops at a widget that belongs to another LayerWindow; CreateItem watches each control in a
    // call of its own.
    for (QWidget *inner : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!LayerWindowOfWidget(inner) || LayerWindowOfWidget(inner) == LayerWindowOfWidget(widget))
            WatchPointer(inner);
}

// Gives the dialog every Alt+letter and Alt+digit before any control sees it: the dialog manager's
// mnemonics, as on Win32, where such a key never reaches the control with the focus, nor a Qt
// shortcut of a button.
class MnemonicWatcher : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool letterOrDigit = (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) ||
                                   (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9);
        // Ctrl together with Alt is left alone, since many keyboard layouts type characters that
        // way.
        if (!letterOrDigit || !(key->modifiers() & Qt::AltModifier) || (key->modifiers() & Qt::ControlModifier))
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        LayerWindow *dialog = widget ? LayerDialogOf(LayerWindowOfWidget(widget->window())) : nullptr;
        if (!dialog)
            return false;
        // Qt sends ShortcutOverride before the KeyPress of the same key. Accepting it makes Qt
        // deliver the key as a plain press instead of a shortcut, and only that press does the
        // work; acting on both would click a button twice.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            LayerDialogMnemonic(dialog, static_cast<char>(key->key()));
        return true;
    }
};

void WatchKeys(QWidget *widget)
{
    static MnemonicWatcher *watcher = new MnemonicWatcher;
    widget->installEventFilter(watcher);
    for (QWidget *inner : widget->findChildren<QWidget *>())
        inner->installEventFilter(watcher);
}

// The character that text marks with '&' as its mnemonic, or 0; "&&" is a plain ampersand.
char MnemonicOf(const std::string &text)
{
    // Stops one short of the end, so a lone '&' in last place marks nothing. In "A && &B" the pair
    // at 2 and 3 is stepped over, and the '&' at 5 gives 'B'.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return text[i + 1];
        ++i;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Building the dialog

// The average character width and the height of a font: Win32's dialog base units.
void BaseUnits(const QFont &font, int *x, int *y)
{
    const QFontMetrics metrics(font);
    // The text has 52 letters, so width / 26 is twice the average, and adding 1 before halving
    // rounds it: a width of 338 gives 13 and then 7, where the exact average is 6.5.
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    *x = (width / 26 + 1) / 2;
    *y = metrics.height();
}

// Converts the corners and not the size, so controls that share an edge in dialog units share it
// in pixels too. With a baseUnitX of 6, x 1 and cx 1 give the edges 2 and 3, a width of 1, while
// one unit converted alone would round to 2. The base units must be set before the first call.
QRect MapRect(const LayerWindow *dialog, int x, int y, int cx, int cy)
{
    RECT rect{x, y, x + cx, y + cy};
    MapDialogRect(dialog->handle, &rect);
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

Qt::WindowFlags DialogFlags(const DialogTemplate &dialog)
{
    const bool appWindow = (dialog.style & WS_MINIMIZEBOX) || (dialog.exStyle & WS_EX_APPWINDOW);
    Qt::WindowFlags flags = (appWindow ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole value keeps a
    // dialog that has just one of them from getting a title bar.
    if ((dialog.style & WS_CAPTION) == WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (dialog.style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (dialog.style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (dialog.style & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    if (!(dialog.style & WS_THICKFRAME))
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    if ((dialog.exStyle & WS_EX_TOPMOST) || (dialog.style & DS_SYSMODAL))
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

// The order matters: the text is stored before LayerApplyText runs, the font is set before a combo
// box is asked for its size, and the watchers come last so that they find the inner widgets of the
// finished control.
void CreateItem(LayerWindow *dialog, const ItemTemplate &item)
{
    const DWORD style = item.style | WS_CHILD;
    LayerWindow *window = LayerNewWindow(*item.windowClass, dialog->handle, item.id, style, item.exStyle);
    window->text = item.text;
    QWidget *widget = LayerCreateControlWidget(window, dialog->widget);
    LayerAttachWidget(window, widget);
    SendMessageA(window->handle, WM_SETFONT, reinterpret_cast<WPARAM>(dialog->dialogFont), FALSE);
    LayerApplyText(window);
    const QRect rect = MapRect(dialog, item.x, item.y, item.cx, item.cy);
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // A combo box's height in the template includes its dropped-down list.
        const int closed = combo->sizeHint().height();
        const int line = QFontMetrics(combo->font()).height() + 2;
        // With a mapped height of 120, a closed height of 24 and lines of 18 pixels, (120 - 24) /
        // 18 gives 5 rows. The maximum keeps one row when the template's height is no more than
        // that of the closed box.
        combo->setMaxVisibleItems(std::max(1, (rect.height() - closed) / line));
        widget->setGeometry(rect.x(), rect.y(), rect.width(), closed);
    } else {
        widget->setGeometry(rect);
    }
    widget->setVisible(style & WS_VISIBLE);
    WatchPointer(widget);
    WatchKeys(widget);
}

// Builds the dialog without showing it; DialogBoxParamA does that after WM_INITDIALOG. The font
// and the base units are settled before anything is placed, because MapRect needs them for the
// dialog's own size as well as for its controls.
LayerWindow *CreateDialog(const DialogTemplate &dialogTemplate, HWND owner, DLGPROC proc)
{
    LayerWindow *dialog = LayerNewWindow(WindowClass::Dialog, owner, 0, dialogTemplate.style,
                                         dialogTemplate.exStyle);
    dialog->dialogProc = proc;
    dialog->text = dialogTemplate.caption;
    LayerWindow *ownerWindow = LayerFindWindow(owner);
    auto *widget = new DialogWidget(ownerWindow && ownerWindow->widget ? ownerWindow->widget->window() : nullptr,
                                    DialogFlags(dialogTemplate));
    LayerAttachWidget(dialog, widget);

    QFont font = QApplication::font();
    if (dialogTemplate.style & DS_SETFONT) {
        // The point size as a Win32 screen has it: lfHeight = -MulDiv(points, LOGPIXELSY, 72).
        const int dpi = QGuiApplication::primaryScreen() ? qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY())
                                                         : 96;
        font.setFamilies({QString::fromUtf8(dialogTemplate.face)});
        font.setStyleHint(QFont::SansSerif);
        // 8 points at 96 dots per inch are 8 * 96 / 72 = 10.67, rounded to 11 pixels. The maximum
        // is for a point size of 0, which setPixelSize does not accept.
        font.setPixelSize(std::max(1, MulDiv(dialogTemplate.pointSize, dpi, 72)));
    }
    // Made even without DS_SETFONT, because CreateItem gives this font to the controls in either
    // case.
    dialog->dialogFont = LayerCreateInternalFont(font);
    widget->setFont(font);
    BaseUnits(font, &dialog->baseUnitX, &dialog->baseUnitY);
    if (dialogTemplate.style & DS_SETFONT)
        SendMessageA(dialog->handle, WM_SETFONT, reinterpret_cast<WPARAM>(dialog->dialogFont), FALSE);

    const QRect client = MapRect(dialog, dialogTemplate.x, dialogTemplate.y, dialogTemplate.cx, dialogTemplate.cy);
    widget->setFixedSize(client.size());
    QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                  : QRect(0, 0, 1024, 768);
    // The template's position counts only without DS_CENTER. It is then measured from the corner
    // of the owner's widget, or from the screen's when there is no such widget.
    if (dialogTemplate.style & DS_CENTER)
        widget->move(area.center() - QPoint(client.width() / 2, client.height() / 2));
    else if (ownerWindow && ownerWindow->widget)
        widget->move(ownerWindow->widget->mapToGlobal(client.topLeft()));
    else
        widget->move(client.topLeft());
    LayerApplyText(dialog);
    WatchPointer(widget);
    WatchKeys(widget);

    for (const ItemTemplate &item : dialogTemplate.items)
        CreateItem(dialog, item);
    return dialog;
}

HWND FirstTabStop(LayerWindow *dialog)
{
    // Goes by the order of the list. With no control that is a tab stop, visible and enabled at
    // once, the result is null and WM_INITDIALOG carries a wParam of 0.
    for (HWND child : dialog->children) {
        LayerWindow *control = LayerFindWindow(child);
        if (control && (control->style & WS_TABSTOP) && (control->style & WS_VISIBLE) && control->enabled)
            return child;
    }
    return nullptr;
}

bool IsPushButton(const LayerWindow *window)
{
    // Push and default push buttons: the styles whose low nibble is 0 or 1.
    return window && window->windowClass == WindowClass::Button && (window->style & 0xF) <= BS_DEFPUSHBUTTON;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Hooks

void LayerOnDialogLoop(std::function<void(HWND)> run) { DialogLoopHook = std::move(run); }

// ---------------------------------------------------------------------------------------------
// Messages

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
    // The procedure may have destroyed the window, so the old pointer is replaced before anything
    // uses it. A nonzero answer means the message was handled, and no default follows.
    dialog = LayerFindWindow(handle);
    if (answer || !dialog)
        return answer;
    if (msg == WM_CLOSE) {
        // The default of a dialog's close: the cancel command, unless its button is disabled.
        HWND cancel = GetDlgItem(handle, IDCANCEL);
        // A dialog without a cancel button gets the command too, with an lParam of 0. It is
        // posted, so WM_CLOSE returns before the procedure sees it.
        if (cancel && !IsWindowEnabled(cancel))
            MessageBeep(0);
        else
            PostMessageA(handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    return LayerDefaultWindowMessage(dialog, msg, wParam, lParam);
}

bool LayerDialogKey(LayerWindow *dialog, int qtKey, Qt::KeyboardModifiers modifiers)
{
    const HWND handle = dialog->handle;
    if (qtKey == Qt::Key_F4 && (modifiers & Qt::AltModifier)) {
        SendMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    // Shift is not tested, so Shift+Enter acts as Enter.
    if (modifiers & (Qt::AltModifier | Qt::ControlModifier))
        return false;
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) {
        // A focused push button is the default for the moment; without one (no button of the
        // template is a default) Enter is IDOK.
        LayerWindow *focus = LayerFindWindow(GetFocus());
        // A check box or radio button is no push button here, so Enter on one falls through to
        // IDOK, as it does when the focus is in an edit control.
        if (IsPushButton(focus) && focus->parent == handle && focus->enabled) {
            LayerNotifyParent(focus, BN_CLICKED);
            return true;
        }
        SendMessageA(handle, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(handle, IDOK)));
        return true;
    }
    if (qtKey == Qt::Key_Escape) {
        SendMessageA(handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(handle, IDCANCEL)));
        return true;
    }
    return false;
}

void LayerDialogMnemonic(LayerWindow *dialog, char key)
{
    const HWND handle = dialog->handle;
    // A copy, because SetFocus can run handlers that change the dialog's list while children[at]
    // is still needed for the click.
    const std::vector<HWND> children = dialog->children;
    const auto focus = std::find(children.begin(), children.end(), GetFocus());
    // The search starts after the control with the focus and wraps round, so repeated presses move
    // on among controls that share a letter. With 5 children and the focus on index 2 the order is
    // 3, 4, 0, 1, 2; if no child has the focus it starts at 0.
    const size_t start = focus == children.end() ? 0 : static_cast<size_t>(focus - children.begin()) + 1;
    for (size_t n = 0; n < children.size(); ++n) {
        const size_t at = (start + n) % children.size();
        LayerWindow *control = LayerFindWindow(children[at]);
        const bool canHaveOne = control && (control->windowClass == WindowClass::Button ||
                                             (control->windowClass == WindowClass::Static && !(control->style & SS_NOPREFIX)));
        if (!canHaveOne || !control->enabled || !(control->style & WS_VISIBLE))
            continue;
        const char mnemonic = MnemonicOf(control->text);
        if (!mnemonic || QChar(mnemonic).toUpper() != QChar(key).toUpper())
            continue;
        if (control->windowClass == WindowClass::Button) {
            // A click, which gives a button the focus as the mouse's would.
            SetFocus(children[at]);
            SendMessageA(children[at], BM_CLICK, 0, 0);
            return;
        }
        // A static's mnemonic is for the control after it: the next tab stop takes the focus.
        for (size_t m = 1; m < children.size(); ++m) {
            LayerWindow *next = LayerFindWindow(children[(at + m) % children.size()]);
            if (next && (next->style & WS_TABSTOP) && (next->style & WS_VISIBLE) && next->enabled) {
                SetFocus(next->handle);
                return;
            }
        }
        // The mnemonic was found even if nothing could take the focus, so the key is not passed on
        // as a system command.
        return;
    }
    // No control of the dialog has it: the key is a system command for a menu, which a dialog lacks.
    SendMessageA(handle, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(QChar(key).toLower().unicode()));
}

// ---------------------------------------------------------------------------------------------
// The calls

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    LayerWindow *dialog = LayerFindWindow(hDlg);
    if (!dialog || dialog->windowClass != WindowClass::Dialog || !lpRect)
        return FALSE;
    // A horizontal unit is a quarter of the average character width, a vertical one an eighth of
    // the height. With base units 6 and 13, a size of 50 by 14 becomes 75 by 23, since MulDiv
    // rounds 22.75.
    lpRect->left = MulDiv(lpRect->left, dialog->baseUnitX, 4);
    lpRect->right = MulDiv(lpRect->right, dialog->baseUnitX, 4);
    lpRect->top = MulDiv(lpRect->top, dialog->baseUnitY, 8);
    lpRect->bottom = MulDiv(lpRect->bottom, dialog->baseUnitY, 8);
    return TRUE;
}

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    LayerEnsureApplication();
    const LayerResource *resource =
        IS_INTRESOURCE(lpTemplateName)
            ? LayerUserResource(RT_DIALOG_NUMBER, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(lpTemplateName)))
            : nullptr;
    if (!resource) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    const std::optional<DialogTemplate> dialogTemplate = ParseTemplate(resource->data, resource->size);
    if (!dialogTemplate || !lpDialogFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    LayerWindow *dialog = CreateDialog(*dialogTemplate, hWndParent, lpDialogFunc);
    if (!dialog)
        return -1;
    const HWND handle = dialog->handle;
    // A modal dialog disables its owner for as long as it runs.
    const bool ownerWasEnabled = IsWindow(hWndParent) && !EnableWindow(hWndParent, FALSE);

    const HWND focus = FirstTabStop(dialog);
    // Called directly and not through SendMessageA, so the procedure's own answer comes back:
    // nonzero asks for the focus on the first tab stop, 0 leaves the focus where the procedure put
    // it.
    const INT_PTR setFocus =
        lpDialogFunc(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), dwInitParam);
    dialog = LayerFindWindow(handle);
    if (dialog && setFocus && LayerFindWindow(focus))
        SetFocus(focus);

    // EndDialog during WM_INITDIALOG sets ended before there is a loop to stop. The dialog is then
    // never shown, and its result is returned at once.
    if (dialog && !dialog->ended) {
        dialog->widget->show();
        dialog->widget->activateWindow();
        QEventLoop loop;
        dialog->modalLoop = &loop;
        if (DialogLoopHook) {
            // Copied, so that setting another hook in the meantime does not affect this call. The
            // timer fires once the loop is running, when EndDialog can already find modalLoop, and
            // having the loop as its context drops the call if the loop is gone first.
            std::function<void(HWND)> hook = DialogLoopHook;
            QTimer::singleShot(0, &loop, [hook, handle] { hook(handle); });
        }
        loop.exec();
        // The loop lives in this function's frame, so a window that still exists must not keep a
        // pointer to it.
        if ((dialog = LayerFindWindow(handle)))
            dialog->modalLoop = nullptr;
    }
    const INT_PTR result = dialog ? dialog->result : -1;
    if (dialog) {
        // Read before DestroyWindow, because the LayerWindow cannot be relied on afterwards, and
        // deleted after it, because the controls use the font until then.
        HFONT font = dialog->dialogFont;
        DestroyWindow(handle);
        LayerDeleteInternalObject(font);
    }
    // EnableWindow tells whether the window was disabled before, so its negation above means the
    // owner was enabled. An owner that was already disabled, for example by an outer dialog, stays
    // that way.
    if (ownerWasEnabled)
        EnableWindow(hWndParent, TRUE);
    return result;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    LayerWindow *dialog = LayerFindWindow(hDlg);
    if (!dialog || dialog->windowClass != WindowClass::Dialog) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only records the end: the window exists until DialogBoxParamA leaves its loop and destroys
    // it, so a procedure can go on using its controls after this call. A second call before then
    // replaces the result.
    dialog->ended = true;
    dialog->result = nResult;
    if (dialog->modalLoop)
        dialog->modalLoop->exit();
    return TRUE;
}
