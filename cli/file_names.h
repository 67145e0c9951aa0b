// Names for the files of a batch: made from a ringtone's name, safe as one file name inside the
// output folder whatever the ringtone calls itself, and unique within the run.
#pragma once

#include <set>
#include <string>
#include <string_view>

// name as one file name: no folder separators or characters a file system refuses, no control
// characters, no leading dot or blank, no trailing dot or blank, not a device name, at most
// MaxNameBytes bytes and never cut inside a UTF-8 character. Empty: fallback, made safe the same way
// (and "ringtone" when that is empty too).
std::string SafeFileName(std::string_view name, std::string_view fallback);

inline constexpr size_t MaxNameBytes = 100;

// The names given out in this run, compared without regard to ASCII case, as Windows compares them.
struct NameRegistry {
    std::set<std::string> taken;
};

// base + extension, or base-2, base-3, ... + extension when that is taken.
std::string UniqueFileName(NameRegistry &registry, const std::string &base, std::string_view extension);
