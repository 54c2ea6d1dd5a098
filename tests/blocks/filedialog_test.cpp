// The file dialogs against a fake portal on a private session bus.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "blocks/Block_NFD.h"
#include "support/FakePortal.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

// An empty filter gives no filters. A list like "csv,txt" becomes one "Files" filter of "*.ext"
// patterns, and the folder is the default path's parent.
TEST(FileDialogRequest, FromFilterAndDefaultPath)
{
    Blocks::PortalRequest open = Blocks::OpenDialogRequest("", "");
    EXPECT_FALSE(open.save);
    EXPECT_TRUE(open.filters.empty());
    EXPECT_EQ("", open.folder);

    open = Blocks::OpenDialogRequest("csv,txt", "/data/a.dp");
    EXPECT_EQ("/data", open.folder);
    ASSERT_EQ(1u, open.filters.size());
    EXPECT_EQ("Files", open.filters[0].name);
    EXPECT_EQ((std::vector<std::string>{"*.csv", "*.txt"}), open.filters[0].patterns);
    // A filter of only commas yields no filter at all, and a bare file name gives an empty folder.
    EXPECT_EQ("", Blocks::OpenDialogRequest(",", "a.dp").folder);
    EXPECT_TRUE(Blocks::OpenDialogRequest(",", "a.dp").filters.empty());

    // For saving, the name drops only the last extension ("archive.tar.gz" gives "archive.tar"),
    // while the folder field keeps the whole default path.
    Blocks::PortalRequest save = Blocks::SaveDialogRequest("", "/data/report.csv");
    EXPECT_TRUE(save.save);
    EXPECT_EQ("report", save.name);
    EXPECT_EQ("/data/report.csv", save.folder);
    save = Blocks::SaveDialogRequest("", "");
    EXPECT_EQ("", save.name);
    EXPECT_EQ("", save.folder);
    EXPECT_EQ("archive.tar", Blocks::SaveDialogRequest("", "/x/archive.tar.gz").name);
}

// Accepted URIs have an empty or "localhost" host; percent escapes decode in either hex case into
// raw UTF-8 bytes; backslashes stay literal.
TEST(FileDialogRequest, FileUris)
{
    const std::pair<const char*, const char*> good[] = {
        {"file:///tmp/a.dp", "/tmp/a.dp"},
        {"file:///tmp/a%20b%23c.dp", "/tmp/a b#c.dp"},
        {"file://localhost/x", "/x"},
        {"file:///d%C3%A9j%c3%a0", "/d\xC3\xA9j\xC3\xA0"},
        {"file:///back\\slash", "/back\\slash"},
    };
    for (auto [uri, want] : good)
    {
        std::string path;
        EXPECT_TRUE(Blocks::FileUriToPath(uri, path)) << uri;
        EXPECT_EQ(want, path) << uri;
    }
    // Rejected: other schemes, other hosts, an escape decoding to NUL, truncated or non-hex
    // escapes, no authority and an upper-case scheme.
    for (const char* uri : {"", "https://example.org/a", "file://host/x", "file:///a%00b", "file:///a%2",
                            "file:///a%zz", "file:relative", "FILE:///x"})
    {
        std::string path;
        EXPECT_FALSE(Blocks::FileUriToPath(uri, path)) << uri;
    }
}

// The fake portal on a private session bus.
class PortalTest : public ::testing::Test
{
protected:
    // One private bus is shared by the suite, started and stopped once; each test calls Use in
    // SetUp.
    static inline PrivateBus bus;
    FakePortal portal;
    // Per-test log file in the bus directory, named after the running test; LoggedCall reads it.
    fs::path log;
    // RunFileDialog gets this by reference; Dialog records whether it went true while running and
    // expects it false afterwards.
    bool paused = false;

    static void SetUpTestSuite() { bus.Start(); }
    static void TearDownTestSuite() { bus.Stop(); }

    void SetUp() override
    {
        bus.Use();
        log =
            bus.dir / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".log");
    }

    // mode selects the fake portal's behaviour: okay, instant, oldpath, cancel, error, die or
    // garbage in these tests.
    void StartPortal(const std::string& mode) { portal.Start(bus, mode, log); }
    void StopPortal() { portal.Stop(); }

    struct Run
    {
        std::string path;
        std::string console;
        bool pausedSeen = false;
    };

    // Runs the dialog on another thread, as the main thread would block, and watches the flag.
    Run Dialog(const Blocks::PortalRequest& request)
    {
        // Stdout is captured for the whole run, so any error line ends up in Run::console.
        Run run;
        ::testing::internal::CaptureStdout();
        // Written by the worker thread and read by the polling loop, hence atomic.
        std::atomic<bool> finished = false;
        auto result = std::async(std::launch::async,
                                 [&]
                                 {
                                     std::string r = Blocks::RunFileDialog(request, paused);
                                     finished = true;
                                     return r;
                                 });
        // Polls every millisecond for at most 15 seconds.
        auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!finished && std::chrono::steady_clock::now() < deadline)
        {
            // paused is a plain bool written by the worker, so the loop reads it through
            // atomic_ref; one true sighting is enough.
            if (std::atomic_ref<bool>(paused).load()) run.pausedSeen = true;
            std::this_thread::sleep_for(1ms);
        }
        if (!finished) StopPortal();  // unblocks the dialog with an error instead of hanging the suite
        EXPECT_TRUE(finished) << "dialog did not return";
        run.path = result.get();
        // Flushes before collecting the capture so buffered output is included.
        fflush(stdout);
        run.console = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(paused);
        return run;
    }

    // Returns only the first line of the log, which holds the portal call the dialog made.
    std::string LoggedCall()
    {
        std::ifstream in(log);
        std::string line;
        std::getline(in, line);
        return line;
    }
};

TEST_F(PortalTest, OpenOkay)
{
    StartPortal("okay");
    Run run = Dialog(Blocks::OpenDialogRequest("csv,txt", "/data/a.dp"));
    EXPECT_EQ("/tmp/picked file#.dp", run.path);
    EXPECT_EQ("", run.console);
    EXPECT_TRUE(run.pausedSeen);
    std::string call = LoggedCall();
    // The call is matched as text: the folder is sent with a trailing NUL, and the handle token
    // starts with "dpviewer".
    EXPECT_NE(std::string::npos, call.find("\"method\": \"OpenFile\"")) << call;
    EXPECT_NE(std::string::npos, call.find("\"filters\": [[\"Files\", [[0, \"*.csv\"], [0, \"*.txt\"]]]]"))
        << call;
    EXPECT_NE(std::string::npos, call.find("\"current_folder\": \"/data\\u0000\"")) << call;
    EXPECT_NE(std::string::npos, call.find("\"handle_token\": \"dpviewer")) << call;
}

TEST_F(PortalTest, SaveOkayProposesFolderAndName)
{
    StartPortal("okay");
    Run run = Dialog(Blocks::SaveDialogRequest("", "/data/report.csv"));
    EXPECT_EQ("/tmp/picked file#.dp", run.path);
    std::string call = LoggedCall();
    EXPECT_NE(std::string::npos, call.find("\"method\": \"SaveFile\"")) << call;
    EXPECT_NE(std::string::npos, call.find("\"current_name\": \"report\"")) << call;
    // An empty filter string must leave filters out of the call entirely.
    EXPECT_EQ(std::string::npos, call.find("filters")) << call;
}

TEST_F(PortalTest, OpenWithoutDefaultsSendsNoFolder)
{
    StartPortal("okay");
    Run run = Dialog(Blocks::OpenDialogRequest("", ""));
    EXPECT_EQ("/tmp/picked file#.dp", run.path);
    std::string call = LoggedCall();
    EXPECT_EQ(std::string::npos, call.find("current_folder")) << call;
    EXPECT_EQ(std::string::npos, call.find("filters")) << call;
}

TEST_F(PortalTest, AnswerBeforeReplyAndLegacyRequestPath)
{
    // Both modes must still deliver the picked path; stopping the portal lets the next mode start
    // a fresh one.
    for (const char* mode : {"instant", "oldpath"})
    {
        StartPortal(mode);
        Run run = Dialog(Blocks::OpenDialogRequest("", ""));
        EXPECT_EQ("/tmp/picked file#.dp", run.path) << mode;
        StopPortal();
    }
}

TEST_F(PortalTest, CancelIsSilent)
{
    StartPortal("cancel");
    Run run = Dialog(Blocks::OpenDialogRequest("", "/data/a.dp"));
    // Cancelling yields an empty path and no console output at all, unlike the failure cases
    // below.
    EXPECT_EQ("", run.path);
    EXPECT_EQ("", run.console);
    EXPECT_TRUE(run.pausedSeen);
}

TEST_F(PortalTest, FailuresPrintAnError)
{
    struct Case
    {
        const char* mode;  // nullptr: no portal on the bus
        const char* text;
    };
    const Case cases[] = {
        {"error", "Error: The file chooser failed"},
        {"die", "Error: The file chooser portal closed before answering"},
        {"garbage", "Error: The file chooser answered without a local file: https://example.org/x.dp"},
        {nullptr, "Error: The file chooser portal is not available"},
    };
    // Each failure gives an empty path and console text that starts with the case's text and ends
    // in a newline. The null mode runs with no portal started.
    for (const Case& c : cases)
    {
        if (c.mode) StartPortal(c.mode);
        Run run = Dialog(Blocks::OpenDialogRequest("", ""));
        EXPECT_EQ("", run.path) << (c.mode ? c.mode : "none");
        EXPECT_EQ(0u, run.console.rfind(c.text, 0)) << run.console;
        EXPECT_EQ('\n', run.console.empty() ? 0 : run.console.back());
        StopPortal();
    }
}

TEST_F(PortalTest, NoBus)
{
    for (const char* address : {"unix:path=/nonexistent/dpv-bus", "garbage"})
    {
        // An unreachable or malformed bus address must still return an empty path and print an
        // error.
        setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
        Run run = Dialog(Blocks::SaveDialogRequest("csv", "/data/x.csv"));
        EXPECT_EQ("", run.path);
        EXPECT_EQ(0u, run.console.rfind("Error: ", 0)) << run.console;
    }
}

// The public draw functions go through the same portal: cancel yields an empty path and okay
// yields the picked path.
TEST_F(PortalTest, PublicFunctionsWorkBeforeTheWindowExists)
{
    StartPortal("cancel");
    EXPECT_EQ("", DrawOpenFileDialog("dp", ""));
    StopPortal();
    StartPortal("okay");
    EXPECT_EQ("/tmp/picked file#.dp", DrawSaveFileDialog("", ""));
}

}  // namespace
