#include "cli/report_text.h"

#include <cstdio>

#include "sound/tone_renderer.h"

namespace {

// The length of the UTF-8 character at text[at], as RFC 3629 allows them: no overlong form, no
// surrogate, nothing past U+10FFFF; 0 when the bytes there are no such character.
size_t Utf8SequenceLength(const std::string &text, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // The lead byte's length and the range of the byte after it.
    struct Lead {
        size_t length;
        unsigned char low, high;
    };
    const Lead form = lead >= 0xC2 && lead <= 0xDF ? Lead{2, 0x80, 0xBF}
                      : lead == 0xE0               ? Lead{3, 0xA0, 0xBF}
                      : lead == 0xED               ? Lead{3, 0x80, 0x9F}
                      : lead >= 0xE1 && lead <= 0xEF ? Lead{3, 0x80, 0xBF}
                      : lead == 0xF0               ? Lead{4, 0x90, 0xBF}
                      : lead >= 0xF1 && lead <= 0xF3 ? Lead{4, 0x80, 0xBF}
                      : lead == 0xF4               ? Lead{4, 0x80, 0x8F}
                                                   : Lead{0, 0, 0};
    if (form.length == 0 || at + form.length > text.size())
        return 0;
    const unsigned char second = static_cast<unsigned char>(text[at + 1]);
    if (second < form.low || second > form.high)
        return 0;
    for (size_t k = 2; k < form.length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80)
            return 0;
    return form.length;
}

} // namespace

// Text between double quotes, as C and JSON both read it: quotes, backslashes and control
// characters escaped. In JSON each byte that is not part of a valid UTF-8 character becomes U+FFFD,
// so that every document is valid UTF-8, and *lossy, when given, says whether one did.
std::string Quoted(const std::string &text, bool json, bool *lossy)
{
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char escape[8];
        switch (c) {
        case '"': quoted += "\\\""; continue;
        case '\\': quoted += "\\\\"; continue;
        case '\n': quoted += "\\n"; continue;
        case '\r': quoted += "\\r"; continue;
        case '\t': quoted += "\\t"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, json ? "\\u%04x" : "\\x%02x", c);
            quoted += escape;
        } else if (c < 0x80 || !json) {
            quoted += static_cast<char>(c);
        } else if (const size_t length = Utf8SequenceLength(text, i)) {
            quoted.append(text, i, length);
            i += length - 1;
        } else {
            quoted += "\\ufffd";
            if (lossy)
                *lossy = true;
        }
    }
    return quoted + "\"";
}

// A JSON member for a name or text that may hold any bytes: "key": the text as Quoted gives it, and
// "keyBytes": null when that keeps every byte, else every byte of the text as two lower-case
// hexadecimal digits, so that a file's name is never lost to U+FFFD.
std::string TextMember(const char *key, const std::string &text)
{
    bool lossy = false;
    std::string member = "\"" + std::string(key) + "\": " + Quoted(text, true, &lossy) + ", \"" + key + "Bytes\": ";
    if (!lossy)
        return member + "null";
    static constexpr char Digits[] = "0123456789abcdef";
    member += '"';
    for (const char c : text) {
        member += Digits[static_cast<unsigned char>(c) >> 4];
        member += Digits[static_cast<unsigned char>(c) & 0xF];
    }
    return member + '"';
}

std::string Seconds(uint64_t samples)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(samples) / SampleRate);
    return text;
}
