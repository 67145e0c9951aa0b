#include "cli/convert.h"

#include "cli/file_names.h"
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

// The extension that names a type, and the type that an output's extension names.
const char *ExtensionOf(OutputType type)
{
    return type == OutputType::Wav ? ".wav" : type == OutputType::Rtx ? ".rtx" : ".txt";
}

OutputType TypeOfName(const std::string &name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos)
        return OutputType::None;
    std::string extension = name.substr(dot + 1);
    for (char &c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension == "wav" ? OutputType::Wav : extension == "rtx" ? OutputType::Rtx
                                               : extension == "txt" ? OutputType::Txt
                                                                    : OutputType::None;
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
    const std::string name = reading.rtttl ? ringtone.text.substr(0, ringtone.text.find(':')) : std::string();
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
        PutWavFile(block, notes, count, bpm, SineTable());
        ApplyStyle(notes, count, bpm, style, SineTable(), block + WavHeaderSize);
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

int ConvertCommand(const Options &options)
{
    const bool toStandardOutput = options.output == "-";
    const DWORD attributes = toStandardOutput ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(options.output.c_str());
    const bool existingFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    const bool batch = options.inputs.size() > 1 || options.lines || existingFolder;
    if (toStandardOutput && batch)
        return UsageError(Command::Convert, "standard output takes one ringtone: give a folder for several");
    const OutputType type = options.type != OutputType::None ? options.type
                            : batch || toStandardOutput   ? OutputType::None
                                                          : TypeOfName(options.output);
    if (type == OutputType::None)
        return UsageError(Command::Convert, batch || toStandardOutput ? "give --type wav, rtx or txt for this output"
                                                      : "'" + options.output +
                                                            "' does not end in .wav, .rtx or .txt: give --type");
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

    NameRegistry names;
    for (const Ringtone &ringtone : ringtones) {
        Reading reading;
        if (!ReadRingtone(ringtone, TempoNeedsListening(options), &reading, options.lenient)) {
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
        BYTE *bytes = ProduceFile(type, reading.notes, reading.count, TempoOf(options, reading),
                                  options.hasName ? options.name : RtxNameOf(ringtone, reading), &size, &problem,
                                  reading.style);
        if (!bytes) {
            Complain(PlaceOf(ringtone) + ": " + problem);
            ++failed;
            continue;
        }
        const std::string path =
            toStandardOutput ? "-"
            : batch          ? folder + UniqueFileName(names, BaseNameOf(ringtone, reading), ExtensionOf(type))
                             : options.output;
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
        DWORD code = ERROR_SUCCESS;
        if (toStandardOutput) {
            if (!WriteStandardOutput(bytes, size))
                code = GetLastError();
        } else {
            const FilePiece pieces[] = {{bytes, size}};
            code = WriteFileSafely(path.c_str(), pieces, options.force, batch ? NameRule::Own : NameRule::Followed);
        }
        GlobalFree(bytes);
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) {
            Complain(path + ": exists; give --force to replace it");
            ++failed;
        } else if (code != ERROR_SUCCESS) {
            Complain((toStandardOutput ? std::string("standard output") : path) + ": " + SystemText(code));
            ++failed;
        }
    }
    if (ringtones.empty() && unreadable == 0 && failed == 0) {
        Complain("no ringtone in the input");
        return ExitFailure;
    }
    return ExitStatusOf(unreadable, failed);
}
