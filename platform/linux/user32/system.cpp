// Message boxes, the warning sound, system colours and the two text helpers of user32.
#include <QApplication>
#include <QMessageBox>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "gdi32/objects.h"
#include "gui/application.h"
#include "hooks/user32_hooks.h"
#include "user32/window.h"
#include "win32.h"

namespace {

// Shows messages to the user, sounds the beep, gives system colours and shapes text for callers of
// the Win32 API. MessageBoxA takes one of two paths: with an answer function installed it records
// the call and returns that function's result, otherwise it runs a modal QMessageBox and maps the
// pressed button to a Win32 id. The recorded calls and the beep count are plain globals without a
// lock. The two text functions use neither Qt nor these globals.
std::function<int(const LayerMessageBoxCall &)> MessageBoxAnswer;
std::vector<LayerMessageBoxCall> MessageBoxCalls;
int Beeps = 0;

constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFMASK = 0x00000F00;

// The icon is a number within the masked digit, not a set of separate bits, so it is compared
// whole: MB_ICONWARNING (0x30) contains the bits of both MB_ICONERROR (0x10) and MB_ICONQUESTION
// (0x20).
QMessageBox::Icon BoxIcon(UINT style)
{
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// An empty function brings back the real boxes. Either way the list of calls starts afresh.
void LayerAnswerMessageBoxes(std::function<int(const LayerMessageBoxCall &)> answer)
{
    MessageBoxAnswer = std::move(answer);
    MessageBoxCalls.clear();
}

const std::vector<LayerMessageBoxCall> &LayerMessageBoxCalls(void) { return MessageBoxCalls; }

int LayerBeepCount(void) { return Beeps; }

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    // Win32's caption when none is given.
    const std::string caption = lpCaption ? lpCaption : "Error";
    const std::string text = lpText ? lpText : "";
    if (MessageBoxAnswer) {
        // Recorded before it is answered, so the answer function already finds this call at the
        // end of the list. This path returns before any QApplication is needed.
        MessageBoxCalls.push_back({hWnd, text, caption, uType});
        return MessageBoxAnswer(MessageBoxCalls.back());
    }
    LayerEnsureApplication();
    QWidget *owner = nullptr;
    // A control's handle leads to its top-level window, which becomes the owner; a null or stale
    // handle gives a box without one.
    if (LayerWindow *window = LayerFindWindow(hWnd); window && window->widget)
        owner = window->widget->window();
    // Every type other than MB_YESNO gets a lone OK button and returns IDOK.
    const bool yesNo = (uType & MB_TYPEMASK) == MB_YESNO;
    QString shown = QString::fromUtf8(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(BoxIcon(uType), QString::fromUtf8(caption), shown,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    // Left to itself Qt guesses the format, and a message containing tags could be shown as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    if (yesNo)
        box.setDefaultButton((uType & MB_DEFMASK) == MB_DEFBUTTON2 ? QMessageBox::No : QMessageBox::Yes);
    const int answer = box.exec();
    if (!yesNo)
        return IDOK;
    return answer == QMessageBox::Yes ? IDYES : IDNO;
}

BOOL MessageBeep(UINT)
{
    ++Beeps;
    LayerEnsureApplication();
    QApplication::beep();
    return TRUE;
}

DWORD GetSysColor(int nIndex) { return LayerColorRef(LayerSystemColor(nIndex)); }

int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...)
{
    constexpr size_t limit = 1024; // bytes, the terminating zero included
    std::string out;
    va_list args;
    va_start(args, lpFmt);
    for (const char *p = lpFmt; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // %[-][#][0][width][.precision][l|h]type; every integer is 32 bits wide, as on Win32.
        std::string conversion = "%";
        ++p;
        while (*p == '-' || *p == '#' || *p == '0')
            conversion += *p++;
        while (*p >= '0' && *p <= '9')
            conversion += *p++;
        if (*p == '.') {
            conversion += *p++;
            while (*p >= '0' && *p <= '9')
                conversion += *p++;
        }
        // The size prefix is dropped: kept, an l would make snprintf expect a long, which on
        // 64-bit Linux is wider than the int passed to it.
        while (*p == 'l' || *p == 'h')
            ++p;
        char piece[limit];
        piece[0] = '\0';
        switch (*p) {
        case 'd':
        case 'i':
            std::snprintf(piece, sizeof piece, (conversion + 'd').c_str(), va_arg(args, int));
            break;
        case 'u':
        case 'x':
        case 'X':
            std::snprintf(piece, sizeof piece, (conversion + *p).c_str(), va_arg(args, unsigned));
            break;
        case 'c':
            std::snprintf(piece, sizeof piece, (conversion + 'c').c_str(), va_arg(args, int));
            break;
        case 's': {
            const char *text = va_arg(args, const char *);
            std::snprintf(piece, sizeof piece, (conversion + 's').c_str(), text ? text : "(null)");
            break;
        }
        case '\0':
            // Steps back so that the loop's own ++p lands on the terminator again and not past it.
            --p; // a lone % at the end prints nothing
            break;
        default:
            // %% and unknown types print the character itself.
            piece[0] = *p;
            piece[1] = '\0';
        }
        // Appended as a C string, so a %c of zero puts no terminator into the result.
        out += piece;
    }
    va_end(args);
    // Three strings of 500 bytes make 1500, cut here to 1023 plus the zero; lpOut needs room for
    // as much.
    if (out.size() > limit - 1)
        out.resize(limit - 1);
    std::memcpy(lpOut, out.c_str(), out.size() + 1);
    return static_cast<int>(out.size());
}

LPSTR CharUpperA(LPSTR lpsz)
{
    // A "pointer" below 64 KiB is one character in its low byte, as Win32 has it.
    if (IS_INTRESOURCE(lpsz)) {
        const auto c = static_cast<unsigned char>(reinterpret_cast<ULONG_PTR>(lpsz));
        return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    }
    // Measured first, so that the loop over the known length has no exit per byte and vectorises.
    const size_t length = std::strlen(lpsz);
    auto *bytes = reinterpret_cast<unsigned char *>(lpsz);
    // Subtracts 32 from a to z without a branch: 'c' - 'a' is 2, below 26, so 1 << 5 comes off and
    // 'C' remains. For 'A' the difference wraps to 224 and nothing comes off; bytes from 0x80 up
    // also stay, which keeps UTF-8 whole.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(bytes[i] - ((static_cast<unsigned char>(bytes[i] - 'a') < 26) << 5));
    return lpsz;
}
