// The decoder program's side of a decode in its own process (see c_DecodeProcess.h): the server,
// which forks a process per large decode and keeps reused decoders for the small ones. Built into
// the decoder program only, never into the viewer.
#include "thumbnails/c_DecoderProgram.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "thumbnails/c_DecoderSandbox.h"

namespace AppCore
{

namespace
{

using Clock = std::chrono::steady_clock;

// The viewer's end of the server's socket.
constexpr int kViewer = STDIN_FILENO;
// Processes at once in one server, forked decodes and reused decoders together; a request beyond
// them is answered as a failed fork.
constexpr int kMaxDecodes = 64;
// A reused decoder ends once idle this long, giving its memory back.
constexpr auto kWorkerIdle = std::chrono::milliseconds(1000);

#ifdef DPV_NO_ADDRESS_LIMIT
// Sanitizers bring allocators of their own, whose freed memory is not wiped: no reuse there.
constexpr bool kReuseDecoders = false;
#else
constexpr bool kReuseDecoders = true;
#endif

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

// A large file is mapped rather than copied: its pages come straight from the page cache, with
// nothing to clear or copy. One cut short by another program while it is read ends this process
// with SIGBUS, which fails this decode and nothing else. A small one is read into memory the
// allocator wipes when it is freed: mapping and unmapping costs more than the copy.
constexpr uint64_t kReadBytes = 1u << 20;

struct Input
{
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    std::vector<unsigned char> read;
    ~Input()
    {
        if (bytes && read.empty()) munmap(const_cast<unsigned char*>(bytes), size);
    }
    bool Map(int fd, uint64_t want)
    {
        struct stat st = {};
        if (want == 0 || want > SIZE_MAX || ::syscall(SYS_fstat, fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            uint64_t(st.st_size) < want)
            return false;
        if (want <= kReadBytes) return Read(fd, size_t(want));
        void* p = mmap(nullptr, size_t(want), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p == MAP_FAILED) return false;
        bytes = static_cast<const unsigned char*>(p);
        size = size_t(want);
        return true;
    }
    bool Read(int fd, size_t want)
    {
        read.resize(want);
        for (size_t got = 0; got < want;)
        {
            ssize_t n = ::pread(fd, read.data() + got, want - got, off_t(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;  // cut short since it was counted
            got += size_t(n);
        }
        bytes = read.data();
        size = want;
        return true;
    }
};

}  // namespace

int DecodeRequested(const DecodeRequest& r, ThumbDecoder decode, bool confirm)
{
    try
    {
        Input in;
        if (!in.Map(STDIN_FILENO, r.size)) return kFailed;
        // The file may have been rewritten since its header was read: decode only what was counted.
        ImagePlan read;
        if (!PlanImageDecode(in.bytes, r.size, r.maxSide, read) || !(read == r.plan)) return kFailed;
        UILib::UIImagePixels thumb;
        if (!decode(in.bytes, r.size, r.plan, r.maxSide, thumb)) return kFailed;
        // In one write: the viewer wakes once for it.
        DecodedHeader header{thumb.width, thumb.height};
        const size_t pixels = thumb.rgba.size();
        if (pixels > (size_t(1) << 40)) return kFailed;
        std::vector<unsigned char> output(sizeof header + pixels + (confirm ? 1 : 0));
        memcpy(output.data(), &header, sizeof header);
        if (pixels > 0) memcpy(output.data() + sizeof header, thumb.rgba.data(), pixels);
        if (confirm) output.back() = kDecodedTrailer;
        if (!WriteAll(STDOUT_FILENO, output.data(), output.size())) return kFailed;
    }
    catch (...)
    {
        return kFailed;  // out of memory within the limit
    }
    return kDecoded;
}

namespace
{

struct Server
{
    pid_t self = 0;
    uint64_t baseline = 0;  // the address space a decode starts with, read before confinement
    const void* heapEnd = nullptr;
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
    _exit(DecodeRequested(r, s.decode, false));
}

// A process of the server's: a forked decode, or a reused decoder (socket set).
struct Child
{
    pid_t pid = 0;
    int exited = -1;  // a pidfd: readable once the process has ended
    int socket = -1;  // a reused decoder's: its replies
    int status = -1;  // the server's end of the status socket of the decode under way; -1 when idle
    int decodes = 0;  // given to it so far
    bool killed = false;
    Clock::time_point idleSince;

    bool Reused() const { return socket >= 0; }
    bool Idle() const { return Reused() && status < 0 && !killed; }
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

void Kill(Child& c)
{
    if (!c.killed) ::kill(c.pid, SIGKILL);  // not yet reaped: the pid is still this child's
    c.killed = true;
}

// Watched from its start: the pidfd, or the process killed and reaped when there is none.
bool Watch(Child& c, int& error)
{
    // glibc 2.36 declares pidfd_open without C linkage: the call is made directly.
    c.exited = int(::syscall(SYS_pidfd_open, c.pid, 0));
    if (c.exited >= 0) return true;
    error = errno;
    ::kill(c.pid, SIGKILL);
    while (::waitpid(c.pid, nullptr, 0) < 0 && errno == EINTR)
    {
    }
    return false;
}

// A reused decoder's: its socket moved to the number it is known by, nothing else of the server's.
[[noreturn]] void StartWorker(const Server& s, int socket)
{
    if (::dup2(socket, kWorkerSocket) < 0 || ::close_range(kWorkerSocket + 1, ~0u, 0) != 0 ||
        ::close(STDIN_FILENO) != 0 || ::close(STDOUT_FILENO) != 0)
        _exit(kFailed);
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != s.self) _exit(kFailed);
    RunDecodeWorker(WorkerStart{s.self, s.baseline, s.heapEnd, s.decode, kWorkerSocket});
}

struct Children
{
    Child list[kMaxDecodes];
    int count = 0;

    void Add(const Child& c) { list[count++] = c; }
    // Reaps the child, answers its decode under way and takes its place.
    void Reap(int i)
    {
        Child& c = list[i];
        DecodeStatus answer;
        rusage usage = {};
        while (::wait4(c.pid, &answer.waitStatus, 0, &usage) < 0 && errno == EINTR)
        {
        }
        answer.cpuMicroseconds = (int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000 +
                                 usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
        answer.shared = c.decodes > 1;
        ::close(c.exited);
        if (c.socket >= 0) ::close(c.socket);
        if (c.status >= 0) Answer(c.status, answer);
        list[i] = list[--count];
    }
};

// A reused decoder's reply: its decode is answered and it is idle again, or ends when it asked or
// has decoded its share. Anything but exactly a reply is the end of it: the read cuts a longer
// message to a reply's size, and flags it as cut, as it flags one that carried descriptors.
void TakeReply(Child& c)
{
    WorkerReply reply;
    iovec iov = {&reply, sizeof reply};
    msghdr msg = {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    ssize_t n = ::recvmsg(c.socket, &msg, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n != ssize_t(sizeof reply) || (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) || c.status < 0 ||
        reply.decoded != 1)
    {
        Kill(c);
        return;
    }
    DecodeStatus answer;
    answer.shared = c.decodes > 1;
    Answer(c.status, answer);
    c.status = -1;
    c.idleSince = Clock::now();
    if (reply.retiring != 0 || c.decodes >= kDecodesPerWorker) Kill(c);
}

bool Reusable(const DecodeRequest& r)
{
    return kReuseDecoders && r.fresh == 0 && r.size <= kReusedDecodeBytes &&
           r.plan.peakBytes <= kReusedDecodeBytes;
}

Child* StartedWorker(const Server& s, Children& children)
{
    int ends[2];
    if (children.count >= kMaxDecodes || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return nullptr;
    pid_t pid = ::fork();
    if (pid == 0) StartWorker(s, ends[1]);
    ::close(ends[1]);
    Child c;
    c.pid = pid;
    int error = 0;
    if (pid < 0 || !Watch(c, error))
    {
        ::close(ends[0]);
        return nullptr;
    }
    c.socket = ends[0];
    children.Add(c);
    return &children.list[children.count - 1];
}

// The request to an idle reused decoder, or to a new one: false when none could take it.
bool GiveToWorker(const Server& s, const DecodeRequest& r, const int fds[kRequestFds], Children& children)
{
    Child* worker = nullptr;
    for (int i = 0; i < children.count && !worker; i++)
        if (children.list[i].Idle()) worker = &children.list[i];
    if (!worker) worker = StartedWorker(s, children);
    if (!worker) return false;
    // Its file and its pipe; the status socket stays here.
    if (!SendRequest(worker->socket, r, fds, 2))
    {
        Kill(*worker);
        return false;
    }
    CloseAll(fds, kRequestFds - 1);
    worker->status = fds[2];
    worker->decodes++;
    return true;
}

void Start(const Server& s, const DecodeRequest& r, const int fds[kRequestFds], Children& children)
{
    if (Reusable(r) && GiveToWorker(s, r, fds, children)) return;
    pid_t pid = children.count < kMaxDecodes ? ::fork() : (errno = EAGAIN, -1);
    if (pid == 0) RunDecode(s, r, fds);
    int error = errno;
    CloseAll(fds, kRequestFds - 1);
    Child c;
    c.pid = pid;
    if (pid < 0 || !Watch(c, error))
    {
        Answer(fds[2], DecodeStatus{error, 0, 0});
        return;
    }
    c.status = fds[2];
    c.decodes = 1;
    children.Add(c);
}

// Until the next idle reused decoder is due to end; -1 when none is idle.
int PollTimeout(const Children& children)
{
    auto now = Clock::now();
    int64_t wait = -1;
    for (int i = 0; i < children.count; i++)
    {
        const Child& c = children.list[i];
        if (!c.Idle()) continue;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c.idleSince + kWorkerIdle - now);
        int64_t ms = std::max<int64_t>(0, left.count() + 1);
        wait = wait < 0 ? ms : std::min(wait, ms);
    }
    return int(wait);
}

// Until the viewer closes its end: then every process still running is killed with the server.
int Serve(const Server& s)
{
    Children children;
    for (;;)
    {
        // Per child: its end, its decode given up (readable or hung up), a reused decoder's reply.
        pollfd fds[1 + 3 * kMaxDecodes];
        fds[0] = {kViewer, POLLIN, 0};
        for (int i = 0; i < children.count; i++)
        {
            const Child& c = children.list[i];
            fds[1 + 3 * i] = {c.exited, POLLIN, 0};
            fds[2 + 3 * i] = {c.killed ? -1 : c.status, POLLIN, 0};
            fds[3 + 3 * i] = {c.killed ? -1 : c.socket, POLLIN, 0};
        }
        int ready = ::poll(fds, nfds_t(1 + 3 * children.count), PollTimeout(children));
        if (ready < 0 && errno != EINTR) break;
        auto now = Clock::now();
        // From the last, so that a reaped child's place takes one already seen to.
        for (int i = children.count - 1; i >= 0; i--)
        {
            Child& c = children.list[i];
            // A reply first: the viewer lets its status socket go once a reused decoder's output
            // has ended, and the reply was sent before that.
            if (ready > 0 && fds[1 + 3 * i].revents)
                children.Reap(i);
            else if (ready > 0 && fds[3 + 3 * i].revents)
                TakeReply(c);
            else if (ready > 0 && fds[2 + 3 * i].revents)
                Kill(c);
            else if (c.Idle() && now - c.idleSince >= kWorkerIdle)
                Kill(c);
        }
        if (ready <= 0 || fds[0].revents == 0) continue;
        DecodeRequest r;
        int received[kRequestFds];
        bool closed = false;
        if (ReceiveRequest(kViewer, r, received, kRequestFds, false, closed))
            Start(s, r, received, children);
        else if (closed)
            break;
    }
    for (int i = 0; i < children.count; i++) Kill(children.list[i]);
    while (children.count > 0) children.Reap(children.count - 1);
    return kDecoded;
}

}  // namespace

// One request: exactly the struct and its descriptors, or nothing.
bool ReceiveRequest(int socket, DecodeRequest& r, int* fds, int count, bool wait, bool& closed)
{
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kRequestFds)];
    iovec iov = {&r, sizeof r};
    msghdr msg = {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = CMSG_SPACE(sizeof(int) * size_t(count));
    ssize_t n = ::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC | (wait ? 0 : MSG_DONTWAIT));
    if (n <= 0)
    {
        closed = n == 0 || (errno != EINTR && errno != EAGAIN);
        return false;
    }
    int got = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
    {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        int in = int((c->cmsg_len - CMSG_LEN(0)) / sizeof(int));
        for (int i = 0; i < in; i++)
        {
            int fd;
            memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            if (got < count)
                fds[got++] = fd;
            else
                ::close(fd);
        }
    }
    if (n == ssize_t(sizeof r) && got == count && !(msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) return true;
    CloseAll(fds, got);
    return false;
}

int RunDecoderProgram(int argc, char** argv, ThumbDecoder decode)
{
    uint64_t parent = 0;
    if (argc != 2 || !ParseNumber(argv[1], INT32_MAX, parent) || parent == 0) return kBadArguments;
    // Serves only the viewer that started it; one that left before this line ran has no use for it.
    if (getppid() != pid_t(parent)) return kFailed;
    Server s{getpid(), MappedBytes(), sbrk(0), decode};
    if (s.baseline == 0 || !ConfineDecoderServer()) return kFailed;
    return Serve(s);
}

}  // namespace AppCore
