// How much of a collection of ringtones is read in full: as given, after fix, and read as written
// (--lenient). Each argument is a file of ringtones, one a line; the notation of each line is its
// own (two colons make RTTTL). Prints a line per notation. A ringtone is read in full when the
// reader leaves nothing of it unread but its b= setting and a composer text's tempo line.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "notation/lenient_reader.h"
#include "notation/note_reader.h"
#include "notation/repairs.h"

namespace {

struct Reading {
    int32_t notes = 0;
    int unread = 0;
};

void Count(void *context, int32_t, int32_t, SkipReason reason)
{
    auto *reading = static_cast<Reading *>(context);
    reading->unread += reason != SkipReason::TempoSetting && reason != SkipReason::SilentNote;
}

Reading Exact(const std::string &text)
{
    std::string copy = text;
    std::vector<Note> notes(static_cast<size_t>(NoteCapacity(static_cast<int32_t>(text.size()))) + 1);
    Reading reading;
    const SkipListener listener{Count, &reading};
    reading.notes = ReadNotes(copy.data(), static_cast<int32_t>(copy.size()), notes.data(), &listener);
    return reading;
}

Reading Lenient(const std::string &text)
{
    Melody melody;
    Reading reading;
    const SkipListener listener{Count, &reading};
    ReadMelody(text.data(), static_cast<int32_t>(text.size()), &melody, &listener);
    reading.notes = static_cast<int32_t>(melody.notes.size());
    return reading;
}

std::string Fixed(const std::string &text)
{
    std::string fixed = text;
    const int32_t length = static_cast<int32_t>(text.size());
    std::vector<Note> work(static_cast<size_t>(RepairWorkSize(length) / sizeof(Note)) + 1);
    fixed.resize(static_cast<size_t>(RepairText(fixed.data(), length, work.data())));
    return fixed;
}

struct Tally {
    int ringtones = 0, given = 0, fixed = 0, lenient = 0;
};

void Print(const char *notation, const Tally &t)
{
    if (t.ringtones == 0)
        return;
    const auto share = [&](int n) { return 100.0 * n / t.ringtones; };
    std::printf("%-8s %6d ringtones  read in full: as given %5.1f %%  after fix %5.1f %%  lenient %5.1f %%\n", notation,
                t.ringtones, share(t.given), share(t.fixed), share(t.lenient));
}

} // namespace

int main(int argc, char **argv)
{
    Tally rtttl, composer;
    for (int a = 1; a < argc; ++a) {
        std::ifstream file(argv[a], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[a]);
            return 1;
        }
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.find_first_not_of(" \t") == std::string::npos)
                continue;
            Tally &t = IsRtttlText(line.data(), static_cast<int32_t>(line.size())) ? rtttl : composer;
            ++t.ringtones;
            const Reading given = Exact(line);
            t.given += given.unread == 0 && given.notes > 0;
            const Reading fixed = Exact(Fixed(line));
            t.fixed += fixed.unread == 0 && fixed.notes > 0;
            const Reading lenient = Lenient(line);
            t.lenient += lenient.unread == 0 && lenient.notes > 0;
        }
    }
    Print("RTTTL", rtttl);
    Print("composer", composer);
    return 0;
}
