// The program's main() on Linux: starts Qt, silences it (the program prints nothing to a
// terminal; what the user must know reaches them in message boxes), tells the desktop who it is
// and runs WinMain.
#include <QApplication>
#include <QDir>
#include <QIcon>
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

// The desktop matches the windows to the desktop entry by its name (the Wayland application id and
// the X11 desktop-file properties) and by the class of WM_CLASS, which Qt takes from the application
// name; the entry's StartupWMClass names that class. The application's icon holds the theme sizes
// compiled in from the icon art: a desktop asks for larger icons than the dialog's 16 x 16 one.
void TellTheDesktop()
{
    QApplication::setApplicationName(QStringLiteral("Zelvan Ringtone Player"));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELVAN_DESKTOP_ID));
    QIcon icon;
    for (const QFileInfo &file : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files))
        icon.addFile(file.filePath());
    QApplication::setWindowIcon(icon);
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
    TellTheDesktop();
    // Any non-null value: the layer finds resources by number, not through the instance.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
    char commandLine[] = "";
    return WinMain(instance, nullptr, commandLine, SW_SHOWNORMAL);
}
