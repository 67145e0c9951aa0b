#include "files/utf8_names.h"

namespace {

// A name in UTF-16, in memory of the system's: a string class here would bring the C++ runtime's
// exceptions into the dialog, which has no other use for them. A name that is not UTF-8 goes to
// the A call as it is; one that is but finds no memory fails the call.
class WideName {
public:
    explicit WideName(LPCSTR name)
    {
        const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
        if (units <= 0)
            return;
        text = static_cast<WCHAR *>(GlobalAlloc(GMEM_FIXED, static_cast<size_t>(units) * sizeof(WCHAR)));
        if (!text) {
            noMemory = true;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        }
        else if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, text, units) != units)
            Release();
    }
    ~WideName() { Release(); }
    WideName(const WideName &) = delete;
    WideName &operator=(const WideName &) = delete;

    // The name is UTF-8 and here in UTF-16.
    bool Wide() const { return text != nullptr; }
    // The name is UTF-8 but there was no memory for it: the last error says so.
    bool Failed() const { return noMemory; }
    const WCHAR *Text() const { return text; }

private:
    void Release()
    {
        if (text)
            GlobalFree(text);
        text = nullptr;
    }
    WCHAR *text = nullptr;
    bool noMemory = false;
};

} // namespace

HANDLE CreateFileUtf8(LPCSTR name, DWORD access, DWORD share, DWORD disposition)
{
    const WideName wide(name);
    if (wide.Failed())
        return INVALID_HANDLE_VALUE;
    return wide.Wide() ? CreateFileW(wide.Text(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)
                       : CreateFileA(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD GetFileAttributesUtf8(LPCSTR name)
{
    const WideName wide(name);
    if (wide.Failed())
        return INVALID_FILE_ATTRIBUTES;
    return wide.Wide() ? GetFileAttributesW(wide.Text()) : GetFileAttributesA(name);
}

BOOL DeleteFileUtf8(LPCSTR name)
{
    const WideName wide(name);
    return !wide.Failed() && (wide.Wide() ? DeleteFileW(wide.Text()) : DeleteFileA(name));
}

#ifdef _WIN32
BOOL SetFileAttributesUtf8(LPCSTR name, DWORD attributes)
{
    const WideName wide(name);
    return !wide.Failed() && (wide.Wide() ? SetFileAttributesW(wide.Text(), attributes) : SetFileAttributesA(name, attributes));
}

BOOL NameIsFreeUtf8(LPCSTR name)
{
    const WideName wide(name);
    if (wide.Failed())
        return FALSE;
    const HANDLE file =
        wide.Wide()
            ? CreateFileW(wide.Text(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr)
            : CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(file);
    return TRUE;
}
#endif

BOOL MoveFileExUtf8(LPCSTR from, LPCSTR to, DWORD flags)
{
    const WideName wideFrom(from), wideTo(to);
    if (wideFrom.Failed() || wideTo.Failed())
        return FALSE;
    return wideFrom.Wide() && wideTo.Wide() ? MoveFileExW(wideFrom.Text(), wideTo.Text(), flags)
                                            : MoveFileExA(from, to, flags);
}

BOOL ReplaceFileUtf8(LPCSTR replaced, LPCSTR replacement)
{
    const WideName wideReplaced(replaced), wideReplacement(replacement);
    if (wideReplaced.Failed() || wideReplacement.Failed())
        return FALSE;
    return wideReplaced.Wide() && wideReplacement.Wide()
               ? ReplaceFileW(wideReplaced.Text(), wideReplacement.Text(), nullptr, 0, nullptr, nullptr)
               : ReplaceFileA(replaced, replacement, nullptr, 0, nullptr, nullptr);
}

BOOL CreateDirectoryUtf8(LPCSTR name)
{
    const WideName wide(name);
    return !wide.Failed() && (wide.Wide() ? CreateDirectoryW(wide.Text(), nullptr) : CreateDirectoryA(name, nullptr));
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
