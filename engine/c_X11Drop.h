#pragma once
// Files dropped on the window, taken through XDND on an X connection and a thread of our own.
// GLFW 3.3 reads a dropped list unsafely: it scans a long address past its end, cuts a name at
// %00, ignores the host and opens relative addresses. So the GLFW window names our window as
// its XDND proxy, drag sources talk to us, and GLFW's own XDND handling never sees a drop:
// messages a source sends the GLFW window itself (GTK 4 does once the pointer has moved on it)
// are passed on to us.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/c_DropList.h"
#include "engine/c_DropUri.h"

struct xcb_connection_t;
struct xcb_client_message_event_t;
struct xcb_selection_notify_event_t;
struct xcb_property_notify_event_t;
struct GLFWwindow;

namespace AppCore
{

class X11DropTarget
{
public:
    static constexpr uint32_t kXdndVersion = 5;
    // Each request for a list names the next of these properties, so an answer that comes late
    // for an earlier request lands beside the open one.
    static constexpr int kListProperties = 4;

    // `window` is the X window that files are dropped on; `wake` is called from our thread when a
    // drop is ready to be taken. Ready() is false without a display.
    X11DropTarget(uint32_t window, std::function<void()> wake);
    ~X11DropTarget();
    X11DropTarget(const X11DropTarget&) = delete;
    X11DropTarget& operator=(const X11DropTarget&) = delete;

    bool Ready() const { return connection != nullptr; }
    // The last drop not yet taken, if any.
    bool Take(DroppedFile& out);
    // A drag message that came to the window we stand in for: it goes to our window through the
    // X server, so that it keeps its place among the messages sources send us. Any thread.
    void Forward(const xcb_client_message_event_t& e);

private:
    enum Atom
    {
        XdndAware,
        XdndProxy,
        XdndEnter,
        XdndPosition,
        XdndStatus,
        XdndLeave,
        XdndDrop,
        XdndFinished,
        XdndSelection,
        XdndTypeList,
        XdndActionCopy,
        UriList,
        Incr,
        ListProperty,
        AtomCount = ListProperty + kListProperties
    };
    // One drag over the window, from its enter message to its end.
    struct Drag
    {
        uint32_t source = 0;
        uint32_t target = 0;  // the window named in the source's messages, echoed in our answers
        uint32_t version = 0;
        bool uriList = false;  // the source offers text/uri-list
        bool receiving = false;
        // The open request for the list: its answer names these.
        uint32_t property = 0;
        uint32_t time = 0;
        DropList list;
    };

    xcb_connection_t* connection = nullptr;
    uint32_t window = 0;
    uint32_t atoms[AtomCount] = {};
    std::string hostName;
    std::function<void()> wake;
    int wakeFd = -1;
    std::thread thread;
    std::atomic<bool> stop{false};
    // Our thread only. `waiting` entered while `drag`'s list was being read: it is refused until
    // that drop is finished, then takes its place.
    Drag drag;
    Drag waiting;
    uint32_t requests = 0;

    std::mutex lock;
    DroppedFile dropped;   // guarded by lock
    bool hasDrop = false;  // guarded by lock

    void Run();
    void OnClientMessage(const xcb_client_message_event_t* e);
    void OnEnter(const xcb_client_message_event_t* e);
    // A source whose drag is not taken now: refused, and answered all the same.
    void OnOtherSource(const xcb_client_message_event_t* e);
    void OnSelectionNotify(const xcb_selection_notify_event_t* e);
    void OnPropertyNotify(const xcb_property_notify_event_t* e);
    bool OffersUriList(const xcb_client_message_event_t* e);
    // The drag's source window holds XdndSelection.
    bool SourceOwnsList();
    // Reads and deletes the open request's property, as the answer or as the next piece.
    DropList::Step ReadPiece(bool answer);
    void OnStep(DropList::Step step);
    void Send(const Drag& to, Atom message, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4);
    void Finish(DroppedFile file);
};

// Keeps GLFW's own XDND handling from seeing any drop message on the window's display and
// makes a drop target of ours the window's proxy, which also answers the messages that sources
// send the window itself; null when that target cannot start.
std::unique_ptr<X11DropTarget> TakeOverGlfwDrops(GLFWwindow* window);
// Ends the target; the window's messages are muted still.
void ReleaseGlfwDrops(std::unique_ptr<X11DropTarget>& target);

}  // namespace AppCore
