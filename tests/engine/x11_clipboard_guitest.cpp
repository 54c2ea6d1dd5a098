// The clipboard's own selection owner, read by another program (xclip) on a real X server:
// texts far above one X request, requestors that go away, other owners; and X errors that must
// not end the program.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include "engine/c_X11Clipboard.h"
#include "engine/c_X11Errors.h"

// Last: its macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>

using AppCore::X11ClipboardOwner;

namespace
{

std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string Paste(const char* target = "UTF8_STRING")
{
    return Shell(std::string("timeout 60 xclip -o -selection clipboard -t ") + target + " 2>/dev/null");
}

// Lines of printable text, so that a piece put in the wrong place shows.
std::string Text(size_t bytes)
{
    std::string s;
    s.reserve(bytes);
    for (size_t line = 0; s.size() < bytes; line++) s += "line " + std::to_string(line) + "\tof the copy\n";
    s.resize(bytes);
    return s;
}

template <typename F>
bool WaitFor(F done)
{
    for (int i = 0; i < 200; i++)
    {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

}  // namespace

TEST(X11Clipboard, OtherProgramsReadTextsOfEverySize)
{
    X11ClipboardOwner owner;
    ASSERT_TRUE(owner.Ready());
    for (size_t size :
         {size_t(0), size_t(5), size_t(X11ClipboardOwner::kPieceBytes), size_t(17) << 20, size_t(64) << 20})
    {
        std::string text = Text(size);
        owner.SetText(text);
        EXPECT_TRUE(owner.Owns());
        EXPECT_EQ(owner.Text().size(), size);
        std::string got = Paste();
        EXPECT_EQ(got.size(), size);
        EXPECT_TRUE(got == text) << "a copy of " << size << " bytes came back different";
    }
    std::string targets = Paste("TARGETS");
    EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
    EXPECT_EQ(Paste("STRING").size(), size_t(64) << 20);
}

TEST(X11Clipboard, ARequestorThatGoesAwayMidTransferHarmsNoOne)
{
    X11ClipboardOwner owner;
    ASSERT_TRUE(owner.Ready());
    std::string text = Text(size_t(40) << 20);
    owner.SetText(text);
    pid_t reader = fork();
    if (reader == 0)
    {
        execlp("xclip", "xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING", (char*)nullptr);
        _exit(127);
    }
    ASSERT_GT(reader, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // inside the transfer, or about to be
    kill(reader, SIGKILL);
    waitpid(reader, nullptr, 0);
    std::string got = Paste();
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text);
    EXPECT_TRUE(owner.Owns());
}

TEST(X11Clipboard, AnotherOwnerTakesTheSelectionOver)
{
    X11ClipboardOwner owner;
    ASSERT_TRUE(owner.Ready());
    owner.SetText("ours");
    ASSERT_EQ(Paste(), "ours");
    // xclip stays to serve its text until it has been read once.
    Shell("printf theirs | timeout 20 xclip -i -selection clipboard -loops 1 >/dev/null 2>&1 &");
    EXPECT_TRUE(WaitFor([&] { return !owner.Owns(); }));
    EXPECT_EQ(owner.Text(), "");
    EXPECT_EQ(Paste(), "theirs");
    owner.SetText("ours again");
    EXPECT_EQ(Paste(), "ours again");
}

namespace
{

// A clipboard manager of the freedesktop kind: it holds CLIPBOARD_MANAGER and, asked to
// convert it to SAVE_TARGETS, reads the clipboard's text through MULTIPLE, then answers.
struct FakeManager
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    uint32_t window = 0;
    std::string saved;
    std::atomic<bool> ready{false}, answered{false};
    std::thread thread;

    uint32_t Intern(const char* name)
    {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
        uint32_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
    FakeManager() { thread = std::thread(&FakeManager::Run, this); }
    ~FakeManager()
    {
        thread.join();
        xcb_disconnect(c);
    }
    void Run()
    {
        const uint32_t manager = Intern("CLIPBOARD_MANAGER"), saveTargets = Intern("SAVE_TARGETS"),
                       clipboard = Intern("CLIPBOARD"), multiple = Intern("MULTIPLE"),
                       pairAtom = Intern("ATOM_PAIR"), utf8 = Intern("UTF8_STRING"),
                       list = Intern("DPV_LIST"), into = Intern("DPV_SAVED");
        window = xcb_generate_id(c);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(c, window, manager, XCB_CURRENT_TIME);
        xcb_flush(c);
        ready = true;
        xcb_selection_request_event_t asked = {};
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!answered && std::chrono::steady_clock::now() < end)
        {
            xcb_generic_event_t* ev = xcb_poll_for_event(c);
            if (!ev)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            uint8_t type = ev->response_type & 0x7F;
            if (type == XCB_SELECTION_REQUEST)
            {
                asked = *reinterpret_cast<xcb_selection_request_event_t*>(ev);
                const uint32_t pair[2] = {utf8, into};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, list, pairAtom, 32, 2, pair);
                xcb_convert_selection(c, window, clipboard, multiple, list, XCB_CURRENT_TIME);
            }
            else if (type == XCB_SELECTION_NOTIFY && asked.target == saveTargets)
            {
                xcb_get_property_reply_t* r = xcb_get_property_reply(
                    c, xcb_get_property(c, 1, window, into, XCB_ATOM_ANY, 0, 1 << 20), nullptr);
                if (r)
                    saved.assign(static_cast<const char*>(xcb_get_property_value(r)),
                                 xcb_get_property_value_length(r));
                free(r);
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, asked.requestor, asked.property, XCB_ATOM_NONE,
                                    32, 0, nullptr);
                xcb_selection_notify_event_t n = {};
                n.response_type = XCB_SELECTION_NOTIFY;
                n.requestor = asked.requestor;
                n.selection = manager;
                n.target = saveTargets;
                n.property = asked.property;
                xcb_send_event(c, 0, asked.requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&n));
                answered = true;
            }
            free(ev);
            xcb_flush(c);
        }
    }
};

}  // namespace

TEST(X11Clipboard, AtTheEndAClipboardManagerTakesACopy)
{
    FakeManager manager;
    ASSERT_TRUE(WaitFor([&] { return manager.ready.load(); }));
    auto start = std::chrono::steady_clock::now();
    {
        X11ClipboardOwner owner;
        ASSERT_TRUE(owner.Ready());
        owner.SetText("still here after the viewer closed");
        ASSERT_EQ(Paste(), "still here after the viewer closed");
        start = std::chrono::steady_clock::now();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, X11ClipboardOwner::kHandoverTime);
    EXPECT_TRUE(manager.answered);
    EXPECT_EQ(manager.saved, "still here after the viewer closed");
}

TEST(X11Errors, AnXErrorIsReportedAndTheProgramGoesOn)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    AppCore::KeepX11ErrorsNonFatal();
    int before = AppCore::X11ErrorCount();
    testing::internal::CaptureStdout();
    XDestroyWindow(display, 0x7FFFFF);  // no such window: BadWindow
    XSync(display, False);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(AppCore::X11ErrorCount(), before + 1);
    EXPECT_NE(out.find("--- X11 Error: BadWindow"), std::string::npos) << out;
    XCloseDisplay(display);
}
