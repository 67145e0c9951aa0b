// The one dialog of the program, and the process-wide records that start-up sets.
#pragma once

#include "win32.h"

// The instance handle kept at start-up: images and the hand cursor load from its resources.
extern HINSTANCE Instance;

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
