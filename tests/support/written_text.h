// What a text writer makes of a ringtone typed into a text box.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/dialog_export_buffer.h"
#include "support/text_box.h"

// The text that writer makes of ringtone at tempoIndex, or "(null)"; the writer's block, which it
// must also have left in ExportBuffer, is released.
inline std::string WrittenText(char *(*writer)(HWND, int), TestTextBox &box, const std::string &ringtone,
                               int tempoIndex)
{
    char *text = writer(box.With(ringtone), tempoIndex);
    EXPECT_EQ(text, ExportBuffer);
    if (!text)
        return "(null)";
    std::string result = text;
    GlobalFree(text);
    return result;
}
