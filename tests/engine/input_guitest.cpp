// Real X input (xdotool) reaches the input record through the GLFW callbacks and is turned
// into per-frame states by the input step.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <GLFW/glfw3.h>

#include "engine/c_EngineState.h"
#include "engine/c_Window.h"
#include "uilib/UIInputState.h"

using namespace AppCore;

namespace
{

// Stands in for the renderer. Each frame runs the input step and logs the transitions that frame
// saw. State 1 is logged as down or press and state 2 as up or release.
struct InputTarget : WindowBase
{
    std::vector<std::string> log;
    // Written by the script thread and read by the rendering loop, hence atomic.
    std::atomic<bool> scriptDone{false};
    int framesAfterScript = 0;
    int sizeChanges = 0;

    void Note(const std::string& s) { log.push_back(s); }
    void RenderPipelines() override
    {
        UILib::UIInputUpdate();
        UILib::InputStateData& is = inputState;
        for (int b = 0; b < 3; b++)
        {
            if (is.Buttons[b].State == 1)
                Note("down " + std::to_string(b) + " at " + std::to_string((int)is.MousePos.x) + "," +
                     std::to_string((int)is.MousePos.y));
            if (is.Buttons[b].State == 2) Note("up " + std::to_string(b));
        }
        if (UILib::DoubleClicked())
        {
            Note("double");
            // Clearing the flag keeps a later frame from reporting the same double click.
            is.DoubleClick = false;  // acted on
        }
        if (is.KeyState == 1) Note("key+ " + std::to_string(is.Key) + (is.Shift ? " shift" : ""));
        if (is.KeyState == 2) Note("key- " + std::to_string(is.PrevKey));
        if (is.TypedChar) Note(std::string("char ") + (char)is.TypedChar + (is.Shift ? " shift" : ""));
        if (UILib::AnyScroll()) Note("scroll " + std::to_string((int)UILib::GetMouseScroll()));
        // These per-frame values are reset here, so each typed character and scroll step is logged
        // once.
        is.TypedChar = 0;  // end of frame
        is.Scroll = 0;
        // Thirty more frames after the script ends let the last events drain before the loop is
        // closed.
        if (scriptDone && ++framesAfterScript > 30) close = true;
    }
    void OnWindowSizeChanged() override { sizeChanges++; }
    // These no-op overrides let the target run without a swapchain or polling logic.
    void SetPoll(std::string, bool) override {}
    void SetTimedPoll(int) override {}
    void QueueForwardFrames(int) override {}
};

// True when every item of want appears in log in this order (other entries may come between).
bool InOrder(const std::vector<std::string>& log, const std::vector<std::string>& want, std::string& missing)
{
    // This is a greedy subsequence scan: each wanted item consumes the first matching log entry
    // after the previous match. For example, with log {a, x, b}, want {a, b} succeeds, while want
    // {b, a} fails with missing set to a.
    size_t i = 0;
    for (const std::string& w : want)
    {
        while (i < log.size() && log[i] != w) i++;
        if (i == log.size())
        {
            missing = w;
            return false;
        }
        i++;
    }
    return true;
}

}  // namespace

TEST(InputGui, XdotoolEventsReachTheFrames)
{
    Window window;
    window.Create("Tallix", 400, 300);
    ASSERT_NE(window.GetParameters().window, nullptr);
    InputTarget target;
    target.ready = true;  // no swapchain here: frames only step the input
    target.continuousPoll = true;
    UILib::UISetInputStatePointer(target.GetInputState());
    UILib::UISetDisplayStatePointer(target.GetDisplayState());

    // The script waits for the window by class name and puts the pointer at 100,120 inside it. It
    // then clicks once, clicks twice 150 ms apart, right-clicks, sends one wheel step, types "ab"
    // and types c with shift held.
    std::thread script(
        [&]
        {
            const char* steps[] = {
                "sleep 0.5",
                "xdotool search --sync --classname '^tallix.datapackviewer$' >/dev/null",
                "xdotool mousemove --window $(xdotool search --classname '^tallix.datapackviewer$' | head "
                "-n1) 100 120",
                "sleep 0.3",
                "xdotool click 1",
                "sleep 0.5",
                "xdotool click --repeat 2 --delay 150 1",
                "sleep 0.5",
                "xdotool click 3",
                "sleep 0.3",
                "xdotool click 4",
                "sleep 0.3",
                "xdotool type --delay 60 ab",
                "sleep 0.3",
                "xdotool keydown shift key c keyup shift",
                "sleep 0.3",
            };
            for (const char* s : steps) std::system(s);
            target.scriptDone = true;
        });
    // The loop runs on this thread until the target sets close; the script is joined afterwards.
    window.RenderingLoop(target);
    script.join();

    std::ostringstream all;
    for (const auto& l : target.log) all << l << "\n";
    std::string missing;
    // xdotool button 3 is expected as button index 1, and the wheel step as a scroll of 1.
    EXPECT_TRUE(InOrder(target.log,
                        {"down 0 at 100,120", "up 0", "down 0 at 100,120", "up 0", "down 0 at 100,120",
                         "up 0", "double", "down 1 at 100,120", "up 1", "scroll 1", "key+ 65", "char a",
                         "key- 65", "key+ 66", "char b", "key- 66", "key+ 340 shift", "char C shift"},
                        missing))
        << "missing " << missing << " in\n"
        << all.str();
    // Only the second click of the pair is a double click.
    EXPECT_EQ(std::count(target.log.begin(), target.log.end(), "double"), 1) << all.str();
    // After keyup shift, the shift flag must be cleared and no key event may be left queued.
    EXPECT_FALSE(target.inputState.Shift);
    EXPECT_TRUE(target.inputState.KeyEvents.empty());
    EXPECT_GT(target.displayState.WindowSize.x, 0.0f);
    // The UI library keeps these pointers, and target is about to go out of scope.
    UILib::UISetInputStatePointer(nullptr);
    UILib::UISetDisplayStatePointer(nullptr);
}

// Collects all of the command's standard output, or returns an empty string when popen fails.
static std::string Shell(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r"))
    {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST(InputGui, WindowIconsFromTheIconFolder)
{
    namespace fs = std::filesystem;
    // The process ID keeps the scratch app directory unique per run.
    fs::path app = fs::temp_directory_path() / ("dpv_icons_" + std::to_string(getpid()));
    fs::create_directories(app / "Data" / "Icons");
    ASSERT_EQ(
        0, std::system(
               ("convert -size 16x16 xc:red " + (app / "Data/Icons/dpviewer_icon_16.png").string()).c_str()));
    ASSERT_EQ(
        0, std::system(
               ("convert -size 24x24 xc:blue " + (app / "Data/Icons/dpviewer_icon.ico").string()).c_str()));
    // A file with a .png name but text content checks that an unreadable icon is skipped.
    std::ofstream(app / "Data/Icons/dpviewer_icon_bad.png") << "not an image";
    // The window reads its icons from this directory when created, so it is set before Create.
    AppCore::EngineState().appDirectory = app;
    {
        Window window;
        window.Create("Tallix", 0, 0);
        ASSERT_NE(window.GetParameters().window, nullptr);
        glfwPollEvents();
        std::string icon = Shell(
            "xprop -id $(xdotool search --sync --classname '^tallix.datapackviewer$' | head -n1) "
            "_NET_WM_ICON");
        // Only the 16x16 PNG: the .ico is left out and the broken file skipped.
        EXPECT_NE(icon.find("Icon (16 x 16)"), std::string::npos) << icon.substr(0, 100);
        EXPECT_EQ(icon.find("Icon (24 x 24)"), std::string::npos);
    }
    // Cleared so later tests do not see the removed directory.
    AppCore::EngineState().appDirectory.clear();
    fs::remove_all(app);
}

namespace
{
struct ResizeTarget : InputTarget
{
    // The loop is closed only when the reported size is exactly 500 by 400.
    void OnWindowSizeChanged() override
    {
        sizeChanges++;
        if (displayState.WindowSize.x == 500 && displayState.WindowSize.y == 400) close = true;
    }
    // Any frame that renders leaves "frame" in the log, which the test expects to stay empty.
    void RenderPipelines() override { Note("frame"); }
};
}  // namespace

TEST(InputGui, ResizeWhileNotReadyUpdatesSizesAndNeverRenders)
{
    Window window;
    window.Create("Tallix", 300, 200);
    ASSERT_NE(window.GetParameters().window, nullptr);
    ResizeTarget target;  // ready stays false: no frame may be drawn
    std::thread script(
        []
        {
            std::system(
                "xdotool search --sync --classname '^tallix.datapackviewer$' >/dev/null; sleep 0.3; "
                "xdotool windowsize $(xdotool search --classname '^tallix.datapackviewer$' | head -n1) 500 "
                "400");
        });
    // The loop has to keep tracking sizes while not ready for the close to happen at all.
    window.RenderingLoop(target);  // returns once the size change closes it
    script.join();
    EXPECT_GE(target.sizeChanges, 1);
    // The framebuffer follows the new window size with a ratio of 1. The engine-wide display size
    // is updated too.
    EXPECT_EQ(target.displayState.WindowSize.x, 500.0f);
    EXPECT_EQ(target.displayState.FramebufferSize.y, 400.0f);
    EXPECT_EQ(target.displayState.FramebufferRatio.x, 1.0f);
    EXPECT_EQ(AppCore::EngineState().displaySize.x, 500.0f);
    EXPECT_TRUE(target.log.empty());
}
