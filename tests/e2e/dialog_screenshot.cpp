// Pictures of the main dialog: for the README, and for the end-to-end check of how it is drawn.
//   dialog_screenshot grab WINDOW-ID OUT.png [trim]
//     saves the X window as the display shows it; trim crops away the border that has the colour of
//     the top left pixel (the desktop around a dialog that is drawn with its frame).
//   dialog_screenshot check CLIENT.png RESOURCE-SCRIPT PLAY-BITMAP
//     reads the template from the resource script, finds the dialog's base units from the size of
//     the client area in the picture, and checks that the contact link is drawn in pure blue on its
//     background, and nowhere else, and that the Play bitmap's triangle lies where the bitmap is
//     centred on the Play button.
// A Linux tool over Qt; it grabs Wine's windows as well as the program's own.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rect {
    int left, top, right, bottom;
};

int Fail(const std::string &reason)
{
    std::fprintf(stderr, "dialog_screenshot: %s\n", reason.c_str());
    return 1;
}

std::optional<std::string> ReadFile(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// x, y, width, height of the dialog (DIALOG statement) or of the control with the given id name.
std::optional<Rect> TemplateRect(const std::string &script, const std::string &statement)
{
    const std::regex pattern(statement + R"(\s*,?\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+))");
    std::smatch match;
    if (!std::regex_search(script, match, pattern))
        return std::nullopt;
    const int x = std::stoi(match[1]), y = std::stoi(match[2]);
    return Rect{x, y, x + std::stoi(match[3]), y + std::stoi(match[4])};
}

std::optional<Rect> ControlRect(const std::string &script, const std::string &id)
{
    // CONTROL "text", id, class, style, x, y, width, height
    return TemplateRect(script, R"(CONTROL\s+"[^"]*"\s*,\s*)" + id + R"(\s*,\s*\w+\s*,\s*\w+)");
}

int MulDiv(int number, int numerator, int denominator)
{
    return (number * numerator + denominator / 2) / denominator;
}

// The base units at which the template's size becomes the picture's, as the dialog manager
// rounds: horizontal units are quarters, vertical ones eighths of them.
std::optional<int> BaseUnit(int units, int pixels, int parts)
{
    for (int base = 1; base <= 64; ++base)
        if (MulDiv(units, base, parts) == pixels)
            return base;
    return std::nullopt;
}

Rect ToPixels(const Rect &units, int baseX, int baseY)
{
    return {MulDiv(units.left, baseX, 4), MulDiv(units.top, baseY, 8), MulDiv(units.right, baseX, 4),
            MulDiv(units.bottom, baseY, 8)};
}

bool Inside(const Rect &r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

std::string Describe(const Rect &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A pixel of text drawn in blue over background, smoothed or not: between the two colours.
bool BetweenBackgroundAndBlue(QRgb pixel, QRgb background)
{
    const QRgb blue = qRgb(0, 0, 255);
    // How far towards blue, from the channel that moves most.
    const int spans[] = {qRed(blue) - qRed(background), qGreen(blue) - qGreen(background),
                         qBlue(blue) - qBlue(background)};
    const int moves[] = {qRed(pixel) - qRed(background), qGreen(pixel) - qGreen(background),
                         qBlue(pixel) - qBlue(background)};
    int widest = 0;
    for (int c = 1; c < 3; ++c)
        if (std::abs(spans[c]) > std::abs(spans[widest]))
            widest = c;
    if (spans[widest] == 0)
        return false;
    const double t = static_cast<double>(moves[widest]) / spans[widest];
    if (t < -0.05 || t > 1.05)
        return false;
    for (int c = 0; c < 3; ++c)
        if (std::abs(moves[c] - t * spans[c]) > 16)
            return false;
    return true;
}

QRgb MostCommonColour(const QImage &image, const Rect &r)
{
    std::vector<std::pair<QRgb, int>> counts;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xff000000;
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto &c) { return c.first == pixel; });
            if (it == counts.end())
                counts.push_back({pixel, 1});
            else
                ++it->second;
        }
    return std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
               return a.second < b.second;
           })->first;
}

bool CheckLink(const QImage &image, const Rect &link)
{
    const QRgb background = MostCommonColour(image, link);
    const QRgb blue = qRgb(0, 0, 255);
    int bluePixels = 0, strayPixels = 0, blueOutside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xff000000;
            if (!Inside(link, x, y)) {
                blueOutside += pixel == blue;
                continue;
            }
            if (pixel == blue)
                ++bluePixels;
            else if (pixel != background && !BetweenBackgroundAndBlue(pixel, background))
                ++strayPixels;
        }
    std::printf("link at %s: %d pure blue pixels, %d of other colours, %d pure blue pixels elsewhere\n",
                Describe(link).c_str(), bluePixels, strayPixels, blueOutside);
    bool good = true;
    // The underline alone is a run of pure blue as wide as the address, which fills most of the link.
    if (bluePixels < (link.right - link.left) / 2) {
        std::fprintf(stderr, "the link holds too few pure blue pixels: its text is not blue\n");
        good = false;
    }
    if (strayPixels > 0) {
        std::fprintf(stderr, "the link has pixels that are neither its background nor blue\n");
        good = false;
    }
    if (blueOutside > 0) {
        std::fprintf(stderr, "pure blue appears outside the link\n");
        good = false;
    }
    return good;
}

bool Black(QRgb pixel) { return (pixel & 0xffffff) == 0; }

// The bitmap's black shape at left, top: black exactly where the bitmap is. Its other colour is
// left out, since a monochrome bitmap's white is drawn in the button's face colour on Windows.
bool ShapeAt(const QImage &image, const QImage &bitmap, int left, int top)
{
    if (left < 0 || top < 0 || left + bitmap.width() > image.width() || top + bitmap.height() > image.height())
        return false;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (Black(image.pixel(left + x, top + y)) != Black(bitmap.pixel(x, y)))
                return false;
    return true;
}

bool CheckPlayBitmap(const QImage &image, const QImage &bitmap, const Rect &button)
{
    // Centred as integer halves round; a style may move it by a pixel either way.
    const int left = button.left + (button.right - button.left - bitmap.width()) / 2;
    const int top = button.top + (button.bottom - button.top - bitmap.height()) / 2;
    for (int distance = 0; distance <= 1; ++distance)
        for (int dy = -distance; dy <= distance; ++dy)
            for (int dx = -distance; dx <= distance; ++dx)
                if (ShapeAt(image, bitmap, left + dx, top + dy)) {
                    std::printf("Play bitmap at %d,%d, centred on the button at %s within %d pixel\n", left + dx,
                                top + dy, Describe(button).c_str(), distance);
                    return true;
                }
    std::fprintf(stderr, "the Play bitmap is not centred on the Play button at %s (expected at %d,%d)\n",
                 Describe(button).c_str(), left, top);
    return false;
}

int Check(const char *picturePath, const char *scriptPath, const char *bitmapPath)
{
    const QImage image = QImage(QString::fromLocal8Bit(picturePath)).convertToFormat(QImage::Format_RGB32);
    const QImage bitmap = QImage(QString::fromLocal8Bit(bitmapPath)).convertToFormat(QImage::Format_RGB32);
    const std::optional<std::string> script = ReadFile(scriptPath);
    if (image.isNull() || bitmap.isNull() || !script)
        return Fail("cannot read the picture, the bitmap or the resource script");
    const auto dialog = TemplateRect(*script, R"(IDD_MAIN\s+DIALOG)");
    const auto link = ControlRect(*script, "IDC_LINK");
    const auto play = ControlRect(*script, "IDC_PLAY");
    if (!dialog || !link || !play)
        return Fail("the resource script has no dialog IDD_MAIN with controls IDC_LINK and IDC_PLAY");
    const auto baseX = BaseUnit(dialog->right - dialog->left, image.width(), 4);
    const auto baseY = BaseUnit(dialog->bottom - dialog->top, image.height(), 8);
    if (!baseX || !baseY)
        return Fail("a client area of " + std::to_string(image.width()) + " x " + std::to_string(image.height()) +
                    " pixels is not the template's size at any base units");
    std::printf("client area %d x %d: base units %d x %d\n", image.width(), image.height(), *baseX, *baseY);
    const bool linkGood = CheckLink(image, ToPixels(*link, *baseX, *baseY));
    const bool playGood = CheckPlayBitmap(image, bitmap, ToPixels(*play, *baseX, *baseY));
    return linkGood && playGood ? 0 : 1;
}

QImage Trimmed(const QImage &image)
{
    const QRgb border = image.pixel(0, 0);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != border) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? image : image.copy(left, top, right - left + 1, bottom - top + 1);
}

int Grab(int argc, char **argv)
{
    // The X display, whatever platform the caller's environment names for Qt.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const WId window = std::strtoul(argv[2], nullptr, 0);
    QImage image = QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return Fail("cannot grab window " + std::string(argv[2]));
    if (argc == 5 && std::string(argv[4]) == "trim")
        image = Trimmed(image);
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG"))
        return Fail("cannot write " + std::string(argv[3]));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "grab" && (argc == 4 || argc == 5))
        return Grab(argc, argv);
    if (mode == "check" && argc == 5)
        return Check(argv[2], argv[3], argv[4]);
    return Fail("usage: dialog_screenshot grab WINDOW-ID OUT.png [trim] | check CLIENT.png RESOURCE-SCRIPT PLAY-BITMAP");
}
