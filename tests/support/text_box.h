// A ringtone text box as the dialog has it: a multi-line edit control inside a parent window, made
// with plain Win32 calls so that the same tests run against the layer and the real API.
#pragma once

#include <string>

#include "win32.h"

struct TestTextBox {
    HWND parent = nullptr;
    HWND edit = nullptr;

    TestTextBox()
    {
        parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
        edit = CreateWindowExA(0, "Edit", "", WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 200, 200, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(103)), nullptr, nullptr);
    }
    ~TestTextBox() { DestroyWindow(parent); }
    TestTextBox(const TestTextBox &) = delete;
    TestTextBox &operator=(const TestTextBox &) = delete;

    HWND With(const std::string &text)
    {
        SetWindowTextA(edit, text.c_str());
        return edit;
    }
};
