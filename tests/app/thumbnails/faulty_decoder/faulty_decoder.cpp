// A decoder program gone wrong, for the tests of the viewer's side: it limits and confines itself
// and reads the file as the real one does, then fails as the file asks, or tries what a decoder
// taken over by its file would try and, when that works, answers a picture. The file is a
// greyscale PNM whose pixels begin with the name of the fault ("fault:NAME;" and, for some, an
// argument up to the next ";"); a file naming none is decoded as the real one would.
#include <fcntl.h>
#include <linux/futex.h>
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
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

// The bytes left where a decoder may leave what it decoded: deep in its stack, past the links
// of a block it freed, in the part of a block it gave back by shrinking it.
__attribute__((noinline)) void LeaveOnStack(const std::vector<unsigned char>& bytes)
{
    unsigned char local[16384];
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

// What a decoder taken over by its file could read of what came before it: the whole heap and the
// decode stack, searched for the bytes the argument names in hex. The answer is a 1 x 1 picture:
// red 255 when found, green the decodes this process has been given.
bool Spy(const std::string& hex, UILib::UIImagePixels& out)
{
    unsigned char needle[64];
    std::vector<unsigned char> wanted = FromHex(hex);
    const size_t n = wanted.size();
    std::copy(wanted.begin(), wanted.end(), needle);
    const unsigned char* end = static_cast<const unsigned char*>(sbrk(0));
    const unsigned char* heap = end - mallinfo2().arena;
    AppCore::MemoryRange stack = AppCore::WorkerDecodeStack();
    // The copy made just now is on the heap; the array is on the stack.
    bool found = n > 0 && (Contains(heap, size_t(end - heap), wanted, wanted.data()) ||
                           Contains(stack.begin, stack.size, wanted, needle));
    out.width = out.height = 1;
    out.rgba = {found ? uint8_t(255) : uint8_t(0), uint8_t(std::min(gDecodes, 255)), 0, 255};
    return true;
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
    if (Names(data, size, "spy")) return Spy(Argument(data, size, "spy"), out);
    if (Names(data, size, "crashshared") && gDecodes > 1) raise(SIGSEGV);
    // A message of its own to the server, as a reused decoder taken over could send.
    if (Names(data, size, "chatter")) ::send(AppCore::kWorkerSocket, "x", 1, MSG_NOSIGNAL);
    for (const char* where : {"onstack", "freed", "shrunk"})
        if (Names(data, size, where))
        {
            if (!AppCore::DecodeImageThumb(data, size, plan, maxSide, out)) return false;
            std::vector<unsigned char> bytes = FromHex(Argument(data, size, where));
            (where[0] == 'o' ? LeaveOnStack : where[0] == 'f' ? LeaveFreed : LeaveShrunk)(bytes);
            return true;
        }
    if (Names(data, size, "leak"))
    {
        // A block the decode never gives back, its bytes left as they were.
        auto* kept = static_cast<unsigned char*>(malloc(4096));
        if (kept) memset(kept, 0x5A, 4096);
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

int main(int argc, char** argv) { return AppCore::RunDecoderProgram(argc, argv, Faulty); }
