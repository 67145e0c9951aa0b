// The main dialog as the export command sees it, for the Linux tests: a plain window with the
// controls that the command and playback touch, a scripted wave-out device, answered boxes and a
// scratch folder. The device's done messages are handed to PlaybackDone as the dialog procedure
// would hand them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/resource.h"
#include "app/dialog_export.h"
#include "hooks/layer_hooks.h"
#include "app/dialog_playback.h"
#include "app/dialog_renderer.h"
#include "app/dialog_sine_table.h"
#include "support/scratch_folder.h"

class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SineTable)
            BuildSineTable();
        LayerAnswerMessageBoxes([this](const LayerMessageBoxCall &box) { return boxAnswer(box); });
        LayerScriptWaveOutDevices({WAVE_FORMAT_2M08});
        FindWaveOutDevice();
        dialog = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
        play = Child("Button", 0, IDC_PLAY);
        stop = Child("Button", WS_DISABLED, IDC_STOP);
        text = Child("Edit", ES_MULTILINE, IDC_RINGTONE);
        tempo = Child("ComboBox", CBS_DROPDOWNLIST, IDC_TEMPO);
        for (int i = 0; i < 16; ++i)
            SendMessageA(tempo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("bpm"));
        SendMessageA(tempo, CB_SETCURSEL, 10, 0);
        FillPcmFormat();
        // The name buffer outlives dialogs, as it does in the program; each test starts afresh.
        std::memset(ExportFileName, 0, sizeof ExportFileName);
        InitExportDialog(dialog);
        liveBefore = LayerLiveAllocations();
    }
    void TearDown() override
    {
        TearDownPlayback();
        DestroyWindow(dialog);
        LayerAnswerSaveDialogs(nullptr);
        LayerAnswerMessageBoxes(nullptr);
        LayerFailFileWrite(0, ERROR_SUCCESS);
        LayerShortenFileWrite(0, 0);
        LayerFailAllocation(0);
        LayerUseAlsaWaveOut();
    }

    HWND Child(const char *windowClass, DWORD style, int id)
    {
        return CreateWindowExA(0, windowClass, "", WS_CHILD | style, 0, 0, 20, 20, dialog,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }

    // The save dialog answers path (in the scratch folder unless absolute) and type once; asked
    // again after a refusal, it cancels.
    void AnswerSave(const std::string &path, DWORD type)
    {
        LayerAnswerSaveDialogs([path, type](const LayerSaveDialogCall &call) {
            return call.attempt == 1 ? LayerSaveAs(path, type) : LayerCancelSave();
        });
    }
    // Exports ringtone as path and type through the command, at the tempo index.
    void Export(const std::string &ringtone, const std::string &path, DWORD type, int tempoIndex = 10)
    {
        SetWindowTextA(text, ringtone.c_str());
        SendMessageA(tempo, CB_SETCURSEL, tempoIndex, 0);
        AnswerSave(path[0] == '/' ? path : scratch.Path(path), type);
        ExportCommand(dialog);
    }

    // Hands every done message posted since the last call to PlaybackDone.
    void DeliverDoneMessages()
    {
        const std::vector<LayerWaveOutNotice> notices = LayerWaveOutNotices();
        for (; delivered < notices.size(); ++delivered)
            if (notices[delivered].message == MM_WOM_DONE)
                PlaybackDone(dialog, notices[delivered].wParam, notices[delivered].lParam);
    }
    // Waits until doneCount done messages have been posted in all; false when they do not come.
    bool WaitForDoneMessages(size_t doneCount)
    {
        for (;;) {
            const std::vector<LayerWaveOutNotice> notices = LayerWaveOutNotices();
            size_t done = 0;
            for (const LayerWaveOutNotice &notice : notices)
                done += notice.message == MM_WOM_DONE;
            if (done >= doneCount)
                return true;
            if (!LayerWaitWaveOutNotices(notices.size() + 1))
                return false;
        }
    }
    void ExpectButtons(bool playEnabled, bool stopEnabled)
    {
        EXPECT_EQ(IsWindowEnabled(play) != FALSE, playEnabled);
        EXPECT_EQ(IsWindowEnabled(stop) != FALSE, stopEnabled);
    }
    int WaveOutCallCount(LayerWaveOutCall which)
    {
        int count = 0;
        for (const LayerWaveOutCallRecord &call : LayerWaveOutCalls())
            count += call.call == which;
        return count;
    }
    // The boxes shown since the answers were set, questions left out.
    std::vector<LayerMessageBoxCall> Reports()
    {
        std::vector<LayerMessageBoxCall> reports;
        for (const LayerMessageBoxCall &box : LayerMessageBoxCalls())
            if (!(box.style & MB_YESNO))
                reports.push_back(box);
        return reports;
    }
    void ClearBoxes()
    {
        LayerAnswerMessageBoxes([this](const LayerMessageBoxCall &box) { return boxAnswer(box); });
    }
    std::vector<std::string> BoxCaptions()
    {
        std::vector<std::string> captions;
        for (const LayerMessageBoxCall &box : LayerMessageBoxCalls())
            captions.push_back(box.caption);
        return captions;
    }
    // The samples that the renderer makes of ringtone, rendered apart from any export.
    std::string Rendered(const std::string &ringtone, int tempoIndex = 10)
    {
        const WAVEHDR saved = PlaybackHeader;
        SetWindowTextA(text, ringtone.c_str());
        std::string samples;
        if (RenderRingtone(text, tempoIndex))
            samples.assign(PlaybackHeader.lpData, PlaybackHeader.dwBufferLength);
        GlobalFree(PlaybackHeader.lpData);
        PlaybackHeader = saved;
        return samples;
    }

    // Questions (whether to replace a file) are answered Yes, other boxes OK.
    std::function<int(const LayerMessageBoxCall &)> boxAnswer = [](const LayerMessageBoxCall &box) {
        return (box.style & MB_YESNO) ? IDYES : IDOK;
    };
    HWND dialog = nullptr, play = nullptr, stop = nullptr, text = nullptr, tempo = nullptr;
    int liveBefore = 0;
    size_t delivered = 0;
    ScratchFolder scratch;
};

inline const char NoDataText[] = "There are no data for export. Check up the ringtone text.";
