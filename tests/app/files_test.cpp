// Opening, selecting, closing and re-reading files, headless.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/AppFixture.h"
#include "app/TUI_Viewer.h"
#include "tables/MiniFrad.h"
#include "uilib/UILibStatus.h"

using testing::HasSubstr;

static AppCore::DPViewer* ViewerOf(HeadlessApp& app, int index)
{
    auto* pane = app.layout.GetPTM()->GetTUI("DP" + std::to_string(app.appData.files[size_t(index)]->id));
    return dynamic_cast<AppCore::DPViewer*>(pane);
}

TEST(OpenFiles, OpenNamesPanesAndSelects)
{
    HeadlessApp app;
    TempDir dir;
    WriteSample(dir.File("a.dp"), {"alpha", "beta"});
    testing::internal::CaptureStdout();
    EXPECT_TRUE(app.appData.OpenDP(dir.File("a.dp")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Adding TUI: DP1\n");
    ASSERT_EQ(app.appData.files.size(), 1u);
    const AppCore::DPDetails& d = *app.appData.files[0];
    EXPECT_EQ(d.id, 1u);
    EXPECT_EQ(d.name, "a.dp");
    EXPECT_EQ(d.container.records.size(), 2u);
    EXPECT_FALSE(d.hasTable);
    EXPECT_EQ(app.appData.selected, 0);
    EXPECT_EQ(app.ShownPane(), "DP1");
    EXPECT_THAT(ViewerOf(app, 0)->textMap.GetText(), HasSubstr("Key: \"beta\", Type: dt_int32"));

    // The same path again (also spelled with a doubled separator) selects; no new record.
    EXPECT_TRUE(app.appData.OpenDP((dir.path / "." / ".." / dir.path.filename() / "a.dp").string()));
    EXPECT_EQ(app.appData.files.size(), 2u);  // a different spelling element by element is another file
    EXPECT_TRUE(app.appData.OpenDP(dir.path.string() + "//a.dp"));
    EXPECT_EQ(app.appData.files.size(), 2u);
    EXPECT_EQ(app.appData.selected, 0);

    app.appData.CloseDP(0);
    app.appData.CloseDP(0);
    EXPECT_TRUE(app.appData.OpenDP(dir.File("a.dp")));
    EXPECT_EQ(app.appData.files[0]->id, 3u);  // ids are never reused
}

TEST(OpenFiles, RefusesWhatIsNotARegularDatapackFile)
{
    HeadlessApp app;
    TempDir dir;
    std::string fifo = dir.File("pipe.dp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(dir.File("junk.dp")) << "not a datapack";
    WriteSample(dir.File("ok.dp"), {"k"});
    truncate(dir.File("ok.dp").c_str(), 20);  // size no longer matches the last position
    std::ofstream(dir.File("huge.dp")).close();
    truncate(dir.File("huge.dp").c_str(), int64_t(8) << 30);  // sparse: 8 GiB of zeros, no disk

    testing::internal::CaptureStdout();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(app.appData.OpenDP(fifo));  // must not wait for a writer
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(app.appData.OpenDP(dir.path.string()));
    EXPECT_FALSE(app.appData.OpenDP("/dev/zero"));
    EXPECT_FALSE(app.appData.OpenDP(dir.File("missing.dp")));
    EXPECT_FALSE(app.appData.OpenDP(dir.File("junk.dp")));
    EXPECT_FALSE(app.appData.OpenDP(dir.File("ok.dp")));
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(app.appData.OpenDP(dir.File("huge.dp")));  // refused without reading it
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("Failed to open file: " + fifo + "\n"));
    EXPECT_THAT(out, HasSubstr("Failed to open file: " + dir.File("missing.dp") + "\n"));
    EXPECT_THAT(out, testing::Not(HasSubstr("Adding TUI")));
    EXPECT_TRUE(app.appData.files.empty());
    EXPECT_EQ(app.appData.selected, -1);
    EXPECT_EQ(app.ShownPane(), "Viewer");
}

TEST(OpenFiles, BackslashIsAnOrdinaryFileNameByte)
{
    HeadlessApp app;
    TempDir dir;
    std::string odd = dir.File("a\\b.dp");
    WriteSample(odd, {"k"});
    EXPECT_TRUE(app.appData.OpenDP(odd));
    EXPECT_EQ(app.appData.files[0]->path.string(), odd);
    EXPECT_EQ(app.appData.files[0]->name, "a\\b.dp");
}

// Opens a, b, c (ids 1..3), selects `select`, closes `close`; returns the names left and the
// name selected ("" for none).
static std::pair<std::string, std::string> CloseCase(int select, int close)
{
    HeadlessApp app;
    TempDir dir;
    for (const char* n : {"a", "b", "c"})
    {
        WriteSample(dir.File(n), {n});
        app.appData.OpenDP(dir.File(n));
    }
    app.appData.SelectDP(select);
    app.appData.CloseDP(close);
    std::string left, chosen;
    for (const auto& d : app.appData.files) left += d->name;
    if (app.appData.selected >= 0)
    {
        chosen = app.appData.files[size_t(app.appData.selected)]->name;
        EXPECT_EQ(app.ShownPane(),
                  "DP" + std::to_string(app.appData.files[size_t(app.appData.selected)]->id));
    }
    else
    {
        EXPECT_EQ(app.ShownPane(), "Viewer");
    }
    return {left, chosen};
}

TEST(OpenFiles, ClosingKeepsOrHandsOnTheSelection)
{
    struct Case
    {
        int select, close;
        const char* left;
        const char* chosen;
    } cases[] = {
        {2, 0, "bc", "c"},  // another tab closes: the selection stays on its file
        {2, 1, "ac", "c"},  {1, 2, "ab", "b"},
        {0, 2, "ab", "a"},  {1, 1, "ac", "a"},  // the selected tab closes: its left neighbour
        {0, 0, "bc", "b"},                      // the first selected tab closes: the new first tab
        {-1, 1, "ac", ""},                      // nothing selected stays so
        {0, 7, "abc", "a"},                     // out of range: nothing happens
    };
    for (const Case& c : cases)
    {
        auto [left, chosen] = CloseCase(c.select, c.close);
        EXPECT_EQ(left, c.left) << c.select << "," << c.close;
        EXPECT_EQ(chosen, c.chosen) << c.select << "," << c.close;
    }
}

TEST(OpenFiles, ClosingTheLastTabShowsTheEmptyView)
{
    HeadlessApp app;
    TempDir dir;
    WriteSample(dir.File("a"), {"k"});
    app.appData.OpenDP(dir.File("a"));
    testing::internal::CaptureStdout();
    app.appData.CloseDP(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Removing TUI: DP1\n");
    EXPECT_EQ(app.appData.selected, -1);
    EXPECT_EQ(app.ShownPane(), "Viewer");
    EXPECT_EQ(app.layout.GetPTM()->GetTUI("DP1"), nullptr);
}

static void SetMTime(const std::string& path, std::chrono::seconds offset)
{
    auto t = std::filesystem::last_write_time(path);
    std::filesystem::last_write_time(path, t + offset);
}

TEST(Reload, RewrittenFilesAreReadAgainAndBadRewritesKeepTheOldRecords)
{
    HeadlessApp app;
    TempDir dir;
    std::string path = dir.File("live.dp");
    WriteSample(path, {"one"});
    ASSERT_TRUE(app.appData.OpenDP(path));
    AppCore::DPDetails& d = *app.appData.files[0];
    AppCore::DPViewer* viewer = ViewerOf(app, 0);

    app.appData.PreRenderSetup();  // nothing changed
    EXPECT_EQ(d.version, 1u);

    WriteSample(path, {"one", "two"});
    SetMTime(path, std::chrono::seconds(5));
    app.appData.PreRenderSetup();
    EXPECT_EQ(d.container.records.size(), 2u);
    viewer->Load(viewer->details);
    EXPECT_THAT(viewer->textMap.GetText(), HasSubstr("\"two\""));

    // Truncated, then garbage, then deleted: the last good records stay.
    truncate(path.c_str(), 0);
    app.appData.PreRenderSetup();
    EXPECT_EQ(d.container.records.size(), 2u);
    EXPECT_EQ(std::string(d.container.GetRecord(uint64_t(1))->GetKey()), "two");
    std::ofstream(path) << "garbage that is not an image";
    app.appData.PreRenderSetup();
    EXPECT_EQ(d.container.records.size(), 2u);
    std::filesystem::remove(path);
    app.appData.PreRenderSetup();
    EXPECT_EQ(d.container.records.size(), 2u);

    // Back again, with a time earlier than before: any difference counts.
    WriteSample(path, {"x", "y", "z"});
    SetMTime(path, std::chrono::seconds(-3600));
    app.appData.PreRenderSetup();
    EXPECT_EQ(d.container.records.size(), 3u);
    EXPECT_EQ(d.time, std::filesystem::last_write_time(path));
}

TEST(OpenFiles, FilesWithATableGetASheetPaneAndShowItFirst)
{
    HeadlessApp app;
    TempDir dir;
    auto save = [&](const std::string& name, int rows)
    {
        std::vector<std::vector<std::string>> cells;
        for (int r = 0; r < rows; r++) cells.push_back({std::to_string(r), "row " + std::to_string(r)});
        MiniFrad t = MiniFrad::GenMiniFrad("T", {2, 6}, cells, {"n", "label"});
        Datapack dp(false);
        ASSERT_TRUE(t.AddToDatapack(dp, "T"));
        ASSERT_TRUE(dp.Save(dir.File(name)));
    };
    save("three.dp", 3);
    save("none.dp", 0);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(app.appData.OpenDP(dir.File("three.dp")));
    ASSERT_TRUE(app.appData.OpenDP(dir.File("none.dp")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Adding TUI: DP1\nAdding TUI: DF1\nAdding TUI: DP2\n");
    EXPECT_TRUE(app.appData.files[0]->hasTable);
    EXPECT_EQ(app.appData.files[0]->viewMode, 1);
    EXPECT_FALSE(app.appData.files[1]->hasTable);
    EXPECT_EQ(app.ShownPane(), "DP2");
    app.appData.SelectDP(0);
    EXPECT_EQ(app.ShownPane(), "DF1");
    testing::internal::CaptureStdout();
    app.appData.CloseDP(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Removing TUI: DF1\nRemoving TUI: DP1\n");
}

// An image whose size matches its last position but whose other positions run past its end:
// the re-read fails part-way and must not replace the records on screen.
TEST(Reload, AnImageThatFailsToLoadPartWayKeepsTheOldRecords)
{
    HeadlessApp app;
    TempDir dir;
    std::string path = dir.File("live.dp");
    WriteSample(path, {"one", "two"});
    ASSERT_TRUE(app.appData.OpenDP(path));
    AppCore::DPDetails& d = *app.appData.files[0];

    WriteSample(path, {"a", "b", "c"});
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        uint64_t far = uint64_t(std::filesystem::file_size(path)) + 100;
        f.seekp(16);  // the second of the four positions
        f.write(reinterpret_cast<const char*>(&far), 8);
    }
    SetMTime(path, std::chrono::seconds(5));
    app.appData.PreRenderSetup();
    EXPECT_EQ(d.version, 1u);
    ASSERT_EQ(d.container.records.size(), 2u);
    EXPECT_EQ(std::string(d.container.GetRecord(uint64_t(1))->GetKey()), "two");

    // The same damage is refused when the file is opened afresh.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(app.appData.OpenDP(dir.path.string() + "/./live.dp"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(app.appData.files.size(), 1u);
    EXPECT_EQ(UILib::UIGetStatusMessage().Text, "Could not open live.dp: its records are damaged");
}

static std::string KeyOf(AppCore::DPDetails& d, uint64_t i)
{
    return std::string(d.container.GetRecord(i)->GetKey());
}

// Replaced by rename with a file of the same size and the same modification time: the inode
// tells them apart.
TEST(Reload, SameSizeReplacementWithTheSameTimeIsSeen)
{
    HeadlessApp app;
    TempDir dir;
    std::string path = dir.File("live.dp"), next = dir.File("next.dp");
    WriteSample(path, {"one"});
    ASSERT_TRUE(app.appData.OpenDP(path));
    AppCore::DPDetails& d = *app.appData.files[0];
    WriteSample(next, {"uno"});
    struct stat st = {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, next.c_str(), times, 0), 0);
    ASSERT_EQ(rename(next.c_str(), path.c_str()), 0);
    app.appData.PreRenderSetup();
    EXPECT_EQ(d.version, 2u);
    EXPECT_EQ(KeyOf(d, 0), "uno");
}

// Another program writing through a shared mapping changes the bytes without touching the
// times after its first write; for two seconds after a change the contents are compared too.
TEST(Reload, WritesThroughASharedMappingAreSeenUntilTheFileIsQuiet)
{
    using namespace std::chrono_literals;
    HeadlessApp app;
    TempDir dir;
    std::string path = dir.File("live.dp");
    WriteSample(path, {"one"});
    ASSERT_TRUE(app.appData.OpenDP(path));
    AppCore::DPDetails& d = *app.appData.files[0];
    const size_t size = std::filesystem::file_size(path);
    int fd = open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    char* bytes = static_cast<char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    ASSERT_NE(bytes, MAP_FAILED);
    char* key = static_cast<char*>(memmem(bytes, size, "one", 3));
    ASSERT_NE(key, nullptr);

    auto t0 = AppCore::FileWatch::Clock::now();
    // An ordinary write sets the times and starts the watch on the contents.
    ASSERT_EQ(pwrite(fd, "a", 1, key - bytes), 1);
    app.appData.ReloadChangedFiles(t0);
    EXPECT_EQ(KeyOf(d, 0), "ane");
    key[0] = 'b';  // the mapping's first write may set the times (not on every file system)
    app.appData.ReloadChangedFiles(t0 + 1500ms);
    EXPECT_EQ(KeyOf(d, 0), "bne");
    key[0] = 'c';  // the page is dirty now: no time changes; 1.9 s after the last change seen
    app.appData.ReloadChangedFiles(t0 + 3400ms);
    EXPECT_EQ(KeyOf(d, 0), "cne");
    EXPECT_EQ(d.version, 4u);

    // Quiet for two seconds: back to the cheap check of the stamp alone.
    app.appData.ReloadChangedFiles(t0 + 5500ms);
    EXPECT_FALSE(d.watch.hashing);
    EXPECT_EQ(d.version, 4u);
    munmap(bytes, size);
    close(fd);
}

// Every refused file says which and why in a timed status message.
TEST(OpenFiles, ARefusedFileSetsATimedStatusMessageNamingItAndTheReason)
{
    HeadlessApp app;
    TempDir dir;
    std::string fifo = dir.File("pipe.dp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(dir.File("junk.dp")) << "not a datapack";
    const struct
    {
        std::string path, message;
    } cases[] = {
        {fifo, "Could not open pipe.dp: not a regular file"},
        {dir.path.string() + "/", "Could not open " + dir.path.string() + "/: not a regular file"},
        {"/dev/zero", "Could not open zero: not a regular file"},
        {dir.File("missing.dp"), "Could not open missing.dp: it cannot be opened"},
        {dir.File("junk.dp"), "Could not open junk.dp: not a Datapack file"},
    };
    testing::internal::CaptureStdout();
    for (const auto& c : cases)
    {
        UILib::UIResetStatusMessage();
        EXPECT_FALSE(app.appData.OpenDP(c.path));
        const UILib::UIStatusMessage& m = UILib::UIGetStatusMessage();
        EXPECT_EQ(m.Text, c.message);
        EXPECT_DOUBLE_EQ(m.Duration, AppCore::AppDataIO::kStatusSeconds);
    }
    testing::internal::GetCapturedStdout();
    // An opened file leaves the status alone.
    WriteSample(dir.File("ok.dp"), {"k"});
    UILib::UIResetStatusMessage();
    ASSERT_TRUE(app.appData.OpenDP(dir.File("ok.dp")));
    EXPECT_EQ(UILib::UIGetStatusMessage().Text, "Ready");
}
