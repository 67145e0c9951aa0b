#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32.h"

struct LayerMessageBoxCall {
    HWND owner;
    std::string text;
    std::string caption;
    UINT style;
};

// While an answer is set, MessageBoxA shows nothing: it records the call and returns
// answer(call). An empty function restores real boxes. Setting an answer clears the record.
void LayerAnswerMessageBoxes(std::function<int(const LayerMessageBoxCall &)> answer);
const std::vector<LayerMessageBoxCall> &LayerMessageBoxCalls(void);

// Dispatches the posted messages that are waiting, as a modal loop would, for tests without one.
void LayerProcessPostedMessages(void);
// Runs the user-interface thread's events until a posted message msg has been dispatched, or
// timeoutMs have passed; true when it was dispatched.
bool LayerWaitForPostedMessage(UINT msg, int timeoutMs);

// How often MessageBeep has sounded since the process started.
int LayerBeepCount(void);
// The cursor that the default handling of WM_SETCURSOR last showed.
HCURSOR LayerShownCursor(void);
