// The program's main() on Linux: starts Qt, silences it (the program prints nothing to a
// terminal; what the user must know reaches them in message boxes) and runs WinMain.
#include <QApplication>

#include "win32.h"

namespace {

void DropQtMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(DropQtMessage);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Any non-null value: the layer finds resources by number, not through the instance.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
    char commandLine[] = "";
    return WinMain(instance, nullptr, commandLine, SW_SHOWNORMAL);
}
