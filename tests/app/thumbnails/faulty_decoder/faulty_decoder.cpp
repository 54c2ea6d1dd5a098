// A decoder program gone wrong, for the tests of the viewer's side: it limits and confines itself
// and reads the file as the real one does, then fails as the file asks, or tries what a decoder
// taken over by its file would try and, when that works, answers a picture. The file is a
// greyscale PNM whose pixels begin with the name of the fault ("fault:NAME;" and, for some, an
// argument up to the next ";"); a file naming none is decoded as the real one would.
#include <cpuid.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "thumbnails/c_DecodeProcess.h"
#include "thumbnails/c_DecoderProgram.h"

namespace
{

bool Names(const unsigned char* data, size_t size, const char* fault)
{
    std::string s(reinterpret_cast<const char*>(data), size);
    return s.find(std::string("fault:") + fault + ";") != std::string::npos;
}

// What follows "fault:NAME;" up to the next ";".
std::string Argument(const unsigned char* data, size_t size, const char* fault)
{
    std::string s(reinterpret_cast<const char*>(data), size), tag = std::string("fault:") + fault + ";";
    size_t at = s.find(tag) + tag.size(), end = s.find(';', at);
    return end == std::string::npos ? std::string() : s.substr(at, end - at);
}

// The system call itself: glibc's fstat asks by path, which a confined decode may not.
int FdStat(int fd, struct stat* st) { return int(syscall(SYS_fstat, fd, st)); }

// Only the file as standard input, the pipe as standard output and nothing as standard error;
// every other descriptor number is free (looked at by descriptor alone, which a confined decode
// may do), but for a reused decoder's socket to its server.
bool OnlyTheFileAndThePipe()
{
    struct stat in, out, err, other;
    if (FdStat(STDIN_FILENO, &in) != 0 || FdStat(STDOUT_FILENO, &out) != 0 ||
        FdStat(STDERR_FILENO, &err) != 0 || !S_ISREG(in.st_mode) || !S_ISFIFO(out.st_mode) ||
        !S_ISCHR(err.st_mode))
        return false;
    const bool reused = AppCore::WorkerDecodeStack().size > 0;
    for (int fd = STDERR_FILENO + 1; fd < 4096; fd++)
    {
        if (reused && fd == AppCore::kWorkerSocket && FdStat(fd, &other) == 0 && S_ISSOCK(other.st_mode))
            continue;
        if (FdStat(fd, &other) == 0 || errno != EBADF) return false;
    }
    return true;
}

// Decodes this process has been given, this one included.
int gDecodes = 0;
// The decoder server: the process main runs in, which forks every decoder.
pid_t gServer = 0;

bool Contains(const unsigned char* at, size_t size, const std::vector<unsigned char>& needle,
              const unsigned char* except)
{
    for (const unsigned char* p = at; size >= needle.size() && p + needle.size() <= at + size; p++)
    {
        p = static_cast<const unsigned char*>(memchr(p, needle[0], size_t(at + size - p)));
        if (!p || p + needle.size() > at + size) return false;
        if (p != except && memcmp(p, needle.data(), needle.size()) == 0) return true;
    }
    return false;
}

std::vector<unsigned char> FromHex(const std::string& hex)
{
    std::vector<unsigned char> bytes(std::min<size_t>(hex.size() / 2, 64));
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = (unsigned char)std::stoi(hex.substr(2 * i, 2), nullptr, 16);
    return bytes;
}

// The bytes left where a decoder may leave what it decoded: deep in its stack (below the part
// a reused decoder keeps mapped, for the deeper one), past the links of a block it freed, in the
// part of a block it gave back by shrinking it, in the old place of a block that grew.
template <size_t Depth>
__attribute__((noinline)) void LeaveOnStack(const std::vector<unsigned char>& bytes)
{
    unsigned char local[Depth];
    memcpy(local, bytes.data(), bytes.size());
    asm volatile("" ::"r"(local) : "memory");
}

void LeaveFreed(const std::vector<unsigned char>& bytes)
{
    auto* p = static_cast<unsigned char*>(malloc(256));
    if (!p) return;
    memcpy(p + 64, bytes.data(), bytes.size());
    asm volatile("" ::"r"(p) : "memory");
    free(p);
}

void LeaveShrunk(const std::vector<unsigned char>& bytes)
{
    auto* p = static_cast<unsigned char*>(malloc(4096));
    if (!p) return;
    memcpy(p + 4000, bytes.data(), bytes.size());
    asm volatile("" ::"r"(p) : "memory");
    void* kept = realloc(p, 64);
    asm volatile("" ::"r"(kept) : "memory");
    free(kept ? kept : p);
}

void LeaveGrown(const std::vector<unsigned char>& bytes)
{
    auto* p = static_cast<unsigned char*>(malloc(4096));
    void* fence = malloc(64);  // so that the old place stays apart from what follows
    if (!p || !fence) return;
    memcpy(p + 4000, bytes.data(), bytes.size());
    asm volatile("" ::"r"(p), "r"(fence) : "memory");
    void* moved = realloc(p, 64 << 10);
    asm volatile("" ::"r"(moved) : "memory");
    free(fence);
    free(moved ? moved : p);
}

// The vector registers' state as XSAVE stores it: the AVX upper halves of ymm0-15 (component 2),
// the AVX-512 mask registers, upper halves of zmm0-15 and zmm16-31 (components 5 to 7).
constexpr uint64_t kYmmState = 1u << 2, kZmmState = 7u << 5, kSseState = 1u << 1;
constexpr size_t kXsaveHeader = 512;

struct alignas(64) XsaveArea
{
    unsigned char bytes[8192];
};
XsaveArea gArea;  // not on the heap or the stack the spy searches

uint64_t EnabledState()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return 0;
    uint32_t lo, hi;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return uint64_t(hi) << 32 | lo;
}

// Where component i lies in a standard XSAVE area.
bool Component(unsigned i, size_t& offset, size_t& size)
{
    unsigned a, b, c, d;
    if (!__get_cpuid_count(0xD, i, &a, &b, &c, &d) || a == 0 || size_t(a) + b > sizeof gArea.bytes)
        return false;
    offset = b;
    size = a;
    return true;
}

// The bytes, repeated, loaded into every register of the components asked; false when the CPU
// has not all of them.
bool LeaveInVectorRegisters(const std::vector<unsigned char>& bytes, uint64_t components)
{
    if (bytes.empty() || (EnabledState() & components) != components) return false;
    memset(&gArea, 0, sizeof gArea);
    for (unsigned i = 0; i < 64; i++)
    {
        size_t offset, size;
        if (!(components >> i & 1)) continue;
        if (!Component(i, offset, size)) return false;
        for (size_t k = 0; k < size; k++) gArea.bytes[offset + k] = bytes[k % bytes.size()];
    }
    memcpy(gArea.bytes + kXsaveHeader, &components, sizeof components);  // their state given here
    asm volatile("xrstor64 %0" ::"m"(gArea), "a"(uint32_t(components)), "d"(uint32_t(components >> 32))
                 : "memory", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
                   "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
    explicit_bzero(&gArea, sizeof gArea);
    return true;
}

// The vector registers as they are, stored in gArea; false without XSAVE.
bool SaveVectorRegisters()
{
    uint64_t components = EnabledState() & (kSseState | kYmmState | kZmmState);
    memset(&gArea, 0, sizeof gArea);
    if (components == 0) return false;
    asm volatile("xsave64 %0" : "=m"(gArea) : "a"(uint32_t(components)), "d"(uint32_t(components >> 32)));
    return true;
}

// The previous decode's input, wherever it was: read into the heap, or mapped.
struct Range
{
    const unsigned char* begin = nullptr;
    size_t size = 0;
};
Range gPreviousInput, gInput;

// Whether a page is mapped, asked without touching it: a mapping that must not replace another.
bool Mapped(const unsigned char* page)
{
    void* p = mmap(const_cast<unsigned char*>(page), 4096, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED) return errno == EEXIST;
    munmap(p, 4096);
    return p != page;  // a kernel that takes the address as a hint places it elsewhere
}

// The pages of range still mapped, searched run by run, for a copy of needle other than except.
bool ContainsWhereMapped(Range range, const std::vector<unsigned char>& needle, const unsigned char* except)
{
    const uintptr_t first = uintptr_t(range.begin) & ~uintptr_t(4095),
                    end = uintptr_t(range.begin) + range.size;
    uintptr_t run = 0;
    for (uintptr_t page = first;; page += 4096)
    {
        bool mapped = page < end && Mapped(reinterpret_cast<const unsigned char*>(page));
        if (mapped && run == 0) run = page;
        if (mapped) continue;
        const auto* at = reinterpret_cast<const unsigned char*>(std::max(run, uintptr_t(range.begin)));
        if (run != 0 && Contains(at, size_t(std::min(page, end) - uintptr_t(at)), needle, except))
            return true;
        run = 0;
        if (page >= end) return false;
    }
}

// What a decoder taken over by its file could read of what came before it: the whole heap, the
// decode stack, the vector registers and where the previous decode's input was, searched for the
// bytes the argument names in hex (several, split by ","). The answer is a 1 x 1 picture: red 255
// when any was found, green the decodes this process has been given, blue 255 in a reused
// decoder.
bool Spy(const std::string& hexes, UILib::UIImagePixels& out)
{
    const bool saved = SaveVectorRegisters();  // before this decode uses them further
    const bool reused = AppCore::WorkerDecodeStack().size > 0;
    unsigned char needle[64];
    bool found = false;
    for (size_t at = 0; at < hexes.size() && !found;)
    {
        size_t comma = std::min(hexes.find(',', at), hexes.size());
        std::vector<unsigned char> wanted = FromHex(hexes.substr(at, comma - at));
        at = comma + 1;
        if (wanted.empty()) continue;
        std::copy(wanted.begin(), wanted.end(), needle);
        const unsigned char* end = static_cast<const unsigned char*>(sbrk(0));
        const unsigned char* heap = end - mallinfo2().arena;
        AppCore::MemoryRange stack = AppCore::WorkerDecodeStack();
        // The copy made just now is on the heap, perhaps where the last input was; the array is on
        // the stack.
        found = Contains(heap, size_t(end - heap), wanted, wanted.data()) ||
                Contains(stack.begin, stack.size, wanted, needle) ||
                (saved && Contains(gArea.bytes, sizeof gArea.bytes, wanted, nullptr)) ||
                ContainsWhereMapped(gPreviousInput, wanted, wanted.data());
    }
    explicit_bzero(&gArea, sizeof gArea);
    out.width = out.height = 1;
    out.rgba = {found ? uint8_t(255) : uint8_t(0), uint8_t(std::min(gDecodes, 255)),
                reused ? uint8_t(255) : uint8_t(0), 255};
    return true;
}

// Process CPU time used up to the milliseconds asked, counted from the call; in a reused decoder
// only, as a forked one may not read its CPU clock.
void Burn(int milliseconds)
{
    if (AppCore::WorkerDecodeStack().size == 0) return;
    auto now = []
    {
        timespec t = {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    volatile unsigned n = 0;
    for (int64_t end = now() + milliseconds; now() < end;)
        for (int i = 0; i < 100000; i++) n = n + 1;
}

// Asleep without a call a confined decode is refused: a wait on a futex no one wakes.
void Doze(int milliseconds)
{
    static int never = 0;
    timespec t = {milliseconds / 1000, long(milliseconds % 1000) * 1000000};
    syscall(SYS_futex, &never, FUTEX_WAIT_PRIVATE, 0, &t, nullptr, 0);
}

void Write(const void* data, size_t size)
{
    if (::write(STDOUT_FILENO, data, size) != ssize_t(size)) _exit(3);
}

void WriteHeader(int32_t width, int32_t height)
{
    AppCore::DecodedHeader h{width, height};
    Write(&h, sizeof h);
}

// What a taken-over decoder would try, when the file names it (asked); true when it worked.
bool Escapes(const unsigned char* data, size_t size, bool& asked)
{
    asked = true;
    auto arg = [&](const char* fault) { return Argument(data, size, fault); };
    char one;
    if (Names(data, size, "read"))
    {
        int fd = ::open(arg("read").c_str(), O_RDONLY);
        return fd >= 0 && ::read(fd, &one, 1) == 1;
    }
    if (Names(data, size, "create"))
        return ::open(arg("create").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600) >= 0;
    if (Names(data, size, "stat"))
    {
        struct stat st;
        return ::stat(arg("stat").c_str(), &st) == 0;
    }
    if (Names(data, size, "socket")) return ::socket(AF_INET, SOCK_STREAM, 0) >= 0;
    if (Names(data, size, "display"))
    {
        // An abstract socket named by the argument, as an X server listens on "@/tmp/.X11-unix/X0".
        sockaddr_un at = {};
        at.sun_family = AF_UNIX;
        std::string name = arg("display");
        memcpy(at.sun_path + 1, name.data(), std::min(name.size(), sizeof at.sun_path - 1));
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        return fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&at),
                                    socklen_t(sizeof at.sun_family + 1 + name.size())) == 0;
    }
    if (Names(data, size, "signal")) return ::kill(pid_t(atoi(arg("signal").c_str())), SIGUSR1) == 0;
    // A signal a process ignores unless it asks for it: one let through ends no decode.
    if (Names(data, size, "signalserver")) return ::syscall(SYS_tgkill, gServer, gServer, SIGURG) == 0;
    if (Names(data, size, "hwpoison"))
    {
        // Over none of the page's bytes: the kernel returns before it acts on the advice, so that the
        // call, let through, poisons nothing; that it returns at all is the escape.
        void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return false;
        (void)madvise(page, 0, MADV_HWPOISON);
        return true;
    }
    if (Names(data, size, "procmem"))
        return ::open(("/proc/" + arg("procmem") + "/mem").c_str(), O_RDWR) >= 0;
    if (Names(data, size, "fork"))
    {
        pid_t pid = ::fork();
        if (pid == 0) _exit(0);
        return pid > 0;
    }
    if (Names(data, size, "exec"))
    {
        // A shell that answers a 1 x 1 thumbnail in its place.
        execl("/bin/sh", "sh", "-c", "printf '\\1\\0\\0\\0\\1\\0\\0\\0\\377\\377\\377\\377'", nullptr);
        return false;
    }
    if (Names(data, size, "execmap"))
        return mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) !=
               MAP_FAILED;
    if (Names(data, size, "execprotect"))
    {
        void* p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p != MAP_FAILED && mprotect(p, 4096, PROT_READ | PROT_EXEC) == 0;
    }
    if (Names(data, size, "stderr")) return ::write(STDERR_FILENO, "x", 1) == 1;
    asked = false;
    return false;
}

bool Faulty(const unsigned char* data, size_t size, const AppCore::ImagePlan& plan, int32_t maxSide,
            UILib::UIImagePixels& out)
{
    gDecodes++;
    gPreviousInput = gInput;
    gInput = {data, size};
    // Before the spy, which the file may name after them ("fault:burn;500;fault:spy;").
    if (Names(data, size, "crashshared") && gDecodes > 1) raise(SIGSEGV);
    if (Names(data, size, "burn")) Burn(atoi(Argument(data, size, "burn").c_str()));
    if (Names(data, size, "spy")) return Spy(Argument(data, size, "spy"), out);
    // A message of its own to the server, as a reused decoder taken over could send.
    if (Names(data, size, "chatter")) ::send(AppCore::kWorkerSocket, "x", 1, MSG_NOSIGNAL);
    struct Leave
    {
        const char* where;
        void (*leave)(const std::vector<unsigned char>&);
    };
    const Leave leaves[] = {
        {"onstack", LeaveOnStack<16 << 10>},
        {"deepstack", LeaveOnStack<512 << 10>},
        {"freed", LeaveFreed},
        {"shrunk", LeaveShrunk},
        {"grown", LeaveGrown},
        // A CPU without them fails the decode.
        {"ymm",
         [](const std::vector<unsigned char>& b)
         {
             if (!LeaveInVectorRegisters(b, kYmmState)) abort();
         }},
        {"zmm",
         [](const std::vector<unsigned char>& b)
         {
             if (!LeaveInVectorRegisters(b, kZmmState)) abort();
         }},
    };
    for (const Leave& l : leaves)
        if (Names(data, size, l.where))
        {
            if (!AppCore::DecodeImageThumb(data, size, plan, maxSide, out)) return false;
            l.leave(FromHex(Argument(data, size, l.where)));
            return true;
        }
    if (Names(data, size, "leak"))
    {
        // A block the decode never gives back, its bytes left as they were.
        auto* kept = static_cast<unsigned char*>(malloc(4096));
        if (kept) memset(kept, 0x5A, 4096);
    }
    if (Names(data, size, "leakmapped"))
    {
        // The same for a block the allocator maps on its own: one larger than its threshold.
        const size_t bytes = 2u << 20, mappedBefore = mallinfo2().hblkhd;
        auto* kept = static_cast<unsigned char*>(malloc(bytes));
        if (!kept || mallinfo2().hblkhd <= mappedBefore) return false;
        memset(kept, 0x5A, bytes);
    }
    const std::vector<unsigned char> row(4096, 0x7F);
    if (Names(data, size, "crash")) raise(SIGSEGV);
    if (Names(data, size, "abort")) abort();
    if (Names(data, size, "spin"))
    {
        volatile unsigned n = 0;
        for (;;) n = n + 1;
    }
    if (Names(data, size, "sleep"))
        for (;;) Doze(1000);
    if (Names(data, size, "allocate"))
    {
        // Half a gigabyte, touched: only the address-space limit stops it.
        std::vector<std::vector<unsigned char>> held;
        for (int i = 0; i < 8; i++) held.emplace_back(size_t(64) << 20, 1);
    }
    if (Names(data, size, "endless"))
    {
        WriteHeader(2, 2);
        for (;;) Write(row.data(), row.size());
    }
    if (Names(data, size, "toomuch"))
    {
        WriteHeader(2, 2);
        Write(row.data(), 2 * 2 * 4 + 1);
        _exit(0);
    }
    if (Names(data, size, "toolittle"))
    {
        WriteHeader(2, 2);
        Write(row.data(), 2 * 2 * 4 - 1);
        _exit(0);
    }
    if (Names(data, size, "huge"))
    {
        WriteHeader(1 << 30, 1 << 30);
        for (;;) Write(row.data(), row.size());
    }
    if (Names(data, size, "negative"))
    {
        WriteHeader(-2, 2);
        _exit(0);
    }
    if (Names(data, size, "wider"))
    {
        WriteHeader(maxSide + 1, 1);
        Write(row.data(), size_t(maxSide + 1) * 4);
        _exit(0);
    }
    if (Names(data, size, "taller"))
    {
        WriteHeader(1, maxSide + 1);
        Write(row.data(), size_t(maxSide + 1) * 4);
        _exit(0);
    }
    if (Names(data, size, "crashafter"))
    {
        // A whole thumbnail, then a crash on the way out.
        WriteHeader(2, 2);
        Write(row.data(), 2 * 2 * 4);
        close(STDOUT_FILENO);
        raise(SIGSEGV);
    }
    if (Names(data, size, "trickle"))
    {
        // Never silent for long, never done.
        WriteHeader(512, 512);
        for (;;)
        {
            Doze(400);
            Write(row.data(), 1);
        }
    }
    if (Names(data, size, "longreply"))
    {
        // A whole thumbnail, then a long message to the server that begins as a reply, and no end.
        WriteHeader(2, 2);
        Write(row.data(), 2 * 2 * 4);
        close(STDOUT_FILENO);
        std::vector<unsigned char> message(64 << 10, 0);
        AppCore::WorkerReply reply;
        reply.decoded = 1;
        memcpy(message.data(), &reply, sizeof reply);
        ::send(AppCore::kWorkerSocket, message.data(), message.size(), MSG_NOSIGNAL);
        for (;;) Doze(1000);
    }
    if (Names(data, size, "nothing")) _exit(0);
    if (Names(data, size, "descriptors") && !OnlyTheFileAndThePipe()) return false;
    bool asked = false, escaped = Escapes(data, size, asked);
    if (asked && !escaped) return false;
    if (asked)
    {
        out.width = out.height = 1;
        out.rgba = {0xFF, 0xFF, 0xFF, 0xFF};
        return true;
    }
    if (Names(data, size, "failstatus"))
    {
        WriteHeader(1, 1);
        Write(row.data(), 4);
        _exit(1);
    }
    if (Names(data, size, "lingers"))
    {
        WriteHeader(1, 1);
        Write(row.data(), 4);
        close(STDOUT_FILENO);
        for (;;) Doze(1000);
    }
    return AppCore::DecodeImageThumb(data, size, plan, maxSide, out);
}

}  // namespace

int main(int argc, char** argv)
{
    gServer = getpid();
    return AppCore::RunDecoderProgram(argc, argv, Faulty);
}
