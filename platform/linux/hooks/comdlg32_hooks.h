#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32.h"

// What a save dialog showed when it asked for an answer.
struct LayerSaveDialogCall {
    HWND owner;
    std::string title;
    std::vector<std::string> labels;   // the types of lpstrFilter, in order
    std::vector<std::string> patterns;
    DWORD filterIndex;  // the type selected when the dialog asked, 1-based
    std::string folder; // the folder it showed
    std::string name;   // the proposed name, without its folder
    DWORD flags;
    int attempt;        // 1; then 2, 3, ... each time the dialog refused an answer and stayed open
};

struct LayerSaveDialogAnswer {
    bool cancel;
    std::string path;  // as typed: a name without a leading '/' is taken in the shown folder
    DWORD filterIndex; // the type chosen, 1-based
    DWORD failure = 0; // with cancel: the extended error of a dialog that failed instead
};

inline LayerSaveDialogAnswer LayerSaveAs(std::string path, DWORD filterIndex)
{
    return {false, std::move(path), filterIndex};
}
inline LayerSaveDialogAnswer LayerCancelSave(void) { return {true, {}, 0}; }
// The dialog fails with extendedError, as Windows' does for a path that its record's buffer cannot
// hold (FNERR_BUFFERTOOSMALL, the size that path needs then written over the buffer's first bytes).
inline LayerSaveDialogAnswer LayerFailSave(DWORD extendedError, std::string path = {})
{
    return {true, std::move(path), 0, extendedError};
}

// While an answer is set, GetSaveFileNameA shows nothing: it records each call and takes
// answer(call) as what the user chose, then checks the choice as the dialog does (the nMaxFile
// limit, OFN_PATHMUSTEXIST, OFN_OVERWRITEPROMPT through MessageBoxA, so its question is answered by
// the message-box hook) and fills the record the same way. A choice that the dialog refuses makes
// it ask again with the next attempt number. An empty function restores the real dialog. Setting
// an answer clears the record.
void LayerAnswerSaveDialogs(std::function<LayerSaveDialogAnswer(const LayerSaveDialogCall &)> answer);
const std::vector<LayerSaveDialogCall> &LayerSaveDialogCalls(void);
