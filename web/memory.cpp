// The one routine of a C library the core calls, in a module that links none: memchr, with which
// the reader looks for the colons. Its copies and fills need none, since with bulk memory every
// memcpy and memset is one instruction (memory.copy, memory.fill).
#include <cstddef>

extern "C" void *memchr(const void *in, int value, size_t count)
{
    const unsigned char *at = static_cast<const unsigned char *>(in);
    for (const unsigned char *end = at + count; at != end; ++at)
        if (*at == static_cast<unsigned char>(value))
            return const_cast<unsigned char *>(at);
    return nullptr;
}
