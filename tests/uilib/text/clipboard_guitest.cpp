// The real clipboard through GLFW on an X11 window (run under Xvfb).
#include "uilib/UIClipboard.h"
#include "uilib/UILibContext.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

struct GlfwWindow
{
    GLFWwindow* window = nullptr;
    GlfwWindow()
    {
        if (!glfwInit()) return;
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(200, 100, "clipboard", nullptr, nullptr);
    }
    ~GlfwWindow()
    {
        UILib::UISetWindowHandlePointer(nullptr);
        if (window) glfwDestroyWindow(window);
        glfwTerminate();
    }
};

TEST(Clipboard, RoundTripThroughTheSystemClipboard)
{
    // Without a window there is no clipboard to reach: reads are empty, writes do nothing.
    UILib::UISetWindowHandlePointer(nullptr);
    EXPECT_EQ(UILib::UIGetClipboard(), "");
    UILib::UISetClipboard("ignored");

    GlfwWindow w;
    ASSERT_NE(w.window, nullptr) << "no X display";
    UILib::UISetWindowHandlePointer(w.window);

    UILib::UISetClipboard("Datapack\tviewer\nline two");
    EXPECT_EQ(UILib::UIGetClipboard(), "Datapack\tviewer\nline two");
    EXPECT_EQ(UILib::UIClipboardSize(false), 24);

    UILib::UISetClipboard(std::string("before\0after", 12));
    EXPECT_EQ(UILib::UIGetClipboard(), "before");

    UILib::UISetClipboard("a\r\nb");
    EXPECT_EQ(UILib::UIClipboardSize(true), 3);
    EXPECT_EQ(UILib::UIClipboardSize(false), 4);
}

}  // namespace
