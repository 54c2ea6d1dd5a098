// Typed characters reach the frames through an input method server (Debian's xsunpinyin), after
// that server is killed, and through the server started next.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <GLFW/glfw3.h>

#include "engine/c_Window.h"
#include "uilib/UIInputState.h"

// Last: its macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

extern char** environ;

namespace
{

const char* kServer = "xsunpinyin";
const char* kLocale = "C.UTF-8";  // built into the C library: no locale to generate

bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 600; i++)
    {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The XIM server in a process of its own, seen from a connection of the test's.
struct InputMethodServer
{
    Display* display = nullptr;
    pid_t pid = 0;
    ::Window owner = 0;  // its window, owner of the selection "@server=<name>" while it serves

    explicit InputMethodServer(Display* d) : display(d)
    {
        std::vector<std::string> env{std::string("LC_ALL=") + kLocale};
        for (char** e = environ; *e; e++)
            if (strncmp(*e, "LC_ALL=", 7)) env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(kServer), nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid, kServer, &quiet, nullptr, argv, envp.data()) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&quiet);
        Atom selection = XInternAtom(display, (std::string("@server=") + kServer).c_str(), False);
        if (pid) WaitFor([&] { return (owner = XGetSelectionOwner(display, selection)) != 0; });
    }

    ~InputMethodServer() { Kill(); }

    std::vector<::Window> RootWindows() const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        std::vector<::Window> all(children, children + count);
        if (children) XFree(children);
        return all;
    }

    // Its windows for its clients: one each, 1 x 1 on the root beside its own.
    int Clients() const
    {
        const unsigned long base = owner & ~0x1FFFFFUL;
        int n = 0;
        for (::Window w : RootWindows())
        {
            XWindowAttributes a;
            if ((w & ~0x1FFFFFUL) != base || w == owner || !XGetWindowAttributes(display, w, &a)) continue;
            n += a.x == 0 && a.y == 0 && a.width == 1 && a.height == 1;
        }
        return n;
    }

    // Once its window is gone, the program's connection has the server's end in its queue.
    void Kill()
    {
        if (!pid) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = 0;
        WaitFor(
            [&]
            {
                for (::Window w : RootWindows())
                    if (w == owner) return false;
                return true;
            });
    }
};

struct CharTarget : AppCore::WindowBase
{
    std::mutex lock;
    std::string typed;
    std::atomic<bool> scriptDone{false};
    int framesAfterScript = 0;

    // No swapchain here: frames only step the input, which this target holds while it lives.
    CharTarget()
    {
        ready = true;
        continuousPoll = true;
        UILib::UISetInputStatePointer(GetInputState());
        UILib::UISetDisplayStatePointer(GetDisplayState());
    }
    ~CharTarget()
    {
        UILib::UISetInputStatePointer(nullptr);
        UILib::UISetDisplayStatePointer(nullptr);
    }
    std::string Typed()
    {
        std::lock_guard<std::mutex> hold(lock);
        return typed;
    }
    void RenderPipelines() override
    {
        UILib::UIInputUpdate();
        if (inputState.TypedChar)
        {
            std::lock_guard<std::mutex> hold(lock);
            typed += char(inputState.TypedChar);
        }
        inputState.TypedChar = 0;  // end of frame
        if (scriptDone && ++framesAfterScript > 30) close = true;
    }
    void OnWindowSizeChanged() override {}
    void SetPoll(std::string, bool) override {}
    void SetTimedPoll(int) override {}
    void QueueForwardFrames(int) override {}
};

// Types `text` and waits until the frames have all typed so far: a key the server holds when it
// is killed is lost with it.
bool Type(CharTarget& target, const std::string& text)
{
    std::string want = target.Typed() + text;
    std::system(("xdotool type --delay 60 " + text).c_str());
    return WaitFor([&] { return target.Typed() == want; });
}

}  // namespace

TEST(InputMethodGui, TypedCharactersOutliveTheServer)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    auto server = std::make_unique<InputMethodServer>(display);
    ASSERT_NE(server->owner, 0u) << "the input method server did not start";
    setenv("XMODIFIERS", (std::string("@im=") + kServer).c_str(), 1);
    std::string locale = setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(setlocale(LC_CTYPE, kLocale), nullptr);

    std::string failed;
    {
        AppCore::Window window;
        window.Create("Tallix", 400, 300);
        ASSERT_NE(window.GetParameters().window, nullptr);
        EXPECT_EQ(server->Clients(), 1) << "the window did not take the input method";
        CharTarget target;
        std::thread script(
            [&]
            {
                std::system(
                    "xdotool mousemove --window "
                    "$(xdotool search --sync --classname '^tallix.datapackviewer$' | head -n1) 100 120");
                if (!Type(target, "ab")) failed = "no characters through the server";
                server->Kill();
                if (failed.empty() && !Type(target, "cd")) failed = "no characters after the server's end";
                server = std::make_unique<InputMethodServer>(display);
                if (failed.empty() && !WaitFor([&] { return server->Clients() == 1; }))
                    failed = "the window did not take the new server";
                if (failed.empty() && !Type(target, "ef")) failed = "no characters through the new server";
                target.scriptDone = true;
            });
        window.RenderingLoop(target);
        script.join();
        EXPECT_EQ(target.Typed(), "abcdef");
    }
    EXPECT_EQ(failed, "");
    server.reset();
    setlocale(LC_CTYPE, locale.c_str());
    unsetenv("XMODIFIERS");
    XCloseDisplay(display);
}
