// What reaches GLFW from other programs on a real X server: property reads come back in the shape
// GLFW reads them in, or as absent; selection answers to GLFW's windows are kept from it, wherever
// its window sits, while windows made later on its display (an input method's) still get theirs.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "engine/c_X11GlfwQueries.h"
#include "engine/c_X11GlfwSelections.h"

// Last: their macros (None, Bool, min, max) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

namespace
{

// A GLFW window with its selections muted, and a connection of another program.
class GlfwDisplay : public ::testing::Test
{
protected:
    GLFWwindow* window = nullptr;
    Display* glfw = nullptr;
    Display* other = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(glfwInit());
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        window = glfwCreateWindow(200, 100, "x11 glfw test", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        glfw = glfwGetX11Display();
        other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
    }

    void TearDown() override
    {
        if (other) XCloseDisplay(other);
        if (window) glfwDestroyWindow(window);
        glfwTerminate();
    }

    ::Window Own() const { return glfwGetX11Window(window); }

    // GLFW's hidden helper: the other window its connection made on the root.
    ::Window Helper() const
    {
        ::Window root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned count = 0;
        XQueryTree(glfw, DefaultRootWindow(glfw), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count; i++)
            if (children[i] != Own() && (children[i] & ~glfw->resource_mask) == glfw->resource_base)
                found = children[i];
        if (children) XFree(children);
        return found;
    }

    // An answer to a drop another program sends `to`, with a list written where GLFW reads it.
    void SendAnswer(::Window to)
    {
        Atom list = XInternAtom(other, "XdndSelection", False);
        Atom uris = XInternAtom(other, "text/uri-list", False);
        const char text[] = "file:///tmp/forged.dp\r\n";
        XChangeProperty(other, to, list, uris, 8, PropModeReplace, (const unsigned char*)text,
                        sizeof(text) - 1);
        XEvent e = {};
        e.xselection.type = SelectionNotify;
        e.xselection.requestor = to;
        e.xselection.selection = list;
        e.xselection.target = uris;
        e.xselection.property = list;
        e.xselection.time = CurrentTime;
        XSendEvent(other, to, False, 0, &e);
        XSync(other, False);
    }

    // Whether a SelectionNotify for `to` reached GLFW's display's queue within a few seconds.
    bool Arrived(::Window to, std::chrono::seconds limit = std::chrono::seconds(3))
    {
        auto end = std::chrono::steady_clock::now() + limit;
        XEvent e;
        while (std::chrono::steady_clock::now() < end)
        {
            XSync(glfw, False);
            if (XCheckTypedWindowEvent(glfw, to, SelectionNotify, &e)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

}  // namespace

TEST_F(GlfwDisplay, GlfwsPropertyReadsGoThroughTheCheck)
{
    // GLFW has read the root's properties at its start; it reads them again for a new one.
    glfwTerminate();
    long before = AppCore::CheckedPropertyReads();
    ASSERT_TRUE(glfwInit());
    EXPECT_GT(AppCore::CheckedPropertyReads(), before);
    window = glfwCreateWindow(200, 100, "x11 glfw test", nullptr, nullptr);
}

TEST_F(GlfwDisplay, APropertyNotInTheShapeOfItsTypeReadsAsAbsent)
{
    ::Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    Atom prop = XInternAtom(other, "DPV_SHAPED", False);
    Atom wmState = XInternAtom(other, "WM_STATE", False), pair = XInternAtom(other, "ATOM_PAIR", False);
    std::vector<unsigned char> bytes(256 * 1024, 1);
    std::vector<unsigned short> shorts(1000, 1);
    std::vector<long> longs(100000, XA_STRING);
    struct Case
    {
        const char* what;
        Atom type;
        int format;
        const void* items;
        int count;
        Atom asked;
        unsigned long expected;  // items read back
    };
    const Case cases[] = {
        {"ATOM of 8-bit items", XA_ATOM, 8, bytes.data(), int(bytes.size()), XA_ATOM, 0},
        {"ATOM of 16-bit items", XA_ATOM, 16, shorts.data(), int(shorts.size()), XA_ATOM, 0},
        {"100,000 ATOMs", XA_ATOM, 32, longs.data(), int(longs.size()), XA_ATOM, 100000},
        {"WINDOW of one byte", XA_WINDOW, 8, bytes.data(), 1, XA_WINDOW, 0},
        {"CARDINAL of 8-bit items", XA_CARDINAL, 8, bytes.data(), 16, XA_CARDINAL, 0},
        {"CARDINAL of four", XA_CARDINAL, 32, longs.data(), 4, XA_CARDINAL, 4},
        {"WM_STATE of one byte", wmState, 8, bytes.data(), 1, wmState, 0},
        {"WM_STATE of 8-bit items, 256 KiB", wmState, 8, bytes.data(), int(bytes.size()), wmState, 0},
        {"WM_STATE of two", wmState, 32, longs.data(), 2, wmState, 2},
        {"ATOM_PAIR of three atoms", pair, 32, longs.data(), 3, pair, 0},
        {"ATOM_PAIR of two pairs", pair, 32, longs.data(), 4, pair, 4},
        {"STRING of 8-bit items", XA_STRING, 8, bytes.data(), 16, XA_STRING, 16},
        {"ATOM of 8-bit items, any type asked for", XA_ATOM, 8, bytes.data(), 16, AnyPropertyType, 16},
    };
    for (const Case& c : cases)
    {
        XChangeProperty(other, w, prop, c.type, c.format, PropModeReplace, (const unsigned char*)c.items,
                        c.count);
        XSync(other, False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        int status = XGetWindowProperty(glfw, w, prop, 0, LONG_MAX, False, c.asked, &type, &format, &items,
                                        &after, &data);
        EXPECT_EQ(status, Success) << c.what;
        EXPECT_EQ(items, c.expected) << c.what;
        EXPECT_EQ(data == nullptr, c.expected == 0) << c.what;
        if (c.expected == 0)
        {
            EXPECT_EQ(type, Atom(None)) << c.what;
        }
        if (data) XFree(data);
    }
    XDestroyWindow(other, w);
}

TEST_F(GlfwDisplay, AnswersToGlfwsWindowsAreKeptFromItWhereverItsWindowSits)
{
    // As a reparenting window manager does, before the selections are muted.
    ::Window frame = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 300, 200, 0, 0, 0);
    XReparentWindow(other, Own(), frame, 0, 20);
    XSync(other, False);
    AppCore::MuteGlfwSelections(window);
    ::Window helper = Helper();
    ASSERT_NE(helper, 0u);
    for (::Window to : {Own(), helper})
    {
        SendAnswer(to);
        EXPECT_FALSE(Arrived(to)) << std::hex << "window 0x" << to;
    }
    XReparentWindow(other, Own(), DefaultRootWindow(other), 0, 0);
    XDestroyWindow(other, frame);
}

TEST_F(GlfwDisplay, AWindowMadeLaterOnGlfwsDisplayGetsItsAnswers)
{
    AppCore::MuteGlfwSelections(window);
    ::Window later = XCreateWindow(glfw, DefaultRootWindow(glfw), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                                   CopyFromParent, 0, nullptr);
    XSync(glfw, False);
    // Another program's answer, as an input method's server sends it.
    SendAnswer(later);
    EXPECT_TRUE(Arrived(later));
    // The server's own, for a selection nobody owns.
    Atom nobody = XInternAtom(glfw, "DPV_NOBODY_OWNS", False);
    XConvertSelection(glfw, nobody, XA_STRING, nobody, later, CurrentTime);
    EXPECT_TRUE(Arrived(later));
    XDestroyWindow(glfw, later);
}
