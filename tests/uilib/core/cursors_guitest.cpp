// Cursors on a real GLFW window (under Xvfb).
#include "support/UITestSupport.h"

#include <GLFW/glfw3.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace UILib;

namespace
{

// The error callback collects GLFW messages here, and each test expects the list to stay empty.
std::vector<std::string> glfwErrors;

struct CursorWindow : UITest::UIHeadless
{
    GLFWwindow* window = nullptr;
    CursorWindow()
    {
        // The callback is set before glfwInit so init errors are caught too. The lambda captures
        // nothing, so it converts to the plain function pointer GLFW takes.
        glfwSetErrorCallback([](int, const char* text) { glfwErrors.push_back(text); });
        // If init fails, window stays null and each test's ASSERT_NE on it stops the test.
        if (!glfwInit()) return;
        // No graphics context is made; the window only exists to carry cursors.
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        window = glfwCreateWindow(320, 240, "cursors", nullptr, nullptr);
        UISetWindowHandlePointer(window);
        // Messages from setup are dropped, so tests see only their own.
        glfwErrors.clear();
    }
    ~CursorWindow()
    {
        // The registry's cursors go with the context, before GLFW goes.
        UIDestroyContext(ctx);
        ctx = nullptr;
        UISetWindowHandlePointer(nullptr);
        if (window) glfwDestroyWindow(window);
        glfwTerminate();
        UITest::UIHeadless::ctx = UICreateContext();  // for the base destructor
    }
};

std::string CursorImage()
{
    std::string path = (std::filesystem::temp_directory_path() / "dpv_uilib_cursor.png").string();
    // A fully transparent 16×16 RGBA image, with a row stride of 16 × 4 bytes.
    const unsigned char pixels[16 * 16 * 4] = {};
    // The same temporary path is overwritten on each call; CustomCursors removes the file at its
    // end.
    stbi_write_png(path.c_str(), 16, 16, 4, pixels, 16 * 4);
    return path;
}

}  // namespace

TEST(UICursors, StandardCursorsAreCreatedOncePerChange)
{
    CursorWindow w;
    ASSERT_NE(w.window, nullptr);
    // Type 2 with an empty name is a standard shape. Its handle is kept, so repeating the same
    // type reuses it.
    UISetCursor(2, "");
    GLFWcursor* hand = w.ctx->CursorHandle;
    ASSERT_NE(hand, nullptr);
    UISetCursor(2, "");
    UISetCursor(2, "");
    EXPECT_EQ(w.ctx->CursorHandle, hand);  // not one per frame
    UISetCursor(0, "");
    // CursorType records the type last applied.
    EXPECT_EQ(w.ctx->CursorType, 0);
    UISetCursor(1, "");
    EXPECT_EQ(w.ctx->CursorType, 1);
    EXPECT_NE(w.ctx->CursorHandle, nullptr);

    // Shapes GLFW 3.3 lacks fall back to the arrow instead of failing.
    for (int type : {7, 8, 3, 4, 5, 6, 11})
    {
        UISetCursor(type, "");
        EXPECT_NE(w.ctx->CursorHandle, nullptr) << type;
    }
    // Type 9 logs its shape name only when the type changes, so the second call prints nothing.
    testing::internal::CaptureStdout();
    UISetCursor(9, "");
    UISetCursor(9, "");
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "Set Cursor Type: GLFW_RESIZE_ALL_CURSOR\n");
    EXPECT_NE(w.ctx->CursorHandle, nullptr);
    // The streamed front() is evaluated only when the expectation fails, which means the list has
    // an entry.
    EXPECT_TRUE(glfwErrors.empty()) << glfwErrors.front();
}

TEST(UICursors, HiddenPointer)
{
    CursorWindow w;
    ASSERT_NE(w.window, nullptr);
    UISetCursor(2, "");
    // Type 10 hides the pointer without recording a type, and a later standard type restores
    // normal mode.
    UISetCursor(10, "");
    EXPECT_EQ(glfwGetInputMode(w.window, GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
    EXPECT_EQ(w.ctx->CursorType, 2);  // nothing recorded
    UISetCursor(5, "");
    EXPECT_EQ(glfwGetInputMode(w.window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
}

TEST(UICursors, CustomCursors)
{
    CursorWindow w;
    ASSERT_NE(w.window, nullptr);
    const std::string png = CursorImage();
    ASSERT_TRUE(UIAddCustomCursor("DROPPER", png, 1, 1));
    ASSERT_TRUE(UIAddCustomCursor("PLUS", png, 1, 1));
    UICursor* dropper = UIGetCursor("DROPPER");
    ASSERT_NE(dropper, nullptr);
    // Custom cursors carry type 12, and UISetCursor picks one by name under that type.
    EXPECT_EQ(dropper->Type, 12);
    EXPECT_EQ(UIGetCursor("NOPE"), nullptr);

    UISetCursor(2, "");
    UISetCursor(12, "DROPPER");
    EXPECT_EQ(w.ctx->CursorHandle, UIGetCursor("DROPPER")->Handle);
    EXPECT_EQ(w.ctx->CursorName, "DROPPER");
    UISetCursor(12, "PLUS");
    EXPECT_EQ(w.ctx->CursorHandle, UIGetCursor("PLUS")->Handle);
    EXPECT_NE(UIGetCursor("DROPPER")->Handle, nullptr);  // switching customs destroys neither
    UISetCursor(12, "GRABBER");                          // not registered: nothing changes
    EXPECT_EQ(w.ctx->CursorName, "PLUS");
    UISetCursor(3, "");
    EXPECT_NE(UIGetCursor("PLUS")->Handle, nullptr);

    // Registering a name again replaces its cursor in place; the applied one follows.
    UISetCursor(12, "PLUS");
    // Registering again with another hotspot keeps the count at two.
    ASSERT_TRUE(UIAddCustomCursor("PLUS", png, 0, 0));
    EXPECT_EQ(w.ctx->Cursors.size(), 2u);
    EXPECT_EQ(w.ctx->CursorHandle, UIGetCursor("PLUS")->Handle);

    // Removing the applied cursor clears it.
    UIRemoveCustomCursor("PLUS");
    EXPECT_EQ(UIGetCursor("PLUS"), nullptr);
    EXPECT_EQ(w.ctx->CursorHandle, nullptr);
    EXPECT_TRUE(w.ctx->CursorName.empty());
    UISetCursor(12, "DROPPER");
    EXPECT_EQ(w.ctx->CursorHandle, UIGetCursor("DROPPER")->Handle);

    testing::internal::CaptureStdout();
    // A missing image logs its path to stdout and registers nothing.
    EXPECT_FALSE(UIAddCustomCursor("BROKEN", "/nonexistent/cursor.png", 0, 0));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("/nonexistent/cursor.png"), std::string::npos);
    EXPECT_EQ(UIGetCursor("BROKEN"), nullptr);
    EXPECT_TRUE(glfwErrors.empty());
    std::remove(png.c_str());
}
