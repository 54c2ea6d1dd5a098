// Running out of memory while a file is opened or shown again refuses that file only, and a
// copy too large for memory leaves the clipboard as it was: the program, its other files and
// their panes go on. Allocations from a set size up fail here.
// Files opened and closed leave nothing behind on the heap. Large images decoded for thumbnails
// cost the program no more than the decode budget at the peak, and nothing once decoded.
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "thumbnails/c_ThumbnailCache.h"
#include "bench/ProcessMemory.h"
#include "foundation/ch_ThreadPool.h"
#include "support/AppFixture.h"
#include "uilib/UIClipboard.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibStatus.h"

#include <stb_image_write.h>

using testing::HasSubstr;

// GCC takes the malloc inside the replaced operator new for a mismatch with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

static std::atomic<size_t> g_failFrom{0};  // 0: nothing fails

void* operator new(size_t n)
{
    size_t limit = g_failFrom.load(std::memory_order_relaxed);
    if (limit && n >= limit) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace
{

// Allocations of 8 MiB and more fail while it lives.
struct TightMemory
{
    TightMemory() { g_failFrom = size_t(8) << 20; }
    ~TightMemory() { g_failFrom = 0; }
};

// A few MiB on disk, but its listing's text needs more than 8 MiB.
void WriteManyRecords(const std::string& path)
{
    std::vector<std::string> keys;
    for (int i = 0; i < 200000; i++) keys.push_back("key" + std::to_string(i));
    WriteSample(path, keys);
}

// A table of one text column whose copy needs more than 8 MiB; its listing stays small.
void WriteLongTable(const std::string& path)
{
    std::vector<std::vector<std::string>> cells(100000, {std::string(100, 'x')});
    Datapack dp(false);
    if (!MiniFrad::GenMiniFrad("T", {ck_Text}, cells, {"t"}).AddToDatapack(dp) || !dp.Save(path))
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

TEST(OutOfMemory, OpeningRefusesTheFileAndRemovesItsPanes)
{
    DrawApp app;
    TempDir& dir = app.dir;
    WriteSample(dir.File("small.dp"), {"k"});
    WriteManyRecords(dir.File("many.dp"));
    ASSERT_TRUE(app.appData.OpenDP(dir.File("small.dp")));
    testing::internal::CaptureStdout();
    {
        TightMemory tight;
        EXPECT_FALSE(app.appData.OpenDP(dir.File("many.dp")));
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("Adding TUI: DP2\nRemoving TUI: DP2\n"));
    EXPECT_EQ(UILib::UIGetStatusMessage().Text, "Could not open many.dp: not enough memory");
    ASSERT_EQ(app.appData.files.size(), 1u);
    EXPECT_EQ(app.ShownPane(), "DP1");
    EXPECT_EQ(app.layout.GetPTM()->GetTUI("DP2"), nullptr);
    app.Frame();
    // With memory to spare the same file opens.
    EXPECT_TRUE(app.appData.OpenDP(dir.File("many.dp")));
}

TEST(OutOfMemory, AFileThatGrewTooLargeToShowIsClosedBeforeTheNextFrame)
{
    DrawApp app;
    TempDir& dir = app.dir;
    WriteSample(dir.File("other.dp"), {"k"});
    WriteSample(dir.File("live.dp"), {"k"});
    ASSERT_TRUE(app.appData.OpenDP(dir.File("other.dp")));
    ASSERT_TRUE(app.appData.OpenDP(dir.File("live.dp")));
    app.Frame();
    WriteManyRecords(dir.File("live.dp"));
    testing::internal::CaptureStdout();
    {
        TightMemory tight;
        app.appData.PreRenderSetup();  // the records load; the listing is printed when drawn
        app.Frame();
    }
    app.appData.PreRenderSetup();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("Removing TUI: DP2\n"));
    EXPECT_EQ(UILib::UIGetStatusMessage().Text, "Closed live.dp: not enough memory to show it");
    ASSERT_EQ(app.appData.files.size(), 1u);
    EXPECT_EQ(app.appData.files[0]->name, "other.dp");
    app.Frame();
}

TEST(OutOfMemory, ACopyTooLargeLeavesTheClipboardAsItWasAndSaysSo)
{
    struct Case
    {
        const char* name;
        void (*write)(const std::string&);
        const char* pane;
    } cases[] = {{"listing", WriteManyRecords, "DP1"}, {"sheet", WriteLongTable, "DF1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DrawApp app;
        std::string clip = "before";
        UILib::UISetClipboardBackend({[&] { return clip.c_str(); }, [&](const char* t) { clip = t; }});
        UILib::InputStateData& in = *app.pipelineManager.GetInputState();
        const ImVec2 middle(640, 400);
        auto ctrl = [&](int key)
        {
            in.Ctrl = true;
            in.KeyEvents.push_back({UILib::KeyEventPress, key});
            in.KeyEvents.push_back({UILib::KeyEventRelease, key});
            app.Frame(middle);
            app.Frame(middle);
            in.Ctrl = false;
        };
        c.write(app.dir.File("big.dp"));
        ASSERT_TRUE(app.appData.OpenDP(app.dir.File("big.dp")));
        app.Frame();
        ASSERT_EQ(app.ShownPane(), c.pane);
        app.Click(middle);
        ctrl(UILib::KeyA);
        {
            TightMemory tight;
            ctrl(UILib::KeyC);
        }
        EXPECT_EQ(clip, "before");
        EXPECT_EQ(UILib::UIGetStatusMessage().Text, "Could not copy: not enough memory");
        // The program goes on with its file; with memory to spare the same copy goes through.
        EXPECT_EQ(app.appData.files.size(), 1u);
        ctrl(UILib::KeyC);
        EXPECT_GT(clip.size(), size_t(8) << 20);
        // The failure is told once: when its time is up the message goes.
        UILib::UIGetStatusMessage().StartTime -= std::chrono::seconds(60);
        app.Frame(middle);
        EXPECT_NE(UILib::UIGetStatusMessage().Text, "Could not copy: not enough memory");
        UILib::UISetClipboardBackend({});
    }
}

// Bytes the program holds on the heap, in its arenas and in blocks mapped apart.
static size_t HeapInUse()
{
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

TEST(HeapGrowth, FilesOpenedAndClosedLeaveNothingBehind)
{
    constexpr int kFiles = 100, kRounds = 6;
    // The allocator's per-thread caches count as in use: they move the figure by a few KB.
    constexpr size_t kSlack = 16 << 10;
    DrawApp app;
    std::vector<std::string> paths;
    // Every other file holds a table, so it has a sheet pane besides its listing.
    for (int i = 0; i < kFiles; i++)
    {
        paths.push_back(app.dir.File("f" + std::to_string(i) + ".dp"));
        Datapack dp(false);
        dp.AddInt32("a", i);
        bool written =
            (i % 2 == 0 || MiniFrad::GenMiniFrad("T", {ck_Text}, {{"x"}, {"y"}}, {"t"}).AddToDatapack(dp)) &&
            dp.Save(paths.back());
        ASSERT_TRUE(written);
    }
    app.Frame();
    const int windows = ImGui::GetCurrentContext()->Windows.Size;
    size_t first = 0, last = 0;
    testing::internal::CaptureStdout();
    for (int round = 1; round <= kRounds; round++)
    {
        // Each file is shown, so its panes draw into their windows before they are closed.
        for (const std::string& p : paths)
        {
            EXPECT_TRUE(app.appData.OpenDP(p));
            app.Frame();
        }
        while (!app.appData.files.empty())
        {
            app.appData.CloseDP(0);
            app.Frame();
        }
        (round == 1 ? first : last) = HeapInUse();
    }
    testing::internal::GetCapturedStdout();
    fprintf(stderr, "heap in use after round 1: %zu bytes, after round %d: %zu bytes\n", first, kRounds,
            last);
    EXPECT_LE(last, first + kSlack);
    EXPECT_EQ(ImGui::GetCurrentContext()->Windows.Size, windows);
}

// Decoded whole: twelve 3000 x 2000 HDR images, and BMPs whose buffers are small enough for the
// allocator to keep once freed, several at once.
TEST(ThumbnailMemory, LargeDecodesStayWithinTheBudgetAndLeaveNothingResident)
{
    constexpr int kHdrs = 12, kBmps = 20;
    constexpr double kReturnedWithin = 64 << 20;
    TempDir dir;
    std::vector<std::string> paths;
    {
        // Smooth colour with a pattern, so that each file is large on disk as photos are.
        std::vector<float> hdr(size_t(3000) * 2000 * 3);
        for (size_t i = 0; i < hdr.size(); i++) hdr[i] = float(i % 7919) / 7919.0f;
        for (int i = 0; i < kHdrs; i++)
        {
            paths.push_back(dir.File("large" + std::to_string(i) + ".hdr"));
            hdr[0] = float(i);  // a file of its own
            ASSERT_TRUE(stbi_write_hdr(paths.back().c_str(), 3000, 2000, 3, hdr.data()));
        }
        std::vector<unsigned char> bmp(size_t(2000) * 1500 * 3);
        for (size_t i = 0; i < bmp.size(); i++) bmp[i] = (unsigned char)(i % 251);
        for (int i = 0; i < kBmps; i++)
        {
            paths.push_back(dir.File("large" + std::to_string(i) + ".bmp"));
            int w = 2000 - 40 * i, h = 1500 - 20 * i;  // sizes of their own
            ASSERT_TRUE(stbi_write_bmp(paths.back().c_str(), w, h, 3, bmp.data()));
        }
    }
    ch_ThreadPool pool{4};
    SetTPOOL(&pool);
    AppCore::ThumbnailCache cache;
    cache.wake = [] {};
    cache.limits.deadline = std::chrono::minutes(2);  // time is not what is measured here
    cache.budget = std::make_shared<AppCore::DecodeBudget>(AppCore::kThumbnailDecodeBytes);
    const double start = ResidentBytes();
    ResetPeak();
    AppCore::Thumbnail t;
    size_t shown = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    do
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cache.BeginFrame();
        shown = 0;
        for (const std::string& p : paths) shown += cache.Get(p, t) == AppCore::ThumbnailCache::State::Ready;
    } while (shown < paths.size() && std::chrono::steady_clock::now() < end);
    const double peak = PeakBytes(), after = ResidentBytes();
    SetTPOOL(nullptr);
    fprintf(stderr, "resident at start %.0f MB, peak %.0f MB, after %.0f MB, thumbnails kept %.1f MB\n",
            start / 1e6, peak / 1e6, after / 1e6, double(cache.KeptBytes()) / 1e6);
    EXPECT_EQ(shown, paths.size());
    EXPECT_LE(peak - start, double(AppCore::kThumbnailDecodeBytes + cache.KeptBytes()));
    EXPECT_LE(after - start, kReturnedWithin);
}
