// UTF-8 and UTF-16, and the command line in UTF-16. The wide-character file calls stand in
// files.cpp, beside the A calls they hand their names to.
#include <cstdio>
#include <cstring>
#include <string>

#include "win32.h"

// Matches the conversions below, which treat CP_ACP and CP_UTF8 alike.
UINT GetACP(void) { return CP_UTF8; }

namespace {

constexpr char32_t Replacement = 0xFFFD;

// The code point at text[*at], *at moved past it; Replacement, and *bad set, for a sequence that
// is not UTF-8 (one byte of it skipped, as Windows skips one).
char32_t NextCodePoint(const unsigned char *text, size_t length, size_t *at, bool *bad)
{
    const unsigned char lead = text[(*at)++];
    if (lead < 0x80)
        return lead;
    // The number of continuation bytes that the lead byte calls for. Stray continuation bytes
    // (0x80 to 0xBF), 0xC0 and 0xC1, which could only begin overlong forms, and leads above 0xF4
    // give -1.
    const int extra = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                    : lead >= 0xF0 && lead <= 0xF4 ? 3 : -1;
    // Also catches a sequence cut off by the end of the text. As *at has moved past the lead only,
    // the remaining bytes are tried again as leads: a final E2 82 yields two replacements.
    if (extra < 0 || *at + extra > length) {
        *bad = true;
        return Replacement;
    }
    // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    char32_t code = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        const unsigned char next = text[*at + i];
        if ((next & 0xC0) != 0x80) {
            *bad = true;
            return Replacement;
        }
        code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and what lies past U+10FFFF are no UTF-8.
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
        *bad = true;
        return Replacement;
    }
    *at += extra;
    return code;
}

// Puts count units into out when there is room; counts them either way.
template <typename Unit> bool Put(const Unit *units, int count, Unit *out, int size, int *written)
{
    // A size of 0 asks for the count alone, and out is not touched. Otherwise the units go in all
    // together or not at all, so a surrogate pair or UTF-8 sequence is never split at the end of
    // the buffer.
    if (size > 0) {
        if (*written + count > size)
            return false;
        std::memcpy(out + *written, units, count * sizeof(Unit));
    }
    *written += count;
    return true;
}

} // namespace

// Returns the number of UTF-16 units, or 0 with the last error set. A cchWideChar of 0 measures
// without writing; on failure, units converted earlier remain in the buffer.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar)
{
    if ((CodePage != CP_ACP && CodePage != CP_UTF8) || !lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 ||
        cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dwFlags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const auto *text = reinterpret_cast<const unsigned char *>(lpMultiByteStr);
    // With -1 the terminating null is part of the length and is converted and counted like any
    // character. With an explicit length no null is added.
    const size_t length = cbMultiByte < 0 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    int written = 0;
    for (size_t at = 0; at < length;) {
        bool bad = false;
        const char32_t code = NextCodePoint(text, length, &at, &bad);
        if (bad && (dwFlags & MB_ERR_INVALID_CHARS)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        WCHAR units[2] = {static_cast<WCHAR>(code), 0};
        int count = 1;
        if (code >= 0x10000) {
            // Code points past 0xFFFF need a surrogate pair: for U+1F600 the offset is 0xF600,
            // whose upper bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
            units[0] = static_cast<WCHAR>(0xD800 + ((code - 0x10000) >> 10));
            units[1] = static_cast<WCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF));
            count = 2;
        }
        if (!Put(units, count, lpWideCharStr, cchWideChar, &written)) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
    }
    return written;
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, BOOL *lpUsedDefaultChar)
{
    // Any default character or used-default flag is refused instead of being ignored; a lone
    // surrogate is handled by the flags alone.
    if ((CodePage != CP_ACP && CodePage != CP_UTF8) || !lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 ||
        cbMultiByte < 0 || (cbMultiByte > 0 && !lpMultiByteStr) || lpDefaultChar || lpUsedDefaultChar) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dwFlags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // For -1 this value is replaced by the loop below, which counts up to and including the null:
    // "ab" gives 3.
    size_t length = static_cast<size_t>(cchWideChar);
    if (cchWideChar < 0)
        for (length = 0; lpWideCharStr[length++];) {
        }
    int written = 0;
    for (size_t at = 0; at < length;) {
        char32_t code = lpWideCharStr[at++];
        // A high surrogate joins the next unit only if that is a low one within the length; D83D
        // DE00 becomes 0x1F600. Any other surrogate is alone and falls to the next branch.
        if (code >= 0xD800 && code <= 0xDBFF && at < length && lpWideCharStr[at] >= 0xDC00 &&
            lpWideCharStr[at] <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (lpWideCharStr[at++] - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF) {
            if (dwFlags & WC_ERR_INVALID_CHARS) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            // Written out as the three bytes EF BF BD.
            code = Replacement;
        }
        char bytes[4];
        int count;
        if (code < 0x80) {
            bytes[0] = static_cast<char>(code);
            count = 1;
        } else if (code < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | code >> 6);
            bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
            count = 2;
        } else if (code < 0x10000) {
            // The shift binds tighter than the masks and ors: 0x20AC splits into 2, 0x02 and 0x2C,
            // giving E2 82 AC.
            bytes[0] = static_cast<char>(0xE0 | code >> 12);
            bytes[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
            count = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | code >> 18);
            bytes[1] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
            count = 4;
        }
        if (!Put(bytes, count, lpMultiByteStr, cbMultiByte, &written)) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
    }
    return written;
}

// Each argument quoted so that CommandLineToArgvW gives it back: backslashes are doubled only
// where a quote follows them.
static void AppendQuoted(std::string *line, const std::string &argument)
{
    // An empty argument must be quoted or it would vanish from the line. Without quotes or blanks,
    // backslashes are literal and the argument can go in unchanged.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
        *line += argument;
        return;
    }
    *line += '"';
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, the pending backslashes are doubled and one more escapes the quote, so
        // one backslash and a quote become three backslashes and a quote. Before any other
        // character they go out as they were.
        line->append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        *line += c;
    }
    // The closing quote follows, so a trailing run is doubled to keep it from escaping that quote.
    line->append(2 * backslashes, '\\');
    *line += '"';
}

LPWSTR GetCommandLineW(void)
{
    // Built on the first call and kept for the life of the process; later callers get the same
    // buffer, so changes made through the pointer are seen by all.
    static std::u16string wide;
    if (!wide.empty())
        return wide.data();
    std::string line, argument;
    if (FILE *file = std::fopen("/proc/self/cmdline", "rb")) {
        bool first = true;
        // The kernel ends each argument with a null, so an argument is added to the line when its
        // null is read, even an empty one. An int holds c so that byte 0xFF differs from EOF.
        for (int c; (c = std::fgetc(file)) != EOF;) {
            if (c != '\0') {
                argument += static_cast<char>(c);
                continue;
            }
            if (!first)
                line += ' ';
            // The program's name is taken to the next quote, without escapes.
            if (first)
                line += argument.find_first_of(" \t") == std::string::npos ? argument : '"' + argument + '"';
            else
                AppendQuoted(&line, argument);
            first = false;
            argument.clear();
        }
        std::fclose(file);
    }
    // Large enough in every case: no UTF-8 byte yields more than one UTF-16 unit, and a four-byte
    // sequence yields just two. The extra unit is for the null.
    wide.resize(line.size() + 1);
    const int length = MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    // Keeps at least one unit, so the string is never empty afterwards and the test at the top
    // sees it as built, even when the command line could not be read.
    wide.resize(length > 0 ? static_cast<size_t>(length) : 1);
    return wide.data();
}
