// A reused decoder (see c_DecoderProgram.h). What one decode leaves in the process is wiped before
// the next is read: freed memory by the allocator (c_ScrubbedHeap.cpp), the decode's stack (one of
// its own) and the vector registers; the input is unmapped and the output closed. A decode that
// still holds memory when it ends makes the decoder end after it, with what it held.
#include <cpuid.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "thumbnails/c_DecoderProgram.h"
#include "thumbnails/c_DecoderSandbox.h"

namespace AppCore
{

namespace
{

constexpr size_t kPage = 4096;
constexpr size_t kStackBytes = 8u << 20;      // as the main thread's
constexpr size_t kHotStackBytes = 64u << 10;  // kept mapped between decodes and wiped by writing
// The heap a reused decoder may grow to beside the server's, and the CPU time of all its decodes;
// it ends once past half of either. Each decode has limits of its own below these.
constexpr uint64_t kWorkerHeapBytes = 64ull << 20;
constexpr rlim_t kWorkerCpuSeconds = 120;

struct Worker
{
    WorkerStart start;
    unsigned char* stack = nullptr;  // kStackBytes above a guard page
    uint64_t addressLimit = 0;
    ucontext_t back, decode;
    const DecodeRequest* request = nullptr;
    int result = kFailed;
};
Worker w;  // makecontext passes the decode nothing but ints

bool SetLimit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit r = {soft, hard};
    return setrlimit(resource, &r) == 0;
}

// What the allocator holds beyond the server's heap as it started: its heap's growth and its
// separately mapped blocks.
uint64_t HeapBytes()
{
    uintptr_t end = uintptr_t(sbrk(0)), start = uintptr_t(w.start.serverBreak);
    return (end > start ? end - start : 0) + mallinfo2().hblkhd;
}

// Whole seconds, as the limit counts them.
uint64_t CpuSeconds()
{
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return uint64_t(t.tv_sec);
}

// The decode's own limits, as a forked decode sets them, counted from what the process already
// holds; the hard limits set at start stay.
bool LimitDecode(const DecodeRequest& r)
{
    rlim_t cpu = std::min<rlim_t>(CpuSeconds() + r.cpuSeconds, kWorkerCpuSeconds);
    if (r.cpuSeconds == 0 || !SetLimit(RLIMIT_CPU, cpu, kWorkerCpuSeconds)) return false;
#ifdef DPV_NO_ADDRESS_LIMIT
    return true;
#else
    uint64_t want =
        w.start.baseline + HeapBytes() + kStackBytes + kPage + r.size + kAddressSlack + r.plan.peakBytes;
    return SetLimit(RLIMIT_AS, std::min(want, w.addressLimit), w.addressLimit);
#endif
}

void DecodeOnOwnStack() { w.result = DecodeRequested(*w.request, w.start.decode, true); }

bool RunOnOwnStack()
{
    if (getcontext(&w.decode) != 0) return false;
    w.decode.uc_stack.ss_sp = w.stack;
    w.decode.uc_stack.ss_size = kStackBytes;
    w.decode.uc_link = &w.back;
    makecontext(&w.decode, DecodeOnOwnStack, 0);
    return swapcontext(&w.back, &w.decode) == 0;
}

// x87, SSE, AVX and AVX-512 state (mask and upper halves included) back to their initial zeros.
constexpr unsigned kVectorState = 0xE7;

__attribute__((noinline)) void ClearVectorRegisters()
{
    static const bool xsave = []
    {
        unsigned a, b, c, d;
        return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_OSXSAVE) != 0;
    }();
    if (!xsave)
    {
        asm volatile(
            "pxor %%xmm0,%%xmm0\n pxor %%xmm1,%%xmm1\n pxor %%xmm2,%%xmm2\n pxor %%xmm3,%%xmm3\n"
            "pxor %%xmm4,%%xmm4\n pxor %%xmm5,%%xmm5\n pxor %%xmm6,%%xmm6\n pxor %%xmm7,%%xmm7\n"
            "pxor %%xmm8,%%xmm8\n pxor %%xmm9,%%xmm9\n pxor %%xmm10,%%xmm10\n pxor %%xmm11,%%xmm11\n"
            "pxor %%xmm12,%%xmm12\n pxor %%xmm13,%%xmm13\n pxor %%xmm14,%%xmm14\n pxor %%xmm15,%%xmm15\n" ::
                : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
                  "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
        return;
    }
    // An area whose header marks every component as initial: restoring it clears them.
    struct alignas(64) Area
    {
        unsigned char bytes[4096];
    };
    static const Area area = []
    {
        Area a = {};
        const uint32_t mxcsr = 0x1F80;  // the default: exceptions masked, round to nearest
        memcpy(a.bytes + 24, &mxcsr, sizeof mxcsr);
        return a;
    }();
    asm volatile("xrstor64 %0" ::"m"(area), "a"(kVectorState), "d"(0u)
                 : "memory", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
                   "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}

// Nothing of the decode stays readable: its stack, its registers.
void Wipe()
{
    explicit_bzero(w.stack + kStackBytes - kHotStackBytes, kHotStackBytes);
    madvise(w.stack, kStackBytes - kHotStackBytes, MADV_DONTNEED);
    ClearVectorRegisters();
}

// Hard limits for the decoder's life, its decode stack, then its walls.
bool Prepare()
{
    void* p = mmap(nullptr, kStackBytes + kPage, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (p == MAP_FAILED || mprotect(p, kPage, PROT_NONE) != 0) return false;
    w.stack = static_cast<unsigned char*>(p) + kPage;
    memset(w.stack + kStackBytes - kHotStackBytes, 0, kHotStackBytes);  // its pages, faulted in once
    w.addressLimit = w.start.baseline + HeapBytes() + kWorkerHeapBytes + kStackBytes + kPage +
                     2 * kReusedDecodeBytes + kAddressSlack;
    if (!SetLimit(RLIMIT_CORE, 0, 0) || !SetLimit(RLIMIT_CPU, kWorkerCpuSeconds, kWorkerCpuSeconds) ||
        !SetLimit(RLIMIT_NOFILE, kWorkerSocket + 1, kWorkerSocket + 1))
        return false;
#ifndef DPV_NO_ADDRESS_LIMIT
    if (!SetLimit(RLIMIT_AS, w.addressLimit, w.addressLimit)) return false;
#endif
    ScrubFreedMemory();
    return ConfineDecodeWorker(w.start.socket);
}

struct HeapUse
{
    size_t blocks, mapped;
};

HeapUse InUse()
{
    struct mallinfo2 m = mallinfo2();
    return {m.uordblks, m.hblkhd};
}

}  // namespace

MemoryRange WorkerDecodeStack() { return {w.stack, w.stack ? kStackBytes : 0}; }

[[noreturn]] void RunDecodeWorker(const WorkerStart& start)
{
    w.start = start;
    if (!Prepare()) _exit(kFailed);
    for (;;)
    {
        DecodeRequest r;
        int fds[2];
        bool closed = false;
        if (!ReceiveRequest(w.start.socket, r, fds, 2, true, closed)) _exit(closed ? kDecoded : kFailed);
        // Its file and its pipe, where a forked decode has them.
        if (fds[0] != STDIN_FILENO || fds[1] != STDOUT_FILENO || r.maxSide < 1 || !LimitDecode(r))
            _exit(kFailed);
        HeapUse before = InUse();
        w.request = &r;
        bool ran = RunOnOwnStack() && w.result == kDecoded;
        if (!ran) _exit(kFailed);
        HeapUse after = InUse();
        WorkerReply reply;
        reply.decoded = 1;
        reply.retiring = after.blocks > before.blocks || after.mapped > before.mapped ||
                         HeapBytes() > kWorkerHeapBytes / 2 || CpuSeconds() > kWorkerCpuSeconds / 2;
        // The reply before the end of the output, which lets the viewer go on; the wipe after, while
        // the next request waits.
        bool sent = ::send(w.start.socket, &reply, sizeof reply, MSG_NOSIGNAL) == ssize_t(sizeof reply);
        if (!sent || reply.retiring) _exit(kDecoded);
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
        Wipe();
    }
}

}  // namespace AppCore
