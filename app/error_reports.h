// Fixed memory blocks that report their own failure, and the two error boxes for platform failures.
#pragma once

#include "win32.h"

// A fixed block of byteCount bytes, not cleared, or null after a "System error" box owned by owner.
void *AllocateOrReport(HWND owner, DWORD byteCount);
// "System error" box with the system's text for the calling thread's last error.
void ReportSystemError(HWND owner);
// "Multimedia error" box with the wave-out driver's text for code.
void ReportMultimediaError(HWND owner, MMRESULT code);
