// The decoder program's side of a decode in its own process (see c_DecodeProcess.h). Built into
// the decoder program only, never into the viewer.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "thumbnails/c_DecodeProcess.h"
#include "thumbnails/c_DecoderSandbox.h"

namespace AppCore
{

namespace
{

enum ExitStatus
{
    kDecoded = 0,
    kFailed = 1,
    kBadArguments = 2
};

// Room beside the plan's peak for what the decoders allocate besides their buffers: the
// thumbnail written back, the resizer's rows, the allocator's own bookkeeping.
constexpr uint64_t kAddressSlack = 32ull << 20;

struct Arguments
{
    pid_t parent = 0;
    int32_t maxSide = 0;
    uint64_t size = 0;
    uint64_t cpuSeconds = 0;
    ImagePlan plan;
};

bool ParseNumber(const char* s, uint64_t max, uint64_t& value)
{
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s, &end, 10);
    if (errno != 0 || end == s || *end != 0 || v > max) return false;
    value = v;
    return true;
}

bool ParseHex(const char* s, void* data, size_t size)
{
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    unsigned char* out = static_cast<unsigned char*>(data);
    for (size_t i = 0; i < size; i++)
    {
        int hi = digit(s[2 * i]), lo = hi < 0 ? -1 : digit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return s[2 * size] == 0;
}

bool Parse(int argc, char** argv, Arguments& a)
{
    uint64_t parent = 0, maxSide = 0;
    if (argc != 6 || !ParseNumber(argv[1], INT32_MAX, parent) || !ParseNumber(argv[2], 1 << 16, maxSide) ||
        !ParseNumber(argv[3], UINT64_MAX, a.size) || !ParseNumber(argv[4], 1 << 20, a.cpuSeconds) ||
        !ParseHex(argv[5], &a.plan, sizeof a.plan) || parent == 0 || maxSide == 0)
        return false;
    a.parent = pid_t(parent);
    a.maxSide = int32_t(maxSide);
    return true;
}

// Address space mapped now: the program, its libraries and its stack as loaded.
uint64_t MappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    return statm ? pages * uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

bool SetLimit(int resource, uint64_t value)
{
    rlimit r = {rlim_t(value), rlim_t(value)};
    return setrlimit(resource, &r) == 0;
}

bool LimitSelf(const Arguments& a)
{
    if (!SetLimit(RLIMIT_CORE, 0) || !SetLimit(RLIMIT_CPU, a.cpuSeconds)) return false;
#ifdef DPV_NO_ADDRESS_LIMIT
    // Sanitizers reserve terabytes of shadow memory: no address-space limit can be set there.
    return true;
#else
    uint64_t baseline = MappedBytes();
    uint64_t need = a.size + kAddressSlack;
    if (baseline == 0 || a.plan.peakBytes > UINT64_MAX / 2 || need > UINT64_MAX / 4) return false;
    return SetLimit(RLIMIT_AS, baseline + need + a.plan.peakBytes);
#endif
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// The file is mapped rather than copied: its pages come straight from the page cache, with
// nothing to clear or copy. One cut short by another program while it is read ends this
// process with SIGBUS, which fails this decode and nothing else.
const unsigned char* MapInput(uint64_t size)
{
    struct stat st = {};
    if (size == 0 || size > SIZE_MAX || fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode) ||
        uint64_t(st.st_size) < size)
        return nullptr;
    void* p = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, STDIN_FILENO, 0);
    return p == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(p);
}

}  // namespace

int RunDecoderProgram(int argc, char** argv, ThumbDecoder decode)
{
    Arguments a;
    if (!Parse(argc, argv, a)) return kBadArguments;
    // Killed with the viewer, even when the viewer ended before this line ran.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != a.parent) return kFailed;
    if (!LimitSelf(a) || !ConfineDecode()) return kFailed;
    try
    {
        const unsigned char* bytes = MapInput(a.size);
        if (!bytes) return kFailed;
        // The file may have been rewritten since its header was read: decode only what was counted.
        ImagePlan read;
        if (!PlanImageDecode(bytes, a.size, a.maxSide, read) || !(read == a.plan)) return kFailed;
        UILib::UIImagePixels thumb;
        if (!decode(bytes, a.size, a.plan, a.maxSide, thumb)) return kFailed;
        DecodedHeader header{thumb.width, thumb.height};
        if (!WriteAll(STDOUT_FILENO, &header, sizeof header) ||
            !WriteAll(STDOUT_FILENO, thumb.rgba.data(), thumb.rgba.size()))
            return kFailed;
    }
    catch (...)
    {
        return kFailed;  // out of memory within the limit
    }
    return kDecoded;
}

}  // namespace AppCore
