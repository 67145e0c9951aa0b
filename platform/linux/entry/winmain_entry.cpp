// The program's main() on Linux: starts Qt, silences it (the program prints nothing to a
// terminal; what the user must know reaches them in message boxes) and runs WinMain.
#include <QApplication>
#include <cstdlib>

#include "win32.h"

namespace {

void DropQtMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

bool HasDisplay()
{
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char *value = std::getenv(name); value && *value)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display Qt would abort; there is nowhere to show anything, so end quietly instead.
    if (!HasDisplay())
        return 1;
    qInstallMessageHandler(DropQtMessage);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Any non-null value: the layer finds resources by number, not through the instance.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
    char commandLine[] = "";
    return WinMain(instance, nullptr, commandLine, SW_SHOWNORMAL);
}
