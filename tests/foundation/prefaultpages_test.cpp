/*
 * Checks that PrefaultPages makes a fresh anonymous mapping resident without changing its
 * contents. It runs once with no global pool and once with a three-worker pool set through
 * SetTPOOL. ResidentPages counts present pages with mincore.
 */
#include "foundation/PrefaultPages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "foundation/ch_ThreadPool.h"

namespace
{

// Pages of [p, p + bytes) in memory, or -1 when the kernel cannot tell.
long ResidentPages(void* p, size_t bytes)
{
    // mincore fills one byte per page and sets its low bit when that page is resident; rounding up
    // gives a slot for a partial last page.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (mincore(p, bytes, in.data()) != 0) return -1;
    long n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
}

TEST(PrefaultPages, MakesFreshPagesPresentAndKeepsWhatIsWritten)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t bytes = 4096 * page;
    // The pool prints a line per created thread; the capture keeps that text out of the test
    // output.
    testing::internal::CaptureStdout();
    ch_ThreadPool pool(3);
    testing::internal::GetCapturedStdout();
    for (ch_ThreadPool* shared : {static_cast<ch_ThreadPool*>(nullptr), &pool})
    {
        SetTPOOL(shared);
        void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(block, MAP_FAILED);
        char* c = static_cast<char*>(block);
        memset(c + 7 * page, 'x', page);  // written before: kept
        // An unaligned start and end: only whole pages inside are asked for, none outside.
        AppCore::PrefaultPages(c + 1, bytes - 2);
        const long resident = ResidentPages(block, bytes);
        if (resident >= 0)
        {
#ifdef MADV_POPULATE_WRITE
            // Residency is only required where the populate-write advice exists; the two partial
            // pages at the ends may be skipped, hence total minus 2.
            EXPECT_GE(resident, long(bytes / page) - 2);
#endif
        }
        EXPECT_EQ(c[7 * page], 'x');
        EXPECT_EQ(c[8 * page - 1], 'x');
        EXPECT_EQ(c[0], 0);
        // Untouched pages must still read zero, so prefaulting writes no data.
        EXPECT_EQ(c[bytes / 2], 0);
        EXPECT_EQ(c[bytes - 1], 0);
        munmap(block, bytes);
    }
    SetTPOOL(nullptr);
}

}  // namespace
