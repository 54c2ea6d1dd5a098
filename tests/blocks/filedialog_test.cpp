// The file dialogs against a fake portal on a private session bus.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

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
    EXPECT_EQ("", Blocks::OpenDialogRequest(",", "a.dp").folder);
    EXPECT_TRUE(Blocks::OpenDialogRequest(",", "a.dp").filters.empty());

    Blocks::PortalRequest save = Blocks::SaveDialogRequest("", "/data/report.csv");
    EXPECT_TRUE(save.save);
    EXPECT_EQ("report", save.name);
    EXPECT_EQ("/data/report.csv", save.folder);
    save = Blocks::SaveDialogRequest("", "");
    EXPECT_EQ("", save.name);
    EXPECT_EQ("", save.folder);
    EXPECT_EQ("archive.tar", Blocks::SaveDialogRequest("", "/x/archive.tar.gz").name);
}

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
    for (const char* uri : {"", "https://example.org/a", "file://host/x", "file:///a%00b", "file:///a%2",
                            "file:///a%zz", "file:relative", "FILE:///x"})
    {
        std::string path;
        EXPECT_FALSE(Blocks::FileUriToPath(uri, path)) << uri;
    }
}

// A private session bus with no activatable services, and the fake portal on it.
class PortalTest : public ::testing::Test
{
protected:
    static inline pid_t busPid = 0;
    static inline std::string busAddress;
    static inline fs::path dir;
    pid_t portalPid = 0;
    fs::path log;
    bool paused = false;

    static void SetUpTestSuite()
    {
        dir = fs::temp_directory_path() / ("dpv_portal_" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << dir.string()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        std::string cmd = "dbus-daemon --config-file=" + (dir / "bus.conf").string() +
                          " --fork --print-address=1 --print-pid=1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(nullptr, p);
        char line[512] = {};
        if (fgets(line, sizeof line, p)) busAddress = line;
        if (fgets(line, sizeof line, p)) busPid = atoi(line);
        pclose(p);
        while (!busAddress.empty() && busAddress.back() == '\n') busAddress.pop_back();
        ASSERT_FALSE(busAddress.empty());
        ASSERT_GT(busPid, 0);
    }

    static void TearDownTestSuite()
    {
        if (busPid > 0) kill(busPid, SIGTERM);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void SetUp() override
    {
        setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
        log = dir / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".log");
    }

    void TearDown() override { StopPortal(); }

    void StartPortal(const std::string& mode)
    {
        fs::path ready = dir / "ready";
        fs::remove(ready);
        std::string script = std::string(DPV_TEST_DATA_DIR) + "/fake_portal.py";
        portalPid = fork();
        if (portalPid == 0)
        {
            execl("/usr/bin/python3", "python3", script.c_str(), mode.c_str(), log.c_str(), ready.c_str(),
                  (char*)nullptr);
            _exit(127);
        }
        for (int i = 0; i < 1000 && !fs::exists(ready); i++) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(fs::exists(ready)) << "fake portal did not start";
    }

    void StopPortal()
    {
        if (portalPid <= 0) return;
        kill(portalPid, SIGTERM);
        waitpid(portalPid, nullptr, 0);
        portalPid = 0;
    }

    struct Run
    {
        std::string path;
        std::string console;
        bool pausedSeen = false;
    };

    // Runs the dialog on another thread, as the main thread would block, and watches the flag.
    Run Dialog(const Blocks::PortalRequest& request)
    {
        Run run;
        ::testing::internal::CaptureStdout();
        std::atomic<bool> finished = false;
        auto result = std::async(std::launch::async,
                                 [&]
                                 {
                                     std::string r = Blocks::RunFileDialog(request, paused);
                                     finished = true;
                                     return r;
                                 });
        auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!finished && std::chrono::steady_clock::now() < deadline)
        {
            if (std::atomic_ref<bool>(paused).load()) run.pausedSeen = true;
            std::this_thread::sleep_for(1ms);
        }
        if (!finished) StopPortal();  // unblocks the dialog with an error instead of hanging the suite
        EXPECT_TRUE(finished) << "dialog did not return";
        run.path = result.get();
        fflush(stdout);
        run.console = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(paused);
        return run;
    }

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
        setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
        Run run = Dialog(Blocks::SaveDialogRequest("csv", "/data/x.csv"));
        EXPECT_EQ("", run.path);
        EXPECT_EQ(0u, run.console.rfind("Error: ", 0)) << run.console;
    }
}

TEST_F(PortalTest, PublicFunctionsWorkBeforeTheWindowExists)
{
    StartPortal("cancel");
    EXPECT_EQ("", DrawOpenFileDialog("dp", ""));
    StopPortal();
    StartPortal("okay");
    EXPECT_EQ("/tmp/picked file#.dp", DrawSaveFileDialog("", ""));
}

}  // namespace
