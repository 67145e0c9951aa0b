// Fonts, brushes and bitmaps as Qt values behind numbered handles, and the colour state of the
// device contexts that the dialog manager lends to WM_CTLCOLORSTATIC.
#include <QFontMetrics>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <variant>

#include "gdi32/objects.h"
#include "hooks/gdi32_hooks.h"
#include "gui/application.h"
#include "win32.h"

namespace {

struct GdiObject {
    std::variant<QFont, QColor, QImage> value;
    // Decides who may delete the object: DeleteObject takes counted ones only,
    // LayerDeleteInternalObject the others only.
    bool counted; // made by the program rather than by the layer for itself
};

// The colours start as LayerCreateDC sets them, change through SetTextColor and SetBkColor, and
// are read back with LayerDCColors.
struct DeviceContext {
    COLORREF textColor;
    COLORREF backgroundColor;
};

std::map<HGDIOBJ, GdiObject> Objects;
std::map<HDC, DeviceContext> DeviceContexts;
// Objects and device contexts draw from this one counter, so a handle of one kind never equals a
// handle of the other.
uintptr_t LastHandle = 0x3000;
int LiveCounted = 0;

// Stores the object under the next number; the first handle is 0x3004. A counted object raises
// LiveCounted until DeleteObject lowers it.
HGDIOBJ AddObject(GdiObject object)
{
    LastHandle += 4;
    HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(LastHandle);
    LiveCounted += object.counted;
    Objects.emplace(handle, std::move(object));
    return handle;
}

// Null for an unknown handle and also for a live object of another type, such as a brush passed as
// a font. The pointer lasts until that object is erased; adding others does not move map entries.
template <typename T> const T *Find(HGDIOBJ handle)
{
    auto found = Objects.find(handle);
    return found == Objects.end() ? nullptr : std::get_if<T>(&found->second.value);
}

} // namespace

QColor LayerQColor(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

COLORREF LayerColorRef(const QColor &color) { return RGB(color.red(), color.green(), color.blue()); }

const QFont *LayerFontOf(HFONT font) { return Find<QFont>(font); }
const QColor *LayerBrushColorOf(HBRUSH brush) { return Find<QColor>(brush); }
const QImage *LayerBitmapOf(HBITMAP bitmap) { return Find<QImage>(bitmap); }

int LayerLiveGdiObjects(void) { return LiveCounted; }

HFONT LayerCreateInternalFont(const QFont &font) { return AddObject({font, false}); }

// A system colour brush is uncounted too, so it must not be passed here: LayerSysColorBrush would
// keep returning its dead handle.
void LayerDeleteInternalObject(HGDIOBJ object)
{
    auto found = Objects.find(object);
    if (found != Objects.end() && !found->second.counted)
        Objects.erase(found);
}

HBITMAP LayerCreateBitmap(const QImage &image) { return AddObject({image, true}); }

HBRUSH LayerSysColorBrush(int index)
{
    // Each brush keeps the colour its index had when first asked for; a later palette change does
    // not reach it.
    static std::map<int, HBRUSH> brushes;
    auto found = brushes.find(index);
    if (found != brushes.end())
        return found->second;
    HBRUSH brush = AddObject({LayerQColor(LayerColorRef(LayerSystemColor(index))), false});
    brushes.emplace(index, brush);
    return brush;
}

HFONT CreateFontIndirectA(const LOGFONTA *lplf)
{
    if (!lplf)
        return nullptr;
    LayerEnsureQtApplication(); // font metrics need the GUI
    QFont font;
    // A face name that fills the whole array has no terminating zero, so the length is bounded by
    // the array.
    const std::string face(lplf->lfFaceName, strnlen(lplf->lfFaceName, LF_FACESIZE));
    if (!face.empty())
        font.setFamilies({QString::fromUtf8(face)});
    font.setStyleHint(QFont::SansSerif);
    if (lplf->lfHeight < 0) {
        // Character height: the em square, which is what Qt's pixel size means.
        font.setPixelSize(-lplf->lfHeight);
    } else if (lplf->lfHeight > 0) {
        // Cell height, internal leading included: scale the em size until the line fits it.
        font.setPixelSize(lplf->lfHeight);
        // For example, height 16 whose line measures 20 gives 16 * 16 / 20 = 12 pixels, rounded
        // down. Height 0 takes neither branch and keeps Qt's default size.
        const int cell = QFontMetrics(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, static_cast<int>(lplf->lfHeight * lplf->lfHeight / cell)));
    }
    // Weight 0 leaves Qt's default; others are clamped to the 1 to 1000 that Qt accepts.
    if (lplf->lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp<LONG>(lplf->lfWeight, 1, 1000)));
    font.setItalic(lplf->lfItalic);
    font.setUnderline(lplf->lfUnderline);
    font.setStrikeOut(lplf->lfStrikeOut);
    return AddObject({font, true});
}

HBRUSH CreateSolidBrush(COLORREF color) { return AddObject({LayerQColor(color), true}); }

// A second delete of the same handle finds nothing and returns FALSE, so the count drops once per
// object.
BOOL DeleteObject(HGDIOBJ ho)
{
    auto found = Objects.find(ho);
    // The system colour brushes are not the caller's to delete; Win32 ignores that too.
    if (found == Objects.end() || !found->second.counted)
        return FALSE;
    --LiveCounted;
    Objects.erase(found);
    return TRUE;
}

HDC LayerCreateDC(COLORREF textColor, COLORREF backgroundColor)
{
    LastHandle += 4;
    HDC dc = reinterpret_cast<HDC>(LastHandle);
    DeviceContexts.emplace(dc, DeviceContext{textColor, backgroundColor});
    return dc;
}

// An unknown context leaves both outputs untouched, so the caller must set them beforehand.
void LayerDCColors(HDC dc, COLORREF *textColor, COLORREF *backgroundColor)
{
    auto found = DeviceContexts.find(dc);
    if (found == DeviceContexts.end())
        return;
    *textColor = found->second.textColor;
    *backgroundColor = found->second.backgroundColor;
}

void LayerDeleteDC(HDC dc) { DeviceContexts.erase(dc); }

// Returns the colour it replaces, so that a caller can put it back.
COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    auto found = DeviceContexts.find(hdc);
    if (found == DeviceContexts.end())
        return CLR_INVALID;
    const COLORREF previous = found->second.textColor;
    found->second.textColor = color;
    return previous;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    auto found = DeviceContexts.find(hdc);
    if (found == DeviceContexts.end())
        return CLR_INVALID;
    const COLORREF previous = found->second.backgroundColor;
    found->second.backgroundColor = color;
    return previous;
}
