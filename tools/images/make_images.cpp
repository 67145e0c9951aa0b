// Writes the four images of the resource script from the pixel art below:
//   make_images <output directory>
// The files in app/images/ are this program's output, committed; a test regenerates them and
// compares the bytes, so edit the art here and rerun rather than editing the files.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Button bitmaps, 18 x 17: '#' black (colour 0), '.' white (colour 1).
constexpr std::array<std::string_view, 17> PlayArt = {
    "..................",
    "..................",
    "..................",
    "......##..........",
    "......###.........",
    "......####........",
    "......#####.......",
    "......######......",
    "......#######.....",
    "......######......",
    "......#####.......",
    "......####........",
    "......###.........",
    "......##..........",
    "..................",
    "..................",
    "..................",
};

constexpr std::array<std::string_view, 17> StopArt = {
    "..................",
    "..................",
    "..................",
    "..................",
    ".....########.....",
    ".....########.....",
    ".....########.....",
    ".....########.....",
    ".....########.....",
    ".....########.....",
    ".....########.....",
    ".....########.....",
    "..................",
    "..................",
    "..................",
    "..................",
    "..................",
};

// Program icon, 16 x 16: '#' black, '.' dark green; a beamed pair of eighth notes.
constexpr std::array<std::string_view, 16> IconArt = {
    "................",
    ".....##########.",
    ".....##########.",
    ".....#........#.",
    ".....#........#.",
    ".....#........#.",
    ".....#........#.",
    ".....#........#.",
    ".....#........#.",
    ".....#........#.",
    "..####.....####.",
    ".#####....#####.",
    ".#####....#####.",
    "..###......###..",
    "................",
    "................",
};

// Hand cursor, 32 x 32 with the hotspot at the fingertip (5, 0): '#' black outline, 'o' white,
// '.' transparent. Every white pixel is enclosed by black, and there is no inverting pixel.
constexpr std::array<std::string_view, 32> CursorArt = {
    ".....##.........................",
    "....#oo#........................",
    "....#oo#........................",
    "....#oo#........................",
    "....#oo#........................",
    "....#oo###......................",
    "....#oo#oo###...................",
    "....#oo#oo#oo###................",
    "....#oo#oo#oo#oo#...............",
    "##..#oo#oo#oo#oo#...............",
    "#o#.#ooooooooooo#...............",
    "#oo##ooooooooooo#...............",
    ".#oo#ooooooooooo#...............",
    ".#oooooooooooooo#...............",
    "..#ooooooooooooo#...............",
    "..#ooooooooooooo#...............",
    "...#oooooooooooo#...............",
    "...#ooooooooooo#................",
    "....#oooooooooo#................",
    "....#ooooooooo#.................",
    ".....#oooooooo#.................",
    ".....##########.................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};
// Each art is a rectangle of the image's size; a short row would shift the pixels after it.
template <size_t Rows>
constexpr bool IsRectangle(const std::array<std::string_view, Rows> &art, size_t width)
{
    for (std::string_view row : art)
        if (row.size() != width)
            return false;
    return true;
}
static_assert(IsRectangle(PlayArt, 18) && IsRectangle(StopArt, 18));
static_assert(IsRectangle(IconArt, 16) && IsRectangle(CursorArt, 32));

constexpr uint16_t HotspotX = 5;
constexpr uint16_t HotspotY = 0;

// The standard 16-colour palette, as red, green, blue.
constexpr std::array<std::array<uint8_t, 3>, 16> StandardPalette = {{
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0},
    {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};
constexpr uint8_t PaletteBlack = 0;
constexpr uint8_t PaletteDarkGreen = 2;

void PutWord(Bytes &out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutDword(Bytes &out, uint32_t value)
{
    PutWord(out, static_cast<uint16_t>(value));
    PutWord(out, static_cast<uint16_t>(value >> 16));
}

void PutColour(Bytes &out, uint8_t red, uint8_t green, uint8_t blue)
{
    out.insert(out.end(), {blue, green, red, 0});
}

// Bytes per row of a DIB: rows are padded to whole DWORDs.
uint32_t RowSize(uint32_t width, uint32_t bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// A BITMAPINFOHEADER. Icons and cursors give twice the height: the XOR image, then the AND mask.
void PutInfoHeader(Bytes &out, uint32_t width, uint32_t height, uint16_t bitsPerPixel, uint32_t imageSize)
{
    PutDword(out, 40);
    PutDword(out, width);
    PutDword(out, height);
    PutWord(out, 1);
    PutWord(out, bitsPerPixel);
    PutDword(out, 0); // BI_RGB
    PutDword(out, imageSize);
    PutDword(out, 0);
    PutDword(out, 0);
    PutDword(out, 0);
    PutDword(out, 0);
}

// 1-bit rows, bottom row first, each pixel's bit from the predicate; padding bits are 0.
template <size_t Rows, typename Bit>
void PutMonochromeRows(Bytes &out, const std::array<std::string_view, Rows> &art, Bit bit)
{
    const uint32_t width = static_cast<uint32_t>(art[0].size());
    for (size_t row = Rows; row-- > 0;) {
        Bytes line(RowSize(width, 1), 0);
        for (uint32_t column = 0; column < width; ++column)
            if (bit(art[row][column]))
                line[column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
        out.insert(out.end(), line.begin(), line.end());
    }
}

Bytes ButtonBitmap(const std::array<std::string_view, 17> &art)
{
    const uint32_t width = static_cast<uint32_t>(art[0].size());
    const uint32_t imageSize = RowSize(width, 1) * art.size();
    constexpr uint32_t PixelOffset = 14 + 40 + 2 * 4;
    Bytes out;
    out.insert(out.end(), {'B', 'M'});
    PutDword(out, PixelOffset + imageSize);
    PutDword(out, 0);
    PutDword(out, PixelOffset);
    PutInfoHeader(out, width, art.size(), 1, imageSize);
    PutColour(out, 0, 0, 0);
    PutColour(out, 255, 255, 255);
    PutMonochromeRows(out, art, [](char pixel) { return pixel == '.'; });
    return out;
}

Bytes ProgramIcon()
{
    constexpr uint32_t Size = IconArt.size();
    const uint32_t colourSize = RowSize(Size, 4) * Size;
    const uint32_t maskSize = RowSize(Size, 1) * Size;
    const uint32_t imageSize = 40 + 16 * 4 + colourSize + maskSize;
    Bytes out;
    PutWord(out, 0);
    PutWord(out, 1); // icon
    PutWord(out, 1); // one image
    out.insert(out.end(), {Size, Size, 16, 0});
    PutWord(out, 1);
    PutWord(out, 4);
    PutDword(out, imageSize);
    PutDword(out, 6 + 16);
    PutInfoHeader(out, Size, 2 * Size, 4, colourSize + maskSize);
    for (const auto &colour : StandardPalette)
        PutColour(out, colour[0], colour[1], colour[2]);
    for (size_t row = Size; row-- > 0;)
        for (uint32_t column = 0; column < Size; column += 2) {
            auto index = [&](uint32_t at) { return IconArt[row][at] == '#' ? PaletteBlack : PaletteDarkGreen; };
            out.push_back(static_cast<uint8_t>(index(column) << 4 | index(column + 1)));
        }
    // Fully opaque: the AND mask keeps nothing of the background.
    out.insert(out.end(), maskSize, 0);
    return out;
}

Bytes HandCursor()
{
    constexpr uint32_t Size = CursorArt.size();
    const uint32_t maskSize = RowSize(Size, 1) * Size;
    const uint32_t imageSize = 40 + 2 * 4 + 2 * maskSize;
    Bytes out;
    PutWord(out, 0);
    PutWord(out, 2); // cursor
    PutWord(out, 1); // one image
    out.insert(out.end(), {Size, Size, 2, 0});
    PutWord(out, HotspotX);
    PutWord(out, HotspotY);
    PutDword(out, imageSize);
    PutDword(out, 6 + 16);
    PutInfoHeader(out, Size, 2 * Size, 1, 2 * maskSize);
    PutColour(out, 0, 0, 0);
    PutColour(out, 255, 255, 255);
    // XOR image: white where the art is white; AND mask: set only where the ground shows through.
    PutMonochromeRows(out, CursorArt, [](char pixel) { return pixel == 'o'; });
    PutMonochromeRows(out, CursorArt, [](char pixel) { return pixel == '.'; });
    return out;
}

bool WriteFile(const std::string &path, const Bytes &bytes)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_images <output directory>\n");
        return 2;
    }
    const std::string directory = std::string(argv[1]) + "/";
    const bool ok = WriteFile(directory + "play.bmp", ButtonBitmap(PlayArt)) &&
                    WriteFile(directory + "stop.bmp", ButtonBitmap(StopArt)) &&
                    WriteFile(directory + "app.ico", ProgramIcon()) &&
                    WriteFile(directory + "hand.cur", HandCursor());
    return ok ? 0 : 1;
}
