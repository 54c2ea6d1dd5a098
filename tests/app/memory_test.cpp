// Running out of memory while a file is opened or shown again refuses that file only: the
// program, its other files and their panes go on. Allocations from a set size up fail here.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/AppFixture.h"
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
