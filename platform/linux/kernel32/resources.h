// The program's compiled resources, as the resource script describes them. The table is generated
// from app/zelvan.rc by tools/rc at build time; a program or test without it has no resources.
#pragma once

#include "win32.h"

// Resource types, by their Win32 numbers. Data are in the Win32 resource formats: a dialog is a
// classic DLGTEMPLATE, a bitmap a DIB without its file header, an icon or cursor group a directory
// of image resources of type RT_ICON or RT_CURSOR (a cursor image starts with its hotspot).
enum : WORD {
    RT_CURSOR_NUMBER = 1,
    RT_BITMAP_NUMBER = 2,
    RT_ICON_NUMBER = 3,
    RT_DIALOG_NUMBER = 5,
    RT_GROUP_CURSOR_NUMBER = 12,
    RT_GROUP_ICON_NUMBER = 14,
};

struct LayerResource {
    WORD type;
    WORD id;
    const BYTE *data;
    DWORD size;
};

// The resource of that type and number, or null.
const LayerResource *LayerFindResource(WORD type, WORD id);
