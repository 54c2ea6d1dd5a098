// A thumbnail that failed for a cause outside its file (no decoder could start, the machine held
// the decoder past its deadline, no descriptor left, the file held by another) is tried again
// after growing waits, a bounded number of times, and shows once the cause has gone, its file
// untouched. A file at fault stays failed until it changes, and a change of its permissions is a
// change.
#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <thread>

#include "thumbnails/c_DecodeProcess.h"
#include "thumbnails/c_ThumbnailCache.h"
#include "foundation/ch_ThreadPool.h"

#include "ThumbTestFiles.h"

namespace fs = std::filesystem;
using AppCore::Thumbnail;
using AppCore::ThumbnailCache;
using State = AppCore::ThumbnailCache::State;

namespace AppCore
{
void PrintTo(ThumbnailCache::State s, std::ostream* os)
{
    *os << (s == ThumbnailCache::State::Ready    ? "Ready"
            : s == ThumbnailCache::State::Failed ? "Failed"
                                                 : "Pending");
}
}  // namespace AppCore
using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

namespace
{

// The real decoder, built beside the tests.
std::string RealDecoder()
{
    return (fs::read_symlink("/proc/self/exe").parent_path() / AppCore::kThumbnailDecoderName).string();
}

struct StatusStamp
{
    off_t size;
    int64_t mtime, ctime;
    bool operator==(const StatusStamp&) const = default;
};

StatusStamp StatusOf(const std::string& path)
{
    struct stat st = {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {st.st_size, st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec};
}

struct Retries : testing::Test
{
    ch_ThreadPool pool{2};
    std::unique_ptr<ThumbnailCache> cache;
    fs::path dir;
    steady_clock::time_point clock{seconds(100)};

    void SetUp() override
    {
        SetTPOOL(&pool);
        dir = fs::temp_directory_path() / ("dpv_thumb_retries_" + std::to_string(getpid()));
        fs::create_directories(dir);
        NewCache();
    }
    void TearDown() override
    {
        cache.reset();
        SetTPOOL(nullptr);
        fs::remove_all(dir);
    }
    void NewCache()
    {
        cache = std::make_unique<ThumbnailCache>();
        cache->now = [this] { return clock; };
        cache->wake = [] {};
        cache->budget = std::make_shared<AppCore::DecodeBudget>(AppCore::kThumbnailDecodeBytes);
    }
    std::string Bytes(const std::string& name, const std::string& content)
    {
        std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    // A greyscale image whose pixels name the fault the faulty decoder is to show; the real
    // decoder shows it grey.
    std::string Faulty(const std::string& name, const std::string& fault)
    {
        std::string pixels = "fault:" + fault + ";";
        pixels.resize(64, '\x80');
        return Bytes(name, "P5\n64 1\n255\n" + pixels);
    }
    std::string Png(const std::string& name, int w, int h, uint32_t abgr)
    {
        return WriteFlatPng((dir / name).string(), w, h, abgr);
    }
    State Settle(const std::string& path, Thumbnail& thumb)
    {
        return SettleThumb(*cache, path, thumb, seconds(20));
    }
    // Runs job once on every worker.
    void OnEveryWorker(const std::function<void()>& job)
    {
        auto met = std::make_shared<std::latch>(pool.GetNbThreads());
        std::vector<std::future<void>> ends;
        for (int i = 0; i < pool.GetNbThreads(); i++)
            ends.push_back(pool.PushJob(
                [met, job]
                {
                    job();
                    met->arrive_and_wait();
                }));
        for (auto& end : ends) end.get();
    }
    // Root opens any file whatever its permissions: the workers, which open the images, give
    // that up, so that a file's permissions bind them as they bind a user. The pool ends with the
    // test.
    void WorkersHonourPermissions()
    {
        OnEveryWorker(
            []
            {
                __user_cap_header_struct head = {_LINUX_CAPABILITY_VERSION_3, 0};
                __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
                if (::syscall(SYS_capget, &head, caps) != 0) return;
                caps[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
                ::syscall(SYS_capset, &head, caps);
            });
    }
    bool WorkerCanOpen(const std::string& path)
    {
        return pool
            .PushJob(
                [path]
                {
                    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                    if (fd >= 0) ::close(fd);
                    return fd >= 0;
                })
            .get();
    }
    // Changes the file's status only, however coarse the file system's clock.
    void ChangeMode(const std::string& path, mode_t mode)
    {
        const StatusStamp before = StatusOf(path);
        auto end = steady_clock::now() + seconds(10);
        do
        {
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        } while (StatusOf(path).ctime == before.ctime && steady_clock::now() < end &&
                 (std::this_thread::sleep_for(milliseconds(1)), true));
        const StatusStamp after = StatusOf(path);
        ASSERT_NE(after.ctime, before.ctime);
        ASSERT_EQ(after.size, before.size);
        ASSERT_EQ(after.mtime, before.mtime);
    }
};

// Holds the soft limit of descriptors at the lowest free one and two more: a file can be opened,
// a pipe to a decoder cannot.
struct FewDescriptors
{
    rlimit saved = {};
    bool held = false;
    void Hold()
    {
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
        int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(lowest, 0);
        ::close(lowest);
        rlimit few = saved;
        few.rlim_cur = rlim_t(lowest + 2);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
        held = true;
    }
    void Release()
    {
        if (held) setrlimit(RLIMIT_NOFILE, &saved);
        held = false;
    }
    ~FewDescriptors() { Release(); }
};

// A write lease held by the test: the viewer's opens, which do not wait, fail until it is let go.
struct Lease
{
    int fd = -1;
    struct sigaction saved = {};
    void Hold(const std::string& path)
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGIO, &ignore, &saved);  // told of the opens that break it
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fcntl(fd, F_SETLEASE, F_WRLCK), 0) << strerror(errno);
    }
    void Release()
    {
        if (fd < 0) return;
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        ::close(fd);
        fd = -1;
        sigaction(SIGIO, &saved, nullptr);
    }
    ~Lease() { Release(); }
};

}  // namespace

// Each cause fails the first decode; once it has gone, the try that falls due shows the image,
// with the file as it was: neither its size nor its times changed.
TEST_F(Retries, AnImageThatFailedForACauseOutsideItsFileShowsOnceTheCauseHasGone)
{
    FewDescriptors few;
    Lease lease;
    struct Case
    {
        const char* name;
        std::function<std::string()> cause;  // sets it up, returns the image
        std::function<void()> mend;
        int width;
    } cases[] = {
        {"the decoder held up past its deadline, little CPU time used",
         [&]
         {
             cache->limits.decoder = DPV_FAULTY_DECODER;  // sleeps: a decoder the machine does not run
             cache->limits.deadline = seconds(1);
             return Faulty("held.pgm", "sleep");
         },
         [&]
         {
             cache->limits.decoder = RealDecoder();
             cache->limits.deadline = AppCore::ThumbnailLimits().deadline;
         },
         64},
        {"the decoder program missing, then put back",
         [&]
         {
             cache->limits.decoder = (dir / "decoder").string();
             return Png("missing.png", 6, 4, 0xFF0000FF);
         },
         [&] { fs::copy_file(RealDecoder(), dir / "decoder"); }, 6},
        {"no descriptor left for the decoder's pipe",
         [&]
         {
             std::string p = Png("few.png", 5, 4, 0xFF0000FF);
             few.Hold();
             return p;
         },
         [&] { few.Release(); }, 5},
        {"the file held by another, so that it cannot be opened",
         [&]
         {
             std::string p = Png("leased.png", 7, 4, 0xFF0000FF);
             lease.Hold(p);
             return p;
         },
         [&] { lease.Release(); }, 7},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        NewCache();
        const std::string p = k.cause();
        ASSERT_FALSE(HasFatalFailure());
        const StatusStamp stamp = StatusOf(p);
        Thumbnail t;
        cache->BeginFrame();
        EXPECT_EQ(Settle(p, t), State::Failed);
        k.mend();
        // The placeholder until the try falls due.
        clock += cache->limits.retryDelay - milliseconds(1);
        cache->BeginFrame();
        EXPECT_EQ(cache->Get(p, t), State::Failed);
        EXPECT_EQ(cache->DecodesStarted(), 1u);
        clock += milliseconds(1);
        EXPECT_EQ(Settle(p, t), State::Ready);
        EXPECT_EQ(t ? t->width : 0, k.width);
        EXPECT_EQ(cache->DecodesStarted(), 2u);
        EXPECT_EQ(StatusOf(p), stamp);
        EXPECT_EQ(cache->budget->Free(), cache->budget->total);
    }
}

// The waits double from a second up to half a minute, and after six tries the file fails until
// it changes: a decoder that never comes back costs seven decodes of each image, not one a frame.
TEST_F(Retries, TriesWaitLongerEachTimeAndStop)
{
    cache->limits.decoder = (dir / "absent").string();
    const std::string p = Png("a.png", 4, 4, 0xFF0000FF);
    const seconds waits[] = {seconds(1), seconds(2), seconds(4), seconds(8), seconds(16), seconds(30)};
    ASSERT_EQ(cache->limits.retries, int32_t(std::size(waits)));
    Thumbnail t;
    cache->BeginFrame();
    ASSERT_EQ(Settle(p, t), State::Failed);
    uint64_t started = 1;
    for (seconds wait : waits)
    {
        SCOPED_TRACE(wait.count());
        clock += wait - milliseconds(1);
        cache->BeginFrame();
        EXPECT_EQ(cache->Get(p, t), State::Failed);
        EXPECT_EQ(cache->DecodesStarted(), started);
        clock += milliseconds(1);
        EXPECT_EQ(cache->Get(p, t), State::Pending);
        EXPECT_EQ(Settle(p, t), State::Failed);
        EXPECT_EQ(cache->DecodesStarted(), ++started);
    }
    for (int i = 0; i < 10; i++)
    {
        clock += std::chrono::minutes(10);
        cache->BeginFrame();
        EXPECT_EQ(cache->Get(p, t), State::Failed);
    }
    EXPECT_EQ(cache->DecodesStarted(), started);
    EXPECT_EQ(cache->budget->Free(), cache->budget->total);
}

// A failure the file causes says all there is to say: however long the cell is drawn, the file
// is not decoded again until it changes.
TEST_F(Retries, AFileAtFaultIsNotDecodedAgainUntilItChanges)
{
    // A header claiming 30000 x 30000 pixels of 24 bits over a hundred bytes.
    std::string bomb(54 + 100, '\0');
    auto put32 = [&](size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; i++) bomb[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    bomb[0] = 'B';
    bomb[1] = 'M';
    put32(2, uint32_t(bomb.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 30000);
    put32(22, 30000);
    bomb[26] = 1;
    bomb[28] = 24;
    const std::string png = Png("sound.png", 64, 64, 0xFF0000FF);
    std::string damaged;
    {
        std::ifstream in(png, std::ios::binary);
        damaged = std::string((std::istreambuf_iterator<char>(in)), {});
        const size_t kept = 8 + 25 + 8;  // signature, header chunk, the first data chunk's length and type
        std::fill(damaged.begin() + kept, damaged.end(), 'x');
    }
    struct Case
    {
        const char* name;
        std::string path;
        std::string decoder;
        uint64_t budget = AppCore::kThumbnailDecodeBytes;
    } cases[] = {
        {"a bomb: its header claims 30000 x 30000 pixels over a hundred bytes", Bytes("bomb.bmp", bomb), ""},
        {"more than the whole budget", png, "", 1024},
        {"its header unreadable", Bytes("header.png", "\x89PNG\r\n\x1a\n not really"), ""},
        {"the decoder crashes on it", Faulty("crash.pgm", "crash"), DPV_FAULTY_DECODER},
        {"the decoder refuses its pixels", Bytes("damaged.png", damaged), ""},
        {"its output is no thumbnail", Faulty("toomuch.pgm", "toomuch"), DPV_FAULTY_DECODER},
#ifndef DPV_NO_ADDRESS_LIMIT
        {"the decoder overruns its memory", Faulty("allocate.pgm", "allocate"), DPV_FAULTY_DECODER},
#endif
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        NewCache();
        cache->limits.decoder = k.decoder;
        cache->budget = std::make_shared<AppCore::DecodeBudget>(k.budget);
        Thumbnail t;
        cache->BeginFrame();
        ASSERT_EQ(Settle(k.path, t), State::Failed);
        for (int i = 0; i < 2 * cache->limits.retries; i++)
        {
            clock += cache->limits.retryDelayMax;
            cache->BeginFrame();
            EXPECT_EQ(cache->Get(k.path, t), State::Failed);
        }
        EXPECT_EQ(cache->DecodesStarted(), 1u);
        ChangeMode(k.path, 0600);
        clock += cache->limits.recheck;
        EXPECT_EQ(Settle(k.path, t), State::Failed);
        EXPECT_EQ(cache->DecodesStarted(), 2u);  // a change of status is a change
    }
}

// Permissions mended by chmod, which changes no modification time: the image shows, even once
// every try of its unreadable file has been spent.
TEST_F(Retries, AnUnreadableImageShowsOnceItsPermissionsAreMended)
{
    const std::string p = Png("locked.png", 9, 4, 0xFF0000FF);
    ASSERT_EQ(::chmod(p.c_str(), 0), 0);
    WorkersHonourPermissions();
    if (WorkerCanOpen(p)) GTEST_SKIP() << "this process reads files whatever their permissions";
    Thumbnail t;
    cache->BeginFrame();
    ASSERT_EQ(Settle(p, t), State::Failed);
    for (int i = 0; i < 2 * cache->limits.retries; i++)
    {
        clock += cache->limits.retryDelayMax;
        cache->BeginFrame();
        EXPECT_EQ(Settle(p, t), State::Failed);
    }
    const uint64_t tried = cache->DecodesStarted();
    EXPECT_EQ(tried, uint64_t(1 + cache->limits.retries));
    ChangeMode(p, 0644);
    clock += cache->limits.recheck;
    ASSERT_EQ(Settle(p, t), State::Ready);
    EXPECT_EQ(t->width, 9);
    EXPECT_EQ(cache->DecodesStarted(), tried + 1);
}
