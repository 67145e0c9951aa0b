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
