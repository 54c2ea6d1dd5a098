// free and realloc of the decoder program, in place of the C library's: once a reused decoder
// asks, the bytes of every block are overwritten before the allocator takes the block back, so
// that nothing a decode freed can be read by the next. The allocator's own free lists keep no
// copy of what a block held (its cache of small blocks is off: see the decoder server's start),
// and realloc never lets the allocator free part of a block unwiped. Only decoder programs link
// this file; sanitizer builds, whose allocators replace these calls, reuse no decoder.
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "thumbnails/c_DecoderProgram.h"

extern "C" void __libc_free(void* p);
extern "C" void* __libc_realloc(void* p, size_t n);

namespace
{
bool scrub = false;
}

namespace AppCore
{
void ScrubFreedMemory() { scrub = true; }
}  // namespace AppCore

#ifndef DPV_NO_ADDRESS_LIMIT

extern "C" void free(void* p)
{
    if (scrub && p) explicit_bzero(p, malloc_usable_size(p));
    __libc_free(p);
}

extern "C" void* realloc(void* p, size_t n)
{
    if (!scrub || !p) return __libc_realloc(p, n);
    if (n == 0)
    {
        free(p);
        return nullptr;
    }
    // Kept where it is when it fits: shrinking would give the tail back unwiped.
    size_t have = malloc_usable_size(p);
    if (n <= have) return p;
    void* moved = malloc(n);
    if (!moved) return nullptr;
    memcpy(moved, p, have);
    free(p);
    return moved;
}

#endif
