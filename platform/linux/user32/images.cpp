// Icons and cursors (user objects behind numbered handles), class cursors, and what a window shows
// of an image handle.
#include <QAbstractScrollArea>
#include <QCursor>
#include <array>
#include <map>
#include <optional>

#include "gdi32/objects.h"
#include "hooks/user32_hooks.h"
#include "kernel32/resources.h"
#include "user32/window.h"
#include "win32.h"

namespace {

// Turns icon, cursor and bitmap resources into Qt images, and keeps icons and cursors in one table
// keyed by made-up handles. A load picks an image from a group resource, decodes it as PNG or DIB,
// and stores the pixmap with its hotspot under a new handle; bitmaps go to the GDI layer instead.
// System cursors share the table but carry a Qt shape in place of pixels. Each window class has a
// cursor slot, which the default WM_SETCURSOR handling reads and then applies to the widget.
// Handles that the table does not know are ignored or give an empty result.
struct IconObject {
    QPixmap pixmap;
    QPoint hotspot;
    // When this is set the pixmap is null and the hotspot means nothing, so test it before using
    // either.
    std::optional<Qt::CursorShape> shape; // a cursor of the system's own
};

std::map<HICON, IconObject> Icons;
// Raised before use, so the first handle is 0x5004 and null is never issued.
uintptr_t LastHandle = 0x5000;
// The last cursor that LayerShowCursor applied; null until then.
HCURSOR ShownCursor = nullptr;

HICON AddIcon(IconObject icon)
{
    LastHandle += 4;
    HICON handle = reinterpret_cast<HICON>(LastHandle);
    Icons.emplace(handle, std::move(icon));
    return handle;
}

// One handle per shape, made on first use, so repeated loads of a system cursor compare equal and
// do not grow the table.
HCURSOR SystemCursor(Qt::CursorShape shape)
{
    static std::map<Qt::CursorShape, HCURSOR> cursors;
    auto found = cursors.find(shape);
    if (found != cursors.end())
        return found->second;
    HCURSOR cursor = AddIcon({QPixmap(), QPoint(), shape});
    cursors.emplace(shape, cursor);
    return cursor;
}

// The class cursors of the predefined classes, which SetClassLongA changes for the process.
std::array<HCURSOR, WindowClassCount> &ClassCursors()
{
    // Filled on the first call, the arrow for each class but Edit. Callers get a reference, so a
    // write through it changes the class for later lookups.
    static std::array<HCURSOR, WindowClassCount> cursors = [] {
        std::array<HCURSOR, WindowClassCount> initial{};
        initial.fill(SystemCursor(Qt::ArrowCursor));
        initial[static_cast<int>(WindowClass::Edit)] = SystemCursor(Qt::IBeamCursor);
        return initial;
    }();
    return cursors;
}

// Little-endian whatever the alignment: 28 00 00 00 reads as 40. The top byte is widened to DWORD
// before its shift, since a value of 0x80 or more would not fit a signed int.
DWORD ReadDword(const BYTE *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }
WORD ReadWord(const BYTE *p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// A device-independent bitmap without its file header, as resources hold them. Icon and cursor
// images carry an AND mask after the colour bits and give twice their height in the header; their
// mask makes pixels transparent (AND 1 over colour 0) or inverting (AND 1 over any other colour),
// which Qt cannot show and which are drawn opaque instead.
std::optional<QImage> DecodeDib(const BYTE *data, size_t size, bool withMask)
{
    // The shortest header has 12 bytes, so the size field and all fields of that form can be read
    // after this check.
    if (size < 12)
        return std::nullopt;
    const DWORD headerSize = ReadDword(data);
    int width, height, bitCount;
    DWORD colorsUsed = 0, compression = 0;
    size_t entrySize = 4;
    // The old 12-byte header holds 16-bit dimensions and is followed by palette entries of three
    // bytes, not four.
    if (headerSize == 12) {
        width = ReadWord(data + 4);
        height = static_cast<short>(ReadWord(data + 6));
        bitCount = ReadWord(data + 10);
        entrySize = 3;
    } else if (headerSize >= 40 && size >= 40) {
        width = static_cast<int32_t>(ReadDword(data + 4));
        height = static_cast<int32_t>(ReadDword(data + 8));
        bitCount = ReadWord(data + 14);
        compression = ReadDword(data + 16);
        colorsUsed = ReadDword(data + 32);
    } else {
        return std::nullopt;
    }
    constexpr DWORD BI_RGB = 0, BI_BITFIELDS = 3;
    const bool supportedDepth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
    if (!supportedDepth || (compression != BI_RGB && !(compression == BI_BITFIELDS && bitCount == 32)))
        return std::nullopt;
    // The sign of the height gives the row order, so it must be taken before the sign is dropped.
    const bool bottomUp = height > 0;
    height = std::abs(height);
    // The header counts colour and mask rows together: a 32-pixel icon says 64.
    if (withMask)
        height /= 2;
    // The limits also bound the sums below: at 32 bits, 4096 pixels make a row of 16384 bytes, and
    // 4096 such rows take 64 MiB.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return std::nullopt;
    // A count of 0 means the full palette for the depth, so 4 bits give 16 entries. Deeper images
    // index no palette.
    const size_t colors = bitCount <= 8 ? (colorsUsed ? colorsUsed : 1u << bitCount) : 0;
    if (colors > 256)
        return std::nullopt;
    // With a 40-byte header the three 4-byte channel masks lie between header and pixels; longer
    // headers contain them.
    const size_t table = headerSize + (compression == BI_BITFIELDS && headerSize == 40 ? 12 : 0);
    const size_t bits = table + colors * entrySize;
    // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 units, so 32 bytes for 30 of data.
    const size_t stride = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
    const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t needed = bits + stride * height + (withMask ? maskStride * height : 0);
    // This one check covers the palette, colour and mask reads below, which have no bounds checks
    // of their own. Keep it in step with any change to the layout sums.
    if (needed > size)
        return std::nullopt;

    auto color = [&](size_t index) -> QRgb {
        // A palette may be shorter than the depth allows: with 10 entries, a 4-bit index of 12 is
        // drawn black rather than read from the pixel data.
        if (index >= colors)
            return qRgb(0, 0, 0);
        const BYTE *entry = data + table + index * entrySize;
        return qRgb(entry[2], entry[1], entry[0]);
    };
    QImage image(width, height, QImage::Format_ARGB32);
    bool hasAlpha = false;
    for (int y = 0; y < height; ++y) {
        const BYTE *row = data + bits + stride * (bottomUp ? height - 1 - y : y);
        // Read this row only under withMask, because the size check counts mask rows only then.
        const BYTE *maskRow = data + bits + stride * height + maskStride * (bottomUp ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            QRgb pixel;
            switch (bitCount) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 5.
                pixel = color(row[x / 8] >> (7 - x % 8) & 1);
                break;
            case 4:
                pixel = color(row[x / 2] >> (x % 2 ? 0 : 4) & 0xF);
                break;
            case 8:
                pixel = color(row[x]);
                break;
            case 24:
                pixel = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                break;
            default:
                pixel = qRgba(row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]);
                // One non-zero alpha byte anywhere makes the whole image's alpha count.
                hasAlpha = hasAlpha || row[x * 4 + 3];
            }
            if (bitCount != 32)
                pixel |= 0xFF000000u;
            if (withMask && bitCount != 32 && (maskRow[x / 8] >> (7 - x % 8) & 1) && (pixel & 0xFFFFFF) == 0)
                pixel = 0;
            image.setPixel(x, y, pixel);
        }
    }
    // 32-bit images without alpha (older icons, or any bitmap) are opaque, or masked when they
    // have a mask.
    if (bitCount == 32 && !hasAlpha) {
        // A second pass, because only after the last pixel is it known that no alpha was given.
        // Here the mask bit alone decides, whatever the colour beneath.
        for (int y = 0; y < height; ++y) {
            const BYTE *maskRow = data + bits + stride * height + maskStride * (bottomUp ? height - 1 - y : y);
            for (int x = 0; x < width; ++x) {
                const bool transparent = withMask && (maskRow[x / 8] >> (7 - x % 8) & 1);
                image.setPixel(x, y, transparent ? 0 : image.pixel(x, y) | 0xFF000000u);
            }
        }
    }
    return image;
}

// The offset skips what precedes the image, such as a cursor's hotspot. A resource no longer than
// the offset is refused, which keeps the subtraction below from wrapping round.
std::optional<QImage> DecodeIconImage(const LayerResource *resource, size_t offset)
{
    if (!resource || resource->size <= offset)
        return std::nullopt;
    const BYTE *data = resource->data + offset;
    const size_t size = resource->size - offset;
    static const BYTE png[] = {0x89, 'P', 'N', 'G'};
    // PNG images bring their own transparency, so they bypass the mask handling that DecodeDib
    // does.
    if (size >= 4 && std::equal(png, png + 4, data)) {
        QImage image;
        if (!image.loadFromData(data, static_cast<int>(size), "PNG"))
            return std::nullopt;
        return image.convertToFormat(QImage::Format_ARGB32);
    }
    return DecodeDib(data, size, true);
}

// The image of a group that fits the wanted size best (the largest up to it, else the smallest
// above it), more colours first among equals. Entries are 14 bytes after a 6-byte header; an icon
// entry starts with byte width and height, a cursor entry with word width and doubled height.
std::optional<WORD> ChooseGroupEntry(const LayerResource *group, bool cursor, int wanted)
{
    if (!group || group->size < 6)
        return std::nullopt;
    const WORD count = ReadWord(group->data + 4);
    std::optional<WORD> best;
    int bestSize = 0, bestBits = 0;
    // Both the stated count and the real size bound the loop: a 34-byte group that claims 5
    // entries yields 2, as 6 + 14 * 2 = 34.
    for (WORD i = 0; i < count && 6 + 14u * (i + 1) <= group->size; ++i) {
        const BYTE *entry = group->data + 6 + 14 * i;
        // A byte cannot hold 256, so an icon width of 0 stands for it.
        const int width = cursor ? ReadWord(entry) : (entry[0] ? entry[0] : 256);
        const int bits = ReadWord(entry + 6);
        // With 32 wanted, widths 16, 48, 32 choose 16, keep it over 48, then take 32. With only 64
        // and 48, the smaller 48 wins. A full tie keeps the earlier entry.
        auto better = [&] {
            if (!best)
                return true;
            const bool fits = width <= wanted, bestFits = bestSize <= wanted;
            if (fits != bestFits)
                return fits;
            if (width != bestSize)
                return fits ? width > bestSize : width < bestSize;
            return bits > bestBits;
        };
        if (better()) {
            // The entry ends with the number of the separate resource that holds the pixels.
            best = ReadWord(entry + 12);
            bestSize = width;
            bestBits = bits;
        }
    }
    return best;
}

// The number travels in the pointer's low 16 bits, so callers must have checked IS_INTRESOURCE
// first.
WORD ResourceNumber(LPCSTR name) { return static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)); }

// The group names the image, which is then loaded by its own number. A cx of 0 chooses as for 32
// pixels, and scaling happens only when both sizes are given. Each call adds a new handle.
HICON LoadIconResource(WORD id, int cx, int cy)
{
    const std::optional<WORD> image =
        ChooseGroupEntry(LayerUserResource(RT_GROUP_ICON_NUMBER, id), false, cx ? cx : 32);
    if (!image)
        return nullptr;
    std::optional<QImage> decoded = DecodeIconImage(LayerUserResource(RT_ICON_NUMBER, *image), 0);
    if (!decoded)
        return nullptr;
    if (cx && cy && decoded->size() != QSize(cx, cy))
        *decoded = decoded->scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Taken after scaling, so the hotspot is the centre of the final image.
    return AddIcon({QPixmap::fromImage(*decoded), QPoint(decoded->width() / 2, decoded->height() / 2), std::nullopt});
}

HCURSOR LoadCursorResource(WORD id)
{
    const std::optional<WORD> image = ChooseGroupEntry(LayerUserResource(RT_GROUP_CURSOR_NUMBER, id), true, 32);
    if (!image)
        return nullptr;
    const LayerResource *resource = LayerUserResource(RT_CURSOR_NUMBER, *image);
    // A cursor image starts with its hotspot, then the icon image.
    const std::optional<QImage> decoded = DecodeIconImage(resource, 4);
    if (!decoded)
        return nullptr;
    // The decode succeeded with offset 4, which proves that the resource exists and has these four
    // bytes.
    const QPoint hotspot(ReadWord(resource->data), ReadWord(resource->data + 2));
    return AddIcon({QPixmap::fromImage(*decoded), hotspot, std::nullopt});
}

struct SystemCursorId {
    WORD id;
    Qt::CursorShape shape;
};
// A number missing from this list makes LoadCursorA fail when it is called without an instance.
constexpr SystemCursorId SystemCursorIds[] = {
    {32512, Qt::ArrowCursor},   {32513, Qt::IBeamCursor},       {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor},   {32516, Qt::UpArrowCursor},     {32642, Qt::SizeFDiagCursor},
    {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor},   {32645, Qt::SizeVerCursor},
    {32646, Qt::SizeAllCursor}, {32648, Qt::ForbiddenCursor},   {32649, Qt::PointingHandCursor},
    {32650, Qt::BusyCursor},
};

} // namespace

HCURSOR LayerClassCursor(WindowClass windowClass) { return ClassCursors()[static_cast<int>(windowClass)]; }

HCURSOR LayerShownCursor(void) { return ShownCursor; }

// A null or unknown cursor, or a window without a widget, changes nothing, so the recorded cursor
// stays the one last applied.
void LayerShowCursor(LayerWindow *window, HCURSOR cursor)
{
    auto found = Icons.find(cursor);
    if (found == Icons.end() || !window->widget)
        return;
    ShownCursor = cursor;
    const IconObject &icon = found->second;
    // A system cursor has no pixels, so its shape must be tried first.
    const QCursor shown = icon.shape ? QCursor(*icon.shape) : QCursor(icon.pixmap, icon.hotspot.x(), icon.hotspot.y());
    QWidget *target = window->widget;
    // A scrolling control shows the pointer of its viewport, which would hide the widget's own.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(target))
        area->viewport()->setCursor(shown);
    target->setCursor(shown);
}

// Any type other than IMAGE_BITMAP is looked up among icons and cursors. Unknown handles and
// system cursors both give a null pixmap.
QPixmap LayerPixmapOf(HANDLE image, UINT type)
{
    if (type == IMAGE_BITMAP) {
        const QImage *bitmap = LayerBitmapOf(reinterpret_cast<HBITMAP>(image));
        return bitmap ? QPixmap::fromImage(*bitmap) : QPixmap();
    }
    auto found = Icons.find(reinterpret_cast<HICON>(image));
    return found == Icons.end() ? QPixmap() : found->second.pixmap;
}

// Returns the old cursor so that the caller can restore it. The new handle is stored unchecked and
// the pointer does not change here: the next WM_SETCURSOR that reaches a window of the class shows
// it.
ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    LayerWindow *window = LayerFindWindow(hWnd);
    if (!window || nIndex != GCLP_HCURSOR) {
        SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    HCURSOR &slot = ClassCursors()[static_cast<int>(window->windowClass)];
    const HCURSOR previous = slot;
    slot = reinterpret_cast<HCURSOR>(dwNewLong);
    return reinterpret_cast<ULONG_PTR>(previous);
}

// The 32-bit result can carry a cursor because handles are small numbers counted up from 0x5004,
// not addresses.
DWORD SetClassLongA(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return static_cast<DWORD>(SetClassLongPtrA(hWnd, nIndex, dwNewLong));
}

// The instance and load flags are ignored. An unsupported type leaves the image null and so ends
// in the same error as a missing or undecodable resource.
HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT)
{
    // Qt needs its application object before a pixmap can be made.
    LayerEnsureApplication();
    if (!IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    HANDLE image = nullptr;
    switch (type) {
    case IMAGE_BITMAP: {
        const LayerResource *resource = LayerUserResource(RT_BITMAP_NUMBER, ResourceNumber(name));
        std::optional<QImage> decoded = resource ? DecodeDib(resource->data, resource->size, false) : std::nullopt;
        if (decoded) {
            if (cx && cy && decoded->size() != QSize(cx, cy))
                *decoded = decoded->scaled(cx, cy);
            // A 1-bit bitmap loads as a monochrome bitmap, which takes its two colours from where
            // it is drawn; it is kept with two colours so that a button can draw it so.
            const DWORD headerSize = ReadDword(resource->data);
            // Asked of the resource, since the decoded image is 32-bit whatever its source. The
            // bit count is at byte 10 of the 12-byte header and byte 14 of the others; the
            // successful decode shows that these bytes exist.
            const bool monochrome = ReadWord(resource->data + (headerSize == 12 ? 10 : 14)) == 1;
            image = LayerCreateBitmap(monochrome ? decoded->convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                                                 : decoded->convertToFormat(QImage::Format_RGB32));
        }
        break;
    }
    case IMAGE_ICON:
        image = LoadIconResource(ResourceNumber(name), cx, cy);
        break;
    case IMAGE_CURSOR:
        image = LoadCursorResource(ResourceNumber(name));
        break;
    }
    if (!image)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return image;
}

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    LayerEnsureApplication();
    if (!IS_INTRESOURCE(lpCursorName))
        return nullptr;
    const WORD id = ResourceNumber(lpCursorName);
    // Without an instance only the system's cursors are searched, with one only the program's
    // resources.
    if (!hInstance) {
        for (const SystemCursorId &system : SystemCursorIds)
            if (system.id == id)
                return SystemCursor(system.shape);
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Loaded once and shared, as Win32 does: the link loads its cursor on every pointer move.
    static std::map<WORD, HCURSOR> loaded;
    if (auto found = loaded.find(id); found != loaded.end())
        return found->second;
    // Only a success is remembered, so a number that failed is looked up again on the next call.
    HCURSOR cursor = LoadCursorResource(id);
    if (cursor)
        loaded.emplace(id, cursor);
    else
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return cursor;
}

// Copies the pixels row by row from the top, so (x, y) is at y * width + x. An unknown handle or a
// system cursor gives 0 by 0 and no pixels.
LayerImage LayerImageOf(HANDLE image, UINT type)
{
    QImage pixels;
    if (type == IMAGE_BITMAP) {
        if (const QImage *bitmap = LayerBitmapOf(reinterpret_cast<HBITMAP>(image)))
            pixels = *bitmap;
    } else if (auto found = Icons.find(reinterpret_cast<HICON>(image)); found != Icons.end()) {
        pixels = found->second.pixmap.toImage();
    }
    // One format for all sources, so that monochrome and opaque bitmaps also come out as ARGB
    // values.
    pixels = pixels.convertToFormat(QImage::Format_ARGB32);
    LayerImage result{pixels.width(), pixels.height(), {}};
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            result.pixels.push_back(pixels.pixel(x, y));
    return result;
}

// False for unknown handles and system cursors, whose hotspot is Qt's own affair; x and y are then
// left untouched.
bool LayerCursorHotspot(HCURSOR cursor, int *x, int *y)
{
    auto found = Icons.find(cursor);
    if (found == Icons.end() || found->second.shape)
        return false;
    *x = found->second.hotspot.x();
    *y = found->second.hotspot.y();
    return true;
}
