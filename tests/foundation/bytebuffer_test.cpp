/*
 * Tests CharBuffer, a byte block with public data and size fields. They cover construction with
 * and without zero-fill, adopting malloc blocks, Resize and Grow with their failure paths, moves
 * and equality. The two sanitizer hooks make impossible-size requests come back as null from
 * malloc, so the buffer's bad_alloc path runs instead of the sanitizer stopping the run. Filled
 * writes a known pattern, so later checks can see which prefix survived.
 */
#include "foundation/CharBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

using AppCore::CharBuffer;

// The failure tests ask for impossible sizes; under the sanitizers malloc must return null for them.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
// Each sanitizer runtime reads only its own options hook, so the same setting is given to both.
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

// Byte i is first + i, so Filled(5, 'a') holds "abcde"; the largest use here, Filled(10, 'k'),
// ends at 't'.
static CharBuffer Filled(uint64_t n, char first)
{
    CharBuffer b(n);
    for (uint64_t i = 0; i < n; i++) b.data[i] = char(first + i);
    return b;
}

TEST(CharBuffer, ConstructorsSetSizeAndZeroFill)
{
    CharBuffer empty;
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.size, 0u);

    CharBuffer sized(uint64_t(7));
    EXPECT_NE(sized.data, nullptr);
    EXPECT_EQ(sized.size, 7u);

    // This form takes a count and an element size, so 4 × 3 gives 12 bytes, each expected to be
    // zero.
    CharBuffer zeros(uint64_t(4), uint64_t(3));
    ASSERT_EQ(zeros.size, 12u);
    for (int i = 0; i < 12; i++) EXPECT_EQ(zeros.data[i], 0);

    // Only the size is checked for a zero request, so data may be null or not here.
    CharBuffer none(uint64_t(0));
    EXPECT_EQ(none.size, 0u);
}

TEST(CharBuffer, AdoptsMallocBlocksWithoutCopying)
{
    // The adopted pointer is stored as is, so it must come from malloc: Clear releases it with
    // free.
    char* raw = static_cast<char*>(malloc(16));
    CharBuffer a(raw, 16);
    EXPECT_EQ(a.data, raw);
    EXPECT_EQ(a.size, 16u);

    // The uint8_t* overload stores the same address, seen through char*.
    auto* bytes = static_cast<uint8_t*>(malloc(3));
    CharBuffer b(bytes, 3);
    EXPECT_EQ(b.data, reinterpret_cast<char*>(bytes));
    b.Clear();  // released with free (ASan reports a mismatch otherwise)
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.size, 0u);
}

TEST(CharBuffer, ResizeKeepsPrefixAndFreesAtZero)
{
    // The buffer holds "abcde"; shrinking to 3 must leave "abc", and growing to 1000 must keep
    // those three bytes, with the rest unchecked.
    CharBuffer b = Filled(5, 'a');
    char* before = b.data;
    b.Resize(5);
    EXPECT_EQ(b.data, before) << "resizing to the same size must keep the block";

    b.Resize(3);
    ASSERT_EQ(b.size, 3u);
    EXPECT_EQ(std::memcmp(b.data, "abc", 3), 0);

    b.Resize(1000);
    ASSERT_EQ(b.size, 1000u);
    EXPECT_EQ(std::memcmp(b.data, "abc", 3), 0);

    // Resize(0) frees the block and nulls data, and Resize(2) must then allocate from that empty
    // state.
    b.Resize(0);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.size, 0u);

    b.Resize(2);  // from empty
    EXPECT_EQ(b.size, 2u);
    EXPECT_NE(b.data, nullptr);
}

TEST(CharBuffer, GrowNeverShrinks)
{
    // Grow(3) below the current size 8 leaves the block and size alone; Grow(16) enlarges and
    // keeps "01234567".
    CharBuffer b = Filled(8, '0');
    char* before = b.data;
    b.Grow(3);
    EXPECT_EQ(b.size, 8u);
    EXPECT_EQ(b.data, before);
    b.Grow(16);
    ASSERT_EQ(b.size, 16u);
    EXPECT_EQ(std::memcmp(b.data, "01234567", 8), 0);
}

TEST(CharBuffer, FailedReallocationThrowsAndKeepsBlock)
{
    // The buffer holds "wxyz"; after each throwing request the old block, size and bytes must stay
    // as they were.
    CharBuffer b = Filled(4, 'w');
    char* before = b.data;
    EXPECT_THROW(b.Resize(std::numeric_limits<uint64_t>::max()), std::bad_alloc);
    EXPECT_EQ(b.data, before);
    EXPECT_EQ(b.size, 4u);
    EXPECT_EQ(std::memcmp(b.data, "wxyz", 4), 0);
    EXPECT_THROW(b.Grow(std::numeric_limits<uint64_t>::max() - 1), std::bad_alloc);
    EXPECT_EQ(b.size, 4u);

    // Constructors throw too; in the overflow case below, 2^33 × 2^33 is 2^66, which wraps to 0 in
    // 64 bits.
    EXPECT_THROW(CharBuffer(std::numeric_limits<uint64_t>::max()), std::bad_alloc);
    // count * elementSize overflows: must not allocate a tiny block and report a huge size
    EXPECT_THROW(CharBuffer(uint64_t(1) << 33, uint64_t(1) << 33), std::bad_alloc);
}

TEST(CharBuffer, MovesTransferOwnership)
{
    CharBuffer src = Filled(6, 'a');
    char* block = src.data;

    CharBuffer moved(std::move(src));
    EXPECT_EQ(moved.data, block);
    EXPECT_EQ(moved.size, 6u);
    EXPECT_EQ(src.data, nullptr);
    EXPECT_EQ(src.size, 0u);

    // After both moves the source must be null with size 0, and the target must hold the moved
    // block.
    CharBuffer target = Filled(10, 'k');  // its 10 bytes are freed by the assignment (ASan/LSan check)
    target = std::move(moved);
    EXPECT_EQ(target.data, block);
    EXPECT_EQ(target.size, 6u);
    EXPECT_EQ(moved.data, nullptr);
    EXPECT_EQ(moved.size, 0u);

    // The reference makes both sides of the assignment one object; data must still point at block
    // afterwards.
    CharBuffer& self = target;
    target = std::move(self);
    EXPECT_EQ(target.data, block) << "self-move must not free the block";
}

TEST(CharBuffer, EqualityComparesSizeThenBytes)
{
    // Two default buffers, null with size 0, are equal; sizes 4 and 5 differ before any byte is
    // compared; then one changed byte at index 3 breaks equality.
    EXPECT_TRUE(CharBuffer() == CharBuffer());
    EXPECT_FALSE(CharBuffer() != CharBuffer());

    CharBuffer four(uint64_t(4), uint64_t(1));
    CharBuffer five(uint64_t(5), uint64_t(1));
    EXPECT_FALSE(four == five);
    EXPECT_TRUE(four != five);

    CharBuffer a = Filled(4, 'a');
    CharBuffer b = Filled(4, 'a');
    EXPECT_TRUE(a == b);
    b.data[3] = 'X';
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);

    // A non-null block of size 0 equals an empty buffer.
    CharBuffer adoptedEmpty(static_cast<char*>(malloc(1)), 0);
    // A 1-byte malloc block adopted with size 0 equals the empty buffer, so equality goes by size
    // and bytes, not by pointer.
    EXPECT_TRUE(adoptedEmpty == CharBuffer());
}
