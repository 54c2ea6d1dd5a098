#include "thumbnails/c_DecodeProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace AppCore
{

namespace
{

struct Fd
{
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    void Close()
    {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// The server's standard streams are set by number: a descriptor among them would be overwritten
// before it is moved.
int AboveStandardStreams(int fd, Fd& holder)
{
    if (fd > STDERR_FILENO) return fd;
    holder.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    return holder.fd;
}

std::string BesideProgram()
{
    static const std::string path = []
    {
        std::error_code ec;
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::string() : (self.parent_path() / kThumbnailDecoderName).string();
    }();
    return path;
}

// How long a decoder server may take to answer once a decode is given up, before it is taken for
// hung: killing and reaping a process takes milliseconds, even one that held much memory.
constexpr auto kServerAnswer = std::chrono::seconds(3);

// Said once a cause: without the program every image keeps its placeholder, and nothing else
// shows why; a cause that comes later (a limit reached, the program gone) is said too.
void SayCannotStart(const std::string& program, int error)
{
    static std::atomic<int> said{0};
    if (said.exchange(error) == error) return;
    printf("--- DecodeProcess::Spawn     Cannot start %s: %s\n", program.c_str(), strerror(error));
    fflush(stdout);
}

// A running decoder server, killed and reaped when the last decode that uses it lets it go.
struct Server
{
    pid_t pid = -1;
    pid_t owner = 0;  // a process forked from the viewer inherits the entry, not the server
    Fd socket;
    std::atomic<int> decoding{0};  // decodes sent and not yet answered

    ~Server()
    {
        if (pid <= 0 || owner != ::getpid()) return;
        ::kill(pid, SIGKILL);  // not yet reaped, so the pid is still this server's
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }
};

// A server forks its decodes one after another, and a fork costs as much as a small image's
// decode: decodes at once beyond a few per server go to another, up to a few servers a program.
constexpr size_t kServersPerProgram = 4;
constexpr int kDecodesPerServer = 2;

std::mutex serversLock;
// Never destroyed: decodes on other threads may still use it while the program ends.
std::map<std::string, std::vector<std::shared_ptr<Server>>>& Servers()
{
    static auto* servers = new std::map<std::string, std::vector<std::shared_ptr<Server>>>;
    return *servers;
}

// The server gets the socket as its standard input, /dev/null as its other standard streams, an
// environment of its own and signals as a new program has them, whatever the viewer's threads block
// or ignore.
std::shared_ptr<Server> StartServer(const std::string& program)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    auto server = std::make_shared<Server>();
    server->socket.fd = ends[0];
    Fd theirs(ends[1]), holder;
    int in = AboveStandardStreams(theirs.fd, holder);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (in < 0 || posix_spawn_file_actions_init(&actions) != 0) return nullptr;
    if (posix_spawnattr_init(&attr) != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        return nullptr;
    }
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    bool ready = posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO) == 0 &&
                 posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
                 posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
                 posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
                 posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0 &&
                 posix_spawnattr_setsigmask(&attr, &none) == 0 &&
                 posix_spawnattr_setsigdefault(&attr, &all) == 0;
    std::string viewer = std::to_string(::getpid());
    char* argv[] = {const_cast<char*>(program.c_str()), viewer.data(), nullptr};
    // Nothing of the viewer's environment: no display, home or agent to reach. Only the loader is
    // told to bind every symbol at start, once, rather than again in each forked decode; and the
    // allocator keeps no per-thread cache, whose blocks it counts as in use: a reused decoder checks
    // that a decode gave back every block.
    char bindNow[] = "LD_BIND_NOW=1";
    char noCache[] = "GLIBC_TUNABLES=glibc.malloc.tcache_count=0";
    char* environment[] = {bindNow, noCache, nullptr};
    pid_t pid = -1;
    int error = ready ? posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environment) : EINVAL;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
    {
        SayCannotStart(program, error);
        return nullptr;
    }
    server->pid = pid;
    server->owner = ::getpid();
    return server;
}

// The server of program that has the fewest decodes under way, counted as one more; a new one
// when those there are busy enough and there is room.
std::shared_ptr<Server> ServerFor(const std::string& program)
{
    std::lock_guard<std::mutex> lock(serversLock);
    std::vector<std::shared_ptr<Server>>& list = Servers()[program];
    std::erase_if(list, [](const std::shared_ptr<Server>& s) { return s->owner != ::getpid(); });
    std::shared_ptr<Server> best;
    for (const std::shared_ptr<Server>& s : list)
        if (!best || s->decoding < best->decoding) best = s;
    if (!best || (best->decoding >= kDecodesPerServer && list.size() < kServersPerProgram))
    {
        std::shared_ptr<Server> started = StartServer(program);
        if (started) list.push_back(started);
        best = started ? started : best;
    }
    if (best) best->decoding++;
    return best;
}

// Counts a decode on its server until it is answered or given up.
struct CountedDecode
{
    std::shared_ptr<Server> server;
    CountedDecode() = default;
    CountedDecode(const CountedDecode&) = delete;
    CountedDecode& operator=(const CountedDecode&) = delete;
    ~CountedDecode() { Reset(nullptr); }
    void Reset(std::shared_ptr<Server> s)
    {
        if (server) server->decoding--;
        server = std::move(s);
    }
};

// A server that failed a decode of its own making is replaced at the next one; its decodes still
// running end with it.
void Drop(const std::string& program, const std::shared_ptr<Server>& gone)
{
    std::lock_guard<std::mutex> lock(serversLock);
    auto it = Servers().find(program);
    if (it != Servers().end()) std::erase(it->second, gone);
}

// The request and its descriptors in one message, within the deadline.
bool Send(const Server& server, const DecodeRequest& r, const int fds[kRequestFds],
          std::chrono::steady_clock::time_point end)
{
    for (;;)
    {
        if (SendRequest(server.socket.fd, r, fds, kRequestFds)) return true;
        if (errno != EINTR && errno != EAGAIN) return false;
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p = {server.socket.fd, POLLOUT, 0};
        ::poll(&p, 1, int(std::min<int64_t>(left.count(), INT_MAX)));
    }
}

// The deadline passed: a decoder that spent most of it on the CPU was held by its file; one that
// got little CPU time was kept from running by a busy machine.
DecodeOutcome Overdue(const DecodeStatus& status, std::chrono::milliseconds deadline)
{
    return std::chrono::microseconds(status.cpuMicroseconds) * 2 >= deadline ? DecodeOutcome::FileFault
                                                                             : DecodeOutcome::MachineFault;
}

// Reads the header, then exactly the pixels it announces, then a reused decoder's trailer, then the
// end of the stream.
struct OutputReader
{
    int32_t maxSide;
    UILib::UIImagePixels& out;
    DecodedHeader header;
    size_t got = 0;  // bytes of the header and the pixels
    bool complete = false;
    bool confirmed = false;  // the trailer came after the pixels

    // false when the output is not a thumbnail
    bool Take(int fd, bool& eof)
    {
        const size_t headerBytes = sizeof header;
        unsigned char extra;
        unsigned char* dst = &extra;
        size_t want = 1;
        if (got < headerBytes)
        {
            dst = reinterpret_cast<unsigned char*>(&header) + got;
            want = headerBytes - got;
        }
        else if (!complete)
        {
            dst = out.rgba.data() + (got - headerBytes);
            want = out.rgba.size() - (got - headerBytes);
        }
        ssize_t n = ::read(fd, dst, want);
        if (n < 0) return errno == EINTR || errno == EAGAIN;
        if (n == 0)
        {
            eof = true;
            return complete;
        }
        if (complete)
        {
            // Only the trailer, once: anything else is more than it announced.
            if (confirmed || extra != kDecodedTrailer) return false;
            confirmed = true;
            return true;
        }
        got += size_t(n);
        if (got == headerBytes)
        {
            if (header.width < 1 || header.height < 1 || header.width > maxSide || header.height > maxSide)
                return false;
            out.width = header.width;
            out.height = header.height;
            out.rgba.resize(size_t(header.width) * size_t(header.height) * 4);
        }
        complete = got > headerBytes && got == headerBytes + out.rgba.size();
        return true;
    }
};

// One decode by a server of the program: in a process that has decoded nothing before when fresh is
// set; shared tells whether the process that answered had decoded other files before.
DecodeOutcome DecodeOnce(int fd, uint64_t size, const ImagePlan& plan, const DecodeRun& run, bool fresh,
                         UILib::UIImagePixels& out, bool& shared)
{
    auto end = std::chrono::steady_clock::now() + run.deadline;
    const std::string program = run.program.empty() ? BesideProgram() : run.program;
    int pipeFds[2], statusFds[2];
    if (program.empty() || ::pipe2(pipeFds, O_CLOEXEC) != 0) return DecodeOutcome::MachineFault;
    Fd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, statusFds) != 0)
        return DecodeOutcome::MachineFault;
    Fd status(statusFds[0]), serverEnd(statusFds[1]);

    DecodeRequest request;
    request.size = size;
    request.cpuSeconds = uint64_t(std::max<int64_t>(1, (run.deadline.count() + 999) / 1000));
    request.maxSide = run.maxSide;
    request.plan = plan;
    request.fresh = fresh ? 1 : 0;
    const int fds[kRequestFds] = {fd, writeEnd.fd, serverEnd.fd};
    CountedDecode held;
    held.Reset(ServerFor(program));
    std::shared_ptr<Server> server = held.server;
    if (server && !Send(*server, request, fds, end))
    {
        // Gone since its last decode (or never a server): once more with a new one.
        Drop(program, server);
        held.Reset(ServerFor(program));
        server = held.server;
        if (server && !Send(*server, request, fds, end))
        {
            Drop(program, server);
            server = nullptr;
        }
    }
    if (!server) return DecodeOutcome::MachineFault;
    // The decode's copies are the only ones left: the pipe's end is the decode's end, and the
    // status socket's is the server's.
    writeEnd.Close();
    serverEnd.Close();

    enum class GaveUp
    {
        No,
        Deadline,
        NotAThumbnail
    } gaveUp = GaveUp::No;
    auto giveUp = [&](GaveUp why)
    {
        gaveUp = why;
        ::shutdown(status.fd, SHUT_WR);
        end = std::chrono::steady_clock::now() + kServerAnswer;
    };
    OutputReader reader{run.maxSide, out, {}, 0, false};
    DecodeStatus answer;
    bool eof = false, answered = false;
    // One deadline for the whole decode, however the bytes come.
    while (!answered || (!eof && gaveUp == GaveUp::No))
    {
        // A reused decoder that confirmed its thumbnail: what the server would answer adds nothing.
        if (eof && reader.confirmed && gaveUp == GaveUp::No) return DecodeOutcome::Decoded;
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            if (gaveUp != GaveUp::No || answered) break;
            giveUp(GaveUp::Deadline);
            continue;
        }
        pollfd p[2];
        nfds_t count = 0;
        pollfd* asked = answered ? nullptr : &(p[count++] = {status.fd, POLLIN, 0});
        pollfd* output = eof || gaveUp != GaveUp::No ? nullptr : &(p[count++] = {readEnd.fd, POLLIN, 0});
        int ready = ::poll(p, count, int(std::min<int64_t>(left.count(), INT_MAX)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        if (output && output->revents && !reader.Take(readEnd.fd, eof)) giveUp(GaveUp::NotAThumbnail);
        if (asked && asked->revents)
        {
            ssize_t n = ::recv(status.fd, &answer, sizeof answer, MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n != ssize_t(sizeof answer)) break;  // the server is gone
            answered = true;
            shared = answer.shared != 0;
        }
    }
    if (!answered)
    {
        // Gone or hung: its other decodes are tried again too, as their files are not at fault.
        Drop(program, server);
        return DecodeOutcome::MachineFault;
    }
    if (answer.forkError != 0)
    {
        SayCannotStart(program, answer.forkError);
        return DecodeOutcome::MachineFault;
    }
    if (gaveUp == GaveUp::Deadline) return Overdue(answer, run.deadline);
    bool decoded = gaveUp == GaveUp::No && reader.complete && WIFEXITED(answer.waitStatus) &&
                   WEXITSTATUS(answer.waitStatus) == 0;
    return decoded ? DecodeOutcome::Decoded : DecodeOutcome::FileFault;
}

}  // namespace

DecodeOutcome DecodeInOwnProcess(int fd, uint64_t size, const ImagePlan& plan, const DecodeRun& run,
                                 UILib::UIImagePixels& out)
{
    static_assert(std::is_trivially_copyable_v<ImagePlan> && std::is_trivially_copyable_v<DecodeRequest>);
    bool shared = false;
    DecodeOutcome outcome = DecodeOnce(fd, size, plan, run, false, out, shared);
    // A decoder that had decoded other files may have been taken over by one of them: what it did
    // not decode is decoded again in a process of its own, whose verdict stands.
    if (outcome == DecodeOutcome::Decoded || !shared) return outcome;
    out = UILib::UIImagePixels();
    return DecodeOnce(fd, size, plan, run, true, out, shared);
}

int DecoderServerPid(const std::string& program)
{
    std::lock_guard<std::mutex> lock(serversLock);
    auto it = Servers().find(program.empty() ? BesideProgram() : program);
    if (it == Servers().end()) return 0;
    for (const std::shared_ptr<Server>& s : it->second)
        if (s->owner == ::getpid()) return s->pid;
    return 0;
}

void StopDecoderServers()
{
    std::lock_guard<std::mutex> lock(serversLock);
    Servers().clear();
}

}  // namespace AppCore
