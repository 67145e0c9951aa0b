// The records behind kernel32's handles. Each begins with its kind, so that the calls that take any
// handle (CloseHandle, WaitForSingleObject) can tell a file from an event.
#pragma once

#include <cstdint>

#include "win32.h"

enum class LayerObjectKind : uint32_t { File = 0x656C6946, Event = 0x746E7645 };

struct LayerObject {
    LayerObjectKind kind;
};

// The record of a handle, or null for the null and the invalid handle. A handle is the address of
// the LayerObject part of its record, which derives from it.
inline LayerObject *LayerObjectOf(HANDLE handle)
{
    return handle && handle != INVALID_HANDLE_VALUE ? static_cast<LayerObject *>(handle) : nullptr;
}

// The file record of a standard descriptor (0, 1 or 2), kept for the life of the process; files.cpp.
HANDLE LayerStandardFile(int descriptor);
// The descriptor of an open file's handle, or -1; files.cpp.
int LayerDescriptorOf(HANDLE file);
// CloseHandle of an event; synchronization.cpp.
BOOL LayerCloseEvent(HANDLE event);
