// Thumbnails of image files named by cells: decoded once per file stamp on the workers, and
// never from anything but a regular file within the caps.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/c_ThumbnailCache.h"
#include "foundation/ch_ThreadPool.h"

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
    std::vector<std::pair<std::string, bool>> polls;

    void SetUp() override
    {
        SetTPOOL(&pool);
        dir = fs::temp_directory_path() / ("dpv_thumbs_" + std::to_string(getpid()));
        fs::create_directories(dir);
        cache.now = [this] { return clock; };
        cache.setPoll = [this](const std::string& name, bool on) { polls.push_back({name, on}); };
    }
    void TearDown() override
    {
        SetTPOOL(nullptr);
        fs::remove_all(dir);
    }
    std::string Png(const std::string& name, int w, int h, uint32_t abgr)
    {
        std::vector<uint32_t> px(size_t(w) * size_t(h), abgr);
        std::string p = (dir / name).string();
        EXPECT_TRUE(stbi_write_png(p.c_str(), w, h, 4, px.data(), w * 4));
        return p;
    }
    std::string Bytes(const std::string& name, const std::string& content)
    {
        std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    // Frames until path is no longer pending (bounded by a wall-clock limit).
    State Settle(const std::string& path, Thumbnail& thumb)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        State s = State::Pending;
        while ((s = cache.Get(path, thumb)) == State::Pending && std::chrono::steady_clock::now() < end)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            cache.BeginFrame();
        }
        return s;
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
    EXPECT_EQ(polls.back(), (std::pair<std::string, bool>{"Thumbnails", true}));
    ASSERT_EQ(Settle(p, t), State::Ready);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 4);
    EXPECT_EQ(t->height, 2);
    EXPECT_EQ(t->rgba[0], 0xFF);
    EXPECT_EQ(t->rgba[1], 0x00);
    cache.BeginFrame();
    EXPECT_EQ(polls.back(), (std::pair<std::string, bool>{"Thumbnails", false}));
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
    cache.limits.maxPixels = 64 * 63;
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
    EXPECT_EQ(cache.DecodesStarted(), 3u);  // damaged, empty, over the pixel cap
}

TEST_F(Thumbs, DecodeChecksTheDescriptorAndShrinksLargeImages)
{
    AppCore::ThumbnailLimits limits;
    limits.maxSide = 16;
    AppCore::DecodeBudget budget(1 << 20);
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

// What a decode holds is counted in bytes: the 8-bit result and the decoder's buffers at the
// depth the file is stored in. The budget here has room for a 64 x 64 image at 8 bits per
// channel but not at 16.
TEST_F(Thumbs, DecodeCountsBytesAtTheStoredDepthAndGivesThemBack)
{
    AppCore::ThumbnailLimits limits;
    std::string rgba8 = Png("rgba8.png", 64, 64, 0xFF0000FF);
    std::string rgba16 = (dir / "rgba16.png").string(), grey16 = (dir / "grey16.png").string();
    ASSERT_TRUE(WritePng16(rgba16, 64, 64, 4, 0x8000));
    ASSERT_TRUE(WritePng16(grey16, 64, 64, 1, 0xFFFF));
    // A sound header over damaged pixel data: the decode fails after it was granted its bytes.
    std::string damaged = Bytes("damaged.png",
                                [&]
                                {
                                    std::ifstream in(rgba8, std::ios::binary);
                                    std::string b((std::istreambuf_iterator<char>(in)), {});
                                    return b.substr(0, b.size() - 30) + std::string(30, 'x');
                                }());
    const uint64_t room = AppCore::ThumbnailDecodeBytes(fs::file_size(rgba8), 64, 64, 4, 1);
    EXPECT_GT(AppCore::ThumbnailDecodeBytes(fs::file_size(rgba16), 64, 64, 4, 2), room);
    struct Case
    {
        std::string path;
        bool decoded;
        unsigned char first;  // the first byte of the 8-bit result
    } cases[] = {{rgba8, true, 0xFF}, {rgba16, false, 0}, {grey16, true, 0xFF}, {damaged, false, 0}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.path);
        AppCore::DecodeBudget budget(room);
        AppCore::ThumbnailDecode d = AppCore::DecodeThumbnail(k.path, limits, budget);
        EXPECT_EQ(d.waitBytes, 0u);  // an empty budget: it either fits or never will
        ASSERT_EQ(bool(d.thumb), k.decoded);
        if (d.thumb)
        {
            EXPECT_EQ(d.thumb->rgba.size(), 64u * 64u * 4u);
            EXPECT_EQ(d.thumb->rgba[0], k.first);
        }
        EXPECT_EQ(budget.Free(), room);
    }
}

// Decodes that do not fit beside the ones under way wait for their bytes, are not refused, and
// start when the bytes come back; the caches of all sheets share one budget.
TEST_F(Thumbs, DecodesThatDoNotFitYetWaitForTheBudget)
{
    EXPECT_EQ(ThumbnailCache().budget, cache.budget);
    std::string a = Png("a.png", 32, 32, 0xFF0000FF), b = Png("b.png", 32, 32, 0xFF00FF00);
    std::string huge = (dir / "huge.png").string();
    ASSERT_TRUE(WritePng16(huge, 256, 256, 4, 1));
    const uint64_t one = AppCore::ThumbnailDecodeBytes(fs::file_size(a), 32, 32, 4, 1);
    cache.budget = std::make_shared<AppCore::DecodeBudget>(2 * one);
    ASSERT_EQ(cache.budget->Take(2 * one - 1), AppCore::DecodeBudget::Granted);  // held by others

    Thumbnail t;
    cache.BeginFrame();
    EXPECT_EQ(cache.Get(a, t), State::Pending);
    EXPECT_EQ(cache.Get(b, t), State::Pending);
    EXPECT_EQ(Settle(huge, t), State::Failed);  // never fits: refused, not queued
    for (int i = 0; i < 20 && cache.WaitingCount() < 2; i++)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cache.BeginFrame();
    }
    EXPECT_EQ(cache.WaitingCount(), 2u);
    EXPECT_EQ(cache.JobCount(), 0u);
    EXPECT_EQ(cache.Get(a, t), State::Pending);
    EXPECT_EQ(polls.back(), (std::pair<std::string, bool>{"Thumbnails", true}));  // frames go on

    cache.budget->Release(2 * one - 1);
    ASSERT_EQ(Settle(a, t), State::Ready);
    ASSERT_EQ(Settle(b, t), State::Ready);
    EXPECT_EQ(t->rgba[1], 0xFF);
    cache.BeginFrame();
    EXPECT_EQ(cache.WaitingCount(), 0u);
    EXPECT_EQ(cache.budget->Free(), 2 * one);
    EXPECT_EQ(polls.back(), (std::pair<std::string, bool>{"Thumbnails", false}));
}
