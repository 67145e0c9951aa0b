// What a C library and libc++'s own library would bring, in a module that links neither: memchr,
// with which the reader looks for the colons; memcmp, with which the formats tell their headers;
// strlen and the numbers' std::to_string, with which the formats' messages are made; abort, which
// a library's broken promise ends in, as a trap; and operator new and delete over a heap of the
// module's own, for the parts of the core that keep vectors and strings. Copies and fills need
// nothing: with bulk memory every memcpy and memset is one instruction (memory.copy, memory.fill).
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "web/working_area.h"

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

// The heap: operator new takes memory in order from where StartHeapAt last put it, and delete gives
// nothing back; every entry that needs it starts it afresh, so nothing lives past the next one.
namespace {
uintptr_t HeapAt = 0;
}

void StartHeapAt(uintptr_t place) { HeapAt = (place + 15) & ~uintptr_t{15}; }
uintptr_t HeapEnd() { return HeapAt; }

// Null when the engine gives no more memory; the sorts' temporary buffers ask so.
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    const uintptr_t at = (HeapAt + 15) & ~uintptr_t{15};
    if (!ReachMemory(static_cast<uint64_t>(at) + size))
        return nullptr;
    HeapAt = at + size;
    return reinterpret_cast<void *>(at);
}
namespace std {
const nothrow_t nothrow{};
}
void *operator new(size_t size)
{
    void *at = ::operator new(size, std::nothrow);
    if (!at)
        __builtin_trap(); // the engine gives no more memory: the page reports the module's end
    return at;
}
void *operator new[](size_t size) { return ::operator new(size); }
void operator delete(void *) noexcept {}
void operator delete(void *, size_t) noexcept {}
void operator delete[](void *) noexcept {}
void operator delete[](void *, size_t) noexcept {}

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
