#include "cli/convert.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <memory>
#include <new>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "export/file_names.h"
#include "cli/batch_progress.h"
#include "cli/format_findings.h"
#include "cli/interruption.h"
#include "cli/player_findings.h"
#include "cli/ringtones.h"
#include "cli/streams.h"
#include "export/composer_text.h"
#include "export/rtx_text.h"
#include "files/safe_file.h"
#include "files/utf8_names.h"
#include "export/wav_header.h"
#include "formats/format_table.h"
#include "formats/note_forms.h"
#include "sound/tone_renderer.h"

namespace {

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
    *type = OutputTypeOf(*row);
    return row;
}

// The warning that an output's extension names another format than --type's, which is still the
// one written (as asked); empty when they agree or the extension names no format.
std::string TypeAgainstExtension(const std::string &path, const FormatRow *typed, const FormatRow *named)
{
    if (!typed || !named || typed == named)
        return {};
    const std::string extension = path.substr(path.rfind('.') + 1);
    for (const std::string_view own : typed->extensions)
        if (!own.empty() && CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, extension.c_str(), -1,
                                           std::string(own).c_str(), -1) == CSTR_EQUAL)
            return {};
    return path + ": warning: written as " + std::string(typed->name) + " as --type asks, not as its extension ." +
           extension + " names " + std::string(named->name) + " [type-not-extension]\n";
}

// A name that says it is a folder: '/' ends it, or on Windows a backslash too.
bool EndsInSeparator(const std::string &name)
{
#ifdef _WIN32
    if (!name.empty() && name.back() == '\\')
        return true;
#endif
    return !name.empty() && name.back() == '/';
}

// A named output that is no file on a disk (a device such as /dev/null, a pipe), or any name
// under /dev/ (/dev/stdout onto a file included, which cp truncates too), opened for writing:
// nothing there can be replaced, so it is written as it is, as cat writes it.
// INVALID_HANDLE_VALUE for any other name, which is written safely.
HANDLE OpenDevice(const std::string &path)
{
    const DWORD attributes = GetFileAttributesUtf8(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return INVALID_HANDLE_VALUE;
    const auto open = [&](DWORD disposition) {
        return CreateFileUtf8(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, disposition);
    };
    HANDLE file = open(OPEN_EXISTING);
    if (file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_DISK) {
        CloseHandle(file);
        file = path.starts_with("/dev/") ? open(TRUNCATE_EXISTING) : INVALID_HANDLE_VALUE;
    }
    return file;
}

constexpr const char *LinkRefused = ": is a symbolic link; a file named from a ringtone is never written through one";

bool IsLink(const std::string &path)
{
    const DWORD attributes = GetFileAttributesUtf8(path.c_str());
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

} // namespace

BYTE *ProduceFile(OutputType type, const Note *notes, int32_t count, int32_t bpm, std::string_view name, DWORD *size,
                  std::string *problem)
{
    *size = 0;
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
    uint8_t header[WavHeaderSize];
    FillWavHeader(header, static_cast<uint32_t>(RingtoneSampleCount(notes, count, bpm)));
    const DWORD code = sink.take(sink.context, header, sizeof header);
    return code == ERROR_SUCCESS ? StreamSamples(notes, count, bpm, style, sink) : code;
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

// The safe replacement that calls these is built without exceptions: none may pass through it.
DWORD WriteWavInto(void *context, HANDLE file)
{
    const WavJob &job = *static_cast<const WavJob *>(context);
    try {
        return StreamWavFile(job.reading->notes, job.reading->count, job.bpm, job.reading->style, {IntoFile, file});
    } catch (const std::bad_alloc &) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

DWORD WritePiecesInto(void *context, HANDLE file)
{
    const FilePiece &piece = *static_cast<const FilePiece *>(context);
    return Interrupted() ? ERROR_OPERATION_ABORTED : WriteFilePiece(file, piece.bytes, piece.count);
}


// A length of sound as H:MM:SS, its seconds rounded up.
std::string Duration(uint64_t samples)
{
    const uint64_t seconds = (samples + SampleRate - 1) / SampleRate;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02u:%02u", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    return text;
}

// What every ringtone of a convert shares.
struct Batch {
    const Options &options;
    OutputType type;
    const FormatRow *format;
    bool batch;            // several ringtones into a folder, each file named from its ringtone
    bool toStandardOutput;
    std::string folder;    // with its separator
    std::string mismatch;  // the warning that the output's extension names another type
};

// A ringtone on its way to its file, and the lines it has for standard error.
struct Conversion {
    Ringtone ringtone;
    Reading reading;
    std::string messages;
    bool failed = false;
    bool interrupted = false;
    bool closedPipe = false; // the output's reader has gone
    int32_t bpm = 0;
    Findings writing;
    BYTE *bytes = nullptr; // the file's bytes, or for WAV none: it is rendered as it is written
    DWORD size = 0;
    std::string base; // a batch file's name without its number and extension
    std::string path;
    Conversion() = default;
    Conversion(const Conversion &) = delete;
    Conversion &operator=(const Conversion &) = delete;
    ~Conversion() { GlobalFree(bytes); }
};

bool Fail(Conversion &c, const std::string &message)
{
    if (!message.empty())
        Complain(message);
    c.failed = true;
    return false;
}

// Reads the ringtone and makes what its file holds; false after saying why it has none.
bool Prepare(const Batch &b, Conversion &c)
{
    const Options &options = b.options;
    const Ringtone &ringtone = c.ringtone;
    Reading &reading = c.reading;
    if (!ReadRingtoneAsGiven(options, ringtone, TempoNeedsListening(options), &reading))
        return Fail(c, "");
    // What the input's format could not give is said, and under --strict stops the ringtone.
    WriteStandardError(FindingLines(reading.findings, ringtone, {}, options.strict));
    if (HasFailure(reading.findings))
        return Fail(c, "");
    if (options.strict && !reading.findings.empty())
        return Fail(c, PlaceOf(ringtone) + ": not written: --strict takes no change");
    // For a player an RTTTL text is given in its own form, which this program's reading may find no
    // note in where the player finds them.
    const bool forPlayer = b.type == OutputType::Rtx && options.player && !ringtone.format && !options.transpose &&
                           IsRtttlText(ringtone.text.data(), static_cast<int32_t>(ringtone.text.size()));
    if (reading.count == 0 && !forPlayer)
        return Fail(c, PlaceOf(ringtone) + ": no notes to convert" + LayoutSeen(ringtone));
    std::string problem;
    // The dialog's three files as the dialog writes them, a WAV file rendered as it is written;
    // the other formats, and a format's melody as text, through the table's writers, which say
    // what they could not keep.
    c.bpm = TempoOf(options, reading);
    // A sound longer than --max-length is refused before anything is written, with its size.
    const uint64_t samples = RingtoneSampleCount(reading.notes, reading.count, c.bpm);
    const PcmShape shape{options.formats.sampleRate, options.formats.sampleBits};
    const uint64_t wavBytes = WavHeaderSize + (shape.IsDialogs() ? samples
                                               : PcmSampleCount(reading.notes, reading.count, c.bpm, shape.rate) *
                                                     shape.BytesPerSample());
    if (options.maxLength > 0 && samples > static_cast<uint64_t>(options.maxLength) * SampleRate)
        return Fail(c, PlaceOf(ringtone) + ": not written: the sound lasts " + Duration(samples) +
                           (b.type == OutputType::Wav ? ", " + std::to_string(wavBytes) + " bytes of WAV file" : "") +
                           ", longer than --max-length " + Duration(static_cast<uint64_t>(options.maxLength) * SampleRate) +
                           " allows; give a longer --max-length, or 'none', to write it");
    if (b.type == OutputType::Wav && !shape.IsDialogs()) {
        // Another rate or 16 bits: the notes as they play, repeats and style included, rendered whole.
        std::vector<uint8_t> written;
        if (!PutPcmWavFile(reading.notes, reading.count, c.bpm, reading.style, shape, &written))
            return Fail(c, PlaceOf(ringtone) + ": too long for a WAV file");
        if (reading.format && !options.tempoGiven)
            SayWholeTempo(reading.melody, c.bpm, "the renderer", &c.writing);
        if ((c.bytes = Allocate(written.size() + 1, &problem)) == nullptr)
            return Fail(c, PlaceOf(ringtone) + ": " + problem);
        std::copy(written.begin(), written.end(), c.bytes);
        c.size = static_cast<DWORD>(written.size());
    } else if (b.type == OutputType::Wav) {
        if (WavFileSize(reading.notes, reading.count, c.bpm) == 0)
            return Fail(c, PlaceOf(ringtone) + ": too long for a WAV file");
        if (reading.format && !options.tempoGiven)
            SayWholeTempo(reading.melody, c.bpm, "the renderer", &c.writing);
    } else if (b.type == OutputType::Format || reading.format || options.transpose) {
        // Transposed notes may lie outside what the dialog's writers index their tables by.
        FormatOptions formatOptions = options.formats;
        formatOptions.bpm = c.bpm;
        formatOptions.lenient = options.lenient;
        std::vector<uint8_t> written;
        if (b.format->write(MelodyToWrite(options, ringtone, reading), formatOptions, &written, &c.writing) &&
            !HasFailure(c.writing) && (c.bytes = Allocate(written.size() + 1, &problem)) != nullptr) {
            std::copy(written.begin(), written.end(), c.bytes);
            c.size = static_cast<DWORD>(written.size());
        } else if (problem.empty()) {
            WriteStandardError(FindingLines(c.writing, ringtone, PlaceOf(ringtone), options.strict));
            return Fail(c, "");
        }
    } else if (forPlayer) {
        // The text as written, its name and, with a tempo given, its b= replaced: the notes that
        // this program's reading skips are the player's to read, at the tempo the text gives it.
        std::string name = NameToWrite(options, ringtone, reading);
        if (!options.player->longestName)
            name = RtttlNameToWrite(std::move(name), options.formats.nameLimit, &c.writing);
        const std::string text = WithNameAndTempo(
            ringtone.text, name, options.tempoGiven && options.tempo != TempoFromText ? options.tempo : 0);
        if ((c.bytes = Allocate(text.size() + 1, &problem)) != nullptr) {
            std::copy(text.begin(), text.end(), c.bytes);
            c.size = static_cast<DWORD>(text.size());
        }
    } else {
        // The dialog's bytes, and what a reading of them would not give back.
        std::string name = NameToWrite(options, ringtone, reading);
        if (b.type == OutputType::Txt)
            SayComposerLosses(reading.notes, static_cast<size_t>(reading.count), &c.writing);
        else if (!options.player || !options.player->longestName)
            name = RtttlNameToWrite(std::move(name), options.formats.nameLimit, &c.writing);
        c.bytes = ProduceFile(b.type, reading.notes, reading.count, c.bpm, name, &c.size, &problem);
    }
    if (b.type != OutputType::Wav && !c.bytes)
        return Fail(c, PlaceOf(ringtone) + ": " + problem);
    // Asked for more than the usual bound, the size is said before the file is written.
    if (samples > static_cast<uint64_t>(DefaultMaxLength) * SampleRate)
        WriteStandardError(PlaceOf(ringtone) + ": note: writing " + Duration(samples) + " of sound, " +
                           std::to_string(b.type == OutputType::Wav ? wavBytes : c.size) + " bytes\n");
    if (b.batch)
        c.base = BaseNameOf(ringtone, reading);
    return true;
}

// Writes the prepared ringtone's file at c.path.
void Write(const Batch &b, Conversion &c)
{
    const Options &options = b.options;
    const std::string &path = c.path;
    WriteStandardError(FindingLines(c.writing, c.ringtone, path, options.strict));
    if (options.strict && !c.writing.empty()) {
        Fail(c, path + ": not written: --strict takes no change");
        return;
    }
    // A name made from a ringtone's text is never written through a link that anyone who can
    // write to the folder may have planted there. Without --force nothing there is replaced, a
    // link included, so the name is looked at only when its file is refused; -n looks first, so
    // as not to make a file only to throw it away.
    if (b.batch && options.noClobber && GetFileAttributesUtf8(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return;
    if (b.batch && options.force && IsLink(path)) {
        Fail(c, path + LinkRefused);
        return;
    }
    // An RTTTL text for a player in the form it reads; what it cannot keep is told at its place in
    // the file written.
    std::string problem;
    if (b.type == OutputType::Rtx && options.player) {
        Ringtone written;
        written.source = path;
        const WrittenForm form = WrittenForPlayer(options, *options.player, written,
                                                  std::string(reinterpret_cast<const char *>(c.bytes), c.size), false);
        // What the player's form cannot keep is a change like any other a writer says.
        if (options.strict && form.said > 0) {
            Fail(c, path + ": not written: --strict takes no change");
            return;
        }
        const std::string &forPlayer = form.text;
        GlobalFree(c.bytes);
        c.bytes = Allocate(forPlayer.size() + 1, &problem);
        if (!c.bytes) {
            Fail(c, PlaceOf(c.ringtone) + ": " + problem);
            return;
        }
        std::copy(forPlayer.begin(), forPlayer.end(), c.bytes);
        c.size = static_cast<DWORD>(forPlayer.size());
    }
    // The dialog's WAV file is rendered as it is written; any other shape is rendered already.
    const bool wav = b.type == OutputType::Wav && !c.bytes;
    WavJob job{&c.reading, c.bpm};
    FilePiece piece{c.bytes, c.size};
    DWORD code = ERROR_SUCCESS;
    if (!BeginWriting())
        code = ERROR_OPERATION_ABORTED;
    else if (b.toStandardOutput)
        code = wav ? StreamWavFile(c.reading.notes, c.reading.count, c.bpm, c.reading.style,
                                   {IntoStandardOutput, nullptr})
                   : IntoStandardOutput(nullptr, c.bytes, c.size);
    else {
        const FileContent content = wav ? FileContent{WriteWavInto, &job} : FileContent{WritePiecesInto, &piece};
        if (const HANDLE device = b.batch ? INVALID_HANDLE_VALUE : OpenDevice(path); device != INVALID_HANDLE_VALUE) {
            code = content.write(content.context, device);
            CloseHandle(device);
        } else {
            code = WriteFileSafely(path.c_str(), content, options.force, b.batch ? NameRule::Own : NameRule::Followed,
                                   NameCoding::Utf8);
        }
    }
    EndWriting();
    if (code == ERROR_SUCCESS)
        WriteStandardError(b.mismatch);
    if (code == ERROR_OPERATION_ABORTED && Interrupted())
        c.interrupted = true;
    else if (IsClosedPipe(code))
        c.closedPipe = true;
    else if ((code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) && options.noClobber)
        return;
    else if ((code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) && b.batch && IsLink(path))
        Fail(c, path + LinkRefused);
    else if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
        Fail(c, path + ": exists; give --force to replace it");
    else if (code != ERROR_SUCCESS)
        Fail(c, (b.toStandardOutput ? std::string("standard output") : path) + ": " + SystemText(code));
}

// Runs step over every conversion in turn; each one's lines go to it, to be said in input order.
template <typename Step>
void RunInTurn(std::vector<std::unique_ptr<Conversion>> &conversions, const Step &step)
{
    for (size_t i = 0; i < conversions.size() && !Interrupted(); ++i) {
        KeepStandardError(&conversions[i]->messages);
        step(*conversions[i]);
        KeepStandardError(nullptr);
    }
}

// A batch into a folder on several threads, as a stream: the reading thread hands ringtones in,
// up to a window of them at a time, so that memory does not grow with the batch; the job threads
// prepare them, and write each as soon as it has its name. Names are given in input order and each
// ringtone's lines said in input order, so both are the same whatever the jobs. No thread waits
// for a group to end: one long ringtone holds up only the lines after its own.
class JobStream {
public:
    JobStream(const Batch &b, int jobs, size_t window, NameRegistry &names, std::string extension)
        : b(b), window(window), names(names), extension(std::move(extension))
    {
        for (int t = 0; t < jobs; ++t)
            threads.emplace_back([this] { Work(); });
    }
    JobStream(const JobStream &) = delete;
    JobStream &operator=(const JobStream &) = delete;

    // Waits while the window is full.
    void Add(std::unique_ptr<Conversion> conversion)
    {
        std::unique_lock hold(lock);
        while (slots.size() >= window && !Interrupted()) {
            readerWaits = true;
            Wait(space, hold);
            readerWaits = false;
        }
        slots.push_back({std::move(conversion)});
        work.notify_one();
    }

    // Waits for every ringtone handed in; returns how many failed.
    int Finish()
    {
        {
            std::lock_guard hold(lock);
            closing = true;
            work.notify_all();
        }
        for (std::thread &thread : threads)
            thread.join();
        // After an interruption, what the ringtones begun have to say, as it stands.
        for (Slot &slot : slots) {
            WriteStandardError(slot.conversion->messages);
            failed += slot.conversion->failed;
        }
        slots.clear();
        return failed;
    }

private:
    enum class State { Waiting, Preparing, Prepared, Writing, Done };
    struct Slot {
        std::unique_ptr<Conversion> conversion;
        State state = State::Waiting;
    };

    // A signal sets the interruption without a word to the threads: they look now and then.
    static void Wait(std::condition_variable &condition, std::unique_lock<std::mutex> &hold)
    {
        condition.wait_for(hold, std::chrono::milliseconds(50));
    }

    Slot &At(size_t index) { return slots[index - first]; }

    void Work()
    {
        std::unique_lock hold(lock);
        while (!Interrupted()) {
            if (!named.empty()) {
                // Writing first, so that the prepared ones leave the window soonest.
                const size_t index = named.front();
                named.pop_front();
                Run(hold, index, State::Writing, [this](Conversion &c) { Write(b, c); });
                At(index).state = State::Done;
                SayDone();
            } else if (prepareNext < first + slots.size()) {
                const size_t index = prepareNext++;
                ++preparing;
                Run(hold, index, State::Preparing, [this](Conversion &c) { Prepare(b, c); });
                if (--preparing == 0 && closing)
                    work.notify_all(); // nothing more can come to the others
                At(index).state = At(index).conversion->failed ? State::Done : State::Prepared;
                NameInOrder();
                SayDone();
            } else if (closing && preparing == 0) {
                break;
            } else {
                Wait(work, hold);
            }
        }
        work.notify_all();
        space.notify_one();
    }

    // Runs step on the conversion at index without the lock, its lines kept for their turn.
    template <typename Step>
    void Run(std::unique_lock<std::mutex> &hold, size_t index, State state, const Step &step)
    {
        At(index).state = state;
        Conversion &c = *At(index).conversion; // the slot stays in the window until it is done
        hold.unlock();
        KeepStandardError(&c.messages);
        step(c);
        KeepStandardError(nullptr);
        hold.lock();
    }

    // Names every prepared ringtone whose earlier ones all have theirs. The calling thread writes
    // the first named next; only for the others is one woken, since a thread woken for nothing
    // costs a batch of small files more than the lock itself.
    void NameInOrder()
    {
        bool taken = false;
        for (; nameNext < first + slots.size(); ++nameNext) {
            Slot &slot = At(nameNext);
            if (slot.state == State::Waiting || slot.state == State::Preparing)
                break;
            if (slot.state == State::Prepared) {
                slot.conversion->path = b.folder + UniqueFileName(names, slot.conversion->base, extension);
                named.push_back(nameNext);
                if (taken)
                    work.notify_one();
                taken = true;
            }
        }
    }

    // Says the lines of the oldest ringtones that are done, and lets them go.
    void SayDone()
    {
        while (!slots.empty() && slots.front().state == State::Done) {
            WriteStandardError(slots.front().conversion->messages);
            failed += slots.front().conversion->failed;
            slots.pop_front();
            ++first;
            if (readerWaits)
                space.notify_one();
        }
    }

    const Batch &b;
    const size_t window;
    NameRegistry &names;
    const std::string extension;
    std::mutex lock;
    std::condition_variable work, space; // for the job threads, for the reading one
    std::deque<Slot> slots; // the window, oldest first
    size_t first = 0;       // the input index of slots.front()
    size_t prepareNext = 0, nameNext = 0;
    std::deque<size_t> named; // input indices waiting to be written
    int preparing = 0;
    bool closing = false, readerWaits = false;
    int failed = 0;
    std::vector<std::thread> threads;
};

// The cores this process may run on.
int AvailableCores()
{
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace

int ConvertCommand(const Options &options)
{
    const bool toStandardOutput = options.output == "-";
    const DWORD attributes = toStandardOutput ? INVALID_FILE_ATTRIBUTES : GetFileAttributesUtf8(options.output.c_str());
    const bool existingFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    OutputType namedType = OutputType::None;
    const FormatRow *named = toStandardOutput ? nullptr : FormatOfOutput(options.output, &namedType);
    // A folder as users mean one: named so by its separator, or there; a name ending in a type's
    // extension is one file; any other name is a folder when several ringtones may come.
    const bool several = options.inputs.size() > 1 || options.lines;
    const bool batch = !toStandardOutput &&
                       (EndsInSeparator(options.output) || existingFolder || (!named && several));
    const std::string single = toStandardOutput ? std::string("standard output") : options.output;
    if (!batch && options.inputs.size() > 1)
        return UsageError(Command::Convert, single + " takes one ringtone: give a folder (ending in '/') for several");
    OutputType type = options.type;
    const FormatRow *format = options.outputFormat;
    if (!format && !batch && !toStandardOutput) {
        format = named;
        type = namedType;
    }
    if (!format)
        return UsageError(Command::Convert, batch || toStandardOutput
                                                ? "give --type wav, rtx, txt, midi, imelody, ott or ott-hex for this output"
                                                : "'" + options.output +
                                                      "' does not end in .wav, .rtx, .txt, .mid, .imy or .ott: give --type");
    if (options.player && type != OutputType::Rtx)
        return UsageError(Command::Convert, "--for writes RTTTL text: give --type rtx");
    std::string folder = options.output;
    while (batch && folder.size() > 1 && EndsInSeparator(folder))
        folder.pop_back();
    const DWORD folderAttributes = batch ? GetFileAttributesUtf8(folder.c_str()) : INVALID_FILE_ATTRIBUTES;
    if (batch && folderAttributes != INVALID_FILE_ATTRIBUTES && !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return UsageError(Command::Convert, folder + ": is a file; several ringtones need a folder");

    Batch b{options, type, format, batch, toStandardOutput, folder + "/",
            batch ? std::string() : TypeAgainstExtension(options.output, options.outputFormat, named)};
    // Rendering is the work that several jobs share out; a text file costs the disk more than the
    // processor, and there threads only add their cost.
    const int jobs = options.jobs > 0 ? options.jobs : type == OutputType::Wav ? AvailableCores() : 1;
    // One job converts one ringtone at a time, saying its lines as it goes; one file waits for the
    // end of its input, so that a second ringtone there writes nothing.
    const size_t group = batch ? 1 : 2;
    std::vector<std::unique_ptr<Conversion>> conversions;
    int unreadable = 0, failed = 0;
    size_t seen = 0;
    bool noFolder = false, tooMany = false;
    NameRegistry names;
    WatchInterruptions();
    // Several jobs into a folder stream, a window of a few ringtones a job: enough to keep every
    // job busy, few enough that memory does not grow with the batch. One file, standard output
    // and one job take one ringtone at a time on this thread.
    std::unique_ptr<JobStream> stream;
    if (batch && jobs > 1)
        stream = std::make_unique<JobStream>(b, jobs, static_cast<size_t>(jobs) * 16, names, ExtensionOf(*format));
    const auto convert = [&] {
        RunInTurn(conversions, [&](Conversion &c) { Prepare(b, c); });
        for (auto &c : conversions)
            if (!c->failed)
                c->path = toStandardOutput ? "-"
                          : batch ? b.folder + UniqueFileName(names, c->base, ExtensionOf(*format))
                                  : options.output;
        RunInTurn(conversions, [&](Conversion &c) {
            if (!c.failed)
                Write(b, c);
        });
        bool closedPipe = false;
        for (auto &c : conversions) {
            WriteStandardError(c->messages);
            failed += c->failed;
            closedPipe |= c->closedPipe;
        }
        conversions.clear();
        return closedPipe;
    };
    // A folder's batch may be long: a line of progress on a terminal.
    StartProgress(options, batch);
    ForEachRingtone(options, &unreadable, [&](Ringtone &&ringtone) {
        if (Interrupted())
            return false;
        AdvanceProgress(ringtone.text.size() + 1);
        if (!batch && seen == 1) {
            tooMany = true;
            return false;
        }
        if (seen++ == 0 && batch && folderAttributes == INVALID_FILE_ATTRIBUTES &&
            !CreateDirectoryUtf8(folder.c_str()) && GetLastError() != ERROR_ALREADY_EXISTS) {
            Complain(options.output + ": " + SystemText(GetLastError()));
            noFolder = true;
            return false;
        }
        auto conversion = std::make_unique<Conversion>();
        conversion->ringtone = std::move(ringtone);
        if (stream) {
            stream->Add(std::move(conversion));
            return true;
        }
        conversions.push_back(std::move(conversion));
        if (conversions.size() >= group)
            convert();
        return true;
    });
    if (stream)
        failed += stream->Finish();
    EndProgress();
    if (noFolder)
        return ExitFailure;
    if (tooMany)
        return UsageError(Command::Convert,
                          single + " takes one ringtone, the input holds several: give a folder (ending in '/') for them");
    // A reader that has gone wants no more: the program ends without a word, as a pipe's signal
    // ends the system's own tools. Only one file, never a folder's, is written to a pipe.
    if (convert())
        return ExitClosedPipe;
    if (Interrupted())
        return InterruptedStatus();
    if (seen == 0 && unreadable == 0 && failed == 0) {
        Complain("no ringtone in the input");
        return ExitFailure;
    }
    return ExitStatusOf(unreadable, failed);
}
