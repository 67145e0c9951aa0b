// The reader's working copy: ReadNotes upper-cases a to z in it and changes nothing else in a text
// without digits (the digit runs are what it cuts), whatever the bytes around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notation/note_reader.h"

namespace {

TEST(NoteReaderTest, WorkingCopyIsUpperCasedByteForByte)
{
    // Every byte but NUL and the digits, at every offset within eight, for both notations (the
    // colons of the second text make it RTTTL), the length no multiple of eight.
    std::string bytes;
    for (int c = 1; c < 256; ++c)
        if (c < '0' || c > '9')
            bytes += static_cast<char>(c);
    for (const bool rtttl : {false, true}) {
        std::string text = rtttl ? "a:b:" : "";
        for (int shift = 0; shift < 9; ++shift)
            text += bytes.substr(shift) + bytes.substr(0, shift);
        if (!rtttl)
            std::erase(text, ':');
        std::string expected = text;
        for (char &c : expected)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        std::vector<char> copy(text.begin(), text.end());
        copy.push_back(0);
        const int32_t length = static_cast<int32_t>(text.size());
        std::vector<Note> notes(static_cast<size_t>(NoteCapacity(length)) + 1);
        ReadNotes(copy.data(), length, notes.data(), nullptr);
        EXPECT_EQ(std::string(copy.data(), text.size()), expected) << (rtttl ? "RTTTL" : "composer");
    }
}

} // namespace
