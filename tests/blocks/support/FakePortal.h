// The file-chooser portal faked on a private session bus (data/fake_portal.py): one bus per
// test program, one portal process per test; the chosen path is the test's own.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

// A session bus with no activatable services in its own folder; DBUS_SESSION_BUS_ADDRESS
// points at it after Start.
struct PrivateBus
{
    pid_t pid = 0;
    std::string address;
    std::filesystem::path dir;

    void Start()
    {
        dir = std::filesystem::temp_directory_path() / ("dpv_portal_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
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
        if (fgets(line, sizeof line, p)) address = line;
        if (fgets(line, sizeof line, p)) pid = atoi(line);
        pclose(p);
        while (!address.empty() && address.back() == '\n') address.pop_back();
        ASSERT_FALSE(address.empty());
        ASSERT_GT(pid, 0);
        Use();
    }
    void Use() const { setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1); }
    void Stop()
    {
        if (pid > 0) kill(pid, SIGTERM);
        pid = 0;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// The fake portal answering in a mode (okay, cancel, error, die, instant, oldpath, garbage),
// logging each call as one JSON line.
struct FakePortal
{
    pid_t pid = 0;

    // picked: the path a chooser answers; empty: the script's default.
    void Start(const PrivateBus& bus, const std::string& mode, const std::filesystem::path& log,
               const std::string& picked = "")
    {
        using namespace std::chrono_literals;
        std::filesystem::path ready = bus.dir / "ready";
        std::filesystem::remove(ready);
        std::string script = std::string(DPV_TEST_DATA_DIR) + "/fake_portal.py";
        pid = fork();
        if (pid == 0)
        {
            execl("/usr/bin/python3", "python3", script.c_str(), mode.c_str(), log.c_str(), ready.c_str(),
                  picked.empty() ? (char*)nullptr : picked.c_str(), (char*)nullptr);
            _exit(127);
        }
        for (int i = 0; i < 1000 && !std::filesystem::exists(ready); i++) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(std::filesystem::exists(ready)) << "fake portal did not start";
    }
    void Stop()
    {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }
    ~FakePortal() { Stop(); }
};
