// The save dialog over Qt's own file dialog (not the desktop's, so it behaves the same everywhere).
// The dialog's answer, and an answer that a test gives through the hook, go through the same
// checks and fill the record the same way.
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hooks/comdlg32_hooks.h"
#include "user32/window.h"
#include "win32.h"

static DWORD ExtendedError = CDERR_GENERALCODES;
static std::function<LayerSaveDialogAnswer(const LayerSaveDialogCall &)> Answer;
static std::vector<LayerSaveDialogCall> Calls;

void LayerAnswerSaveDialogs(std::function<LayerSaveDialogAnswer(const LayerSaveDialogCall &)> answer)
{
    Answer = std::move(answer);
    Calls.clear();
}

const std::vector<LayerSaveDialogCall> &LayerSaveDialogCalls(void) { return Calls; }

DWORD CommDlgExtendedError(void) { return ExtendedError; }

struct FileType {
    std::string label, pattern;
};

// lpstrFilter: label and pattern, each zero-terminated, pair after pair, and a final zero.
static std::vector<FileType> ParseFilter(LPCSTR filter)
{
    std::vector<FileType> types;
    while (filter && *filter) {
        FileType type;
        type.label = filter;
        filter += type.label.size() + 1;
        type.pattern = filter;
        filter += type.pattern.size() + 1;
        types.push_back(std::move(type));
        if (types.back().pattern.empty())
            break;
    }
    return types;
}

static size_t NameOffset(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// The offset of the name's extension: after the name's last dot; 0 for a name that ends in its
// dot; the terminating zero for a name without one.
static size_t ExtensionOffset(const std::string &path)
{
    const size_t name = NameOffset(path);
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < name)
        return path.size();
    return dot + 1 == path.size() ? 0 : dot + 1;
}

static bool Exists(const std::string &path) { return QFileInfo::exists(QString::fromStdString(path)); }

static std::string Title(const OPENFILENAMEA *ofn) { return ofn->lpstrTitle ? ofn->lpstrTitle : "Save As"; }

// What the dialog checks before it lets a choice through. A refusal has said why in a box; the
// dialog then stays open for another choice. path gets the default extension where one is due.
static bool AcceptChoice(const OPENFILENAMEA *ofn, std::string &path)
{
    const std::string title = Title(ofn);
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt && ExtensionOffset(path) == path.size())
        path += std::string(".") + ofn->lpstrDefExt;
    // The name must fit the caller's buffer whole: a shortened name would be another file.
    if (path.size() + 1 > ofn->nMaxFile) {
        MessageBoxA(ofn->hwndOwner, (path + "\nThe file name is too long. Choose a shorter name.").c_str(),
                    title.c_str(), MB_OK | MB_ICONWARNING);
        return false;
    }
    const std::string folder = path.substr(0, NameOffset(path));
    if ((ofn->Flags & OFN_PATHMUSTEXIST) && !QFileInfo(QString::fromStdString(folder.empty() ? "." : folder)).isDir()) {
        MessageBoxA(ofn->hwndOwner, (path + "\nThe folder does not exist. Check the path and try again.").c_str(),
                    title.c_str(), MB_OK | MB_ICONWARNING);
        return false;
    }
    if ((ofn->Flags & OFN_OVERWRITEPROMPT) && Exists(path)) {
        const std::string question = path.substr(NameOffset(path)) + " already exists.\nDo you want to replace it?";
        if (MessageBoxA(ofn->hwndOwner, question.c_str(), title.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
    }
    return true;
}

static void StoreChoice(OPENFILENAMEA *ofn, const std::string &path, DWORD filterIndex)
{
    lstrcpynA(ofn->lpstrFile, path.c_str(), static_cast<int>(ofn->nMaxFile));
    ofn->nFileOffset = static_cast<WORD>(NameOffset(path));
    ofn->nFileExtension = static_cast<WORD>(ExtensionOffset(path));
    ofn->nFilterIndex = filterIndex;
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0)
        lstrcpynA(ofn->lpstrFileTitle, path.c_str() + ofn->nFileOffset, static_cast<int>(ofn->nMaxFileTitle));
}

// The folder and name that the dialog proposes: lpstrFile's, else lpstrInitialDir or the current
// folder with an empty name.
static void Proposal(const OPENFILENAMEA *ofn, std::string &folder, std::string &name)
{
    const std::string file = ofn->lpstrFile ? ofn->lpstrFile : "";
    const size_t offset = NameOffset(file);
    name = file.substr(offset);
    folder = file.substr(0, offset);
    if (folder.empty() || folder[0] != '/') {
        const QString base = ofn->lpstrInitialDir ? QString::fromUtf8(ofn->lpstrInitialDir) : QDir::currentPath();
        folder = QDir(base).absoluteFilePath(QString::fromStdString(folder)).toStdString();
    }
    folder = QDir::cleanPath(QString::fromStdString(folder)).toStdString();
}

static DWORD ClampIndex(DWORD index, size_t typeCount)
{
    return index >= 1 && index <= typeCount ? index : 1;
}

static BOOL AnswerFromHook(OPENFILENAMEA *ofn, const std::vector<FileType> &types)
{
    LayerSaveDialogCall call{ofn->hwndOwner, Title(ofn), {}, {}, ClampIndex(ofn->nFilterIndex, types.size()),
                             {}, {}, ofn->Flags, 0};
    for (const FileType &type : types) {
        call.labels.push_back(type.label);
        call.patterns.push_back(type.pattern);
    }
    Proposal(ofn, call.folder, call.name);
    // A test that never settles on an acceptable answer ends as a cancel, not as a hung run.
    for (call.attempt = 1; call.attempt <= 100; ++call.attempt) {
        Calls.push_back(call);
        const LayerSaveDialogAnswer answer = Answer(call);
        if (answer.cancel && answer.failure == FNERR_BUFFERTOOSMALL && ofn->nMaxFile >= 2) {
            const WORD needed = static_cast<WORD>(std::min<size_t>(answer.path.size() + 1, 0xFFFF));
            std::memcpy(ofn->lpstrFile, &needed, sizeof needed);
        }
        ExtendedError = answer.failure;
        if (answer.cancel)
            return FALSE;
        std::string path =
            QDir::cleanPath(QDir(QString::fromStdString(call.folder)).absoluteFilePath(QString::fromStdString(answer.path)))
                .toStdString();
        // A trailing dot is part of the name the user typed; the path cleaning keeps it.
        call.filterIndex = ClampIndex(answer.filterIndex, types.size());
        if (QFileInfo(QString::fromStdString(path)).isDir()) {
            call.folder = path; // the dialog opens a folder that is named instead of a file
            call.name.clear();
            continue;
        }
        if (AcceptChoice(ofn, path)) {
            StoreChoice(ofn, path, call.filterIndex);
            return TRUE;
        }
        call.name = path.substr(NameOffset(path));
    }
    return FALSE;
}

namespace {

// Icons and type names by a file's kind and name alone. Qt's own provider reads a file whose name
// does not tell its type, to guess it from the contents: that waits forever on some files of /proc
// (and takes kernel messages from /proc/kmsg), and a dialog that browses must never wait on one.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo &info) const override
    {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QFileIconProvider::type(info);
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
};

// Qt's dialog with the checks of AcceptChoice at the moment the user accepts, so that a refused
// name keeps the dialog open with the name in place.
class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget *parent, const OPENFILENAMEA *record) : QFileDialog(parent), ofn(record) {}

    std::string chosen;

protected:
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.isEmpty() || QFileInfo(files.first()).isDir()) {
            QFileDialog::accept(); // nothing to check: Qt opens the folder or does nothing
            return;
        }
        std::string path = files.first().toStdString();
        if (!AcceptChoice(ofn, path))
            return;
        chosen = path;
        QFileDialog::accept();
    }

private:
    const OPENFILENAMEA *ofn;
};

} // namespace

static BOOL AnswerFromDialog(OPENFILENAMEA *ofn, const std::vector<FileType> &types)
{
    const LayerWindow *owner = LayerFindWindow(ofn->hwndOwner);
    NameOnlyIconProvider icons; // outlives the dialog, whose model uses it to the end
    SaveDialog dialog(owner ? owner->widget.data() : nullptr, ofn);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    // The overwrite question is AcceptChoice's, asked through MessageBoxA like every other box.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(QString::fromStdString(Title(ofn)));
    // Qt reads a filter's patterns from its last parentheses, and separates patterns by spaces.
    QStringList filters;
    for (const FileType &type : types)
        filters << QString::fromStdString(type.label) + " (" + QString::fromStdString(type.pattern).replace(';', ' ') +
                       ")";
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters[static_cast<int>(ClampIndex(ofn->nFilterIndex, types.size())) - 1]);
    std::string folder, name;
    Proposal(ofn, folder, name);
    dialog.setDirectory(QString::fromStdString(folder));
    dialog.selectFile(QString::fromStdString(name));
    if (dialog.exec() != QDialog::Accepted || dialog.chosen.empty())
        return FALSE;
    // With the patterns hidden, Qt names the selected type by its label alone.
    const QString selected = dialog.selectedNameFilter();
    DWORD index = 1;
    for (size_t i = 0; i < types.size(); ++i)
        if (selected == filters[static_cast<int>(i)] || selected == QString::fromStdString(types[i].label))
            index = static_cast<DWORD>(i + 1);
    StoreChoice(ofn, dialog.chosen, index);
    return TRUE;
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA lpofn)
{
    ExtendedError = CDERR_GENERALCODES;
    if (!lpofn || lpofn->lStructSize < OPENFILENAME_SIZE_VERSION_400A) {
        ExtendedError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!lpofn->lpstrFile || lpofn->nMaxFile == 0) {
        ExtendedError = CDERR_INITIALIZATION;
        return FALSE;
    }
    const std::vector<FileType> types = ParseFilter(lpofn->lpstrFilter);
    if (Answer)
        return AnswerFromHook(lpofn, types);
    LayerEnsureApplication();
    return AnswerFromDialog(lpofn, types);
}
