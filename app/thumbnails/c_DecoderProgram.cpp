// The decoder program's side of a decode in its own process (see c_DecodeProcess.h). Built into
// the decoder program only, never into the viewer.
#include <signal.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/prctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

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

// The viewer's end of the server's socket.
constexpr int kViewer = STDIN_FILENO;
// Decodes running at once in one server; a request beyond them is answered as a failed fork.
constexpr int kMaxDecodes = 64;

bool ParseNumber(const char* s, uint64_t max, uint64_t& value)
{
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s, &end, 10);
    if (errno != 0 || end == s || *end != 0 || v > max) return false;
    value = v;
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

bool LimitSelf(const DecodeRequest& r, uint64_t baseline)
{
    if (r.cpuSeconds == 0 || !SetLimit(RLIMIT_CORE, 0) || !SetLimit(RLIMIT_CPU, r.cpuSeconds)) return false;
#ifdef DPV_NO_ADDRESS_LIMIT
    // Sanitizers reserve terabytes of shadow memory: no address-space limit can be set there.
    (void)baseline;
    return true;
#else
    uint64_t need = r.size + kAddressSlack;
    if (baseline == 0 || r.plan.peakBytes > UINT64_MAX / 2 || need > UINT64_MAX / 4) return false;
    return SetLimit(RLIMIT_AS, baseline + need + r.plan.peakBytes);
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
    if (size == 0 || size > SIZE_MAX || ::syscall(SYS_fstat, STDIN_FILENO, &st) != 0 ||
        !S_ISREG(st.st_mode) || uint64_t(st.st_size) < size)
        return nullptr;
    void* p = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, STDIN_FILENO, 0);
    return p == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(p);
}

int Decode(const DecodeRequest& r, ThumbDecoder decode)
{
    try
    {
        const unsigned char* bytes = MapInput(r.size);
        if (!bytes) return kFailed;
        // The file may have been rewritten since its header was read: decode only what was counted.
        ImagePlan read;
        if (!PlanImageDecode(bytes, r.size, r.maxSide, read) || !(read == r.plan)) return kFailed;
        UILib::UIImagePixels thumb;
        if (!decode(bytes, r.size, r.plan, r.maxSide, thumb)) return kFailed;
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

struct Server
{
    pid_t self = 0;
    uint64_t baseline = 0;  // the address space a decode starts with, read before confinement
    ThumbDecoder decode = nullptr;
};

// A forked decode: the file as its standard input, the pipe as its standard output, /dev/null as
// its standard error, nothing of the server's (its socket, the other decodes' status sockets).
[[noreturn]] void RunDecode(const Server& s, const DecodeRequest& r, const int fds[kRequestFds])
{
    if (::dup2(fds[0], STDIN_FILENO) < 0 || ::dup2(fds[1], STDOUT_FILENO) < 0 ||
        ::close_range(STDERR_FILENO + 1, ~0u, 0) != 0)
        _exit(kFailed);
    // Killed with the server, even when the server ended before this line ran.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != s.self) _exit(kFailed);
    if (r.maxSide < 1 || !LimitSelf(r, s.baseline) || !ConfineDecode()) _exit(kFailed);
    _exit(Decode(r, s.decode));
}

struct Decoding
{
    pid_t pid = 0;
    int exited = -1;  // a pidfd: readable once the process has ended
    int status = -1;  // the server's end of the decode's status socket
    bool killed = false;
};

void Answer(int status, const DecodeStatus& answer)
{
    // The viewer may have gone: no SIGPIPE for that.
    while (::send(status, &answer, sizeof answer, MSG_NOSIGNAL) < 0 && errno == EINTR)
    {
    }
    ::close(status);
}

void CloseAll(const int* fds, int count)
{
    for (int i = 0; i < count; i++) ::close(fds[i]);
}

// One request: exactly the struct and its descriptors, or nothing.
bool Receive(DecodeRequest& r, int fds[kRequestFds], bool& closed)
{
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kRequestFds)];
    iovec iov = {&r, sizeof r};
    msghdr msg = {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n = ::recvmsg(kViewer, &msg, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
    if (n <= 0)
    {
        closed = n == 0 || (errno != EINTR && errno != EAGAIN);
        return false;
    }
    int count = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
    {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        int got = int((c->cmsg_len - CMSG_LEN(0)) / sizeof(int));
        for (int i = 0; i < got; i++)
        {
            int fd;
            memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            if (count < kRequestFds)
                fds[count++] = fd;
            else
                ::close(fd);
        }
    }
    if (n == ssize_t(sizeof r) && count == kRequestFds && !(msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)))
        return true;
    CloseAll(fds, count);
    return false;
}

void Start(const Server& s, const DecodeRequest& r, const int fds[kRequestFds], Decoding* running, int& count)
{
    pid_t pid = count < kMaxDecodes ? ::fork() : (errno = EAGAIN, -1);
    if (pid == 0) RunDecode(s, r, fds);
    int error = errno;
    CloseAll(fds, kRequestFds - 1);
    if (pid < 0)
    {
        Answer(fds[2], DecodeStatus{error, 0, 0});
        return;
    }
    // glibc 2.36 declares pidfd_open without C linkage: the call is made directly.
    int exited = int(::syscall(SYS_pidfd_open, pid, 0));
    if (exited < 0)
    {
        error = errno;
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
        Answer(fds[2], DecodeStatus{error, 0, 0});
        return;
    }
    running[count++] = Decoding{pid, exited, fds[2], false};
}

void Reap(Decoding& d)
{
    DecodeStatus answer;
    rusage usage = {};
    while (::wait4(d.pid, &answer.waitStatus, 0, &usage) < 0 && errno == EINTR)
    {
    }
    answer.cpuMicroseconds = (int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000 +
                             usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    ::close(d.exited);
    Answer(d.status, answer);
}

// Until the viewer closes its end: then every decode still running is killed with the server.
int Serve(const Server& s)
{
    Decoding running[kMaxDecodes];
    int count = 0;
    for (;;)
    {
        pollfd fds[1 + 2 * kMaxDecodes];
        fds[0] = {kViewer, POLLIN, 0};
        for (int i = 0; i < count; i++)
        {
            fds[1 + 2 * i] = {running[i].exited, POLLIN, 0};
            // Readable or hung up: the viewer gave the decode up.
            fds[2 + 2 * i] = {running[i].killed ? -1 : running[i].status, POLLIN, 0};
        }
        int ready = ::poll(fds, nfds_t(1 + 2 * count), -1);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        // From the last, so that a reaped decode's place takes one already seen to.
        for (int i = count - 1; i >= 0; i--)
        {
            if (fds[1 + 2 * i].revents)
            {
                Reap(running[i]);
                running[i] = running[--count];
            }
            else if (fds[2 + 2 * i].revents)
            {
                ::kill(running[i].pid, SIGKILL);  // not yet reaped: the pid is still this decode's
                running[i].killed = true;
            }
        }
        if (fds[0].revents == 0) continue;
        DecodeRequest r;
        int received[kRequestFds];
        bool closed = false;
        if (Receive(r, received, closed))
            Start(s, r, received, running, count);
        else if (closed)
            break;
    }
    for (int i = 0; i < count; i++) ::kill(running[i].pid, SIGKILL);
    for (int i = 0; i < count; i++) Reap(running[i]);
    return kDecoded;
}

}  // namespace

int RunDecoderProgram(int argc, char** argv, ThumbDecoder decode)
{
    uint64_t parent = 0;
    if (argc != 2 || !ParseNumber(argv[1], INT32_MAX, parent) || parent == 0) return kBadArguments;
    // Serves only the viewer that started it; one that left before this line ran has no use for it.
    if (getppid() != pid_t(parent)) return kFailed;
    Server s{getpid(), MappedBytes(), decode};
    if (s.baseline == 0 || !ConfineDecoderServer()) return kFailed;
    return Serve(s);
}

}  // namespace AppCore
