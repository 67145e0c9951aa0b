// The reader's working copy: ReadNotes with a listener upper-cases a to z in it and changes nothing
// else, whatever the bytes around them; without one it reads the notes in either case and leaves
// them as they are. And the reading without a listener, which takes each note in one go, gives the
// notes that the automaton gives with one.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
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
        const SkipListener listener{[](void *, int32_t, int32_t, SkipReason) {}, nullptr};
        std::vector<char> plain = copy;
        ReadNotes(copy.data(), length, notes.data(), &listener);
        EXPECT_EQ(std::string(copy.data(), text.size()), expected) << (rtttl ? "RTTTL" : "composer");
        // Without a listener only the settings, between the first two colons, are: "a:b:" gives "a:B:".
        expected = text;
        if (rtttl)
            expected[2] = 'B';
        ReadNotes(plain.data(), length, notes.data(), nullptr);
        EXPECT_EQ(std::string(plain.data(), text.size()), expected) << (rtttl ? "RTTTL" : "composer") << ", no listener";
    }
}

// Texts of note-like tokens, each a duration, dots and sharps, a letter, sharps and dots, an
// octave digit, dots and sharps and a separator, every part of them also missing, doubled or out of range, and a
// stray character now and then; with and without an RTTTL head. A fixed sequence, so that a
// failure shows on every run.
TEST(NoteReaderTest, ReadingWithoutListenerGivesTheAutomatonsNotes)
{
    static const char *const Durations[] = {"", "", "1", "2", "4", "8", "16", "32", "3", "64", "0", "128"};
    static const char *const Marks[] = {"", "", "", ".", "#", "##", ".#", "#.", ".."};
    static const char *const Letters[] = {"c", "d", "e", "f", "g", "a", "b", "h", "p", "-", "C", "x", ""};
    static const char *const Octaves[] = {"", "", "1", "2", "3", "4", "5", "6", "7", "8", "0", "9", "44"};
    static const char *const Separators[] = {",", ",", " ", ", ", "\r\n", ";", "", " ,", "\t"};
    static constexpr char Strays[] = "0123456789cdhp-#.,  ;_x\r\n\t:o=";
    std::mt19937 random(1);
    auto pick = [&](const auto &choices) { return choices[random() % std::size(choices)]; };
    const SkipListener listener{[](void *, int32_t, int32_t, SkipReason) {}, nullptr};
    int mismatches = 0;
    for (int round = 0; round < 100000 && mismatches < 5; ++round) {
        std::string text = round % 3 == 0 ? "" : round % 3 == 1 ? "a:d=8,o=5:" : "x:d=16:";
        for (int token = static_cast<int>(random() % 8); token > 0; --token) {
            text += std::string(pick(Durations)) + pick(Marks) + pick(Letters) + pick(Marks) + pick(Octaves) +
                    pick(Marks) + pick(Separators);
            if (random() % 8 == 0)
                text += Strays[random() % sizeof Strays]; // the last is the NUL, inside the text
        }
        const int32_t length = static_cast<int32_t>(text.size());
        std::vector<char> plain(text.begin(), text.end()), listened(text.begin(), text.end());
        plain.push_back(0);
        listened.push_back(0);
        std::vector<Note> plainNotes(static_cast<size_t>(NoteCapacity(length)) + 1), listenedNotes(plainNotes.size());
        const int32_t count = ReadNotes(plain.data(), length, plainNotes.data(), nullptr);
        const int32_t told = ReadNotes(listened.data(), length, listenedNotes.data(), &listener);
        if (count != told || std::memcmp(plainNotes.data(), listenedNotes.data(), sizeof(Note) * static_cast<size_t>(count)) != 0) {
            ++mismatches;
            ADD_FAILURE() << "the notes differ for \"" << text << "\"";
        }
    }
}

} // namespace
