#include "thumbnails/c_DecodeProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <filesystem>
#include <type_traits>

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

// A running decoder: killed and reaped however the decode ends, so that none outlives it.
struct Child
{
    pid_t pid = -1;
    Fd exited;  // a pidfd: readable once the child has ended
    int status = 0;

    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);  // not yet reaped, so the pid is still this child's
        Reap();
    }
    void Reap()
    {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        pid = -1;
    }
};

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

// The child's standard streams are set by number: a descriptor among them would be overwritten
// before it is moved.
int AboveStandardStreams(int fd, Fd& holder)
{
    if (fd > STDERR_FILENO) return fd;
    holder.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    return holder.fd;
}

std::string Hex(const void* data, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < size; i++)
    {
        unsigned char b = static_cast<const unsigned char*>(data)[i];
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
    }
    return s;
}

bool Spawn(const std::string& program, int fd, int out, char* const* argv, Child& child)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (posix_spawnattr_init(&attr) != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // Only the file and the pipe go with it; signals as a new program has them, whatever the
    // viewer's threads block or ignore.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    bool ready = posix_spawn_file_actions_adddup2(&actions, fd, STDIN_FILENO) == 0 &&
                 posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO) == 0 &&
                 posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
                 posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
                 posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0 &&
                 posix_spawnattr_setsigmask(&attr, &none) == 0 &&
                 posix_spawnattr_setsigdefault(&attr, &all) == 0;
    // Nothing of the viewer's environment: no display, home or agent to reach.
    char* noEnvironment[] = {nullptr};
    pid_t pid = -1;
    int error = ready ? posix_spawn(&pid, program.c_str(), &actions, &attr, argv, noEnvironment) : EINVAL;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
    {
        // Said once: without the program every image keeps its placeholder, and nothing else shows why.
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            printf("--- DecodeProcess::Spawn     Cannot start %s: %s\n", program.c_str(), strerror(error));
        return false;
    }
    child.pid = pid;
    // glibc 2.36 declares pidfd_open without C linkage: the call is made directly.
    child.exited.fd = int(::syscall(SYS_pidfd_open, pid, 0));
    return child.exited.fd >= 0;
}

// Reads the header, then exactly the pixels it announces, then the end of the stream.
struct OutputReader
{
    int32_t maxSide;
    UILib::UIImagePixels& out;
    DecodedHeader header;
    size_t got = 0;  // bytes of the header and the pixels
    bool complete = false;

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
        if (complete) return false;  // more than it announced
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

}  // namespace

DecodeOutcome DecodeInOwnProcess(int fd, uint64_t size, const ImagePlan& plan, const DecodeRun& run,
                                 UILib::UIImagePixels& out)
{
    static_assert(std::is_trivially_copyable_v<ImagePlan>);
    const auto end = std::chrono::steady_clock::now() + run.deadline;
    const std::string program = run.program.empty() ? BesideProgram() : run.program;
    int pipeFds[2];
    if (program.empty() || ::pipe2(pipeFds, O_CLOEXEC) != 0) return DecodeOutcome::MachineFault;
    Fd readEnd(pipeFds[0]), writeEnd(pipeFds[1]), fileHolder, writeHolder;
    int in = AboveStandardStreams(fd, fileHolder), wr = AboveStandardStreams(writeEnd.fd, writeHolder);
    if (in < 0 || wr < 0) return DecodeOutcome::MachineFault;

    const int64_t cpuSeconds = std::max<int64_t>(1, (run.deadline.count() + 999) / 1000);
    std::string args[] = {program,
                          std::to_string(::getpid()),
                          std::to_string(run.maxSide),
                          std::to_string(size),
                          std::to_string(cpuSeconds),
                          Hex(&plan, sizeof plan)};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                    args[4].data(), args[5].data(), nullptr};
    Child child;
    if (!Spawn(program, in, wr, argv, child)) return DecodeOutcome::MachineFault;
    // The child's copy is the only writer left: its end is the stream's end.
    writeEnd.Close();
    writeHolder.Close();

    OutputReader reader{run.maxSide, out, {}, 0, false};
    bool eof = false, exited = false;
    while (!eof || !exited)
    {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return DecodeOutcome::FileFault;  // the child is killed on the way out
        pollfd fds[2] = {{readEnd.fd, POLLIN, 0}, {child.exited.fd, POLLIN, 0}};
        int ready = ::poll(eof ? fds + 1 : fds, eof ? 1 : 2, int(std::min<int64_t>(left.count(), INT_MAX)));
        if (ready < 0 && errno != EINTR) return DecodeOutcome::MachineFault;
        if (ready <= 0) continue;
        if (!eof && fds[0].revents && !reader.Take(readEnd.fd, eof)) return DecodeOutcome::FileFault;
        if (fds[1].revents & POLLIN) exited = true;
    }
    child.Reap();
    bool decoded = reader.complete && WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0;
    return decoded ? DecodeOutcome::Decoded : DecodeOutcome::FileFault;
}

}  // namespace AppCore
