#pragma once
// Unaligned little-endian access to cells and checked size arithmetic, shared by the table code.
#include <cstdint>
#include <cstring>

namespace MF
{

template <typename T>
T ReadAt(const uint8_t* p)
{
    T v;
    memcpy(&v, p, sizeof v);
    return v;
}

// Writes nothing through a null pointer (a cell outside the block).
template <typename T>
void WriteAt(uint8_t* p, T v)
{
    if (p) memcpy(p, &v, sizeof v);
}

inline bool MulFits(int64_t a, int64_t b, int64_t& out) { return !__builtin_mul_overflow(a, b, &out); }

}  // namespace MF
