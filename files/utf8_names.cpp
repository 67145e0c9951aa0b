#include "files/utf8_names.h"

#include <string>

namespace {

using WideName = std::basic_string<WCHAR>;

// The name in UTF-16; false for a name that is not UTF-8.
bool Widened(LPCSTR name, WideName *wide)
{
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
    if (units <= 0)
        return false;
    wide->resize(static_cast<size_t>(units));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide->data(), units) == units;
}

} // namespace

HANDLE CreateFileUtf8(LPCSTR name, DWORD access, DWORD share, DWORD disposition)
{
    WideName wide;
    return Widened(name, &wide)
               ? CreateFileW(wide.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)
               : CreateFileA(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD GetFileAttributesUtf8(LPCSTR name)
{
    WideName wide;
    return Widened(name, &wide) ? GetFileAttributesW(wide.c_str()) : GetFileAttributesA(name);
}

BOOL DeleteFileUtf8(LPCSTR name)
{
    WideName wide;
    return Widened(name, &wide) ? DeleteFileW(wide.c_str()) : DeleteFileA(name);
}

#ifdef _WIN32
BOOL SetFileAttributesUtf8(LPCSTR name, DWORD attributes)
{
    WideName wide;
    return Widened(name, &wide) ? SetFileAttributesW(wide.c_str(), attributes) : SetFileAttributesA(name, attributes);
}

BOOL NameIsFreeUtf8(LPCSTR name)
{
    WideName wide;
    const HANDLE file =
        Widened(name, &wide)
            ? CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr)
            : CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(file);
    return TRUE;
}
#endif

BOOL MoveFileExUtf8(LPCSTR from, LPCSTR to, DWORD flags)
{
    WideName wideFrom, wideTo;
    return Widened(from, &wideFrom) && Widened(to, &wideTo) ? MoveFileExW(wideFrom.c_str(), wideTo.c_str(), flags)
                                                            : MoveFileExA(from, to, flags);
}

BOOL ReplaceFileUtf8(LPCSTR replaced, LPCSTR replacement)
{
    WideName wideReplaced, wideReplacement;
    return Widened(replaced, &wideReplaced) && Widened(replacement, &wideReplacement)
               ? ReplaceFileW(wideReplaced.c_str(), wideReplacement.c_str(), nullptr, 0, nullptr, nullptr)
               : ReplaceFileA(replaced, replacement, nullptr, 0, nullptr, nullptr);
}

BOOL CreateDirectoryUtf8(LPCSTR name)
{
    WideName wide;
    return Widened(name, &wide) ? CreateDirectoryW(wide.c_str(), nullptr) : CreateDirectoryA(name, nullptr);
}

DWORD FinalPathUtf8(HANDLE file, LPSTR path, DWORD size)
{
    using FinalPathCall = DWORD(WINAPI *)(HANDLE, LPWSTR, DWORD, DWORD);
    const auto finalPath = reinterpret_cast<FinalPathCall>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleW")));
    WCHAR wide[MAX_PATH + 8];
    const DWORD units = finalPath ? finalPath(file, wide, MAX_PATH + 8, 0) : 0;
    if (units == 0 || units >= MAX_PATH + 8)
        return 0;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, path, static_cast<int>(size), nullptr, nullptr);
    return bytes > 0 ? static_cast<DWORD>(bytes - 1) : 0;
}

int NameLengthUtf8(LPCSTR name)
{
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
    return units > 0 ? units - 1 : lstrlenA(name);
}
