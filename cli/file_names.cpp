#include "cli/file_names.h"

#include <algorithm>
#include <array>

namespace {

// Characters that separate folders or that a Windows file system refuses in a name.
constexpr std::string_view Refused = "/\\:*?\"<>|";

// Names that Windows takes as devices, with or without an extension.
constexpr std::array<std::string_view, 22> DeviceNames{
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

std::string Folded(std::string_view text)
{
    std::string folded(text);
    for (char &c : folded)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

std::string Cleaned(std::string_view name)
{
    std::string cleaned;
    for (char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            continue;
        cleaned += Refused.find(c) != std::string_view::npos ? '_' : c;
    }
    const auto blankOrDot = [](char c) { return c == ' ' || c == '.'; };
    cleaned.erase(cleaned.begin(), std::find_if_not(cleaned.begin(), cleaned.end(), blankOrDot));
    if (cleaned.size() > MaxNameBytes) {
        size_t cut = MaxNameBytes;
        // Back to the first byte of a character.
        while (cut > 0 && (static_cast<unsigned char>(cleaned[cut]) & 0xC0) == 0x80)
            --cut;
        cleaned.resize(cut);
    }
    while (!cleaned.empty() && blankOrDot(cleaned.back()))
        cleaned.pop_back();
    const std::string folded = Folded(cleaned.substr(0, cleaned.find('.')));
    if (std::find(DeviceNames.begin(), DeviceNames.end(), folded) != DeviceNames.end())
        cleaned.insert(0, "_");
    return cleaned;
}

} // namespace

std::string SafeFileName(std::string_view name, std::string_view fallback)
{
    std::string safe = Cleaned(name);
    if (safe.empty())
        safe = Cleaned(fallback);
    return safe.empty() ? "ringtone" : safe;
}

std::string UniqueFileName(NameRegistry &registry, const std::string &base, std::string_view extension)
{
    for (int n = 1;; ++n) {
        std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        name += extension;
        if (registry.taken.insert(Folded(name)).second)
            return name;
    }
}
