#include "cli/convert.h"

#include <algorithm>

#include "cli/file_names.h"
#include "cli/format_findings.h"
#include "cli/interruption.h"
#include "cli/player_findings.h"
#include "cli/ringtones.h"
#include "cli/streams.h"
#include "export/composer_text.h"
#include "export/rtx_text.h"
#include "files/safe_file.h"
#include "export/wav_header.h"
#include "sound/tone_renderer.h"

namespace {

const uint8_t *SineTable()
{
    static uint8_t table[SineTableSize];
    static const bool filled = (FillSineTable(table), true);
    (void)filled;
    return table;
}

BYTE *Allocate(size_t size, std::string *problem)
{
    BYTE *block = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, size));
    if (!block)
        *problem = SystemText(GetLastError());
    return block;
}

// The extension of a batch's files.
std::string ExtensionOf(const FormatRow &row)
{
    return "." + std::string(row.extensions[0].empty() ? "txt" : row.extensions[0]);
}

// The row of the format table that an output's extension names, with its type; null when none writes.
const FormatRow *FormatOfOutput(const std::string &name, OutputType *type)
{
    const FormatRow *row = FormatOfExtension(name);
    if (!row || !row->write)
        return nullptr;
    *type = row->name == "wav" ? OutputType::Wav : row->name == "rtx" ? OutputType::Rtx
          : row->name == "txt" ? OutputType::Txt : OutputType::Format;
    return row;
}

bool IsLink(const std::string &path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A batch file's name: the RTTTL name, or the input's name with the line for composer text.
std::string BaseNameOf(const Ringtone &ringtone, const Reading &reading)
{
    std::string fallback = ringtone.stem;
    if (ringtone.ownLine)
        fallback += "-" + std::to_string(ringtone.line);
    const std::string name = ringtone.format ? reading.melody.name
                           : reading.rtttl   ? ringtone.text.substr(0, ringtone.text.find(':'))
                                             : std::string();
    return SafeFileName(name, fallback);
}

// The name an .rtx file keeps: the RTTTL name, or for composer text the input's name; without the
// control characters that a line of RTTTL cannot hold.
std::string RtxNameOf(const Ringtone &ringtone, const Reading &reading)
{
    std::string name = RingtoneName(ringtone, reading.rtttl);
    std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    return name;
}

} // namespace

BYTE *ProduceFile(OutputType type, const Note *notes, int32_t count, int32_t bpm, std::string_view name, DWORD *size,
                  std::string *problem, MelodyStyle style)
{
    *size = 0;
    if (type == OutputType::Wav) {
        const uint32_t fileSize = WavFileSize(notes, count, bpm);
        if (fileSize == 0) {
            *problem = "too long for a WAV file";
            return nullptr;
        }
        BYTE *block = Allocate(fileSize, problem);
        if (!block)
            return nullptr;
        // Through the pieces that a file or standard output gets, so that the bytes are theirs.
        BYTE *at = block;
        const auto copy = [](void *context, const BYTE *bytes, DWORD count) {
            BYTE *&to = *static_cast<BYTE **>(context);
            to = std::copy(bytes, bytes + count, to);
            return static_cast<DWORD>(ERROR_SUCCESS);
        };
        if (const DWORD code = StreamWavFile(notes, count, bpm, style, {copy, &at})) {
            GlobalFree(block);
            *problem = SystemText(code);
            return nullptr;
        }
        *size = fileSize;
        return block;
    }
    const bool rtx = type == OutputType::Rtx;
    const uint32_t length = rtx ? RtxTextLength(notes, count, bpm, name) : ComposerTextLength(notes, count, bpm);
    BYTE *block = Allocate(static_cast<size_t>(length) + 1, problem);
    if (!block)
        return nullptr;
    if (rtx)
        PutRtxText(reinterpret_cast<char *>(block), notes, count, bpm, name);
    else
        PutComposerText(reinterpret_cast<char *>(block), notes, count, bpm);
    *size = length;
    return block;
}

DWORD StreamWavFile(const Note *notes, int32_t count, int32_t bpm, MelodyStyle style, ByteSink sink)
{
    uint32_t longest = 0;
    for (int32_t i = 0; i < count; ++i)
        longest = std::max(longest, NoteSampleCount(notes[i], bpm));
    const uint32_t capacity = std::max<uint32_t>(longest, WavPieceBytes);
    // Room for the note after a piece too: a style's gap at a note's end depends on the next note.
    BYTE *buffer = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED, static_cast<size_t>(capacity) + longest));
    if (!buffer)
        return ERROR_NOT_ENOUGH_MEMORY;
    uint8_t header[WavHeaderSize];
    FillWavHeader(header, static_cast<uint32_t>(RingtoneSampleCount(notes, count, bpm)));
    DWORD code = sink.take(sink.context, header, sizeof header);
    // Each note sounds from its own start, so rendering a few notes at a time gives the same bytes.
    for (int32_t first = 0; first < count && code == ERROR_SUCCESS;) {
        int32_t last = first;
        uint32_t samples = 0;
        while (last < count && samples + NoteSampleCount(notes[last], bpm) <= capacity)
            samples += NoteSampleCount(notes[last++], bpm);
        const int32_t rendered = last - first + (last < count ? 1 : 0);
        RenderNotes(notes + first, rendered, bpm, SineTable(), buffer);
        ApplyStyle(notes + first, rendered, bpm, style, SineTable(), buffer);
        code = sink.take(sink.context, buffer, samples);
        first = last;
    }
    GlobalFree(buffer);
    return code;
}

namespace {

// A file's bytes into the open new file, until an interruption abandons it.
DWORD IntoFile(void *context, const BYTE *bytes, DWORD count)
{
    return Interrupted() ? ERROR_OPERATION_ABORTED : WriteFilePiece(static_cast<HANDLE>(context), bytes, count);
}

DWORD IntoStandardOutput(void *, const BYTE *bytes, DWORD count)
{
    if (Interrupted())
        return ERROR_OPERATION_ABORTED;
    return WriteStandardOutput(bytes, count) ? ERROR_SUCCESS : GetLastError();
}

struct WavJob {
    const Reading *reading;
    int32_t bpm;
};

DWORD WriteWavInto(void *context, HANDLE file)
{
    const WavJob &job = *static_cast<const WavJob *>(context);
    return StreamWavFile(job.reading->notes, job.reading->count, job.bpm, job.reading->style, {IntoFile, file});
}

DWORD WritePiecesInto(void *context, HANDLE file)
{
    const FilePiece &piece = *static_cast<const FilePiece *>(context);
    return Interrupted() ? ERROR_OPERATION_ABORTED : WriteFilePiece(file, piece.bytes, piece.count);
}

} // namespace

int ConvertCommand(const Options &options)
{
    const bool toStandardOutput = options.output == "-";
    const DWORD attributes = toStandardOutput ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(options.output.c_str());
    const bool existingFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    const bool batch = options.inputs.size() > 1 || options.lines || existingFolder;
    if (toStandardOutput && batch)
        return UsageError(Command::Convert, "standard output takes one ringtone: give a folder for several");
    OutputType type = options.type;
    const FormatRow *format = options.outputFormat;
    if (!format && !batch && !toStandardOutput)
        format = FormatOfOutput(options.output, &type);
    if (!format)
        return UsageError(Command::Convert, batch || toStandardOutput
                                                ? "give --type wav, rtx, txt, midi, imelody, ott or ott-hex for this output"
                                                : "'" + options.output +
                                                      "' does not end in .wav, .rtx, .txt, .mid, .imy or .ott: give --type");
    if (options.player && type != OutputType::Rtx)
        return UsageError(Command::Convert, "--for writes RTTTL text: give --type rtx");
    if (batch && attributes != INVALID_FILE_ATTRIBUTES && !existingFolder)
        return UsageError(Command::Convert, options.output + ": is a file; several ringtones need a folder");

    int unreadable = 0, failed = 0;
    const std::vector<Ringtone> ringtones = GatherRingtones(options, &unreadable);
    if (batch && !existingFolder && !ringtones.empty() && !CreateDirectoryA(options.output.c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
        Complain(options.output + ": " + SystemText(GetLastError()));
        return ExitFailure;
    }
    std::string folder = options.output;
    if (batch && folder.back() != '/' && folder.back() != '\\')
        folder += '/';

    WatchInterruptions();
    NameRegistry names;
    for (const Ringtone &ringtone : ringtones) {
        if (Interrupted())
            break;
        Reading reading;
        if (!ReadRingtoneAsGiven(options, ringtone, TempoNeedsListening(options), &reading)) {
            ++failed;
            continue;
        }
        // What the input's format could not give is said, and under --strict stops the ringtone.
        WriteStandardError(FindingLines(reading.findings, ringtone, {}, options.strict));
        if (HasFailure(reading.findings)) {
            ++failed;
            continue;
        }
        if (options.strict && !reading.findings.empty()) {
            Complain(PlaceOf(ringtone) + ": not written: --strict takes no change");
            ++failed;
            continue;
        }
        if (reading.count == 0) {
            Complain(PlaceOf(ringtone) + ": no notes to convert");
            ++failed;
            continue;
        }
        DWORD size = 0;
        std::string problem;
        // The dialog's three files as the dialog writes them, a WAV file rendered as it is written;
        // the other formats, and a format's melody as text, through the table's writers, which say
        // what they could not keep.
        const int32_t bpm = TempoOf(options, reading);
        const bool wav = type == OutputType::Wav;
        Findings writing;
        BYTE *bytes = nullptr;
        if (wav) {
            if (WavFileSize(reading.notes, reading.count, bpm) == 0) {
                Complain(PlaceOf(ringtone) + ": too long for a WAV file");
                ++failed;
                continue;
            }
        } else if (type == OutputType::Format || reading.format) {
            FormatOptions formatOptions = options.formats;
            formatOptions.bpm = bpm;
            formatOptions.lenient = options.lenient;
            std::vector<uint8_t> written;
            if (format->write(MelodyToWrite(options, ringtone, reading), formatOptions, &written, &writing) &&
                !HasFailure(writing) && (bytes = Allocate(written.size() + 1, &problem)) != nullptr) {
                std::copy(written.begin(), written.end(), bytes);
                size = static_cast<DWORD>(written.size());
            } else if (problem.empty()) {
                WriteStandardError(FindingLines(writing, ringtone, PlaceOf(ringtone), options.strict));
                ++failed;
                continue;
            }
        } else {
            bytes = ProduceFile(type, reading.notes, reading.count, bpm,
                                options.hasName ? options.name : RtxNameOf(ringtone, reading), &size, &problem,
                                reading.style);
        }
        if (!wav && !bytes) {
            Complain(PlaceOf(ringtone) + ": " + problem);
            ++failed;
            continue;
        }
        const std::string path =
            toStandardOutput ? "-"
            : batch          ? folder + UniqueFileName(names, BaseNameOf(ringtone, reading), ExtensionOf(*format))
                             : options.output;
        WriteStandardError(FindingLines(writing, ringtone, path, options.strict));
        if (options.strict && !writing.empty()) {
            Complain(path + ": not written: --strict takes no change");
            GlobalFree(bytes);
            ++failed;
            continue;
        }
        // A name made from a ringtone's text is never written through a link that anyone who can
        // write to the folder may have planted there.
        if (batch && IsLink(path)) {
            Complain(path + ": is a symbolic link; a file named from a ringtone is never written through one");
            GlobalFree(bytes);
            ++failed;
            continue;
        }
        // An RTTTL text for a player in the form it reads; what it cannot keep is told at its place in
        // the file written.
        std::string forPlayer;
        if (type == OutputType::Rtx && options.player) {
            Ringtone written;
            written.source = path;
            forPlayer = WrittenForPlayer(*options.player, written,
                                         std::string(reinterpret_cast<const char *>(bytes), size), false);
            GlobalFree(bytes);
            bytes = Allocate(forPlayer.size() + 1, &problem);
            if (!bytes) {
                Complain(PlaceOf(ringtone) + ": " + problem);
                ++failed;
                continue;
            }
            std::copy(forPlayer.begin(), forPlayer.end(), bytes);
            size = static_cast<DWORD>(forPlayer.size());
        }
        WavJob job{&reading, bpm};
        FilePiece piece{bytes, size};
        DWORD code = ERROR_SUCCESS;
        if (!BeginWriting()) {
            code = ERROR_OPERATION_ABORTED;
        } else if (toStandardOutput) {
            code = wav ? StreamWavFile(reading.notes, reading.count, bpm, reading.style, {IntoStandardOutput, nullptr})
                       : IntoStandardOutput(nullptr, bytes, size);
        } else {
            const FileContent content = wav ? FileContent{WriteWavInto, &job} : FileContent{WritePiecesInto, &piece};
            code = WriteFileSafely(path.c_str(), content, options.force, batch ? NameRule::Own : NameRule::Followed);
        }
        EndWriting();
        GlobalFree(bytes);
        if (code == ERROR_OPERATION_ABORTED && Interrupted())
            break;
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) {
            Complain(path + ": exists; give --force to replace it");
            ++failed;
        } else if (code != ERROR_SUCCESS) {
            Complain((toStandardOutput ? std::string("standard output") : path) + ": " + SystemText(code));
            ++failed;
        }
    }
    if (Interrupted())
        return InterruptedStatus();
    if (ringtones.empty() && unreadable == 0 && failed == 0) {
        Complain("no ringtone in the input");
        return ExitFailure;
    }
    return ExitStatusOf(unreadable, failed);
}
