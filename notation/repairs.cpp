#include "notation/repairs.h"

#include <cstring>

#include "notation/note_reader.h"
#include "notation/notations.h"

namespace {

constexpr bool IsOctaveDigit(char c) { return c >= '4' && c <= '7'; }
constexpr bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// One round: the reader tells the spans of the text in order, and each one of a repaired kind is
// written back repaired, the text before it moved up behind the last one. Every repair is as long
// as its span or shorter, so what is written never overtakes what is still to be read.
struct Round {
    char *text;
    int32_t read = 0;    // the text from here on is as it was
    int32_t written = 0; // the repaired text so far
    bool changed = false;

    void Put(char c)
    {
        changed = changed || text[written] != c;
        text[written++] = c;
    }

    void PutRun(int32_t from, int32_t to)
    {
        for (int32_t k = from; k < to; ++k)
            Put(text[k]);
    }

    void MoveUpTo(int32_t end)
    {
        while (read < end)
            Put(text[read++]);
    }

    void Repair(int32_t start, int32_t end, SkipReason reason)
    {
        MoveUpTo(start);
        switch (reason) {
        case SkipReason::DotAfterOctave: {
            // "c6." is "c.6": the first dot straight after an octave digit goes before that digit.
            int32_t dot = start + 1;
            while (dot < end && !(text[dot] == '.' && IsOctaveDigit(text[dot - 1])))
                ++dot;
            if (dot < end) {
                MoveUpTo(dot - 1);
                const char digit = text[dot - 1];
                Put('.');
                Put(digit);
                read = dot + 1;
            }
            break;
        }
        case SkipReason::BlankInNote:
        case SkipReason::TrailingBlanks:
            // Line breaks stay: a repair never joins lines, which may be ringtones of their own.
            for (; read < end; ++read)
                if (!IsBlank(text[read]) || IsLineBreak(text[read]))
                    Put(text[read]);
            break;
        case SkipReason::MissingComma: {
            // Each run of blanks and semicolons between two notes becomes one comma. A run that holds
            // a line break stays as it is: the lines may be ringtones of their own.
            bool any = false, runBreaks = false;
            int32_t run = -1; // where the pending run starts; written is never past it
            for (; read < end; ++read) {
                const char c = text[read];
                if (IsBlank(c) || c == ';') {
                    if (run < 0)
                        run = read, runBreaks = false;
                    runBreaks = runBreaks || IsLineBreak(c);
                    continue;
                }
                if (run >= 0 && runBreaks)
                    PutRun(run, read);
                else if (run >= 0 && any)
                    Put(',');
                run = -1;
                any = true;
                Put(c);
            }
            if (run >= 0 && runBreaks)
                PutRun(run, end);
            break;
        }
        default: break;
        }
        MoveUpTo(end);
    }
};

// A round removes at least one skip of a repaired kind, and no text needs nearly this many.
constexpr int MostRounds = 32;

} // namespace

bool HasRepair(SkipReason reason)
{
    return reason == SkipReason::DotAfterOctave || reason == SkipReason::BlankInNote ||
           reason == SkipReason::MissingComma || reason == SkipReason::TrailingBlanks;
}

int32_t RepairText(char *text, int32_t length, char *copy, Note *notes)
{
    for (int round = 0; round < MostRounds; ++round) {
        std::memcpy(copy, text, static_cast<size_t>(length) + 1);
        Round repair{text};
        const SkipListener listener{[](void *context, int32_t start, int32_t end, SkipReason reason) {
                                        if (HasRepair(reason))
                                            static_cast<Round *>(context)->Repair(start, end, reason);
                                    },
                                    &repair};
        ReadNotes(copy, length, notes, &listener);
        repair.MoveUpTo(length);
        const bool changed = repair.changed || repair.written != length;
        length = repair.written;
        text[length] = 0;
        if (!changed)
            break;
    }
    return length;
}
