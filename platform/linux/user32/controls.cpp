// The predefined control classes as Qt widgets, and what each class does with the messages sent to
// it. Whatever a class leaves alone goes to the default handling that every window shares.
#include <QApplication>
#include <QComboBox>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <cstring>
#include <optional>

#include "gdi32/objects.h"
#include "user32/window.h"
#include "win32.h"

namespace {

constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
constexpr DWORD BS_ICON = 0x40;

// Set while the layer itself changes a control's content, so that only the user's changes notify.
bool ApplyingText = false;

QString MultiLineText(const std::string &text)
{
    // Every CR LF, lone CR and lone LF is one line break.
    QString result = QString::fromUtf8(text);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

LayerWindow *WindowOf(QWidget *widget) { return LayerWindowOfWidget(widget); }

class StaticControl : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override
    {
        LayerWindow *window = WindowOf(this);
        if (window && (window->style & SS_NOTIFY) && event->button() == Qt::LeftButton)
            LayerNotifyParent(window, STN_CLICKED);
        else
            event->ignore();
    }
};

void StaticControl::paintEvent(QPaintEvent *)
{
    LayerWindow *window = WindowOf(this);
    if (!window)
        return;
    const HWND handle = window->handle;
    const std::string text = window->text;
    const DWORD style = window->style;
    const bool enabled = window->enabled;

    // The parent chooses the colours: WM_CTLCOLORSTATIC with a device context whose text and
    // background colours it may change, answered with the brush for the background.
    COLORREF textColor = GetSysColor(COLOR_WINDOWTEXT);
    COLORREF backgroundColor = GetSysColor(COLOR_BTNFACE);
    HDC dc = LayerCreateDC(textColor, backgroundColor);
    LRESULT brush = 0;
    if (LayerFindWindow(window->parent))
        brush = SendMessageA(window->parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                             reinterpret_cast<LPARAM>(handle));
    else
        brush = LayerDefaultWindowMessage(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                          reinterpret_cast<LPARAM>(handle));
    LayerDCColors(dc, &textColor, &backgroundColor);
    LayerDeleteDC(dc);

    QPainter painter(this);
    if (const QColor *fill = LayerBrushColorOf(reinterpret_cast<HBRUSH>(brush)))
        painter.fillRect(rect(), *fill);
    int flags = Qt::AlignTop;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        flags |= Qt::AlignHCenter | Qt::TextWordWrap;
        break;
    case SS_RIGHT:
        flags |= Qt::AlignRight | Qt::TextWordWrap;
        break;
    case SS_LEFTNOWORDWRAP:
        flags |= Qt::AlignLeft;
        break;
    default:
        flags |= Qt::AlignLeft | Qt::TextWordWrap;
    }
    if (!(style & SS_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    painter.setFont(font());
    // A disabled static is drawn grey whatever its parent asked for, as on Win32.
    painter.setPen(enabled ? LayerQColor(textColor) : LayerQColor(GetSysColor(COLOR_GRAYTEXT)));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(LayerQColor(backgroundColor));
    painter.drawText(rect(), flags, QString::fromUtf8(text));
}

// The length of an edit's text as Win32 counts it, each line break its two characters CR LF.
// Qt's own text has one character per break: a line feed, or in raw text a paragraph separator.
qsizetype Win32Length(const QString &text)
{
    qsizetype breaks = 0;
    for (const QChar c : text)
        breaks += c == QLatin1Char('\n') || c == QChar::ParagraphSeparator;
    return text.size() + breaks;
}

class MultiLineEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        LayerWindow *window = WindowOf(this);
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Without ES_WANTRETURN, Enter belongs to the dialog; Ctrl+Enter still breaks the line.
        if (window && enter && !(window->style & ES_WANTRETURN) && !(event->modifiers() & Qt::ControlModifier)) {
            event->ignore();
            return;
        }
        if (enter && (event->modifiers() & Qt::ControlModifier)) {
            if (Fits(QStringLiteral("\n")))
                insertPlainText(QStringLiteral("\n"));
            return;
        }
        // A typed character that the text limit has no room for is refused.
        const QString typed = event->text();
        if (!typed.isEmpty() && typed[0].isPrint() && !Fits(typed)) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    // A paste or a drop: the text up to its first NUL, where a Win32 edit's text ends, and no more
    // of it than the text limit leaves room for.
    void insertFromMimeData(const QMimeData *source) override
    {
        if (!source || !source->hasText())
            return;
        QString text = source->text();
        if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
            text.truncate(nul);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const LayerWindow *window = WindowOf(this);
        const qsizetype room = window ? static_cast<qsizetype>(window->textLimit) - Kept() : text.size();
        qsizetype take = 0;
        for (qsizetype length = 0; take < text.size(); ++take) {
            length += text[take] == QLatin1Char('\n') ? 2 : 1;
            if (length > room)
                break;
        }
        insertPlainText(text.left(take));
    }

private:
    // What stays of the text when the selection is replaced, as Win32 counts it.
    qsizetype Kept() const
    {
        return Win32Length(document()->toRawText()) - Win32Length(textCursor().selectedText());
    }
    bool Fits(const QString &added) const
    {
        const LayerWindow *window = WindowOf(const_cast<MultiLineEdit *>(this));
        return !window || Kept() + Win32Length(added) <= static_cast<qsizetype>(window->textLimit);
    }
};

QWidget *CreateEdit(LayerWindow *window, QWidget *parent)
{
    if (!(window->style & ES_MULTILINE)) {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(window->style & WS_BORDER);
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
            LayerWindow *w = WindowOf(edit);
            if (w && !ApplyingText)
                LayerNotifyParent(w, EN_CHANGE_CODE);
        });
        return edit;
    }
    auto *edit = new MultiLineEdit(parent);
    edit->setTabChangesFocus(true);
    const bool wraps = !(window->style & (ES_AUTOHSCROLL | WS_HSCROLL));
    edit->setLineWrapMode(wraps ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Win32 shows the scroll bar of WS_VSCROLL at all times, greyed while there is nothing to scroll.
    edit->setVerticalScrollBarPolicy((window->style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy((window->style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAlwaysOff);
    if (!(window->style & WS_BORDER))
        edit->setFrameShape(QFrame::NoFrame);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        LayerWindow *w = WindowOf(edit);
        if (w)
            w->textCached = false;
        if (w && !ApplyingText)
            LayerNotifyParent(w, EN_CHANGE_CODE);
    });
    return edit;
}

QWidget *CreateButton(LayerWindow *, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    // No button of a Win32 dialog takes Enter by itself: the dialog's keyboard handling decides.
    button->setAutoDefault(false);
    button->setDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [button] {
        if (LayerWindow *w = WindowOf(button))
            LayerNotifyParent(w, BN_CLICKED);
    });
    return button;
}

QWidget *CreateComboBox(LayerWindow *, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(false);
    QObject::connect(combo, &QComboBox::activated, combo, [combo] {
        if (LayerWindow *w = WindowOf(combo))
            LayerNotifyParent(w, CBN_SELCHANGE_CODE);
    });
    return combo;
}

std::string WindowText(LayerWindow *window)
{
    if (window->windowClass == WindowClass::Edit) {
        if (auto *edit = qobject_cast<QPlainTextEdit *>(window->widget.data())) {
            // Every command reads the whole text twice (length, then text): convert it once per
            // change, not once per read.
            if (!window->textCached) {
                // The characters exactly as the edit holds them (plain text would turn a no-break
                // space into a space and a line separator into a break), each line break as
                // CR LF, up to a NUL if one got in.
                QString text = edit->document()->toRawText();
                if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
                    text.truncate(nul);
                text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
                window->text = LayerUtf8(text);
                window->textCached = true;
            }
            return window->text;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(window->widget.data()))
            return LayerUtf8(edit->text());
    }
    if (window->windowClass == WindowClass::ComboBox) {
        if (auto *combo = qobject_cast<QComboBox *>(window->widget.data()))
            return LayerUtf8(combo->currentText());
    }
    return window->text;
}

LRESULT CopyText(const std::string &text, WPARAM size, LPARAM buffer)
{
    char *out = reinterpret_cast<char *>(buffer);
    if (!out || size == 0)
        return 0;
    const size_t count = std::min<size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
    return static_cast<LRESULT>(count);
}

void ShowButtonImage(LayerWindow *window)
{
    auto *button = qobject_cast<QPushButton *>(window->widget.data());
    if (!button)
        return;
    const bool showsImage = (window->imageType == IMAGE_BITMAP && (window->style & BS_BITMAP)) ||
                            (window->imageType == IMAGE_ICON && (window->style & BS_ICON));
    if (!showsImage)
        return;
    QPixmap pixmap = LayerPixmapOf(window->image, window->imageType);
    // A monochrome bitmap is drawn in the button's colours: black in its text colour, white in
    // the button face, as on the system.
    const QImage *bitmap = window->imageType == IMAGE_BITMAP ? LayerBitmapOf(reinterpret_cast<HBITMAP>(window->image)) : nullptr;
    if (bitmap && bitmap->format() == QImage::Format_Mono) {
        QImage drawn = *bitmap;
        QList<QRgb> colours = drawn.colorTable();
        for (QRgb &colour : colours)
            colour = qGray(colour) >= 128 ? LayerQColor(GetSysColor(COLOR_BTNFACE)).rgb()
                                          : LayerQColor(GetSysColor(COLOR_BTNTEXT)).rgb();
        drawn.setColorTable(colours);
        pixmap = QPixmap::fromImage(drawn);
    }
    button->setIcon(QIcon(pixmap));
    button->setIconSize(pixmap.size());
}

std::optional<LRESULT> ButtonMessage(LayerWindow *window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *button = qobject_cast<QPushButton *>(window->widget.data());
    switch (msg) {
    case BM_CLICK:
        // A disabled button ignores the click, as its mouse input would be.
        if (button && window->enabled)
            button->click();
        return 0;
    case BM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON)
            return 0;
        const HANDLE previous = window->imageType == wParam ? window->image : nullptr;
        window->image = reinterpret_cast<HANDLE>(lParam);
        window->imageType = static_cast<UINT>(wParam);
        ShowButtonImage(window);
        return reinterpret_cast<LRESULT>(previous);
    }
    case BM_GETIMAGE:
        return window->imageType == wParam ? reinterpret_cast<LRESULT>(window->image) : 0;
    }
    return std::nullopt;
}

std::optional<LRESULT> EditMessage(LayerWindow *window, UINT msg, WPARAM wParam)
{
    switch (msg) {
    case EM_SETLIMITTEXT:
        // 0 lifts the limit as far as an edit of that kind goes; the text already there stays.
        window->textLimit = wParam ? static_cast<DWORD>(wParam) : (window->style & ES_MULTILINE) ? 0xFFFFFFFFu : 0x7FFFFFFEu;
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(window->textLimit);
    }
    return std::nullopt;
}

int FindComboItem(QComboBox *combo, const QString &text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<LRESULT> ComboBoxMessage(LayerWindow *window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *combo = qobject_cast<QComboBox *>(window->widget.data());
    if (!combo)
        return std::nullopt;
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    const bool inRange = index >= 0 && index < combo->count();
    switch (msg) {
    case CB_ADDSTRING: {
        if (!lParam)
            return CB_ERR;
        const QString text = LayerQString(reinterpret_cast<LPCSTR>(lParam));
        int at = combo->count();
        if (window->style & CBS_SORT) {
            at = 0;
            while (at < combo->count() && combo->itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
                ++at;
        }
        ApplyingText = true;
        combo->insertItem(at, text);
        // A Win32 list starts without a selection; Qt would select the first entry.
        if (combo->count() == 1)
            combo->setCurrentIndex(-1);
        ApplyingText = false;
        return at;
    }
    case CB_SETCURSEL:
        combo->setCurrentIndex(inRange ? index : -1);
        return inRange ? index : CB_ERR;
    case CB_GETCURSEL:
        return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
    case CB_GETCOUNT:
        return combo->count();
    case CB_GETLBTEXT: {
        if (!inRange || !lParam)
            return CB_ERR;
        const std::string text = LayerUtf8(combo->itemText(index));
        std::memcpy(reinterpret_cast<char *>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN:
        return inRange ? static_cast<LRESULT>(LayerUtf8(combo->itemText(index)).size()) : CB_ERR;
    case CB_SHOWDROPDOWN:
        if (wParam)
            combo->showPopup();
        else
            combo->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return combo->view() && combo->view()->isVisible();
    case WM_SETTEXT: {
        // A drop-down list can show only its own entries: the text selects one or fails.
        const int found = FindComboItem(combo, LayerQString(reinterpret_cast<LPCSTR>(lParam)));
        if (found < 0)
            return CB_ERR;
        combo->setCurrentIndex(found);
        return TRUE;
    }
    }
    return std::nullopt;
}

} // namespace

QWidget *LayerCreateControlWidget(LayerWindow *window, QWidget *parentWidget)
{
    QWidget *widget = nullptr;
    switch (window->windowClass) {
    case WindowClass::Edit:
        widget = CreateEdit(window, parentWidget);
        break;
    case WindowClass::Button:
        widget = CreateButton(window, parentWidget);
        break;
    case WindowClass::ComboBox:
        widget = CreateComboBox(window, parentWidget);
        break;
    default:
        widget = new StaticControl(parentWidget);
        // Win32 statics without SS_NOTIFY let the pointer through to the window beneath.
        if ((window->style & WS_CHILD) && !(window->style & SS_NOTIFY))
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (window->windowClass != WindowClass::Static)
        widget->setFocusPolicy((window->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    else
        widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

void LayerApplyText(LayerWindow *window)
{
    QWidget *widget = window->widget;
    if (!widget)
        return;
    const QString text = QString::fromUtf8(window->text);
    if (widget->isWindow())
        widget->setWindowTitle(text);
    switch (window->windowClass) {
    case WindowClass::Edit:
        ApplyingText = true;
        if (auto *edit = qobject_cast<QPlainTextEdit *>(widget))
            edit->setPlainText(MultiLineText(window->text));
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setText(text);
        ApplyingText = false;
        window->text.clear(); // the widget holds it from now on
        break;
    case WindowClass::Button:
        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            // The dialog manager handles the mnemonic, from the window's text.
            if (window->style & (BS_BITMAP | BS_ICON)) {
                button->setText(QString()); // the image stands in for the text
            } else {
                button->setText(text);
            }
        }
        break;
    default:
        widget->update();
    }
}

void LayerNotifyParent(LayerWindow *control, WORD code)
{
    SendMessageA(control->parent, WM_COMMAND, MAKEWPARAM(control->id, code),
                 reinterpret_cast<LPARAM>(control->handle));
}

LRESULT LayerControlMessage(LayerWindow *window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::optional<LRESULT> result;
    if (window->windowClass == WindowClass::Button)
        result = ButtonMessage(window, msg, wParam, lParam);
    else if (window->windowClass == WindowClass::ComboBox)
        result = ComboBoxMessage(window, msg, wParam, lParam);
    else if (window->windowClass == WindowClass::Edit)
        result = EditMessage(window, msg, wParam);
    return result ? *result : LayerDefaultWindowMessage(window, msg, wParam, lParam);
}

LRESULT LayerDefaultWindowMessage(LayerWindow *window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SETTEXT:
        window->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        LayerApplyText(window);
        return TRUE;
    case WM_GETTEXT:
        return CopyText(WindowText(window), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(WindowText(window).size());
    case WM_SETFONT:
        window->font = reinterpret_cast<HFONT>(wParam);
        if (window->widget) {
            const QFont *font = LayerFontOf(window->font);
            window->widget->setFont(font ? *font : QApplication::font());
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(window->font);
    case WM_SETICON: {
        HICON &slot = wParam == ICON_BIG ? window->bigIcon : window->smallIcon;
        const HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (window->widget && window->widget->isWindow()) {
            QIcon icon;
            for (HICON each : {window->bigIcon, window->smallIcon})
                if (const QPixmap pixmap = LayerPixmapOf(each, IMAGE_ICON); !pixmap.isNull())
                    icon.addPixmap(pixmap);
            // The sizes that the window's own icons lack come from the application's icon: a desktop
            // wants larger ones than a Win32 program's usual 16 and 32 pixels.
            const QIcon application = QApplication::windowIcon();
            for (const QSize &size : application.availableSizes())
                if (!icon.availableSizes().contains(size))
                    icon.addPixmap(application.pixmap(size));
            window->widget->setWindowIcon(icon);
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? window->bigIcon : window->smallIcon);
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(LayerSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SETCURSOR: {
        // The parent has the first say; then the window under the pointer shows its class cursor.
        if (LayerFindWindow(window->parent) && (window->style & WS_CHILD) &&
            SendMessageA(window->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        if (reinterpret_cast<HWND>(wParam) != window->handle || LOWORD(lParam) != HTCLIENT)
            return FALSE;
        LayerShowCursor(window, LayerClassCursor(window->windowClass));
        return TRUE;
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(window->handle, WM_CLOSE, 0, 0);
        else if ((wParam & 0xFFF0) == SC_KEYMENU)
            MessageBeep(0); // a menu key without a menu
        return 0;
    case WM_CLOSE:
        DestroyWindow(window->handle);
        return 0;
    }
    return 0;
}
