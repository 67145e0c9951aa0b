/*
 * Measures, copies and compares byte strings for the Win32 string calls, working on single bytes
 * without regard to locale or multi-byte characters.
 */
#include <cstring>

#include "win32.h"

int lstrlenA(LPCSTR lpString) { return lpString ? static_cast<int>(std::strlen(lpString)) : 0; }

LPSTR lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength)
{
    if (!lpString1 || !lpString2 || iMaxLength <= 0)
        return nullptr;
    int i = 0;
    // Stops one short of iMaxLength to leave room for the null: with 4, "abcdef" becomes "abc";
    // with 1, the result is empty.
    for (; i < iMaxLength - 1 && lpString2[i]; ++i)
        lpString1[i] = lpString2[i];
    lpString1[i] = '\0';
    return lpString1;
}

static unsigned char FoldCase(unsigned char c, bool ignoreCase)
{
    // Only ASCII letters fold, so the bytes of a UTF-8 sequence compare by value.
    return ignoreCase && c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

int CompareStringA(LCID, DWORD dwCmpFlags, LPCSTR lpString1, int cchCount1, LPCSTR lpString2, int cchCount2)
{
    if (!lpString1 || !lpString2 || cchCount1 < -1 || cchCount2 < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A count of -1 means null-terminated; an explicit count is taken as given, nulls included.
    const size_t length1 = cchCount1 < 0 ? std::strlen(lpString1) : static_cast<size_t>(cchCount1);
    const size_t length2 = cchCount2 < 0 ? std::strlen(lpString2) : static_cast<size_t>(cchCount2);
    const bool ignoreCase = dwCmpFlags & NORM_IGNORECASE;
    for (size_t i = 0; i < length1 && i < length2; ++i) {
        const unsigned char a = FoldCase(static_cast<unsigned char>(lpString1[i]), ignoreCase);
        const unsigned char b = FoldCase(static_cast<unsigned char>(lpString2[i]), ignoreCase);
        if (a != b)
            return a < b ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    }
    if (length1 == length2)
        return CSTR_EQUAL;
    // One string is a prefix of the other here, and the shorter sorts first.
    return length1 < length2 ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}
