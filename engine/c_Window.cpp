/*
 * Creates one GLFW window on X11 and feeds its events into a WindowBase's display and input state.
 * Window::Create starts GLFW and places the window on the work area of the monitor chosen by the
 * cursor. It also loads icons and connects an X11ClipboardOwner and drop handling; the destructor
 * releases these. RenderingLoop stores the WindowBase as the GLFW user pointer, so every static
 * callback reaches that target. It then repeats poll or wait, take a drop and render until close
 * is set. Several callbacks render directly, but only once ready is true.
 */
#include "engine/c_Window.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

#include <GLFW/glfw3.h>

#include "engine/c_EngineState.h"
#include "engine/c_X11Errors.h"
#include "engine/c_X11GlfwInputMethod.h"
#include "engine/c_X11GlfwQueries.h"
#include "engine/c_X11GlfwSelections.h"
#include "engine/ch_Texture.h"
#include "uilib/UIClipboard.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibStatus.h"

// GLFW's native access, declared here: its header's X11 part wants the Xrandr headers.
extern "C" Display* glfwGetX11Display(void);

namespace AppCore
{

// ---- WindowBase ----

void WindowBase::UpdateWindowSize(int w, int h)
{
    UILib::DisplayStateData& ds = displayState;
    ds.WindowSize = ImVec2((float)w, (float)h);
    // DisplaySize is the window size scaled by UIScale, e.g. 1280×720 at scale 1.5 gives
    // 1920×1080. It is also published to the engine state.
    ds.DisplaySize = ImVec2(ds.WindowSize.x * ds.UIScale.x, ds.WindowSize.y * ds.UIScale.y);
    EngineState().displaySize = ds.DisplaySize;
}

void WindowBase::UpdateFramebufferSize(int w, int h)
{
    UILib::DisplayStateData& ds = displayState;
    ds.FramebufferSize = ImVec2((float)w, (float)h);
    // A minimised window has no size; keep the last ratio rather than divide by zero.
    if (ds.WindowSize.x > 0) ds.FramebufferRatio.x = (float)w / ds.WindowSize.x;
    // Example: a 2560-pixel framebuffer over a 1280-pixel window width gives a ratio of 2.
    if (ds.WindowSize.y > 0) ds.FramebufferRatio.y = (float)h / ds.WindowSize.y;
}

void WindowBase::UpdateMousePosition(double x, double y)
{
    // Scaled by the same UIScale as DisplaySize, so mouse coordinates share its space.
    inputState.MousePos = {x * (double)displayState.UIScale.x, y * (double)displayState.UIScale.y};
}

void WindowBase::UpdateMouseButton(size_t button, bool down)
{
    // Only the first three buttons are tracked. Other buttons still trigger a render once ready.
    if (button < 3) inputState.Buttons[button].Down = down;
    if (ready) RenderPipelines();
}

std::vector<std::pair<int, int>> WindowBase::GetMonitorSizes()
{
    std::vector<std::pair<int, int>> sizes;
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count; i++)
    {
        const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
        // Monitors without a current video mode are skipped, so the list can be shorter than the
        // monitor count.
        if (mode) sizes.emplace_back(mode->width, mode->height);
    }
    return sizes;
}

// ---- pure helpers ----

WorkArea ChooseWorkArea(const std::vector<WorkArea>& areas, int cx)
{
    // With no areas, a value-initialised WorkArea is returned.
    if (areas.empty()) return WorkArea{};
    // Only x decides, and both edges are inclusive, so a cursor on a shared edge picks the earlier
    // area. If no area contains cx, the last one is used.
    for (const WorkArea& a : areas)
        if (a.x <= cx && cx <= a.x + a.w) return a;
    return areas.back();
}

void PlaceWindow(const WorkArea& work, int& width, int& height, int& x, int& y)
{
    // A width or height below 1 becomes 90% of the work area, e.g. 1920×1040 gives 1728×936. The
    // window is then centred with integer division: x = work.x + (1920 − 1728) / 2 = work.x + 96.
    if (width < 1 || height < 1)
    {
        width = work.w * 9 / 10;
        height = work.h * 9 / 10;
    }
    x = work.x + (work.w - width) / 2;
    y = work.y + (work.h - height) / 2;
}

// Both bounds are strict, so a gap of 10 ms or less, or 300 ms or more, is not a double click.
bool IsDoubleClickGap(double milliseconds) { return 10.0 < milliseconds && milliseconds < 300.0; }

bool IsWindowIconFile(const std::filesystem::path& path)
{
    // rfind at position 0 is a prefix test on the stem. Files with the .ico extension are excluded
    // even when the prefix matches.
    return path.stem().string().rfind("dpviewer_icon", 0) == 0 && path.extension() != ".ico";
}

// ---- Window ----

Window::~Window()
{
    // The clipboard backend is cleared before the owner is destroyed, so the UI library can no
    // longer call lambdas that capture this. The window is destroyed before GLFW is terminated.
    ReleaseGlfwDrops(drops);
    if (clipboard)
    {
        UILib::UISetClipboardBackend({});
        clipboard.reset();
    }
    if (parameters.window) glfwDestroyWindow(parameters.window);
    // Only when glfwInit succeeded in Create.
    if (glfwStarted) glfwTerminate();
    DisownGlfwSelections(nullptr);
}

static void SetWindowIcons(GLFWwindow* window)
{
    namespace fs = std::filesystem;
    fs::path folder = EngineState().appDirectory / "Data" / "Icons";
    std::error_code ec;
    // A missing folder leaves the window icon unset. Passing ec keeps filesystem errors from
    // throwing.
    if (!fs::exists(folder, ec)) return;
    std::vector<GLFWimage> images;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
    {
        if (!IsWindowIconFile(entry.path())) continue;
        ch_Texture file;
        file.path = entry.path().string();
        int w = 0, h = 0, channels = 0;
        try
        {
            // Asks for 4 channels to match GLFWimage's RGBA layout. Files that throw are skipped
            // by the catch below.
            void* pixels = file.GetImageData(4, &w, &h, &channels, nullptr);
            images.push_back(GLFWimage{w, h, static_cast<unsigned char*>(pixels)});
        }
        catch (const std::exception&)
        {
            // not an image: skipped
        }
    }
    // With no images, the count is 0 and the pointer null.
    glfwSetWindowIcon(window, (int)images.size(), images.empty() ? nullptr : images.data());
    for (GLFWimage& image : images) free(image.pixels);  // GLFW keeps its own copy
}

void Window::Create(const char* title, int width, int height)
{
    GuardGlfwInputMethod();
    if (!glfwInit())
    {
        glfwTerminate();
        return;
    }
    glfwStarted = true;
    DisownGlfwSelections(glfwGetX11Display());
    KeepX11ErrorsNonFatal();
    // No OpenGL context is created for this window.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_COCOA_RETINA_FRAMEBUFFER, GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, GLFW_TRUE);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, "tallix.datapackviewer");
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "tallix.datapackviewer");

    // The window is first created at the primary monitor's mode size, or 640×480 without one, then
    // resized and moved once the work area is known.
    int modeW = 640, modeH = 480;
    if (GLFWmonitor* primary = glfwGetPrimaryMonitor())
        if (const GLFWvidmode* mode = glfwGetVideoMode(primary))
        {
            modeW = mode->width;
            modeH = mode->height;
        }
    GLFWwindow* window = glfwCreateWindow(modeW, modeH, title, nullptr, nullptr);
    if (!window)
    {
        std::cout << "Could not create Window " << std::endl;
        return;
    }
    parameters.window = window;

    double cursorX = 0, cursorY = 0;
    glfwGetCursorPos(window, &cursorX, &cursorY);
    std::vector<WorkArea> areas;
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count; i++)
    {
        WorkArea a;
        glfwGetMonitorWorkarea(monitors[i], &a.x, &a.y, &a.w, &a.h);
        areas.push_back(a);
    }
    WorkArea work = ChooseWorkArea(areas, (int)cursorX);
    int x = 0, y = 0;
    // PlaceWindow may overwrite width and height when either was below 1.
    PlaceWindow(work, width, height, x, y);
    glfwSetWindowSize(window, width, height);
    glfwSetWindowPos(window, x, y);

    SetWindowIcons(window);
    StartClipboard();
    StartDrops();
}

void Window::StartDrops() { drops = TakeOverGlfwDrops(parameters.window); }

// How long the status line says why a paste got nothing.
static constexpr double kPasteStatusSeconds = 4.0;

// The status line's words for a paste that got nothing; null when there is nothing to say.
static const char* ReadFailure(X11ClipboardOwner::ReadResult result)
{
    using Result = X11ClipboardOwner::ReadResult;
    // Built once on first use; being static, their c_str pointers stay valid after this function
    // returns. kMaxReadBytes >> 20 gives whole MiB, e.g. 16777216 bytes gives 16.
    static const std::string timedOut = "Nothing pasted: the clipboard's text did not arrive within " +
                                        std::to_string(X11ClipboardOwner::kReadTime.count()) + " s";
    static const std::string tooLarge = "Nothing pasted: the clipboard's text is larger than " +
                                        std::to_string(X11ClipboardOwner::kMaxReadBytes >> 20) + " MiB";
    if (result == Result::TimedOut) return timedOut.c_str();
    if (result == Result::TooLarge) return tooLarge.c_str();
    return nullptr;
}

// GLFW never sees selection traffic (it would answer requests from a null text) and its clipboard
// is never used: without our own connection the program has no clipboard.
void Window::StartClipboard()
{
    MuteGlfwSelections(parameters.window);
    // If the owner is not ready, it is dropped before any backend is set.
    clipboard = std::make_unique<X11ClipboardOwner>();
    if (!clipboard->Ready())
    {
        clipboard.reset();
        return;
    }
    // The getter returns a pointer into clipboardRead, which the next read overwrites. On failure
    // it returns null and, when a UI context exists, shows the reason for kPasteStatusSeconds.
    UILib::UISetClipboardBackend({[this]() -> const char*
                                  {
                                      X11ClipboardOwner::ReadResult result = clipboard->Read(clipboardRead);
                                      if (result == X11ClipboardOwner::ReadResult::Text)
                                          return clipboardRead.c_str();
                                      const char* why = ReadFailure(result);
                                      if (why && UILib::UILibCTX)
                                          UILib::UISetTimedStatusMessage(why, kPasteStatusSeconds, "");
                                      return nullptr;
                                  },
                                  [this](const char* text) { clipboard->SetText(text); }});
}

void Window::TakeDrop(WindowBase& target) const
{
    DroppedFile file;
    // Takes at most one drop per call; the loop calls this once per iteration.
    if (!drops || !drops->Take(file)) return;
    if (file.refusal == DropRefusal::Accepted)
        target.inputState.DroppedPath = file.path;
    else
        target.inputState.DropRefusal = DropRefusalText(file.refusal);
}

void Window::RenderingLoop(WindowBase& target) const
{
    GLFWwindow* window = parameters.window;
    if (!window) return;
    // Overwrites the user pointer, so events reach only the target most recently passed here.
    glfwSetWindowUserPointer(window, &target);
    glfwSetWindowRefreshCallback(window, WindowRefreshEvent);
    glfwSetWindowSizeCallback(window, WindowResizeEvent);
    glfwSetWindowCloseCallback(window, WindowCloseEvent);
    glfwSetMouseButtonCallback(window, MouseEvent);
    glfwSetCursorPosCallback(window, MouseMoveEvent);
    glfwSetKeyCallback(window, KeyEvent);
    glfwSetCharCallback(window, CharEvent);
    glfwSetScrollCallback(window, ScrollEvent);
    glfwSetDropCallback(window, DropEvent);
    glfwSetInputMode(window, GLFW_LOCK_KEY_MODS, GLFW_TRUE);

    // Sizes are read once before the loop because the resize callback fires only on a change.
    int w = 0, h = 0;
    glfwGetWindowSize(window, &w, &h);
    target.UpdateWindowSize(w, h);
    glfwGetFramebufferSize(window, &w, &h);
    target.UpdateFramebufferSize(w, h);
    if (target.close) return;

    try
    {
        do
        {
            KeepX11ErrorsNonFatal();
            // continuousPoll runs the loop as fast as it can render. Otherwise it waits up to 0.2
            // s for events, so it still runs at least five times a second.
            if (target.continuousPoll)
                glfwPollEvents();
            else
                glfwWaitEventsTimeout(0.2);
            TakeDrop(target);
            if (!target.ready)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));  // resumes after signals
            }
            else
            {
                // Loop renders clear Refresh; only the refresh callback sets it.
                target.inputState.Refresh = false;
                target.RenderPipelines();
                KeepX11ErrorsNonFatal();
            }
        } while (!target.close);
    }
    catch (int e)
    {
        // Only int exceptions are caught here, and the loop is not restarted after one.
        std::cout << "RenderingLoop Exception: " << e << std::endl;
    }
}

// ---- callbacks ----

static WindowBase* Target(GLFWwindow* window)
{
    // Null until RenderingLoop sets the pointer, which is why every callback checks it.
    return static_cast<WindowBase*>(glfwGetWindowUserPointer(window));
}

void Window::WindowRefreshEvent(GLFWwindow* window)
{
    WindowBase* t = Target(window);
    // Refresh requests are ignored until the target is ready.
    if (!t || !t->ready) return;
    t->inputState.Refresh = true;
    t->RenderPipelines();
}

void Window::WindowResizeEvent(GLFWwindow* window, int width, int height)
{
    WindowBase* t = Target(window);
    if (!t) return;
    int fbw = 0, fbh = 0;
    // The callback supplies only the window size. The window size is stored first because
    // UpdateFramebufferSize divides by it.
    glfwGetFramebufferSize(window, &fbw, &fbh);
    t->UpdateWindowSize(width, height);
    t->UpdateFramebufferSize(fbw, fbh);
    t->OnWindowSizeChanged();
}

void Window::WindowCloseEvent(GLFWwindow* window)
{
    if (WindowBase* t = Target(window)) t->close = true;
}

void Window::MouseEvent(GLFWwindow* window, int button, int action, int mods)
{
    WindowBase* t = Target(window);
    if (!t) return;
    if (action == GLFW_RELEASE)
    {
        // One timestamp is shared by all windows and buttons, so the gap is measured between any
        // two releases. The first release compares with itself (0 ms) and is not a double click.
        // DoubleClick is only ever set here.
        static std::optional<std::chrono::system_clock::time_point> before;
        auto now = std::chrono::system_clock::now();
        if (!before) before = now;
        double ms = std::chrono::duration<double, std::milli>(now - *before).count();
        before = now;
        if (IsDoubleClickGap(ms)) t->inputState.DoubleClick = true;
    }
    // Both press and any other non-release action mark the button down.
    if (button >= 0 && button < 3) t->inputState.Buttons[button].Down = (action != GLFW_RELEASE);
    if (t->ready) t->RenderPipelines();
}

void Window::MouseMoveEvent(GLFWwindow* window, double x, double y)
{
    if (WindowBase* t = Target(window)) t->UpdateMousePosition(x, y);
}

static int32_t ModifierBit(int key)
{
    switch (key)
    {
        case GLFW_KEY_LEFT_SHIFT:
        case GLFW_KEY_RIGHT_SHIFT:
            return UILib::KeyModShift;
        case GLFW_KEY_LEFT_CONTROL:
        case GLFW_KEY_RIGHT_CONTROL:
            return UILib::KeyModCtrl;
        case GLFW_KEY_LEFT_ALT:
        case GLFW_KEY_RIGHT_ALT:
            return UILib::KeyModAlt;
        case GLFW_KEY_LEFT_SUPER:
        case GLFW_KEY_RIGHT_SUPER:
            return UILib::KeyModSuper;
        default:
            return 0;
    }
}

void Window::KeyEvent(GLFWwindow* window, int key, int scancode, int action, int mods)
{
    WindowBase* t = Target(window);
    if (!t || action == GLFW_REPEAT) return;
    UILib::InputStateData& is = t->inputState;
    bool press = action == GLFW_PRESS;
    // Example: pressing Left Shift sets the Shift bit before its own event is queued. Releasing it
    // clears the bit first, so the release event carries no Shift.
    if (int32_t bit = ModifierBit(key))
        is.QueuedMods = press ? (is.QueuedMods | bit) : (is.QueuedMods & ~bit);
    // The modifier flags change when the frame takes this event from the queue.
    is.KeyEvents.push_back({press ? UILib::KeyEventPress : UILib::KeyEventRelease, key, is.QueuedMods});
    // Renders on key release only, and only once ready.
    if (!press && t->ready) t->RenderPipelines();
}

void Window::CharEvent(GLFWwindow* window, unsigned int codePoint)
{
    // Through the UI library's current record: the same one once the UI pipeline has pointed
    // the library at this window.
    if (UILib::UILibIS) UILib::UILibIS->TypedChar = (int32_t)codePoint;
}

void Window::ScrollEvent(GLFWwindow* window, double xoffset, double yoffset)
{
    // Overwrites rather than adds, so of several scroll events before a frame only the last
    // counts. The x offset is ignored.
    if (WindowBase* t = Target(window)) t->inputState.Scroll = (float)yoffset;
}

void Window::DropEvent(GLFWwindow* window, int count, const char** paths)
{
    WindowBase* t = Target(window);
    // Only the first dropped path is kept.
    if (t && count > 0 && paths[0]) t->inputState.DroppedPath = paths[0];
}

}  // namespace AppCore
