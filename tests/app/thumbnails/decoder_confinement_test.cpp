// A decoder taken over by its file can answer a thumbnail or end, nothing else: whatever it
// tries besides fails or ends it, that decode fails, the viewer is unharmed and the next decode
// works. It runs without new privileges or capabilities, under the filter, with no environment
// and with limits on its memory, CPU time, core file, processes and descriptors.
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/futex.h>
#include <linux/sched.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "thumbnails/c_DecodeProcess.h"
#include "thumbnails/c_DecoderSandbox.h"
#include "thumbnails/c_ThumbnailCache.h"
#include "ThumbTestFiles.h"

namespace fs = std::filesystem;
using AppCore::DecodeOutcome;

namespace
{

std::atomic<int> gSignalled{0};

struct Confinement : testing::Test
{
    fs::path dir;

    // No decoder server, nor an idle decoder of one, is left from an earlier case.
    void SetUp() override
    {
        AppCore::StopDecoderServers();
        dir = fs::temp_directory_path() / ("dpv_confinement_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        AppCore::StopDecoderServers();
        fs::remove_all(dir);
    }
    // A greyscale image whose pixels name what the faulty decoder is to do.
    std::string Faulty(const std::string& name, const std::string& fault, const std::string& arg = "",
                       size_t side = 0)
    {
        return WriteFaultyPgm((dir / name).string(), fault, arg, side);
    }
    static DecodeOutcome Decode(const std::string& path, UILib::UIImagePixels& out,
                                std::chrono::milliseconds deadline = std::chrono::seconds(20))
    {
        AppCore::ImageFile file;
        if (!AppCore::OpenImageFile(path, AppCore::ThumbnailLimits(), file))
            return DecodeOutcome::MachineFault;
        AppCore::DecodeRun run{DPV_FAULTY_DECODER, deadline, 512};
        return AppCore::DecodeInOwnProcess(file.fd, file.size, file.plan, run, out);
    }
};

std::string Read(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The soft value of a limit as /proc/<pid>/limits shows it; UINT64_MAX for "unlimited".
uint64_t SoftLimit(const std::string& limits, const std::string& name)
{
    std::istringstream lines(limits);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name, 0) == 0)
        {
            std::istringstream values(line.substr(name.size()));
            std::string soft;
            values >> soft;
            return soft == "unlimited" ? UINT64_MAX : std::stoull(soft);
        }
    ADD_FAILURE() << "no " << name << " in\n" << limits;
    return 0;
}

uint64_t StatusKiB(const std::string& status, const std::string& field)
{
    size_t at = status.find(field + ":");
    return at == std::string::npos ? 0 : std::stoull(status.substr(at + field.size() + 1));
}

// A set of capabilities as /proc/<pid>/status shows it; all ones when the field is missing.
uint64_t Capabilities(const std::string& status, const std::string& set)
{
    size_t at = status.find(set + ":");
    return at == std::string::npos ? ~0ull : std::stoull(status.substr(at + set.size() + 1), nullptr, 16);
}

// The process decoding file with program.
pid_t DecodeProcessOf(const std::string& program, const std::string& file)
{
    int server = AppCore::DecoderServerPid(program);
    return server > 0 ? DecodingProcessOf(server, file) : 0;
}

bool Wait(const std::function<bool()>& done)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

}  // namespace

TEST_F(Confinement, WhatATakenOverDecoderTriesFailsAndTheNextDecodeWorks)
{
    const std::string viewer = std::to_string(getpid());
    const std::string made = (dir / "made").string();
    // A display of this test's own: an abstract socket, as an X server's.
    const std::string display = "dpv_display_" + viewer;
    int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un at = {};
    at.sun_family = AF_UNIX;
    memcpy(at.sun_path + 1, display.data(), display.size());
    const socklen_t atSize = socklen_t(sizeof at.sun_family + 1 + display.size());
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&at), atSize), 0);
    ASSERT_EQ(::listen(listening, 4), 0);
    struct sigaction counted = {}, before = {};
    counted.sa_handler = [](int) { ++gSignalled; };
    ASSERT_EQ(sigaction(SIGUSR1, &counted, &before), 0);

    struct Row
    {
        const char* tries;
        const char* fault;
        std::string arg;
    };
    const Row rows[] = {
        {"read a file", "read", "/etc/passwd"},
        {"learn of a file by its path", "stat", "/etc/passwd"},
        {"create a file", "create", made},
        {"open a socket", "socket", ""},
        {"connect to the display", "display", display},
        {"signal its parent", "signal", viewer},
        {"signal its server", "signalserver", ""},
        {"poison a page of its own", "hwpoison", ""},
        {"open its parent's memory", "procmem", viewer},
        {"fork", "fork", ""},
        {"run /bin/sh", "exec", ""},
        {"map memory executable", "execmap", ""},
        {"make mapped memory executable", "execprotect", ""},
        {"write to descriptor 2", "stderr", ""},
    };
    for (size_t i = 0; i < std::size(rows); i++)
    {
        const Row& row = rows[i];
        SCOPED_TRACE(row.tries);
        gSignalled = 0;
        UILib::UIImagePixels out;
        EXPECT_EQ(Decode(Faulty(std::string(row.fault) + ".pgm", row.fault, row.arg), out),
                  DecodeOutcome::FileFault);
        // Unharmed: nothing made, no signal, no connection.
        EXPECT_FALSE(fs::exists(made));
        EXPECT_EQ(gSignalled.load(), 0);
        int accepted = ::accept(listening, nullptr, nullptr);
        EXPECT_LT(accepted, 0);
        if (accepted >= 0) ::close(accepted);
        // The next decode goes on as if nothing happened.
        UILib::UIImagePixels next;
        ASSERT_EQ(Decode(Faulty("after" + std::to_string(i) + ".pgm", ""), next), DecodeOutcome::Decoded);
        EXPECT_EQ(next.width, 64);
        EXPECT_EQ(next.rgba[0], 0x80);
    }
    sigaction(SIGUSR1, &before, nullptr);
    ::close(listening);
}

// Read from outside while the decoder sleeps where a decode may wait: its status, environment and
// limits once it is confined. The core limit is 0 even though this process raised its own.
TEST_F(Confinement, TheDecoderRunsWithoutPrivilegesOrEnvironmentWithinItsLimits)
{
    rlimit core = {}, raised = {};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &core), 0);
    raised = {core.rlim_max, core.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &raised), 0);
    ASSERT_EQ(setenv("DPV_CONFINEMENT_SECRET", "seen", 1), 0);

    // A small image goes to a reused decoder, which holds its socket to the server besides its
    // file, its pipe and standard error; a large one to a process of its own, which may open none.
    struct Row
    {
        const char* decoder;
        size_t side;
        uint64_t openFiles;
    };
#ifndef DPV_NO_ADDRESS_LIMIT
    const Row rows[] = {{"reused", 0, 4}, {"forked", 2000, 0}};
#else
    const Row rows[] = {{"forked", 2000, 0}};  // sanitizer builds reuse no decoder
#endif
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.decoder);
        const std::string sleeper = Faulty(std::string(row.decoder) + ".pgm", "sleep", "", row.side);
        AppCore::ImageFile file;
        ASSERT_TRUE(AppCore::OpenImageFile(sleeper, AppCore::ThumbnailLimits(), file));
        const auto deadline = std::chrono::seconds(30);
        DecodeOutcome outcome = DecodeOutcome::Decoded;
        std::thread decode(
            [&]
            {
                UILib::UIImagePixels out;
                AppCore::DecodeRun run{DPV_FAULTY_DECODER, deadline, 512};
                outcome = AppCore::DecodeInOwnProcess(file.fd, file.size, file.plan, run, out);
            });
        pid_t decoder = 0;
        std::string status;
        bool confined = Wait(
            [&]
            {
                decoder = decoder ? decoder : DecodeProcessOf(DPV_FAULTY_DECODER, sleeper);
                status = decoder ? Read("/proc/" + std::to_string(decoder) + "/status") : "";
                return status.find("Seccomp:\t2") != std::string::npos &&
                       status.find("State:\tS") != std::string::npos;
            });
        const std::string proc = "/proc/" + std::to_string(decoder);
        const std::string environment = Read(proc + "/environ"), limits = Read(proc + "/limits");
        const std::string server =
            Read("/proc/" + std::to_string(AppCore::DecoderServerPid(DPV_FAULTY_DECODER)) + "/status");
        if (decoder) ::kill(decoder, SIGKILL);
        decode.join();
        AppCore::StopDecoderServers();

        ASSERT_TRUE(confined) << status;
        EXPECT_EQ(outcome, DecodeOutcome::FileFault);
        EXPECT_NE(status.find("NoNewPrivs:\t1"), std::string::npos) << status;
        // No capability in the decoder or its server, though this test may run as root; nor any in
        // the bounding set where this test may take them from it.
        const bool mayDropBounding = (Capabilities(Read("/proc/self/status"), "CapEff") >> CAP_SETPCAP) & 1;
        for (const std::string& of : {status, server})
        {
            for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
                EXPECT_EQ(Capabilities(of, set), 0u) << set << "\n" << of;
            if (mayDropBounding)
            {
                EXPECT_EQ(Capabilities(of, "CapBnd"), 0u) << of;
            }
        }
        // Nothing of the viewer's: only the loader's binding mode and the allocator's cache, which
        // the viewer sets itself.
        EXPECT_EQ(environment,
                  std::string("LD_BIND_NOW=1") + '\0' + "GLIBC_TUNABLES=glibc.malloc.tcache_count=0" + '\0');
        EXPECT_EQ(SoftLimit(limits, "Max core file size"), 0u);
        EXPECT_EQ(SoftLimit(limits, "Max cpu time"), uint64_t(deadline.count()));
        EXPECT_EQ(SoftLimit(limits, "Max processes"), 0u);
        EXPECT_EQ(SoftLimit(limits, "Max open files"), row.openFiles);
        // The plan's peak, the file and the slack beside what the program had mapped when it set
        // the limit, which is no more than the most it ever mapped.
        const uint64_t planned = file.plan.peakBytes + file.size + (32ull << 20);
        const uint64_t addressSpace = SoftLimit(limits, "Max address space");
#ifndef DPV_NO_ADDRESS_LIMIT
        EXPECT_GT(addressSpace, planned);
        EXPECT_LE(addressSpace - planned, StatusKiB(status, "VmPeak") << 10) << limits;
#else
        (void)planned;
        EXPECT_EQ(addressSpace, UINT64_MAX);
#endif
    }
    setrlimit(RLIMIT_CORE, &core);
    unsetenv("DPV_CONFINEMENT_SECRET");
}

namespace
{

// Ends a forked child with status when cond fails; the parent reads which check it was.
#define CHILD_CHECK(cond, status) \
    if (!(cond)) _exit(status)

void SleepForEver()
{
    static int word = 0;
    for (;;) ::syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
}

// A 16 x 8 PGM of one grey.
std::vector<unsigned char> Grey(unsigned char level)
{
    std::string head = "P5\n16 8\n255\n";
    std::vector<unsigned char> b(head.begin(), head.end());
    b.resize(b.size() + 16 * 8, level);
    return b;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return status;
}

// The decoder server's part, in a forked child confined as the server: forks a decode that
// limits and confines itself and writes its thumbnail to out, forks a sleeper it kills, and
// waits for both. Exit status 0 when all went as a server's would.
[[noreturn]] void ServeOneDecode(int out, const std::vector<unsigned char>& image)
{
    CHILD_CHECK(AppCore::ConfineDecoderServer(), 10);
    pid_t decode = fork();
    CHILD_CHECK(decode >= 0, 11);
    if (decode == 0)
    {
        rlimit none = {0, 0}, cpu = {10, 10};
        CHILD_CHECK(setrlimit(RLIMIT_CORE, &none) == 0 && setrlimit(RLIMIT_CPU, &cpu) == 0, 20);
        CHILD_CHECK(dup2(out, STDOUT_FILENO) == STDOUT_FILENO, 21);
        CHILD_CHECK(AppCore::ConfineDecode(), 22);
        AppCore::ImagePlan plan;
        UILib::UIImagePixels thumb;
        CHILD_CHECK(AppCore::PlanImageDecode(image.data(), image.size(), 64, plan), 23);
        CHILD_CHECK(AppCore::DecodeImageThumb(image.data(), image.size(), plan, 64, thumb), 24);
        AppCore::DecodedHeader header{thumb.width, thumb.height};
        CHILD_CHECK(write(STDOUT_FILENO, &header, sizeof header) == sizeof header, 25);
        CHILD_CHECK(write(STDOUT_FILENO, thumb.rgba.data(), thumb.rgba.size()) == ssize_t(thumb.rgba.size()),
                    26);
        _exit(0);
    }
    pid_t sleeper = fork();
    CHILD_CHECK(sleeper >= 0, 12);
    if (sleeper == 0)
    {
        // Holds nothing of the answer's, and ends with the server, so that a server killed by
        // its filter leaves no reader waiting.
        ::close(out);
        CHILD_CHECK(prctl(PR_SET_PDEATHSIG, SIGKILL) == 0, 31);
        CHILD_CHECK(AppCore::ConfineDecode(), 30);
        SleepForEver();
    }
    int status = WaitFor(decode);
    CHILD_CHECK(!WIFSIGNALED(status), 200 + WTERMSIG(status));
    CHILD_CHECK(WIFEXITED(status), 13);
    CHILD_CHECK(WEXITSTATUS(status) == 0, 100 + WEXITSTATUS(status));
    CHILD_CHECK(kill(sleeper, SIGKILL) == 0, 14);
    status = WaitFor(sleeper);
    CHILD_CHECK(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, 15);
    _exit(0);
}

constexpr int kNoSuchCall = 40, kNoNamespace = 41;

std::string Ending(int signal) { return "signal " + std::to_string(signal); }

std::string EndingOf(int status)
{
    return WIFSIGNALED(status) ? Ending(WTERMSIG(status)) : "exit " + std::to_string(WEXITSTATUS(status));
}

// In a forked child: attempt, confined as the server, in a process group of its own and, when
// alone, in a pid namespace where it is the only process, so that a signal it sends to its group
// or to every process reaches nothing but itself should the filter let it through. The child ends
// as the attempt did; no core file.
[[noreturn]] void AttemptAsServer(void (*attempt)(), bool alone)
{
    rlimit none = {0, 0};
    CHILD_CHECK(setrlimit(RLIMIT_CORE, &none) == 0 && setpgid(0, 0) == 0, 10);
    if (alone)
    {
        // As root, or as any user where user namespaces may be made.
        CHILD_CHECK(unshare(CLONE_NEWPID) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWPID) == 0, kNoNamespace);
        pid_t inside = fork();
        CHILD_CHECK(inside >= 0, 11);
        if (inside > 0)
        {
            int status = WaitFor(inside);
            CHILD_CHECK(WIFSIGNALED(status), WEXITSTATUS(status));
            sigset_t all;
            sigfillset(&all);
            sigprocmask(SIG_UNBLOCK, &all, nullptr);
            signal(WTERMSIG(status), SIG_DFL);
            raise(WTERMSIG(status));
            _exit(12);
        }
    }
    CHILD_CHECK(AppCore::ConfineDecoderServer(), 13);
    attempt();
    _exit(0);
}

}  // namespace

// The long-lived process that forks the decodes: it forks, its children limit and confine
// themselves and decode, it waits for them and kills them; anything that executes, opens,
// connects, signals another way or maps executable memory ends it.
TEST(DecoderServerConfinement, ForksConfinedDecodesAndNothingElse)
{
    const std::vector<unsigned char> image = Grey(0x60);
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    pid_t server = fork();
    ASSERT_GE(server, 0);
    if (server == 0)
    {
        ::close(pipeFds[0]);
        ServeOneDecode(pipeFds[1], image);
    }
    ::close(pipeFds[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int status = WaitFor(server);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                              : "signal " + std::to_string(WTERMSIG(status)));
    AppCore::DecodedHeader header;
    ASSERT_EQ(answer.size(), sizeof header + 16 * 8 * 4);
    memcpy(&header, answer.data(), sizeof header);
    EXPECT_EQ(header.width, 16);
    EXPECT_EQ(header.height, 8);
    EXPECT_EQ(uint8_t(answer[sizeof header]), 0x60);

    struct Row
    {
        const char* tries;
        void (*attempt)();
        // How it is refused: the process ended by the filter, or an exit with kNoSuchCall.
        std::string refusal = Ending(SIGSYS);
        bool alone = false;  // in a pid namespace of its own
    };
    const Row rows[] = {
        {"run a program", [] { execl("/bin/true", "true", nullptr); }},
        {"open a file", [] { (void)::open("/etc/passwd", O_RDONLY); }},
        {"open a socket", [] { (void)::socket(AF_UNIX, SOCK_STREAM, 0); }},
        // Probes with signal 0, harmless were they let through.
        {"signal its parent but to kill a child", [] { (void)::kill(getppid(), 0); }},
        {"signal every process", [] { (void)::kill(-1, 0); }},
        {"signal its group", [] { (void)::kill(0, 0); }},
        // SIGKILL, where it could reach only the process that sends it were it let through.
        {"kill its group", [] { (void)::kill(0, SIGKILL); }},
        {"kill its group by number", [] { (void)::kill(-getpid(), SIGKILL); }},
        {"kill every process", [] { (void)::kill(-1, SIGKILL); }, Ending(SIGSYS), true},
        {"fork into a new user namespace",
         []
         {
             if (::syscall(SYS_clone, CLONE_NEWUSER | SIGCHLD, 0, 0, 0, 0) == 0) _exit(0);
         }},
        // Refused as a kernel without clone3 would, which glibc falls back from to clone.
        {"fork by clone3",
         []
         {
             clone_args args = {};
             args.flags = CLONE_NEWUSER;
             args.exit_signal = SIGCHLD;
             if (::syscall(SYS_clone3, &args, sizeof args) == 0) _exit(0);
             if (errno == ENOSYS) _exit(kNoSuchCall);
         },
         "exit " + std::to_string(kNoSuchCall)},
        {"map memory executable",
         [] { (void)mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.tries);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) AttemptAsServer(row.attempt, row.alone);
        const std::string ending = EndingOf(WaitFor(pid));
        if (ending == "exit " + std::to_string(kNoNamespace))
        {
            printf("Not tried, for want of a pid namespace of its own: %s\n", row.tries);
            continue;
        }
        EXPECT_EQ(ending, row.refusal);
    }
}
