// Thumbnails of image files named by cells: decoded once per file stamp on the workers, never
// from anything but a regular file within the caps, within one budget of bytes whose waiting
// decodes are served in the order they were asked for.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <set>
#include <thread>

#include "thumbnails/c_ThumbnailCache.h"
#include "foundation/ch_ThreadPool.h"

#include "ThumbTestFiles.h"
#include "tests/support/Png16.h"

#include <stb_image_write.h>

namespace fs = std::filesystem;
using AppCore::Thumbnail;
using AppCore::ThumbnailCache;
using State = AppCore::ThumbnailCache::State;

namespace
{

struct Thumbs : testing::Test
{
    ch_ThreadPool pool{2};
    ThumbnailCache cache;
    fs::path dir;
    std::chrono::steady_clock::time_point clock{std::chrono::seconds(100)};
    // Shared with the decodes, which may end after the fixture.
    std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);

    void SetUp() override
    {
        SetTPOOL(&pool);
        dir = fs::temp_directory_path() / ("dpv_thumbs_" + std::to_string(getpid()));
        fs::create_directories(dir);
        cache.now = [this] { return clock; };
        cache.wake = [w = wakes] { ++*w; };
    }
    void TearDown() override
    {
        SetTPOOL(nullptr);
        fs::remove_all(dir);
    }
    std::string Png(const std::string& name, int w, int h, uint32_t abgr)
    {
        return WriteFlatPng((dir / name).string(), w, h, abgr);
    }
    // Uncompressed: the same size whatever the colour.
    std::string Bmp(const std::string& name, int w, int h, uint32_t abgr)
    {
        std::vector<uint32_t> px(size_t(w) * size_t(h), abgr);
        std::string p = (dir / name).string();
        EXPECT_TRUE(stbi_write_bmp(p.c_str(), w, h, 4, px.data()));
        return p;
    }
    std::string Bytes(const std::string& name, const std::string& content)
    {
        std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    // Frames until path is no longer pending (bounded by a wall-clock limit).
    State Settle(const std::string& path, Thumbnail& thumb) { return Settle(cache, path, thumb); }
    static State Settle(ThumbnailCache& c, const std::string& path, Thumbnail& thumb)
    {
        return SettleThumb(c, path, thumb, std::chrono::seconds(10));
    }
    // What the decode of path is charged: the file's bytes and what its plan says it holds.
    static uint64_t Cost(const std::string& path)
    {
        AppCore::ImagePlan plan;
        std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path.c_str(), "rb"), fclose);
        EXPECT_TRUE(f && AppCore::PlanImageDecode(f.get(), AppCore::ThumbnailLimits().maxSide, plan)) << path;
        return fs::file_size(path) + plan.peakBytes;
    }
    // A PNG's signature and header over damaged pixel data.
    static std::string Damaged(const std::string& png)
    {
        const size_t kept = 8 + 25 + 8;  // signature, header chunk, the first data chunk's length and type
        return png.substr(0, kept) + std::string(png.size() - kept, 'x');
    }
    // A sheet's cache, counting its wakes, on a budget of its own that others hold whole.
    struct Sheet
    {
        std::shared_ptr<AppCore::DecodeBudget> budget;
        std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);
        std::unique_ptr<ThumbnailCache> cache = std::make_unique<ThumbnailCache>();
    };
    static Sheet HeldSheet(uint64_t total)
    {
        Sheet s;
        s.budget = std::make_shared<AppCore::DecodeBudget>(total);
        EXPECT_EQ(s.budget->Take(total), AppCore::DecodeBudget::Granted);
        s.cache->budget = s.budget;
        s.cache->wake = [w = s.wakes] { ++*w; };
        return s;
    }
    // Every worker waits until the promise is kept, so that what is queued meanwhile is seen
    // before it runs.
    std::promise<void> HoldWorkers()
    {
        std::promise<void> hold;
        std::shared_future<void> held = hold.get_future().share();
        auto started = std::make_shared<std::latch>(pool.GetNbThreads());
        for (int i = 0; i < pool.GetNbThreads(); i++)
            pool.PushJob(
                [held, started]
                {
                    started->count_down();
                    held.wait();
                });
        started->wait();
        return hold;
    }
    // Returns once every job queued before has ended: the workers all meet in the last ones.
    void Drain()
    {
        auto met = std::make_shared<std::latch>(pool.GetNbThreads());
        std::vector<std::future<void>> ends;
        for (int i = 0; i < pool.GetNbThreads(); i++)
            ends.push_back(pool.PushJob([met] { met->arrive_and_wait(); }));
        for (auto& end : ends) end.get();
    }
    static bool Wait(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10))
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    }
};

}  // namespace

TEST_F(Thumbs, DecodedOnceOnAWorkerAndKeptUntilTheFileChanges)
{
    std::string p = Png("red.png", 4, 2, 0xFF0000FF);
    Thumbnail t;
    cache.BeginFrame();
    EXPECT_EQ(cache.Get(p, t), State::Pending);
    EXPECT_FALSE(t);
    ASSERT_EQ(Settle(p, t), State::Ready);
    EXPECT_TRUE(Wait([&] { return *wakes == 1; }));  // the frame loop was woken when the decode ended
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 4);
    EXPECT_EQ(t->height, 2);
    EXPECT_EQ(t->rgba[0], 0xFF);
    EXPECT_EQ(t->rgba[1], 0x00);
    for (int i = 0; i < 50; i++)
    {
        cache.BeginFrame();
        clock += std::chrono::milliseconds(100);
        EXPECT_EQ(cache.Get(p, t), State::Ready);
    }
    EXPECT_EQ(cache.DecodesStarted(), 1u);

    // A new size is a new file: decoded again once its stamp is checked.
    Png("red.png", 8, 8, 0xFF00FF00);
    clock += std::chrono::seconds(2);
    EXPECT_EQ(cache.Get(p, t), State::Pending);
    ASSERT_EQ(Settle(p, t), State::Ready);
    EXPECT_EQ(t->width, 8);
    EXPECT_EQ(cache.DecodesStarted(), 2u);
}

TEST_F(Thumbs, AnythingButASoundRegularFileFailsWithoutWaiting)
{
    std::string fifo = (dir / "pipe.png").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "folder.png");
    std::string big = Png("big.png", 64, 64, 0xFF0000FF);
    cache.budget = std::make_shared<AppCore::DecodeBudget>(Cost(big) - 1);
    cache.limits.maxFileBytes = 4096;
    std::string heavy = Bytes("heavy.png", std::string(cache.limits.maxFileBytes + 1, 'x'));
    const std::string paths[] = {fifo,
                                 (dir / "folder.png").string(),
                                 (dir / "missing.png").string(),
                                 Bytes("damaged.png", "\x89PNG\r\n\x1a\n not really"),
                                 Bytes("empty.png", ""),
                                 big,
                                 heavy,
                                 "/dev/zero"};
    for (const std::string& p : paths)
    {
        SCOPED_TRACE(p);
        auto start = std::chrono::steady_clock::now();
        Thumbnail t;
        EXPECT_EQ(Settle(p, t), State::Failed);
        EXPECT_FALSE(t);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    // The ones refused by their stamp were never handed to a worker.
    EXPECT_EQ(cache.DecodesStarted(), 3u);  // damaged, empty, over the budget
    EXPECT_EQ(cache.budget->Free(), cache.budget->total);
}

TEST_F(Thumbs, DecodeChecksTheDescriptorAndShrinksLargeImages)
{
    AppCore::ThumbnailLimits limits;
    limits.maxSide = 16;
    AppCore::DecodeBudget budget(AppCore::kThumbnailDecodeBytes);
    Thumbnail t = AppCore::DecodeThumbnail(Png("wide.png", 200, 50, 0xFFFF0000), limits, budget).thumb;
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 16);
    EXPECT_EQ(t->height, 4);
    EXPECT_EQ(t->rgba.size(), 16u * 4u * 4u);
    EXPECT_EQ(t->rgba[2], 0xFF);  // blue stays blue
    std::string fifo = (dir / "p").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(AppCore::DecodeThumbnail(fifo, limits, budget).thumb);  // even past the stamp check
}

TEST_F(Thumbs, JobsAndKeptBytesAreBounded)
{
    cache.limits.maxJobs = 1;
    std::string a = Png("a.png", 32, 32, 0xFF0000FF), b = Png("b.png", 32, 32, 0xFF00FF00);
    Thumbnail t;
    cache.BeginFrame();
    EXPECT_EQ(cache.Get(a, t), State::Pending);
    EXPECT_EQ(cache.Get(b, t), State::Pending);
    EXPECT_EQ(cache.JobCount(), 1u);
    EXPECT_EQ(cache.DecodesStarted(), 1u);
    ASSERT_EQ(Settle(a, t), State::Ready);
    ASSERT_EQ(Settle(b, t), State::Ready);

    // Room for one thumbnail: the one not drawn in the last frame goes.
    cache.limits.keptBytes = 32 * 32 * 4;
    cache.BeginFrame();
    cache.Get(b, t);
    cache.BeginFrame();
    EXPECT_EQ(cache.EntryCount(), 1u);
    EXPECT_EQ(cache.KeptBytes(), 32u * 32u * 4u);
    EXPECT_EQ(cache.Get(b, t), State::Ready);
    EXPECT_EQ(cache.Get(a, t), State::Pending);  // decoded again when it comes back
}

// A cell asked while every job slot is taken waits for one, and goes once no frame draws it.
TEST_F(Thumbs, ACellWaitingForAJobGoesOnceNoFrameDrawsIt)
{
    cache.limits.maxJobs = 1;
    std::string a = Png("a.png", 8, 8, 0xFF0000FF), b = Png("b.png", 8, 8, 0xFF00FF00),
                c = Png("c.png", 8, 8, 0xFFFF0000);
    Thumbnail t;
    cache.BeginFrame();
    for (const std::string& p : {a, b, c}) EXPECT_EQ(cache.Get(p, t), State::Pending);
    EXPECT_EQ(cache.EntryCount(), 3u);
    ASSERT_EQ(Settle(a, t), State::Ready);  // b and c are not drawn again
    cache.limits.keptEntries = 1;
    cache.BeginFrame();
    EXPECT_EQ(cache.EntryCount(), 1u);
    EXPECT_EQ(cache.Get(a, t), State::Ready);
    EXPECT_EQ(cache.DecodesStarted(), 1u);
}

// Decodes asked while there are no workers (start-up, shut-down) fail for the machine and hold no
// place among those running at once: once there are workers, every one is decoded on its retry.
TEST_F(Thumbs, DecodesAskedWithoutWorkersAreDecodedOnceThereAreSome)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 2 * cache.limits.maxDecodes; i++)
        paths.push_back(Png("w" + std::to_string(i) + ".png", 8, 8, 0xFF0000FF));
    Thumbnail t;
    SetTPOOL(nullptr);
    cache.BeginFrame();
    for (const std::string& p : paths) EXPECT_EQ(cache.Get(p, t), State::Pending) << p;
    cache.BeginFrame();
    for (const std::string& p : paths) EXPECT_EQ(cache.Get(p, t), State::Failed) << p;
    SetTPOOL(&pool);
    clock += cache.limits.retryDelay;
    for (const std::string& p : paths) EXPECT_EQ(Settle(p, t), State::Ready) << p;
}

// A decode is charged the file's bytes and what its plan says the decoder holds: it fits a
// budget of exactly that, and is refused by one byte less. Whatever the decode's end, the bytes
// come back.
TEST_F(Thumbs, DecodeIsChargedTheFileAndThePlansPeakAndGivesThemBack)
{
    AppCore::ThumbnailLimits limits;
    std::string rgba8 = Png("rgba8.png", 64, 64, 0xFF0000FF);
    std::string rgba16 = (dir / "rgba16.png").string(), grey16 = (dir / "grey16.png").string();
    ASSERT_TRUE(WritePng16(rgba16, 64, 64, 4, 0x8000));
    ASSERT_TRUE(WritePng16(grey16, 640, 480, 1, 0xFFFF));
    std::string jpeg = (dir / "photo.jpg").string();
    std::vector<unsigned char> rgb(size_t(800) * 600 * 3, 0x20);
    ASSERT_TRUE(stbi_write_jpg(jpeg.c_str(), 800, 600, 3, rgb.data(), 90));
    std::string damaged = (dir / "damaged.png").string();
    {
        std::ifstream in(rgba8, std::ios::binary);
        std::string b((std::istreambuf_iterator<char>(in)), {});
        Bytes("damaged.png", Damaged(b));
    }
    struct Case
    {
        std::string path;
        bool decoded;
        int width, height;
        unsigned char first;  // the first byte of the 8-bit result
    } cases[] = {{rgba8, true, 64, 64, 0xFF},
                 {rgba16, true, 64, 64, 0x80},
                 {grey16, true, 512, 384, 0xFF},
                 {jpeg, true, 512, 384, 0x20},
                 {damaged, false, 0, 0, 0}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.path);
        const uint64_t cost = Cost(k.path);
        {
            AppCore::DecodeBudget exact(cost);
            AppCore::ThumbnailDecode d = AppCore::DecodeThumbnail(k.path, limits, exact);
            EXPECT_EQ(d.waitBytes, 0u);
            ASSERT_EQ(bool(d.thumb), k.decoded);
            if (d.thumb)
            {
                EXPECT_EQ(d.thumb->width, k.width);
                EXPECT_EQ(d.thumb->height, k.height);
                EXPECT_NEAR(d.thumb->rgba[0], k.first, 2);
            }
            EXPECT_EQ(exact.Free(), cost);
        }
        AppCore::DecodeBudget less(cost - 1);
        AppCore::ThumbnailDecode d = AppCore::DecodeThumbnail(k.path, limits, less);
        EXPECT_FALSE(d.thumb);
        EXPECT_EQ(d.waitBytes, 0u);  // refused for good, not told to wait
        EXPECT_EQ(less.Free(), cost - 1);
        // Held by others: told to wait for what it costs, holding nothing.
        AppCore::DecodeBudget busy(cost);
        ASSERT_EQ(busy.Take(1), AppCore::DecodeBudget::Granted);
        EXPECT_EQ(AppCore::DecodeThumbnail(k.path, limits, busy).waitBytes, cost);
        EXPECT_EQ(busy.Free(), cost - 1);
    }
}

// The file can change between its plan and its read: every way the decode then fails gives its
// bytes back, and so does a decode that waited for the budget and finds the file changed.
TEST_F(Thumbs, EveryFailingDecodeGivesEveryByteBack)
{
    AppCore::ThumbnailLimits limits;
    const std::string original = [&]
    {
        std::string p = Png("orig.png", 32, 32, 0xFF0000FF);
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }();
    const std::string larger = [&]
    {
        std::string p = Png("larger.png", 48, 48, 0xFF00FF00);
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }();
    ASSERT_GT(larger.size(), original.size());
    struct Case
    {
        const char* name;
        std::string rewritten;  // the file's bytes once planned
    } cases[] = {
        {"shorter: the read fails", original.substr(0, original.size() / 2)},
        {"another image: the header changed", larger},
        {"damaged pixels: the decode fails", Damaged(original)},
        {"not an image any more", std::string(original.size(), 'x')},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        std::string p = Bytes("changing.png", original);
        AppCore::ImageFile file;
        ASSERT_TRUE(AppCore::OpenImageFile(p, limits, file));
        const uint64_t cost = AppCore::ThumbnailDecodeBytes(file);
        EXPECT_EQ(cost, Cost(p));
        AppCore::DecodeBudget budget(4 * cost);
        ASSERT_EQ(budget.Take(cost), AppCore::DecodeBudget::Granted);
        std::ofstream(p, std::ios::binary | std::ios::trunc) << k.rewritten;  // the same file, rewritten
        EXPECT_FALSE(AppCore::DecodeHeld(file, limits, budget).thumb);
        EXPECT_EQ(budget.Free(), budget.total);
    }

    // Waiting for the budget while the file grows or shrinks: granted what it cost when planned,
    // it fails and gives back all of it; the file's new stamp has it decoded again.
    const std::string smaller = [&]
    {
        std::string p = Png("smaller.png", 8, 8, 0xFF00FF00);
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }();
    EXPECT_LT(Cost((dir / "smaller.png").string()), Cost((dir / "orig.png").string()));
    int round = 0;
    for (const std::string* rewritten : {&larger, &smaller})
    {
        SCOPED_TRACE(round);
        std::string p = Bytes("waits" + std::to_string(round++) + ".png", original);
        const uint64_t total = 2 * Cost((dir / "larger.png").string());
        cache.budget = std::make_shared<AppCore::DecodeBudget>(total);
        ASSERT_EQ(cache.budget->Take(total), AppCore::DecodeBudget::Granted);  // held by others
        Thumbnail t;
        cache.BeginFrame();
        EXPECT_EQ(cache.Get(p, t), State::Pending);
        ASSERT_TRUE(Wait([&] { return cache.budget->WaitingCount() == 1; }));
        std::ofstream(p, std::ios::binary | std::ios::trunc) << *rewritten;
        cache.budget->Release(total);
        EXPECT_EQ(Settle(p, t), State::Failed);
        EXPECT_EQ(cache.budget->Free(), total);
        clock += cache.limits.recheck;
        EXPECT_EQ(Settle(p, t), State::Ready);
        EXPECT_EQ(cache.budget->Free(), total);
    }
}

// Decodes that do not fit beside the ones under way wait for their bytes, are not refused, and
// start when the bytes come back; the caches of all sheets share one budget.
TEST_F(Thumbs, DecodesThatDoNotFitYetWaitForTheBudget)
{
    EXPECT_EQ(ThumbnailCache().budget, cache.budget);
    std::string a = Png("a.png", 32, 32, 0xFF0000FF), b = Png("b.png", 32, 32, 0xFF00FF00);
    std::string huge = (dir / "huge.bmp").string();  // decoded whole
    std::vector<uint32_t> px(1024 * 1024, 0xFF0000FF);
    ASSERT_TRUE(stbi_write_bmp(huge.c_str(), 1024, 1024, 4, px.data()));
    const uint64_t one = Cost(a);
    ASSERT_GT(Cost(huge), 2 * one);
    cache.budget = std::make_shared<AppCore::DecodeBudget>(2 * one);
    ASSERT_EQ(cache.budget->Take(2 * one - 1), AppCore::DecodeBudget::Granted);  // held by others

    Thumbnail t;
    cache.BeginFrame();
    EXPECT_EQ(cache.Get(a, t), State::Pending);
    EXPECT_EQ(cache.Get(b, t), State::Pending);
    EXPECT_EQ(Settle(huge, t), State::Failed);  // never fits: refused, not queued
    EXPECT_TRUE(Wait([&] { return cache.budget->WaitingCount() == 2; }));
    cache.BeginFrame();
    EXPECT_EQ(cache.Get(a, t), State::Pending);
    EXPECT_EQ(cache.JobCount(), 2u);

    cache.budget->Release(2 * one - 1);
    ASSERT_EQ(Settle(a, t), State::Ready);
    ASSERT_EQ(Settle(b, t), State::Ready);
    EXPECT_EQ(t->rgba[1], 0xFF);
    EXPECT_EQ(cache.budget->WaitingCount(), 0u);
    EXPECT_EQ(cache.budget->Free(), 2 * one);
    EXPECT_TRUE(
        Wait([&] { return *wakes == 3; }));  // one for every decode that ended, the refused one included
    EXPECT_EQ(*wakes, 3);
}

// One queue for every sheet, in the order the decodes were asked for: a large image asked first
// is not overtaken by a small one asked after it by another sheet, even when the small one
// would fit, and it is served first when the bytes come back.
TEST_F(Thumbs, WaitingDecodesOfAllSheetsAreServedInTheOrderAsked)
{
    std::string big = Png("big.png", 96, 96, 0xFF0000FF), small = Png("small.png", 16, 16, 0xFF00FF00);
    const uint64_t costBig = Cost(big), costSmall = Cost(small);
    ASSERT_GT(costBig, costSmall);
    auto budget = std::make_shared<AppCore::DecodeBudget>(costBig + costSmall - 1);  // one at a time
    cache.budget = budget;
    ThumbnailCache other;
    other.budget = budget;
    other.wake = cache.wake;
    ASSERT_EQ(budget->Take(budget->total - costSmall),
              AppCore::DecodeBudget::Granted);  // room for the small one

    Thumbnail t;
    cache.BeginFrame();
    other.BeginFrame();
    EXPECT_EQ(cache.Get(big, t), State::Pending);
    ASSERT_TRUE(Wait([&] { return budget->WaitingCount() == 1; }));
    EXPECT_EQ(other.Get(small, t), State::Pending);
    ASSERT_TRUE(Wait([&] { return budget->WaitingCount() == 2; }));  // the small one waits behind

    // The workers are held so that what the budget grants is seen before it is decoded.
    std::promise<void> hold;
    std::shared_future<void> held = hold.get_future().share();
    for (int i = 0; i < 2; i++) pool.PushJob([held] { held.wait(); });
    budget->Release(budget->total - costSmall);
    EXPECT_EQ(budget->Free(), costSmall - 1);  // the big one took its bytes; the small one waits
    EXPECT_EQ(budget->WaitingCount(), 1u);
    hold.set_value();
    ASSERT_EQ(Settle(cache, big, t), State::Ready);
    ASSERT_EQ(Settle(other, small, t), State::Ready);
    EXPECT_EQ(budget->Free(), budget->total);
}

// A file rewritten in place is another file even at the same size: its modification time tells.
TEST_F(Thumbs, AnImageRewrittenAtTheSameSizeIsDecodedAgain)
{
    std::string p = Bmp("same.bmp", 8, 8, 0xFF0000FF);
    Thumbnail t;
    cache.BeginFrame();
    ASSERT_EQ(Settle(p, t), State::Ready);
    EXPECT_EQ(t->rgba[0], 0xFF);
    const auto size = fs::file_size(p);
    const auto written = fs::last_write_time(p);
    Bmp("same.bmp", 8, 8, 0xFF00FF00);
    fs::last_write_time(p, written + std::chrono::seconds(1));  // however coarse the file system's clock
    ASSERT_EQ(fs::file_size(p), size);
    clock += cache.limits.recheck;
    ASSERT_EQ(Settle(p, t), State::Ready);
    EXPECT_EQ(t->rgba[0], 0x00);
    EXPECT_EQ(t->rgba[1], 0xFF);
    EXPECT_EQ(cache.DecodesStarted(), 2u);
}

// A cell whose file failed is checked again like any other: an image written, or mended, after
// the cell was first drawn shows once its stamp is checked.
TEST_F(Thumbs, AFailedImageIsDecodedOnceItsFileIsWritten)
{
    struct Case
    {
        const char* name;
        bool exists;
        std::string content;
    } cases[] = {
        {"missing", false, ""}, {"empty", true, ""}, {"not an image", true, "\x89PNG\r\n\x1a\n not really"}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        std::string p = (dir / (std::string(k.name) + ".png")).string();
        if (k.exists) Bytes(k.name + std::string(".png"), k.content);
        Thumbnail t;
        cache.BeginFrame();
        ASSERT_EQ(Settle(p, t), State::Failed);
        auto written = fs::file_time_type::clock::now();
        if (k.exists) written = fs::last_write_time(p) + std::chrono::seconds(1);
        Png(k.name + std::string(".png"), 4, 4, 0xFF0000FF);
        fs::last_write_time(p, written);
        clock += cache.limits.recheck;
        ASSERT_EQ(Settle(p, t), State::Ready);
        EXPECT_EQ(t->width, 4);
    }
}

// Scrolling an image column on without waiting for its thumbnails: the trim leaves the decodes
// under way, which give their job slots back when they end, and the cells reached show.
TEST_F(Thumbs, TrimKeepsTheDecodesUnderWay)
{
    cache.limits.keptEntries = 1;
    cache.limits.maxJobs = 2;
    std::vector<std::string> column;
    for (int i = 0; i < 12; i++) column.push_back(Png("cell" + std::to_string(i) + ".png", 8, 8, 0xFF0000FF));
    const size_t shown = 4;
    Thumbnail t;
    {
        std::promise<void> hold = HoldWorkers();  // no decode ends while the column scrolls
        for (size_t top = 0; top + shown <= column.size(); top++)
        {
            cache.BeginFrame();
            for (size_t i = top; i < top + shown; i++) EXPECT_EQ(cache.Get(column[i], t), State::Pending);
        }
        EXPECT_EQ(cache.JobCount(), 2u);
        hold.set_value();
    }
    auto allReady = [&]
    {
        cache.BeginFrame();
        size_t ready = 0;
        for (size_t i = column.size() - shown; i < column.size(); i++)
            ready += cache.Get(column[i], t) == State::Ready;
        return ready == shown;
    };
    // The cells reached show and every slot comes back. A decode started at the top may end after
    // them: it holds one slot while the other serves the cells reached.
    EXPECT_TRUE(Wait([&] { return allReady() && cache.JobCount() == 0; }))
        << cache.JobCount() << " job slots still held";
}

// A sheet that closes takes its waiting decodes with it, together: a large one waiting first
// and small ones behind it that fit once it has gone. None of them is granted as the others
// leave, no decode starts for the sheet, its wake is never called, and the budget comes back
// whole with nothing waiting. Repeated with more cells each time, so that the order in which
// the cache holds its requests varies.
TEST_F(Thumbs, AClosedSheetsWaitingDecodesNeverStart)
{
    for (int round = 0; round < 24; round++)
    {
        SCOPED_TRACE(round);
        const std::string n = std::to_string(round);
        std::string large = Png("large" + n + ".png", 96, 96, 0xFF0000FF);
        std::vector<std::string> small;
        for (int i = 0; i < 3; i++)
            small.push_back(Png("small" + n + "_" + std::to_string(i) + ".png", 16, 16, 0xFF00FF00));
        const uint64_t costLarge = Cost(large), costSmall = Cost(small[0]);
        ASSERT_GT(costLarge - 1, costSmall);
        Sheet sheet = HeldSheet(costLarge + 3 * costSmall);
        auto& [budget, closedWakes, closing] = sheet;
        Thumbnail t;
        closing->BeginFrame();
        EXPECT_EQ(closing->Get(large, t), State::Pending);
        ASSERT_TRUE(Wait([&] { return budget->WaitingCount() == 1; }));  // first in the queue
        for (const std::string& s : small) EXPECT_EQ(closing->Get(s, t), State::Pending);
        ASSERT_TRUE(Wait([&] { return budget->WaitingCount() == 4; }));
        // Cells without a file, so that the order of the requests in the cache varies.
        for (int i = 0; i < round; i++)
            EXPECT_EQ(closing->Get((dir / ("missing" + n + "_" + std::to_string(i))).string(), t),
                      State::Failed);
        const uint64_t room = costLarge - 1;  // a small one fits, the large one at the head does not
        budget->Release(room);
        EXPECT_EQ(budget->WaitingCount(), 4u);

        std::promise<void> hold = HoldWorkers();  // a decode granted on the way out is seen before it runs
        closing.reset();
        EXPECT_EQ(budget->WaitingCount(), 0u);
        EXPECT_EQ(budget->Free(), room);  // nothing was granted
        hold.set_value();
        Drain();
        EXPECT_EQ(*closedWakes, 0);
        budget->Release(budget->total - room);
        EXPECT_EQ(budget->Free(), budget->total);
    }
}

// A decode of a closing sheet granted its bytes but not yet under way, and one not yet planned:
// once the sheet has gone they give the bytes back without waking the frame loop through it.
TEST_F(Thumbs, AClosedSheetsQueuedDecodesNeverWakeThroughIt)
{
    std::string a = Png("a.png", 32, 32, 0xFF0000FF), b = Png("b.png", 32, 32, 0xFF00FF00);
    const uint64_t cost = Cost(a);
    Sheet sheet = HeldSheet(cost);
    auto& [budget, closedWakes, closing] = sheet;
    Thumbnail t;
    closing->BeginFrame();
    EXPECT_EQ(closing->Get(a, t), State::Pending);
    ASSERT_TRUE(Wait([&] { return budget->WaitingCount() == 1; }));
    std::promise<void> hold = HoldWorkers();
    EXPECT_EQ(closing->Get(b, t), State::Pending);  // planned once a worker is free
    budget->Release(cost);                          // granted to a, decoded once a worker is free
    EXPECT_EQ(budget->Free(), 0u);
    closing.reset();
    hold.set_value();
    Drain();
    EXPECT_EQ(*closedWakes, 0);
    EXPECT_EQ(budget->Free(), cost);
    EXPECT_EQ(budget->WaitingCount(), 0u);
}

// Every image file and decoder program opened in a folder: a decode starts with the open of its
// file, and today's decoder process with the open of its program too.
struct OpenRecorder
{
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    explicit OpenRecorder(const fs::path& folder)
    {
        EXPECT_GE(inotify_add_watch(fd, folder.c_str(), IN_OPEN), 0);
    }
    ~OpenRecorder() { ::close(fd); }
    // The names opened since the last call.
    std::multiset<std::string> Opened()
    {
        std::multiset<std::string> names;
        alignas(inotify_event) char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            for (char* at = buffer; at < buffer + n;)
            {
                auto* e = reinterpret_cast<inotify_event*>(at);
                names.insert(e->len ? std::string(e->name) : std::string());
                at += sizeof(inotify_event) + e->len;
            }
        return names;
    }
};

// A decode granted its bytes just before its sheet closed, queued behind busy workers, and one
// not yet planned: neither file is opened and no decoder starts once the sheet has gone.
TEST_F(Thumbs, NoDecodeStartsForAClosedSheet)
{
    const fs::path folder = dir / "watched";
    fs::create_directories(folder);
    const std::string decoder = (folder / "decoder").string();
    fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / "dpv_thumbnail", decoder);
    std::string a = Png("watched/a.png", 32, 32, 0xFF0000FF), b = Png("watched/b.png", 32, 32, 0xFF00FF00);
    const uint64_t cost = Cost(a);
    OpenRecorder recorder(folder);
    Sheet sheet = HeldSheet(cost);
    auto& [budget, closedWakes, closing] = sheet;
    closing->limits.decoder = decoder;
    Thumbnail t;
    closing->BeginFrame();
    EXPECT_EQ(closing->Get(a, t), State::Pending);
    ASSERT_TRUE(Wait([&] { return budget->WaitingCount() == 1; }));
    std::promise<void> hold = HoldWorkers();
    EXPECT_EQ(closing->Get(b, t), State::Pending);
    budget->Release(cost);  // granted to a, decoded once a worker is free
    EXPECT_EQ(recorder.Opened(), std::multiset<std::string>({"a.png"}));  // planned
    closing.reset();
    hold.set_value();
    Drain();
    EXPECT_EQ(recorder.Opened(), std::multiset<std::string>());
    EXPECT_EQ(budget->Free(), cost);

    // The same steps with the sheet left open: the recorder sees the decode start. (It sees an
    // open once, however many were made, until it is read.)
    Sheet open = HeldSheet(cost);
    open.cache->limits.decoder = decoder;
    open.cache->BeginFrame();
    EXPECT_EQ(open.cache->Get(a, t), State::Pending);
    ASSERT_TRUE(Wait([&] { return open.budget->WaitingCount() == 1; }));
    EXPECT_EQ(recorder.Opened().count("a.png"), 1u);  // planned
    open.budget->Release(cost);
    ASSERT_EQ(Settle(*open.cache, a, t), State::Ready);
    EXPECT_EQ(recorder.Opened().count("a.png"), 1u);  // decoded
}

// A frame may take a decode's result while the decode's wake is still running: a sheet closed
// then goes only once that wake has ended, so that no wake runs for a cache that is gone.
TEST_F(Thumbs, AClosingSheetWaitsForTheWakeOfAResultAlreadyTaken)
{
    std::string p = Png("a.png", 8, 8, 0xFF0000FF);
    auto closing = std::make_unique<ThumbnailCache>();
    closing->now = [this] { return clock; };
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> gone = false, wokeWhenGone = false;
    closing->wake = [&, released]
    {
        entered.set_value();
        released.wait();
        wokeWhenGone = gone.load();
    };
    Thumbnail t;
    closing->BeginFrame();
    EXPECT_EQ(closing->Get(p, t), State::Pending);
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    std::atomic<bool> shown = false;
    std::thread frame(
        [&]
        {
            closing->BeginFrame();  // takes the result
            Thumbnail taken;
            shown = closing->Get(p, taken) == State::Ready;
            closing.reset();
            gone = true;
        });
    // Given the time to close, it does not, while the wake runs.
    EXPECT_FALSE(Wait([&] { return gone.load(); }, std::chrono::seconds(1)));
    release.set_value();
    frame.join();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(wokeWhenGone);
}
