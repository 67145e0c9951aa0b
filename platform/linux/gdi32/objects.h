// The GDI objects of the layer, shared with user32: fonts, brushes, bitmaps and the device-context
// records that WM_CTLCOLORSTATIC hands to a dialog. Handles are numbers, never reused, so a stale
// handle finds nothing. User-interface thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>

#include "win32.h"

QColor LayerQColor(COLORREF color);
COLORREF LayerColorRef(const QColor &color);

// Null when the handle is not a live font, brush or bitmap.
const QFont *LayerFontOf(HFONT font);
const QColor *LayerBrushColorOf(HBRUSH brush);
const QImage *LayerBitmapOf(HBITMAP bitmap);

// Objects that the layer makes for itself (the dialog's template font, the system colour brushes)
// are not counted among the program's live objects.
HFONT LayerCreateInternalFont(const QFont &font);
void LayerDeleteInternalObject(HGDIOBJ object);
HBITMAP LayerCreateBitmap(const QImage &image);
// A brush of a system colour, made once and never deleted, as the system's own brushes are.
HBRUSH LayerSysColorBrush(int index);

// A device context as far as WM_CTLCOLORSTATIC uses one: its text and background colours.
HDC LayerCreateDC(COLORREF textColor, COLORREF backgroundColor);
void LayerDCColors(HDC dc, COLORREF *textColor, COLORREF *backgroundColor);
void LayerDeleteDC(HDC dc);
