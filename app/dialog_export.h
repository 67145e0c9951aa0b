// The Export... command: the save dialog, the content of the chosen type and the file.
#pragma once

#include "win32.h"

// The save dialog's name buffer. The dialog is told it holds 256 bytes; the four after those are
// room for the extension that the command appends to a name that the dialog returned at full length.
constexpr DWORD ExportNameLimit = 256;
extern char ExportFileName[ExportNameLimit + 4];
// The save dialog's record, kept between exports so each dialog opens with the last path and type.
extern OPENFILENAMEA ExportDialogRecord;
// The three file types: label and pattern of each, each zero-terminated, and a final zero.
extern const char ExportFilter[];

// Fills ExportDialogRecord once, with dialog as the save dialog's owner.
void InitExportDialog(HWND dialog);
// WM_COMMAND 104 of the main dialog. Every outcome is the file written, a box, or, when the user
// cancels, nothing.
void ExportCommand(HWND dialog);
// Writes text without its terminating zero as the file fileName; failures show their box.
void WriteTextFile(HWND owner, LPCSTR fileName, LPCSTR text);
