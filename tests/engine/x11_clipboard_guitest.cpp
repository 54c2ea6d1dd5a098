// The clipboard's own selection owner, read by another program (xclip) on a real X server:
// texts far above one X request, requestors that go away, other owners; and X errors that must
// not end the program.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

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
