// The clipboard's own selection owner, read by another program (xclip) on a real X server:
// texts far above one X request, requestors that go away or stall, other owners; pastes from
// other programs that hand their text over whole, slowly, in part or never; and X errors that
// must not end the program.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include "engine/c_Window.h"
#include "engine/c_X11Clipboard.h"
#include "engine/c_X11Errors.h"
#include "uilib/UIClipboard.h"
#include "uilib/UILibContext.h"
#include "uilib/UILibStatus.h"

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
bool WaitFor(F done, std::chrono::seconds limit = std::chrono::seconds(5))
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return true;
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

namespace
{

// A client of our own on the display, with an unmapped window that sees its property changes.
struct XClient
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    uint32_t window = 0;

    XClient()
    {
        window = xcb_generate_id(c);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    ~XClient() { xcb_disconnect(c); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    uint32_t Intern(const char* name)
    {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        uint32_t a = r ? r->atom : 0;
        free(r);
        return a;
    }
    // The next event that `wanted` accepts, within 10 s; null when none came. Others are dropped.
    template <typename F>
    xcb_generic_event_t* Next(F wanted)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end)
        {
            xcb_generic_event_t* ev = xcb_poll_for_event(c);
            if (!ev)
            {
                pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
                poll(&fd, 1, 20);
                continue;
            }
            if (wanted(ev)) return ev;
            free(ev);
        }
        return nullptr;
    }
    // A property of our window, deleted after reading when `remove` is set.
    std::string Read(uint32_t property, bool remove, uint32_t* type = nullptr)
    {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c, xcb_get_property(c, remove, window, property, XCB_ATOM_ANY, 0, 1u << 24), nullptr);
        std::string value;
        if (r)
            value.assign(static_cast<const char*>(xcb_get_property_value(r)),
                         xcb_get_property_value_length(r));
        if (type) *type = r ? r->type : 0;
        free(r);
        xcb_flush(c);
        return value;
    }
};

uint8_t EventType(const xcb_generic_event_t* ev) { return ev->response_type & 0x7F; }

// Whether the clipboard owner watches the client's window: only the owner asks for its structure
// events, seen here as the server keeps them.
bool WatchedByOwner(XClient& r)
{
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(r.c, xcb_get_window_attributes(r.c, r.window), nullptr);
    bool is = a && (a->all_event_masks & XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    free(a);
    return is;
}

// Asks for CLIPBOARD as `target` into `property` of the client's window; the answer's property,
// or 0 when none came.
uint32_t Request(XClient& r, uint32_t target, uint32_t property)
{
    xcb_convert_selection(r.c, r.window, r.Intern("CLIPBOARD"), target, property, XCB_CURRENT_TIME);
    xcb_flush(r.c);
    xcb_generic_event_t* n = r.Next([](auto* ev) { return EventType(ev) == XCB_SELECTION_NOTIFY; });
    uint32_t answered = n ? reinterpret_cast<xcb_selection_notify_event_t*>(n)->property : 0;
    free(n);
    return answered;
}

// One MULTIPLE request for CLIPBOARD as UTF8_STRING into two properties; true once answered.
bool RequestTwice(XClient& r, uint32_t first, uint32_t second)
{
    const uint32_t utf8 = r.Intern("UTF8_STRING"), list = r.Intern("DPV_PAIRS");
    const uint32_t pairs[4] = {utf8, first, utf8, second};
    xcb_change_property(r.c, XCB_PROP_MODE_REPLACE, r.window, list, r.Intern("ATOM_PAIR"), 32, 4, pairs);
    return Request(r, r.Intern("MULTIPLE"), list) == list;
}

// Takes an incremental transfer whose announcement is in `property`, a piece at a time, waiting
// `gap` before asking for each; what came before the empty piece that ends it, or before a
// piece that did not come.
std::string TakePieces(XClient& r, uint32_t property, std::chrono::milliseconds gap = {})
{
    std::string text;
    for (;;)
    {
        std::this_thread::sleep_for(gap);
        r.Read(property, true);
        xcb_generic_event_t* piece = r.Next(
            [&](auto* ev)
            {
                auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
                return EventType(ev) == XCB_PROPERTY_NOTIFY && p->atom == property &&
                       p->state == XCB_PROPERTY_NEW_VALUE;
            });
        if (!piece) return text;
        free(piece);
        std::string got = r.Read(property, false);
        if (got.empty()) return text;
        text += got;
    }
}

}  // namespace

// The owner's text in three pieces, asked for by one MULTIPLE request into two properties: both
// go incrementally.
class TwoIncrementalTransfers : public testing::Test
{
protected:
    X11ClipboardOwner owner;
    const std::string text = Text(2 * size_t(X11ClipboardOwner::kPieceBytes) + 5);
    XClient r;
    const uint32_t incr = r.Intern("INCR"), first = r.Intern("DPV_FIRST"), second = r.Intern("DPV_SECOND");

    void SetUp() override
    {
        ASSERT_TRUE(owner.Ready());
        owner.SetText(text);
        ASSERT_TRUE(Paste() == text);
        ASSERT_TRUE(RequestTwice(r, first, second));
    }
};

// The requestor takes one piece of the first and stops. When the owner lets the stalled
// requestor go, both of its transfers end at once.
TEST_F(TwoIncrementalTransfers, ARequestorThatStallsInBothIsLetGo)
{
    uint32_t type = 0;
    r.Read(first, true, &type);  // deleting the announcement asks for the first piece
    EXPECT_EQ(type, incr);
    r.Read(second, false, &type);
    EXPECT_EQ(type, incr);
    xcb_generic_event_t* piece = r.Next(
        [&](auto* ev)
        {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
            return EventType(ev) == XCB_PROPERTY_NOTIFY && p->atom == first &&
                   p->state == XCB_PROPERTY_NEW_VALUE;
        });
    ASSERT_NE(piece, nullptr);
    free(piece);
    EXPECT_GT(r.Read(first, false).size(), 0u);

    // Once kStallTime has passed the owner lets the requestor go and no longer watches its window
    // (only the owner asked for its structure events); the owner goes on serving.
    auto watched = [&] { return WatchedByOwner(r); };
    EXPECT_TRUE(watched());
    ASSERT_TRUE(WaitFor([&] { return !watched(); }, X11ClipboardOwner::kStallTime + std::chrono::seconds(60)))
        << "the stalled requestor was never let go";
    EXPECT_TRUE(owner.Owns());
    // Asking for the next piece now brings none: a piece would be there by the time the owner has
    // served the paste that follows the request.
    r.Read(first, true);
    EXPECT_TRUE(Paste() == text);
    EXPECT_EQ(r.Read(first, false), "") << "a requestor let go was given the next piece";
}

// Read one after the other: the second goes on after the first ends, and once both are done the
// window is not watched.
TEST_F(TwoIncrementalTransfers, AreReadOneAfterTheOther)
{
    for (uint32_t property : {first, second})
    {
        uint32_t type = 0;
        r.Read(property, false, &type);
        EXPECT_EQ(type, incr);
        std::string got = TakePieces(r, property);
        EXPECT_EQ(got.size(), text.size());
        EXPECT_TRUE(got == text);
    }
    EXPECT_TRUE(WaitFor([&] { return !WatchedByOwner(r); }))
        << "a requestor done with its transfers is watched";
}

// A requestor that reads steadily but slowly takes longer in all than the stall time: it is not
// let go while it takes pieces.
TEST(X11Clipboard, ARequestorThatTakesPiecesSlowlyGetsTheWholeText)
{
    X11ClipboardOwner owner;
    ASSERT_TRUE(owner.Ready());
    std::string text = Text(8 * size_t(X11ClipboardOwner::kPieceBytes) + 5);
    owner.SetText(text);
    ASSERT_TRUE(Paste() == text);

    XClient r;
    const uint32_t property = r.Intern("DPV_SLOW");
    ASSERT_EQ(Request(r, r.Intern("UTF8_STRING"), property), property);
    auto start = std::chrono::steady_clock::now();
    std::string got = TakePieces(r, property, std::chrono::milliseconds(1500));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_GT(seconds, double(X11ClipboardOwner::kStallTime.count()));
    EXPECT_EQ(got.size(), text.size()) << "after " << seconds << " s";
    EXPECT_TRUE(got == text);
}

// A new request on the property of an incremental transfer still running ends that transfer;
// with nothing left to send, the window is no longer watched.
TEST(X11Clipboard, ANewRequestOnARunningTransfersPropertyLetsTheWindowGo)
{
    X11ClipboardOwner owner;
    ASSERT_TRUE(owner.Ready());
    XClient r;
    const uint32_t utf8 = r.Intern("UTF8_STRING"), incr = r.Intern("INCR"), property = r.Intern("DPV_AGAIN");
    const std::string big = Text(size_t(X11ClipboardOwner::kPieceBytes) + 5);
    struct Case
    {
        const char* what;
        std::string text;  // the text when the new request comes
        uint32_t target;
    };
    const Case cases[] = {{"a text that fits in one piece", "small now", utf8},
                          {"the list of targets", big, r.Intern("TARGETS")}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        owner.SetText(big);
        ASSERT_TRUE(Paste() == big);
        ASSERT_EQ(Request(r, utf8, property), property);
        uint32_t type = 0;
        r.Read(property, false, &type);
        ASSERT_EQ(type, incr);
        ASSERT_TRUE(WatchedByOwner(r));
        owner.SetText(c.text);
        ASSERT_TRUE(WaitFor([&] { return Paste() == c.text; }));
        ASSERT_EQ(Request(r, c.target, property), property);
        EXPECT_TRUE(WaitFor([&] { return !WatchedByOwner(r); })) << "the window stays watched";
    }
}

namespace
{

constexpr size_t kReadCap = X11ClipboardOwner::kMaxReadBytes;

// How another program holding CLIPBOARD behaves towards a paste.
struct OtherOwner
{
    std::string text;
    bool answers = true;          // false: requests are never answered
    bool offersUtf8 = true;       // false: STRING only
    bool incremental = false;     // pieces of kPiece bytes, one each time the requestor deletes
    size_t stopAfter = SIZE_MAX;  // incremental: no piece after this many bytes
    uint32_t announced = 0;       // incremental: the size announced; 0 for the text's
    bool forgedFirst = false;     // a third program sends the requestor answers of its own first
    bool answersTwice = false;    // incremental: the answer again once the first piece is taken
    uint32_t answerTo = 0;        // a third program sends this window an answer of its own first
};

// That program, on a connection and a thread of its own, from construction to destruction.
class OtherProgram
{
public:
    static constexpr size_t kPiece = 256 << 10;

    explicit OtherProgram(OtherOwner how) : how(std::move(how))
    {
        clipboard = x.Intern("CLIPBOARD");
        utf8 = x.Intern("UTF8_STRING");
        string = x.Intern("STRING");
        incr = x.Intern("INCR");
        xcb_set_selection_owner(x.c, x.window, clipboard, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* r =
            xcb_get_selection_owner_reply(x.c, xcb_get_selection_owner(x.c, clipboard), nullptr);
        owns = r && r->owner == x.window;
        free(r);
        thread = std::thread(&OtherProgram::Run, this);
    }
    ~OtherProgram()
    {
        stop = true;
        thread.join();
    }
    bool owns = false;

private:
    struct Piecewise
    {
        xcb_selection_notify_event_t answer;
        size_t sent;
    };
    OtherOwner how;
    XClient x;
    uint32_t clipboard = 0, utf8 = 0, string = 0, incr = 0;
    std::vector<Piecewise> pending;
    std::atomic<bool> stop{false};
    std::thread thread;

    void Run()
    {
        while (!stop)
        {
            xcb_generic_event_t* ev = xcb_poll_for_event(x.c);
            if (!ev)
            {
                pollfd fd = {xcb_get_file_descriptor(x.c), POLLIN, 0};
                poll(&fd, 1, 20);
                continue;
            }
            if (EventType(ev) == XCB_SELECTION_REQUEST)
                Serve(reinterpret_cast<xcb_selection_request_event_t*>(ev));
            if (EventType(ev) == XCB_PROPERTY_NOTIFY)
            {
                auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
                for (Piecewise& t : pending)
                    if (p->state == XCB_PROPERTY_DELETE && t.answer.requestor == p->window &&
                        t.answer.property == p->atom)
                        SendPiece(t);
            }
            free(ev);
            xcb_flush(x.c);
        }
    }
    void Serve(const xcb_selection_request_event_t* e)
    {
        if (!how.answers) return;
        bool offered = e->target == string || (how.offersUtf8 && e->target == utf8);
        xcb_selection_notify_event_t n = {};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = e->time;
        n.requestor = e->requestor;
        n.selection = e->selection;
        n.target = e->target;
        n.property = offered ? e->property : uint32_t(XCB_NONE);
        if (how.answerTo) AnswerElsewhere(n);
        if (offered && !how.incremental)
            xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, e->requestor, e->property, e->target, 8,
                                uint32_t(how.text.size()), how.text.data());
        if (offered && how.incremental)
        {
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(x.c, e->requestor, XCB_CW_EVENT_MASK, &mask);
            const uint32_t size = how.announced ? how.announced : uint32_t(how.text.size());
            xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, e->requestor, e->property, incr, 32, 1, &size);
            pending.push_back({n, 0});
        }
        if (how.forgedFirst) Forge(n);
        Send(n);
    }
    void Send(const xcb_selection_notify_event_t& n)
    {
        xcb_send_event(x.c, 0, n.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    }
    // Answers for another requestor, target and selection, each naming the requestor's property,
    // in the requestor's queue before the real one.
    void Forge(const xcb_selection_notify_event_t& real)
    {
        XClient forger;
        xcb_selection_notify_event_t forged[3] = {real, real, real};
        forged[0].requestor = forger.window;
        forged[1].target = forger.Intern("TARGETS");
        forged[2].selection = XCB_ATOM_PRIMARY;
        for (const xcb_selection_notify_event_t& f : forged)
            xcb_send_event(forger.c, 0, real.requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&f));
        free(xcb_get_input_focus_reply(forger.c, xcb_get_input_focus(forger.c), nullptr));
    }
    // The answer to a request of that window's own, naming it and a property of its own, from a
    // third program that sees it delivered before the owner's answer.
    void AnswerElsewhere(const xcb_selection_notify_event_t& real)
    {
        XClient third;
        xcb_selection_notify_event_t copy = real;
        copy.requestor = how.answerTo;
        copy.property = third.Intern("DPV_ANSWERED_ELSEWHERE");
        xcb_send_event(third.c, 0, how.answerTo, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&copy));
        free(xcb_get_input_focus_reply(third.c, xcb_get_input_focus(third.c), nullptr));
    }
    void RoundTrip() { free(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr)); }
    void SendPiece(Piecewise& t)
    {
        if (t.sent >= how.stopAfter || t.sent > how.text.size()) return;
        // In a flush of its own, a while before the next piece: a requestor that takes it for
        // the answer finds no property.
        if (how.answersTwice && t.sent == kPiece)
        {
            Send(t.answer);
            RoundTrip();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        size_t n = std::min(kPiece, how.text.size() - t.sent);
        xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, t.answer.requestor, t.answer.property,
                            t.answer.target, 8, uint32_t(n), how.text.data() + t.sent);
        t.sent += n ? n : 1;  // past the end once the empty piece has gone
    }
};

// Ends the program with a message when a step that must return has not after `limit`, rather
// than leaving it hanging until the test runner's own limit.
class Watchdog
{
public:
    Watchdog(const char* what, std::chrono::seconds limit)
        : thread(
              [=, this]
              {
                  std::unique_lock<std::mutex> guard(lock);
                  if (done.wait_for(guard, limit, [&] { return finished; })) return;
                  fprintf(stderr, "FAILED: %s did not return within %d s\n", what, int(limit.count()));
                  fflush(stderr);
                  _exit(1);
              })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            finished = true;
        }
        done.notify_all();
        thread.join();
    }

private:
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};

constexpr std::chrono::seconds kPasteReturns{60};

// The program's window with its clipboard, and a UI context whose status line says what a
// paste could not do.
class Pasting : public testing::Test
{
protected:
    AppCore::Window window;
    void SetUp() override
    {
        UILib::UICreateContext();
        window.Create("paste", 200, 100);
        ASSERT_NE(window.GetParameters().window, nullptr) << "no X display";
        UILib::UIResetStatusMessage();
    }
    void TearDown() override { UILib::UIDestroyContext(); }
    static std::string StatusLine() { return UILib::UILibCTX->StatusMessage.Text; }
};

}  // namespace

TEST(UiClipboard, WithoutTheProgramsClipboardThereIsNone)
{
    UILib::UISetClipboardBackend({});
    UILib::UISetClipboard("ignored");
    EXPECT_EQ(UILib::UIGetClipboardChars(), nullptr);
    EXPECT_EQ(UILib::UIGetClipboard(), "");
}

TEST_F(Pasting, TheUiClipboardGoesThroughTheSystemClipboard)
{
    UILib::UISetClipboard("Datapack\tviewer\nline two");
    EXPECT_EQ(UILib::UIGetClipboard(), "Datapack\tviewer\nline two");
    EXPECT_EQ(Paste(), "Datapack\tviewer\nline two");
    EXPECT_EQ(UILib::UIClipboardSize(false), 24);

    UILib::UISetClipboard(std::string("before\0after", 12));
    EXPECT_EQ(UILib::UIGetClipboard(), "before");
    EXPECT_EQ(Paste(), "before");

    UILib::UISetClipboard("a\r\nb");
    EXPECT_EQ(UILib::UIClipboardSize(true), 3);
    EXPECT_EQ(UILib::UIClipboardSize(false), 4);

    Shell("printf theirs | timeout 20 xclip -i -selection clipboard -loops 1 >/dev/null 2>&1 &");
    EXPECT_TRUE(WaitFor([] { return UILib::UIGetClipboard() == "theirs"; }));
    EXPECT_EQ(StatusLine(), UILib::UIStatusMessage().Text);
}

// A paste takes another program's text whole, or nothing with the reason on the status line:
// never waits beyond its time limit, never takes more than its size limit.
TEST_F(Pasting, APasteFromAnotherProgramIsWholeOrNothing)
{
    const std::string tenMB = Text(10'000'000);
    const std::string atCap = Text(kReadCap);
    struct Case
    {
        const char* what;
        bool present;
        OtherOwner owner;
        std::string want;
        const char* status;  // part of the status line; null: unchanged
    };
    const Case cases[] = {
        {"no owner", false, {}, "", nullptr},
        {"a short text", true, {"from another program"}, "from another program", nullptr},
        {"STRING only, in Latin-1", true, {.text = "caf\xe9", .offersUtf8 = false}, "caf\xc3\xa9", nullptr},
        {"10 MB in pieces", true, {.text = tenMB, .incremental = true}, tenMB, nullptr},
        {"an owner that never answers", true, {.text = "", .answers = false}, "", "did not arrive"},
        {"an owner that stops half way",
         true,
         {.text = tenMB, .incremental = true, .stopAfter = tenMB.size() / 2},
         "",
         "did not arrive"},
        {"a size announced over the limit",
         true,
         {.text = "small", .incremental = true, .announced = uint32_t(kReadCap + 1)},
         "",
         "larger than"},
        {"pieces past the limit",
         true,
         {.text = Text(kReadCap + (1 << 20)), .incremental = true, .announced = 1},
         "",
         "larger than"},
        {"exactly the limit, in pieces", true, {.text = atCap, .incremental = true}, atCap, nullptr},
        {"a byte past the limit, in pieces",
         true,
         {.text = Text(kReadCap + 1), .incremental = true, .announced = 1},
         "",
         "larger than"},
        {"answers forged by a third program before the owner's",
         true,
         {.text = "the owner's text", .forgedFirst = true},
         "the owner's text",
         nullptr},
        {"the answer again after the first piece",
         true,
         {.text = tenMB, .incremental = true, .answersTwice = true},
         tenMB,
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<OtherProgram> other;
        if (c.present)
        {
            other = std::make_unique<OtherProgram>(c.owner);
            ASSERT_TRUE(other->owns);
        }
        UILib::UIResetStatusMessage();
        std::string got;
        {
            Watchdog watch(c.what, kPasteReturns);
            got = UILib::UIGetClipboard();
        }
        EXPECT_EQ(got.size(), c.want.size());
        EXPECT_TRUE(got == c.want);
        if (c.status)
            EXPECT_NE(StatusLine().find(c.status), std::string::npos) << StatusLine();
        else
            EXPECT_EQ(StatusLine(), UILib::UIStatusMessage().Text);
    }
}

// An answer that another program sends the clipboard owner's own window, during a paste and
// before the real one, is not the paste's: the text still comes.
TEST_F(Pasting, AnAnswerSentToTheOwnersWindowIsNotThePastes)
{
    UILib::UISetClipboard("ours");
    XClient x;
    const uint32_t clipboard = x.Intern("CLIPBOARD");
    uint32_t ownerWindow = 0;
    auto owner = [&]
    {
        xcb_get_selection_owner_reply_t* r =
            xcb_get_selection_owner_reply(x.c, xcb_get_selection_owner(x.c, clipboard), nullptr);
        ownerWindow = r ? r->owner : 0;
        free(r);
        return ownerWindow != 0;
    };
    WaitFor(owner);
    ASSERT_NE(ownerWindow, 0u);
    OtherProgram other({.text = "the owner's text", .answerTo = ownerWindow});
    ASSERT_TRUE(other.owns);
    std::string got;
    {
        Watchdog watch("the paste", kPasteReturns);
        WaitFor([&] { return (got = UILib::UIGetClipboard()) != "ours"; });
    }
    EXPECT_EQ(got, "the owner's text");
    EXPECT_EQ(StatusLine(), UILib::UIStatusMessage().Text);
}

// Each paste's requestor window goes with it, whether the text came or the time ran out.
TEST_F(Pasting, PastesLeaveNoWindowBehind)
{
    XClient x;
    const uint32_t root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    auto windows = [&]
    {
        xcb_query_tree_reply_t* r = xcb_query_tree_reply(x.c, xcb_query_tree(x.c, root), nullptr);
        int n = r ? xcb_query_tree_children_length(r) : -1;
        free(r);
        return n;
    };
    {
        OtherProgram other({"from another program"});
        ASSERT_TRUE(other.owns);
        const int before = windows();
        for (int i = 0; i < 20; i++) ASSERT_EQ(UILib::UIGetClipboard(), "from another program");
        EXPECT_TRUE(WaitFor([&] { return windows() <= before; })) << windows() - before << " windows left";
    }
    OtherProgram silent({.text = "", .answers = false});
    ASSERT_TRUE(silent.owns);
    const int before = windows();
    EXPECT_EQ(UILib::UIGetClipboard(), "");
    EXPECT_TRUE(WaitFor([&] { return windows() <= before; }))
        << "the window of a paste that timed out is left";
}

namespace
{

// Pastes in its third frame, then goes on for ten more.
struct PastingFrames : AppCore::WindowBase
{
    int frames = 0, pasteFrame = 0;
    std::string pasted = "not yet";
    double seconds = 0;
    void RenderPipelines() override
    {
        frames++;
        if (frames == 3)
        {
            Watchdog watch("the paste", kPasteReturns);
            auto start = std::chrono::steady_clock::now();
            pasted = UILib::UIGetClipboard();
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            pasteFrame = frames;
        }
        if (pasteFrame && frames >= pasteFrame + 10) close = true;
    }
    void OnWindowSizeChanged() override {}
    void SetPoll(std::string, bool) override {}
    void SetTimedPoll(int) override {}
    void QueueForwardFrames(int) override {}
};

}  // namespace

TEST_F(Pasting, FramesGoOnAfterAPasteFromAnOwnerThatNeverAnswers)
{
    OtherProgram silent({.text = "", .answers = false});
    ASSERT_TRUE(silent.owns);
    PastingFrames target;
    target.ready = true;
    target.continuousPoll = true;
    window.RenderingLoop(target);
    EXPECT_EQ(target.pasted, "");
    EXPECT_EQ(target.frames, target.pasteFrame + 10);
    EXPECT_NE(StatusLine().find("did not arrive"), std::string::npos) << StatusLine();
    printf("a paste from an owner that never answers took %.3f s\n", target.seconds);
}
