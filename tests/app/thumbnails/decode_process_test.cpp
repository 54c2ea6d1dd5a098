// Every thumbnail decode runs in a decoder process of its own: whatever that process does (crash,
// spin, sleep, overrun its memory, write too much, too little or nothing) ends that one decode
// only, by the deadline, with its bytes of the budget back, its job slot free and no process
// left behind; the cell shows the placeholder and the file is not tried again until it changes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "thumbnails/c_DecodeProcess.h"
#include "thumbnails/c_ThumbnailCache.h"
#include "foundation/ch_ThreadPool.h"
#include "tests/support/Png16.h"

#include "ThumbTestFiles.h"

#include <stb_image_write.h>

extern char** environ;

namespace fs = std::filesystem;
using AppCore::Thumbnail;
using AppCore::ThumbnailCache;
using State = AppCore::ThumbnailCache::State;
using std::chrono::steady_clock;

namespace
{

constexpr auto kDeadline = std::chrono::seconds(2);
// Far beyond what spawning and reaping a process takes on a loaded machine; far below never.
constexpr auto kLate = std::chrono::seconds(5);

bool Wait(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20))
{
    auto end = steady_clock::now() + limit;
    for (;;)
    {
        if (done()) return true;  // asked once: a wait for a process reaps it
        if (steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The children of a process, as the kernel lists them ("" when it has none or is gone).
std::string ChildrenOf(int pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::string children;
    std::getline(f, children);
    return children;
}

// No decode's process is left: the decoder server, when one runs, has no child. A reused decoder
// ends a second after its last decode, so this waits that long.
bool NoDecodeLeft(const std::string& program)
{
    return Wait(
        [&]
        {
            int server = AppCore::DecoderServerPid(program);
            return server == 0 || ChildrenOf(server).empty();
        });
}

// No child process of this one is left, ended or not, once the decoder servers are stopped.
bool NoChildren()
{
    AppCore::StopDecoderServers();
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

struct DecodeProcess : testing::Test
{
    ch_ThreadPool pool{2};
    ThumbnailCache cache;
    fs::path dir;
    std::chrono::steady_clock::time_point clock{std::chrono::seconds(100)};

    void SetUp() override
    {
        SetTPOOL(&pool);
        dir = fs::temp_directory_path() / ("dpv_decode_process_" + std::to_string(getpid()));
        fs::create_directories(dir);
        cache.now = [this] { return clock; };
        cache.wake = [] {};
        cache.budget = std::make_shared<AppCore::DecodeBudget>(AppCore::kThumbnailDecodeBytes);
        cache.limits.deadline = kDeadline;
    }
    void TearDown() override
    {
        // A decode still under way (a test skipped midway) holds its server until it ends.
        EXPECT_TRUE(Wait(
            [&]
            {
                cache.BeginFrame();
                return cache.JobCount() == 0;
            }));
        EXPECT_TRUE(NoChildren());
        SetTPOOL(nullptr);
        fs::remove_all(dir);
    }
    std::string Bytes(const std::string& name, const std::string& content)
    {
        std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    // A greyscale image whose pixels name the fault the faulty decoder is to show.
    std::string Faulty(const std::string& name, const std::string& fault, int width = 64)
    {
        std::string pixels = fault.empty() ? std::string() : "fault:" + fault + ";";
        pixels.resize(size_t(width), '\x80');
        return Bytes(name, "P5\n" + std::to_string(width) + " 1\n255\n" + pixels);
    }
    std::string Png(const std::string& name, int w, int h, uint32_t abgr)
    {
        std::vector<uint32_t> px(size_t(w) * size_t(h), abgr);
        std::string p = (dir / name).string();
        EXPECT_TRUE(stbi_write_png(p.c_str(), w, h, 4, px.data(), w * 4));
        return p;
    }
    State Settle(const std::string& path, Thumbnail& thumb)
    {
        auto end = steady_clock::now() + std::chrono::seconds(20);
        State s = State::Pending;
        while ((s = cache.Get(path, thumb)) == State::Pending && steady_clock::now() < end)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            cache.BeginFrame();
        }
        return s;
    }
    void ExpectAllBack()
    {
        EXPECT_EQ(cache.budget->Free(), cache.budget->total);
        EXPECT_EQ(cache.JobCount(), 0u);
        EXPECT_TRUE(NoDecodeLeft(cache.limits.decoder));
    }
};

}  // namespace

TEST_F(DecodeProcess, AFaultyDecoderEndsOnlyItsOwnDecodeByTheDeadline)
{
    cache.limits.decoder = DPV_FAULTY_DECODER;
    std::vector<std::string> faults = {"crash",   "abort",      "spin",       "sleep",  "endless",  "toomuch",
                                       "huge",    "toolittle",  "wider",      "taller", "negative", "nothing",
                                       "lingers", "failstatus", "crashafter", "trickle"};
#ifndef DPV_NO_ADDRESS_LIMIT
    faults.push_back("allocate");
#endif
    Thumbnail t;
    cache.BeginFrame();
    // Through the same program, a file naming no fault decodes: the failures are the faults'.
    ASSERT_EQ(Settle(Faulty("sound.pgm", ""), t), State::Ready);
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->height, 1);
    EXPECT_EQ(t->rgba[0], 0x80);
    // A decode's fault ends its own process, not the server the decodes are forked from.
    const int server = AppCore::DecoderServerPid(cache.limits.decoder);
    EXPECT_GT(server, 0);
    for (size_t i = 0; i < faults.size(); i++)
    {
        SCOPED_TRACE(faults[i]);
        auto start = steady_clock::now();
        EXPECT_EQ(Settle(Faulty(faults[i] + ".pgm", faults[i]), t), State::Failed);
        EXPECT_FALSE(t);
        EXPECT_LT(steady_clock::now() - start, kDeadline + kLate);
        // One deadline for the whole decode, not one per byte; two when it failed in a reused
        // decoder and was tried again in a process of its own.
        if (faults[i] == "trickle")
        {
            EXPECT_LT(steady_clock::now() - start, 2 * kDeadline + std::chrono::seconds(1));
        }
        ExpectAllBack();
        // The next decode goes on as if nothing happened.
        EXPECT_EQ(Settle(Faulty("after" + std::to_string(i) + ".pgm", ""), t), State::Ready);
        EXPECT_EQ(AppCore::DecoderServerPid(cache.limits.decoder), server);
    }
}

// No more decodes run at once than the cache allows; the others wait, and start as those end
// with no frame asking for them again.
TEST_F(DecodeProcess, DecodesBeyondThoseRunningAtOnceWaitTheirTurn)
{
    cache.limits.decoder = DPV_FAULTY_DECODER;
    cache.limits.maxJobs = 2;
    cache.limits.maxDecodes = 1;
    Thumbnail t;
    cache.BeginFrame();
    auto start = steady_clock::now();
    EXPECT_EQ(cache.Get(Faulty("first.pgm", "sleep"), t), State::Pending);
    EXPECT_EQ(cache.Get(Faulty("second.pgm", "sleep"), t), State::Pending);
    EXPECT_EQ(cache.JobCount(), 2u);
    EXPECT_TRUE(Wait(
        [&]
        {
            cache.BeginFrame();
            return cache.JobCount() == 0;
        }));
    // One after the other, each stopped at its deadline.
    EXPECT_GE(steady_clock::now() - start, 2 * kDeadline);
    ExpectAllBack();
}

// Without the decoder program nothing decodes, nothing is held, and the console says why once.
TEST_F(DecodeProcess, AMissingDecoderProgramFailsEveryDecodeAndIsNamedOnce)
{
    cache.limits.decoder = (dir / "no_such_decoder").string();
    Thumbnail t;
    cache.BeginFrame();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Settle(Png("a.png", 8, 8, 0xFF0000FF), t), State::Failed);
    EXPECT_EQ(Settle(Png("b.png", 8, 8, 0xFF0000FF), t), State::Failed);
    std::string said = testing::internal::GetCapturedStdout();
    ExpectAllBack();
    EXPECT_NE(said.find("Cannot start " + cache.limits.decoder), std::string::npos) << said;
    EXPECT_EQ(said.find("Cannot start"), said.rfind("Cannot start")) << said;
}

// A descriptor the viewer holds, even one without close-on-exec, does not reach the decoder, nor
// does anything of another decode running beside it.
TEST_F(DecodeProcess, TheDecoderGetsOnlyTheFileAndThePipe)
{
    cache.limits.decoder = DPV_FAULTY_DECODER;
    int held = ::open("/dev/null", O_RDONLY);
    ASSERT_GT(held, STDERR_FILENO);
    Thumbnail t;
    cache.BeginFrame();
    const std::string sleeper = Faulty("asleep.pgm", "sleep");
    EXPECT_EQ(cache.Get(sleeper, t), State::Pending);
    ASSERT_TRUE(Wait([&] { return !ChildrenOf(AppCore::DecoderServerPid(cache.limits.decoder)).empty(); }));
    EXPECT_EQ(Settle(Faulty("fds.pgm", "descriptors"), t), State::Ready);
    EXPECT_EQ(Settle(sleeper, t), State::Failed);
    ::close(held);
}

// How a decode ended, as the cache is told: the file's fault, or the machine's and worth another
// try. A server that dies takes only its running decodes with it, as the machine's faults.
TEST_F(DecodeProcess, EachEndIsTheFilesOrTheMachines)
{
    using AppCore::DecodeOutcome;
    struct Row
    {
        const char* fault;
        DecodeOutcome outcome;
    };
    const Row rows[] = {
        {"", DecodeOutcome::Decoded},
        {"crash", DecodeOutcome::FileFault},
        {"crashafter", DecodeOutcome::FileFault},
        {"failstatus", DecodeOutcome::FileFault},
        {"taller", DecodeOutcome::FileFault},
        {"endless", DecodeOutcome::FileFault},
        {"sleep", DecodeOutcome::MachineFault},  // the deadline, having hardly run
    };
    AppCore::DecodeRun run{DPV_FAULTY_DECODER, std::chrono::seconds(2), 512};
    auto decode = [&](const std::string& path)
    {
        AppCore::ImageFile file;
        EXPECT_TRUE(AppCore::OpenImageFile(path, cache.limits, file));
        UILib::UIImagePixels out;
        return AppCore::DecodeInOwnProcess(file.fd, file.size, file.plan, run, out);
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.fault);
        EXPECT_EQ(decode(Faulty(std::string(row.fault) + "_outcome.pgm", row.fault)), row.outcome);
        EXPECT_TRUE(NoDecodeLeft(run.program));
    }

    // The server killed while a decode sleeps in it: that decode is the machine's, and the next
    // starts a new server.
    const int server = AppCore::DecoderServerPid(run.program);
    ASSERT_GT(server, 0);
    std::thread killer(
        [&]
        {
            Wait([&] { return !ChildrenOf(server).empty(); });
            ::kill(server, SIGKILL);
        });
    auto start = steady_clock::now();
    EXPECT_EQ(decode(Faulty("orphaned.pgm", "sleep")), DecodeOutcome::MachineFault);
    EXPECT_LT(steady_clock::now() - start, kDeadline);
    killer.join();
    EXPECT_EQ(decode(Faulty("next.pgm", "")), DecodeOutcome::Decoded);
    EXPECT_NE(AppCore::DecoderServerPid(run.program), server);
}

// A decoder that spent its deadline on the CPU was held by its file. Whether it got that CPU time
// is the machine's doing: a thread of this test spins beside it, and when that thread got less
// than most of a core, the machine was too busy to tell.
TEST_F(DecodeProcess, AFileStoppedAtTheDeadlineIsNotTriedAgainUntilItChanges)
{
    cache.limits.decoder = DPV_FAULTY_DECODER;
    std::string p = Faulty("slow.pgm", "spin");
    Thumbnail t;
    cache.BeginFrame();
    std::atomic<bool> spinning{true};
    double share = 0;
    std::thread beside(
        [&]
        {
            auto wall = steady_clock::now();
            while (spinning)
            {
            }
            timespec cpu = {};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
            share = (cpu.tv_sec + cpu.tv_nsec / 1e9) /
                    std::chrono::duration<double>(steady_clock::now() - wall).count();
        });
    State settled = Settle(p, t);
    spinning = false;
    beside.join();
    ASSERT_EQ(settled, State::Failed);
    ExpectAllBack();
    // A decode tried again shows pending: judged only once the machine is known to have let it run.
    bool failedEachTime = true;
    for (int i = 0; i < 5; i++)
    {
        clock += std::chrono::seconds(2);
        cache.BeginFrame();
        failedEachTime = cache.Get(p, t) == State::Failed && failedEachTime;
    }
    if (cache.DecodesStarted() > 1 && share < 0.75)
        GTEST_SKIP() << "a spinning thread got " << share << " of a core: the decoder may have been held up";
    EXPECT_TRUE(failedEachTime);
    EXPECT_EQ(cache.DecodesStarted(), 1u);
    Faulty("slow.pgm", "", 80);  // rewritten: a new size
    clock += std::chrono::seconds(2);
    EXPECT_EQ(Settle(p, t), State::Ready);
    EXPECT_EQ(t->width, 80);
    EXPECT_EQ(cache.DecodesStarted(), 2u);
}

// Files that crash stb_image or spin in it, among sound images: the test process
// lives on, they fail, the others show and the budget is whole again.
TEST_F(DecodeProcess, FilesThatCrashOrStallTheDecoderFailAmongImagesThatShow)
{
    const std::string pgm16 = Bytes("header.pgm", "P5\n2000 2000\n65535\n");
    const std::string hdr =
        Bytes("cut.hdr",
              std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2900 +X 3000\n") + "\x02\x02\x0B\xB8");
    ASSERT_EQ(fs::file_size(pgm16), 19u);
    ASSERT_EQ(fs::file_size(hdr), 55u);
    const std::string red = Png("red.png", 40, 20, 0xFF0000FF);
    const std::string bmp = (dir / "green.bmp").string();
    std::vector<uint32_t> px(30 * 30, 0xFF00FF00);
    ASSERT_TRUE(stbi_write_bmp(bmp.c_str(), 30, 30, 4, px.data()));

    Thumbnail t;
    cache.BeginFrame();
    for (const std::string& p : {pgm16, hdr, red, bmp}) cache.Get(p, t);
    EXPECT_EQ(Settle(pgm16, t), State::Failed);
    EXPECT_EQ(Settle(hdr, t), State::Failed);
    ASSERT_EQ(Settle(red, t), State::Ready);
    EXPECT_EQ(t->width, 40);
    EXPECT_EQ(t->rgba[0], 0xFF);
    ASSERT_EQ(Settle(bmp, t), State::Ready);
    EXPECT_EQ(t->rgba[1], 0xFF);
    ExpectAllBack();
}

// Images whose decode runs on for seconds: a 16-bit PNG of 65535 x 4096 zeros (2 MB of file,
// 2 GiB of rows to inflate), eight of them, asked before four small JPEGs. Each is stopped at
// the deadline and fails; the JPEGs show once the slots are free, not after every large decode.
TEST_F(DecodeProcess, DecodesPastTheDeadlineStopAndTheImagesBehindThemShow)
{
    cache.limits.deadline = std::chrono::seconds(1);
    const std::string big = (dir / "zeros.png").string();
    ASSERT_TRUE(WritePng16(big, 65535, 4096, 4, 0));
    std::vector<std::string> large, small;
    for (int i = 0; i < 8; i++)
    {
        large.push_back((dir / ("zeros" + std::to_string(i) + ".png")).string());
        fs::create_hard_link(big, large.back());
    }
    std::vector<uint32_t> px(48 * 32, 0xFF0000FF);
    for (int i = 0; i < 4; i++)
    {
        small.push_back((dir / ("small" + std::to_string(i) + ".jpg")).string());
        ASSERT_TRUE(stbi_write_jpg(small.back().c_str(), 48, 32, 4, px.data(), 90));
    }
    Thumbnail t;
    cache.BeginFrame();
    for (const std::string& p : large) cache.Get(p, t);
    for (const std::string& p : small) cache.Get(p, t);
    for (const std::string& p : small)
    {
        ASSERT_EQ(Settle(p, t), State::Ready) << p;
        EXPECT_EQ(t->width, 48);
        EXPECT_GT(t->rgba[0], 0xE0);
    }
    for (const std::string& p : large) EXPECT_EQ(Settle(p, t), State::Failed) << p;
    ExpectAllBack();
}

// The decoder server and its decodes are killed with the viewer, and a server whose viewer left
// before it began does not start.
TEST(DecoderProgram, DoesNotOutliveTheViewer)
{
    fs::path dir = fs::temp_directory_path() / ("dpv_decoder_program_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string sleeper = (dir / "sleep.pgm").string();
    std::string pixels = "fault:sleep;";
    pixels.resize(64, '\x80');
    std::ofstream(sleeper, std::ios::binary) << "P5\n64 1\n255\n" << pixels;
    // Orphans come here, to be waited for, until this test ends: the other tests expect no child
    // of this process but their decoder servers.
    struct Subreaper
    {
        bool set = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
        ~Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } subreaper;
    ASSERT_TRUE(subreaper.set);

    // A viewer that dies while its decoder sleeps.
    pid_t viewer = fork();
    ASSERT_GE(viewer, 0);
    if (viewer == 0)
    {
        AppCore::ImageFile file;
        AppCore::ThumbnailLimits limits;
        bool opened = AppCore::OpenImageFile(sleeper, limits, file);
        AppCore::DecodeRun run{DPV_FAULTY_DECODER, std::chrono::minutes(10), 512};
        UILib::UIImagePixels out;
        if (opened) AppCore::DecodeInOwnProcess(file.fd, file.size, file.plan, run, out);
        _exit(1);
    }
    pid_t server = 0, decoder = 0;
    bool started = Wait(
        [&]
        {
            return std::istringstream(ChildrenOf(viewer)) >> server &&
                   (decoder = DecodingProcessOf(server, sleeper)) > 0;
        });
    if (!started) ::kill(viewer, SIGKILL);
    ASSERT_TRUE(started);
    // Asleep in the faulty decoder: past its start, where it checks for its server (its name cut to
    // 15 characters).
    std::string line;
    bool asleep = Wait(
        [&]
        {
            std::ifstream stat("/proc/" + std::to_string(decoder) + "/stat");
            std::getline(stat, line);
            return line.find("(dpv_faulty_deco) S ") != std::string::npos;
        },
        std::chrono::seconds(2));
    EXPECT_TRUE(asleep) << line;
    ASSERT_EQ(::kill(viewer, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(viewer, &status, 0), viewer);
    // The orphans end by themselves: they are not killed here. The server, told by its socket,
    // kills and reaps its decode, or the decode's own death signal ends it when the server is gone.
    for (pid_t orphan : {server, decoder})
    {
        bool ended =
            Wait([&] { return ::waitpid(orphan, &status, WNOHANG) == orphan || ::kill(orphan, 0) != 0; });
        if (!ended) ::kill(orphan, SIGKILL);
        ASSERT_TRUE(ended) << orphan;
    }

    // Started for a viewer that is not its parent (it left first): it ends at once.
    std::string args[] = {DPV_FAULTY_DECODER, std::to_string(getppid())};
    char* argv[] = {args[0].data(), args[1].data(), nullptr};
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    pid_t orphan = 0;
    ASSERT_EQ(posix_spawn(&orphan, args[0].c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    bool ended = Wait([&] { return ::waitpid(orphan, &status, WNOHANG) == orphan; });
    if (!ended) ::kill(orphan, SIGKILL);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    ::close(ends[0]);
    fs::remove_all(dir);
}
