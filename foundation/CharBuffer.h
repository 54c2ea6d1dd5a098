#pragma once
// Owning block of raw bytes on the C heap, so blocks from malloc-based decoders can be adopted as is.

#include <cstdint>

namespace AppCore
{

class CharBuffer
{
public:
    char* data = nullptr;
    uint64_t size = 0;

    CharBuffer() = default;
    CharBuffer(char* block, uint64_t n);  // adopts block (must come from malloc/calloc/realloc)
    CharBuffer(uint8_t* block, uint64_t n);
    explicit CharBuffer(uint64_t n);                   // n bytes, not initialised
    CharBuffer(uint64_t count, uint64_t elementSize);  // count * elementSize bytes, zero-filled
    ~CharBuffer();

    CharBuffer(CharBuffer&& other) noexcept;
    CharBuffer& operator=(CharBuffer&& other) noexcept;
    CharBuffer(const CharBuffer&) = delete;
    CharBuffer& operator=(const CharBuffer&) = delete;

    bool operator==(const CharBuffer& other) const;
    bool operator!=(const CharBuffer& other) const { return !(*this == other); }

    void Clear();
    void Resize(uint64_t n);  // exact; keeps the first min(size, n) bytes; 0 frees; throws std::bad_alloc
    void Grow(uint64_t n);    // Resize only when n > size; never shrinks
};

}  // namespace AppCore
