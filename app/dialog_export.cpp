#include "app/dialog_export.h"

#include <array>

#include "app/resource.h"
#include "app/dialog_composer_writer.h"
#include "app/dialog_export_buffer.h"
#include "app/dialog_export_file.h"
#include "app/dialog_rtx_writer.h"
#include "app/dialog_wav_file.h"
#include "app/error_reports.h"
#include "notation/music_tables.h"
#include "app/dialog_playback.h"
#include "app/dialog_renderer.h"

char ExportFileName[ExportNameLimit + 4];
OPENFILENAMEA ExportDialogRecord;

const char ExportFilter[] = "Extended Ringtone Format (.rtx)\0*.rtx\0"
                            "Zeltone Text (.txt)\0*.txt\0"
                            "Waveform Audio (.wav)\0*.wav\0";

struct ExportType {
    const char *compared; // the extension as the save dialog reports it, without the dot
    const char *appended;
};
// By nFilterIndex - 1.
static constexpr std::array<ExportType, 3> ExportTypes{{
    {"rtx", ".rtx"},
    {"txt", ".txt"},
    {"wav", ".wav"},
}};

static const char ExportTitle[] = "Export ringtone to...";

void InitExportDialog(HWND dialog)
{
    ExportDialogRecord = OPENFILENAMEA{};
    // The record as the earliest platform versions know it, without the three fields added later.
    ExportDialogRecord.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ExportDialogRecord.hwndOwner = dialog;
    ExportDialogRecord.lpstrFilter = ExportFilter;
    ExportDialogRecord.nFilterIndex = 1;
    ExportDialogRecord.lpstrFile = ExportFileName;
    ExportDialogRecord.nMaxFile = ExportNameLimit;
    ExportDialogRecord.lpstrTitle = ExportTitle;
    ExportDialogRecord.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
}

void WriteTextFile(HWND owner, LPCSTR fileName, LPCSTR text)
{
    const FilePiece pieces[] = {{text, static_cast<DWORD>(lstrlenA(text))}};
    WriteExportFile(owner, fileName, pieces);
}

// Appends the type's extension unless the name already ends in it, without regard to case. The
// save dialog asked before replacing the file that it returned, but not for the name that only the
// extension completes: that file is replaced only after a Yes. False when the user answers No.
static bool CompleteFileName(HWND dialog, const ExportType &type)
{
    const int length = lstrlenA(ExportFileName);
    const int extension = ExportDialogRecord.nFileExtension <= length ? ExportDialogRecord.nFileExtension : length;
    if (CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, ExportFileName + extension, -1, type.compared, -1) ==
        CSTR_EQUAL)
        return true;
    lstrcpynA(ExportFileName + length, type.appended, static_cast<int>(sizeof ExportFileName) - length);
    if (GetFileAttributesA(ExportFileName) == INVALID_FILE_ATTRIBUTES)
        return true;
    char question[sizeof ExportFileName + 64];
    wsprintfA(question, "%s already exists.\nDo you want to replace it?", ExportFileName);
    return MessageBoxA(dialog, question, ExportTitle, MB_YESNO | MB_ICONWARNING) == IDYES;
}

// Renders the samples and writes them. True when the command has said all it has to say. A playback that the command has just reset may still have
// its done message pending, and the done handling reads the header of that message, which is
// PlaybackHeader: the render borrows the header, and the stopped playback's header is put back
// afterwards, so the done handling finds and frees its own buffer and this one is freed here, each
// exactly once. If the done message came through meanwhile (a box's modal loop delivers it), the
// playback has let go and the header is left empty.
// A ringtone too long for the sound buffer has had its own box, which says why there is no file.
static bool ExportWav(HWND dialog, HWND textBox, int tempoIndex)
{
    const WAVEHDR stopped = PlaybackHeader;
    bool tooLong = false;
    if (!RenderRingtone(textBox, tempoIndex, &tooLong)) {
        PlaybackHeader = PlaybackDevice ? stopped : WAVEHDR{};
        return tooLong;
    }
    WriteWavFile(dialog, ExportFileName);
    GlobalFree(PlaybackHeader.lpData);
    PlaybackHeader = PlaybackDevice ? stopped : WAVEHDR{};
    return true;
}

static bool ExportText(HWND dialog, LPCSTR text)
{
    if (!text)
        return false;
    WriteTextFile(dialog, ExportFileName, text);
    GlobalFree(ExportBuffer);
    ExportBuffer = nullptr;
    return true;
}

// The save dialog says why it failed only through its extended error: a path longer than the name
// buffer or a name it cannot take has the system's text for that; any other failure names its code.
static void ReportSaveDialogFailure(HWND dialog, DWORD failure)
{
    switch (failure) {
    case FNERR_BUFFERTOOSMALL:   SetLastError(ERROR_FILENAME_EXCED_RANGE); break;
    case FNERR_INVALIDFILENAME:  SetLastError(ERROR_INVALID_NAME); break;
    default:                     SetLastError(failure); break;
    }
    ReportSystemError(dialog);
}

// Shows the save dialog. A dialog that fails may have written the size it wanted over the name, so
// the name is put back: the next dialog proposes the last one again. A cancel shows nothing.
static bool AskForFileName(HWND dialog)
{
    char previous[sizeof ExportFileName];
    lstrcpynA(previous, ExportFileName, sizeof previous);
    if (GetSaveFileNameA(&ExportDialogRecord))
        return true;
    const DWORD failure = CommDlgExtendedError();
    lstrcpynA(ExportFileName, previous, sizeof ExportFileName);
    if (failure != 0)
        ReportSaveDialogFailure(dialog, failure);
    return false;
}

void ExportCommand(HWND dialog)
{
    if (!AskForFileName(dialog))
        return;
    // A running playback stops at once; its done message is handled after this command.
    if (WaveOutDeviceCount != 0)
        waveOutReset(PlaybackDevice);
    const DWORD type = ExportDialogRecord.nFilterIndex;
    if (type < 1 || type > ExportTypes.size())
        return;
    if (!CompleteFileName(dialog, ExportTypes[type - 1]))
        return;

    const HWND textBox = GetDlgItem(dialog, IDC_RINGTONE);
    const LRESULT selection = SendDlgItemMessageA(dialog, IDC_TEMPO, CB_GETCURSEL, 0, 0);
    // The list always has a selection; without one the default tempo stands in, as for Play.
    const int tempoIndex =
        selection >= 0 && selection < static_cast<LRESULT>(TempoTable.size()) ? static_cast<int>(selection) : 10;
    bool produced = false;
    switch (type) {
    case 1: produced = ExportText(dialog, BuildRtxText(textBox, tempoIndex)); break;
    case 2: produced = ExportText(dialog, BuildComposerText(textBox, tempoIndex)); break;
    case 3: produced = ExportWav(dialog, textBox, tempoIndex); break;
    }
    if (!produced)
        MessageBoxA(dialog, "There are no data for export. Check up the ringtone text.", "Error", MB_ICONERROR);
}
