// The Qt application under every window library of the layer: user32 makes its windows in it and
// gdi32 its fonts, so it sits below both and neither reaches into the other for it.
#pragma once

#include <QColor>

// Creates the QApplication when the process has none yet, on the calling thread, which from then
// on is the user-interface thread.
void LayerEnsureQtApplication(void);

// The colour of a system colour index (COLOR_WINDOW, COLOR_BTNFACE, ...) from the application's
// palette; black for an index the layer does not know, as GetSysColor gives 0.
QColor LayerSystemColor(int index);
