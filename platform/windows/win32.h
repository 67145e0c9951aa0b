// The Win32 API as the system sees it: on Windows, the system's own headers.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mmsystem.h>
#include <commdlg.h>
#include <cderr.h>
#include <shellapi.h>
