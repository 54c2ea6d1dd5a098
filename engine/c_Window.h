#pragma once
// The program's one GLFW window, its event callbacks and the rendering loop.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/c_X11Clipboard.h"
#include "engine/c_X11Drop.h"
#include "uilib/UIInputState.h"

struct GLFWwindow;
struct GLFWmonitor;

namespace AppCore
{

struct WindowParameters
{
    GLFWwindow* window = nullptr;
};

// What the window layer needs of the frame loop, plus the raw input and display records.
class WindowBase
{
public:
    bool close = false;
    bool ready = false;
    bool renderPaused = false;
    bool continuousPoll = false;
    UILib::InputStateData inputState;
    UILib::DisplayStateData displayState;

    virtual ~WindowBase() = default;
    virtual void OnWindowSizeChanged() = 0;
    virtual void RenderPipelines() = 0;
    virtual void SetPoll(std::string name, bool on) = 0;
    virtual void SetTimedPoll(int seconds) = 0;
    virtual void QueueForwardFrames(int count) = 0;

    UILib::InputStateData* GetInputState() { return &inputState; }
    UILib::DisplayStateData* GetDisplayState() { return &displayState; }
    void UpdateWindowSize(int w, int h);
    void UpdateFramebufferSize(int w, int h);
    void UpdateMousePosition(double x, double y);
    void UpdateMouseButton(size_t button, bool down);
    std::vector<std::pair<int, int>> GetMonitorSizes();
};

class Window
{
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Create(const char* title, int width, int height);
    WindowParameters GetParameters() const { return parameters; }
    void RenderingLoop(WindowBase& target) const;

    static void WindowRefreshEvent(GLFWwindow* window);
    static void WindowResizeEvent(GLFWwindow* window, int width, int height);
    static void WindowCloseEvent(GLFWwindow* window);
    static void MouseEvent(GLFWwindow* window, int button, int action, int mods);
    static void MouseMoveEvent(GLFWwindow* window, double x, double y);
    static void KeyEvent(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void CharEvent(GLFWwindow* window, unsigned int codePoint);
    static void ScrollEvent(GLFWwindow* window, double xoffset, double yoffset);
    static void DropEvent(GLFWwindow* window, int count, const char** paths);

private:
    WindowParameters parameters;
    bool glfwStarted = false;
    // The UI's clipboard goes through our own selection owner: GLFW 3.3 answers a request with
    // one X request, which fails for texts of more than about 16 MiB, answers requests from a
    // null text when it owns nothing, and waits without limit for another program's text.
    std::unique_ptr<X11ClipboardOwner> clipboard;
    std::string clipboardRead;
    // Dropped files come through an XDND target of our own: GLFW 3.3 reads a dropped list unsafely.
    std::unique_ptr<X11DropTarget> drops;
    void StartClipboard();
    void StartDrops();
    void TakeDrop(WindowBase& target) const;
};

// Pure pieces of the window logic, kept apart so they can be checked without a display.
struct WorkArea
{
    int x = 0, y = 0, w = 0, h = 0;
};
// The work area whose horizontal range holds cx; else the last one; (0,0,0,0) with none.
WorkArea ChooseWorkArea(const std::vector<WorkArea>& areas, int cx);
// Size (nine tenths of the work area when either side is below 1) and centred position.
void PlaceWindow(const WorkArea& work, int& width, int& height, int& x, int& y);
// Double-click timing: true when 10 < gap < 300 ms (both strict).
bool IsDoubleClickGap(double milliseconds);
// The icon files of a folder: stem begins with "dpviewer_icon", extension not ".ico".
bool IsWindowIconFile(const std::filesystem::path& path);

}  // namespace AppCore
