// Whole-file images: guarded read-only mappings, or copies in transparent-huge-page memory.
#include "foundation/FileImage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <utility>

namespace AppCore
{

namespace
{

// One registered mapping. The bus-error handler reads these without a lock: a slot is claimed
// through `used`, then `end` is published before `begin`, and withdrawn in the reverse order.
struct GuardSlot
{
    std::atomic<bool> used{false};
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> damaged{false};
};

GuardSlot guardSlots[FileImage::kMaxMappings];
struct sigaction previousBusAction = {};
std::once_flag busHandlerOnce;
uintptr_t pageSize = 4096;

constexpr uint64_t kHugePage = 2ull << 20;

uint64_t RoundUp(uint64_t n, uint64_t unit) { return (n + unit - 1) / unit * unit; }

// Async-signal context: only atomics and system calls below.
void OnBusError(int sig, siginfo_t* info, void* context)
{
    const uintptr_t at = uintptr_t(info->si_addr);
    for (GuardSlot& s : guardSlots)
    {
        uintptr_t b = s.begin.load(std::memory_order_acquire);
        uintptr_t e = s.end.load(std::memory_order_acquire);
        if (b == 0 || at < b || at >= e) continue;
        // The file ended before this page: everything from here on reads as zeros.
        uintptr_t page = at & ~(pageSize - 1);
        void* r = mmap(reinterpret_cast<void*>(page), e - page, PROT_READ,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (r == MAP_FAILED) break;
        s.damaged.store(true, std::memory_order_release);
        return;
    }
    // Not a guarded mapping: whatever handled bus errors before us does, else the default
    // action ends the program when the faulting access runs again.
    if ((previousBusAction.sa_flags & SA_SIGINFO) && previousBusAction.sa_sigaction)
    {
        previousBusAction.sa_sigaction(sig, info, context);
        return;
    }
    if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN)
    {
        previousBusAction.sa_handler(sig);
        return;
    }
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGBUS, &dfl, nullptr);
}

void InstallBusHandler()
{
    std::call_once(busHandlerOnce,
                   []
                   {
                       pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
                       struct sigaction sa = {};
                       sa.sa_sigaction = OnBusError;
                       sa.sa_flags = SA_SIGINFO;
                       sigemptyset(&sa.sa_mask);
                       sigaction(SIGBUS, &sa, &previousBusAction);
                   });
}

int RegisterRange(uintptr_t begin, uintptr_t end)
{
    for (int i = 0; i < FileImage::kMaxMappings; ++i)
    {
        GuardSlot& s = guardSlots[i];
        bool expected = false;
        if (!s.used.compare_exchange_strong(expected, true)) continue;
        s.damaged.store(false);
        s.end.store(end, std::memory_order_release);
        s.begin.store(begin, std::memory_order_release);
        return i;
    }
    return -1;
}

void UnregisterRange(int i)
{
    GuardSlot& s = guardSlots[i];
    s.begin.store(0, std::memory_order_release);
    s.end.store(0, std::memory_order_release);
    s.used.store(false, std::memory_order_release);
}

}  // namespace

FileImage::~FileImage() { Clear(); }

FileImage::FileImage(FileImage&& other) noexcept { *this = std::move(other); }

FileImage& FileImage::operator=(FileImage&& other) noexcept
{
    if (this == &other) return *this;
    Clear();
    std::swap(data, other.data);
    std::swap(size, other.size);
    std::swap(base, other.base);
    std::swap(reserved, other.reserved);
    std::swap(slot, other.slot);
    std::swap(released, other.released);
    return *this;
}

void FileImage::Clear()
{
    if (slot >= 0) UnregisterRange(slot);
    if (base) munmap(base, reserved);
    data = nullptr;
    size = 0;
    base = nullptr;
    reserved = 0;
    slot = -1;
    released = 0;
}

bool FileImage::Load(int fd, uint64_t length)
{
    Clear();
    InstallBusHandler();
    if (length == 0) return false;
    if (length < kCopyBelow) return ReadCopy(fd, length);
    return MapGuarded(fd, length) || ReadCopy(fd, length);
}

bool FileImage::TakeDamage()
{
    return slot >= 0 && guardSlots[slot].damaged.exchange(false, std::memory_order_acq_rel);
}

void FileImage::ReleasePagesBefore(const char* p)
{
    if (slot < 0 || p <= data || p > data + size) return;
    const uint64_t upTo = uint64_t(p - data) / pageSize * pageSize;
    if (upTo <= released) return;
    madvise(static_cast<char*>(base) + released, upTo - released, MADV_DONTNEED);
    released = upTo;
}

bool FileImage::MapGuarded(int fd, uint64_t length)
{
    const uint64_t span = RoundUp(length, pageSize);
    void* p = mmap(nullptr, span, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) return false;
    int s = RegisterRange(uintptr_t(p), uintptr_t(p) + span);
    if (s < 0)
    {
        munmap(p, span);
        return false;
    }
    base = p;
    reserved = span;
    slot = s;
    data = static_cast<const char*>(p);
    size = length;
    return true;
}

bool FileImage::ReadCopy(int fd, uint64_t length)
{
    // Huge pages make the first touch of a large copy many times cheaper; the block is aligned
    // to one so that all of it can use them. A small copy would only waste most of one.
    const bool huge = length >= kHugePage;
    const uint64_t span = huge ? RoundUp(length, kHugePage) + kHugePage : RoundUp(length, pageSize);
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    char* start = huge ? reinterpret_cast<char*>(RoundUp(uintptr_t(p), kHugePage)) : static_cast<char*>(p);
    if (huge) madvise(start, RoundUp(length, kHugePage), MADV_HUGEPAGE);
    uint64_t done = 0;
    while (done < length)
    {
        ssize_t got = pread(fd, start + done, length - done, off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0)
        {
            munmap(p, span);  // an error, or the file shrank while it was read
            errno = EIO;
            return false;
        }
        done += uint64_t(got);
    }
    base = p;
    reserved = span;
    data = start;
    size = length;
    return true;
}

}  // namespace AppCore
