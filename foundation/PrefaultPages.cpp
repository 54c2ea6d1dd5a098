#include "foundation/PrefaultPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include "foundation/ch_ThreadPool.h"

namespace AppCore
{

// Below this a part costs more to hand to a worker than its faults.
static constexpr uint64_t kMinPartBytes = uint64_t(1) << 20;

void PrefaultPages(void* p, uint64_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(p) + page - 1) & ~(page - 1);
    const uintptr_t last = (uintptr_t(p) + bytes) & ~(page - 1);
    if (last <= first) return;
    // Split by whole pages: a page across two parts would be in neither.
    const uint64_t pages = (last - first) / page;
    RunSplit(pages, FreeWorkerParts(pages * page, kMinPartBytes),
             [&](uint64_t b, uint64_t e)
             {
                 if (e > b)
                     madvise(reinterpret_cast<void*>(first + b * page), (e - b) * page, MADV_POPULATE_WRITE);
             });
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace AppCore
