// Files that have no name until they are given one (O_TMPFILE), which Linux offers and Win32 does
// not: a file written this way appears whole under its name or not at all, and a failure, an
// interruption or a killed process leaves nothing behind. Linux only; callers fall back to a
// temporary name where a folder's file system makes no such files.
#pragma once

#include "win32.h"

// A new empty file for writing in folder ("" for the current one), without a name: it is gone
// when its handle is closed unless LayerNameFile named it first. INVALID_HANDLE_VALUE with
// ERROR_NOT_SUPPORTED where the file system (or the kernel) makes none, or with the failure's code.
HANDLE LayerCreateUnnamedFile(LPCSTR folder);

// Gives the open file a name, in the same file system, where nothing is: whatever is there, a
// symbolic link included (never followed), refuses it with ERROR_ALREADY_EXISTS.
BOOL LayerNameFile(HANDLE file, LPCSTR name);
