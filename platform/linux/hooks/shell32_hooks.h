#pragma once

#include <functional>
#include <string>

#include "win32.h"

struct LayerShellExecuteCall {
    HWND owner;
    std::string operation, file, parameters, directory;
    INT show;
};

// While set, ShellExecuteA starts nothing and returns result(call); an empty function restores it.
void LayerScriptShellExecute(std::function<INT_PTR(const LayerShellExecuteCall &)> result);
