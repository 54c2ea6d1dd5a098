/*
 * Manages one C-heap block per CharBuffer: every allocation and release goes through malloc,
 * calloc, realloc or free. A move hands the block over and leaves the source empty. A request for
 * zero bytes leaves the block null.
 */
#include "foundation/CharBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace AppCore
{

// The block is adopted without a copy; the destructor will free it.
CharBuffer::CharBuffer(char* block, uint64_t n) : data(block), size(n) {}

CharBuffer::CharBuffer(uint8_t* block, uint64_t n) : data(reinterpret_cast<char*>(block)), size(n) {}

CharBuffer::CharBuffer(uint64_t n)
{
    if (n == 0) return;
    data = static_cast<char*>(malloc(n));
    // A failed allocation is reported as std::bad_alloc, as with new.
    if (!data) throw std::bad_alloc();
    size = n;
}

CharBuffer::CharBuffer(uint64_t count, uint64_t elementSize)
{
    if (count == 0 || elementSize == 0) return;
    data = static_cast<char*>(calloc(count, elementSize));  // calloc also refuses an overflowing product
    if (!data) throw std::bad_alloc();
    size = count * elementSize;
}

CharBuffer::~CharBuffer() { free(data); }

CharBuffer::CharBuffer(CharBuffer&& other) noexcept : data(other.data), size(other.size)
{
    other.data = nullptr;
    other.size = 0;
}

CharBuffer& CharBuffer::operator=(CharBuffer&& other) noexcept
{
    // Without this check, Clear would free the very block that is about to be adopted again.
    if (this == &other) return *this;
    Clear();
    data = other.data;
    size = other.size;
    other.data = nullptr;
    other.size = 0;
    return *this;
}

bool CharBuffer::operator==(const CharBuffer& other) const
{
    if (size != other.size) return false;
    // memcmp is skipped for empty buffers, whose data may be null.
    return size == 0 || memcmp(data, other.data, size) == 0;
}

void CharBuffer::Clear()
{
    free(data);
    data = nullptr;
    size = 0;
}

void CharBuffer::Resize(uint64_t n)
{
    if (n == size) return;
    if (n == 0)
    {
        Clear();
        return;
    }
    // realloc keeps the first min(size, n) bytes but may move the block.
    char* p = static_cast<char*>(realloc(data, n));
    if (!p) throw std::bad_alloc();  // the old block stays ours, untouched
    data = p;
    size = n;
}

void CharBuffer::Grow(uint64_t n)
{
    if (n > size) Resize(n);
}

}  // namespace AppCore
