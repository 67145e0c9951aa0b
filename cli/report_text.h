// Text for check's and info's reports: quoted as C and JSON read it, a name whose bytes JSON may not
// keep, and a length in seconds.
#pragma once

#include <cstdint>
#include <string>

// Text between double quotes, as C and JSON both read it: quotes, backslashes and control
// characters escaped. In JSON each byte that is not part of a valid UTF-8 character becomes U+FFFD,
// so that every document is valid UTF-8, and *lossy, when given, says whether one did.
std::string Quoted(const std::string &text, bool json, bool *lossy = nullptr);
// A JSON member for a name or text that may hold any bytes: "key": the text quoted, and
// "keyBytes": null when that keeps every byte, else every byte as two hexadecimal digits.
std::string TextMember(const char *key, const std::string &text);
// Samples at the renderer's rate as seconds with one decimal.
std::string Seconds(uint64_t samples);
