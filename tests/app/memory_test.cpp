// Running out of memory while a file is opened or shown again refuses that file only, and a
// copy too large for memory leaves the clipboard as it was: the program, its other files and
// their panes go on. Allocations from a set size up fail here.
// Files opened and closed leave nothing behind on the heap.
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "support/AppFixture.h"
#include "uilib/UIClipboard.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibStatus.h"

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
