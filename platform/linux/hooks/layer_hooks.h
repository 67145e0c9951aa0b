// Test hooks of the Linux layer: ways for tests to answer what a user would answer, and to make
// the platform fail where a real machine rarely does. Only tests call these; the program never
// does. One header per library of the layer.
#pragma once

#include "hooks/gdi32_hooks.h"
#include "hooks/kernel32_hooks.h"
#include "hooks/user32_hooks.h"
#include "hooks/shell32_hooks.h"
#include "hooks/winmm_hooks.h"
#include "hooks/comdlg32_hooks.h"
