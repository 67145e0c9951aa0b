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
