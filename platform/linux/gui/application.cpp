#include "gui/application.h"

#include <QApplication>
#include <QPalette>

#include "win32.h"

#ifndef COLOR_GRAYTEXT
#define COLOR_GRAYTEXT 17
#endif

void LayerEnsureQtApplication(void)
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "zelvan";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    // The dialog's loop is ours, not the application's: closing the last window must not end
    // every running loop.
    QApplication::setQuitOnLastWindowClosed(false);
}

QColor LayerSystemColor(int index)
{
    LayerEnsureQtApplication();
    const QPalette palette = QApplication::palette();
    switch (index) {
    case COLOR_WINDOW:
        return palette.color(QPalette::Base);
    case COLOR_WINDOWTEXT:
        return palette.color(QPalette::Text);
    case COLOR_BTNFACE:
        // The face of dialogs and buttons alike: the dialog's background.
        return palette.color(QPalette::Window);
    case 13: // COLOR_HIGHLIGHT
        return palette.color(QPalette::Highlight);
    case 14: // COLOR_HIGHLIGHTTEXT
        return palette.color(QPalette::HighlightedText);
    case 16: // COLOR_BTNSHADOW
        return palette.color(QPalette::Dark);
    case COLOR_GRAYTEXT:
        return palette.color(QPalette::Disabled, QPalette::Text);
    case COLOR_BTNTEXT:
        return palette.color(QPalette::ButtonText);
    case 20: // COLOR_BTNHIGHLIGHT
        return palette.color(QPalette::Light);
    }
    return QColor(Qt::black);
}
