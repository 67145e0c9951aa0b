// The routines of a C library the core calls, in a module that links none: memchr, with which
// the reader looks for the colons, memcmp, with which the formats tell their headers, and abort,
// which a library's broken promise ends in; and strlen and the numbers' std::to_string, which the
// formats' messages are made with and libc++ leaves to its library. Its copies and fills need none, since with bulk memory every
// memcpy and memset is one instruction (memory.copy, memory.fill).
#include <cstddef>
#include <string>

extern "C" void *memchr(const void *in, int value, size_t count)
{
    const unsigned char *at = static_cast<const unsigned char *>(in);
    for (const unsigned char *end = at + count; at != end; ++at)
        if (*at == static_cast<unsigned char>(value))
            return const_cast<unsigned char *>(at);
    return nullptr;
}

extern "C" int memcmp(const void *left, const void *right, size_t count)
{
    const unsigned char *a = static_cast<const unsigned char *>(left), *b = static_cast<const unsigned char *>(right);
    for (size_t i = 0; i < count; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

extern "C" void abort() { __builtin_trap(); }

extern "C" size_t strlen(const char *text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

namespace {

std::string Decimal(unsigned long long value, bool negative)
{
    char digits[24];
    size_t at = sizeof digits;
    do
        digits[--at] = static_cast<char>('0' + value % 10);
    while (value /= 10);
    if (negative)
        digits[--at] = '-';
    return std::string(digits + at, sizeof digits - at);
}

std::string Signed(long long value)
{
    return Decimal(value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value), value < 0);
}

} // namespace

_LIBCPP_BEGIN_NAMESPACE_STD
string to_string(int value) { return Signed(value); }
string to_string(long value) { return Signed(value); }
string to_string(long long value) { return Signed(value); }
string to_string(unsigned value) { return Decimal(value, false); }
string to_string(unsigned long value) { return Decimal(value, false); }
string to_string(unsigned long long value) { return Decimal(value, false); }
_LIBCPP_END_NAMESPACE_STD
