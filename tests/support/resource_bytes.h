// Building resources in their Win32 formats for tests: little-endian words and double words,
// UTF-16 strings with their zero, and DWORD alignment, as dialog templates and images have them.
#pragma once

#include <string>
#include <vector>

#include "win32.h"

struct ResourceBytes {
    std::vector<BYTE> data;
    void Word(unsigned value)
    {
        data.push_back(static_cast<BYTE>(value));
        data.push_back(static_cast<BYTE>(value >> 8));
    }
    void Dword(DWORD value)
    {
        Word(value & 0xFFFF);
        Word(value >> 16);
    }
    void Text(const std::string &text)
    {
        for (char c : text)
            Word(static_cast<unsigned char>(c));
        Word(0);
    }
    void Align()
    {
        while (data.size() % 4)
            data.push_back(0);
    }
};

// A 1-bit DIB, bottom-up unless topDown; colour rows top first with '#' for index 0 (black) and
// '.' for index 1 (white), then, for icons and cursors, AND-mask rows with 'x' for a set bit.
inline std::vector<BYTE> MonochromeDib(const std::vector<std::string> &rows, const std::vector<std::string> &mask = {},
                                       bool topDown = false)
{
    const int width = static_cast<int>(rows[0].size());
    const int height = static_cast<int>(rows.size());
    const int stride = (width + 31) / 32 * 4;
    ResourceBytes b;
    b.Dword(40);
    b.Dword(static_cast<DWORD>(width));
    const int stated = mask.empty() ? height : height * 2;
    b.Dword(static_cast<DWORD>(topDown ? -stated : stated));
    b.Word(1);
    b.Word(1);
    for (int i = 0; i < 6; ++i)
        b.Dword(0);
    b.Dword(0x00000000);
    b.Dword(0x00FFFFFF);
    auto plane = [&](const std::vector<std::string> &pixels, char set) {
        for (int i = 0; i < height; ++i) {
            const int y = topDown ? i : height - 1 - i;
            std::vector<BYTE> row(stride, 0);
            for (int x = 0; x < width; ++x)
                if (pixels[y][x] == set)
                    row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            b.data.insert(b.data.end(), row.begin(), row.end());
        }
    };
    plane(rows, '.');
    if (!mask.empty())
        plane(mask, 'x');
    return b.data;
}
