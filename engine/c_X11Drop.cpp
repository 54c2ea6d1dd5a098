/*
 * Runs an XDND drop target on its own connection and thread. The constructor interns the atoms,
 * marks a helper window XdndAware and names it in XdndProxy on itself and on the given window,
 * then starts Run. Run dispatches client messages, selection answers and property changes until
 * stop is set or the connection fails, sleeping in poll on the X socket and on an eventfd. Client
 * messages carry one drag from enter through position to drop. A drop converts XdndSelection to
 * text/uri-list into a rotating property, which is read whole or in INCR pieces through DropList.
 * Finish answers the source, stores the result under the lock for Take, and calls wake.
 */
#include "engine/c_X11Drop.h"
#include "engine/c_X11Connection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace AppCore
{

X11DropTarget::X11DropTarget(uint32_t target, std::function<void()> wakeUp) : wake(std::move(wakeUp))
{
    char name[HOST_NAME_MAX + 1] = {};
    // gethostname gets one byte less than the buffer, so the zeroed last byte keeps the name
    // terminated even when it is cut short; on failure hostName stays empty.
    if (gethostname(name, sizeof(name) - 1) == 0) hostName = name;

    // The order must match the Atom enum, since atoms[i] receives names[i]; the four list property
    // names fill ListProperty onward.
    static const char* const names[AtomCount] = {
        "XdndAware",          "XdndProxy",         "XdndEnter",    "XdndPosition",       "XdndStatus",
        "XdndLeave",          "XdndDrop",          "XdndFinished", "XdndSelection",      "XdndTypeList",
        "XdndActionCopy",     "text/uri-list",     "INCR",         "_DPV_DROPPED_LIST0", "_DPV_DROPPED_LIST1",
        "_DPV_DROPPED_LIST2", "_DPV_DROPPED_LIST3"};
    xcb_connection_t* c =
        X11ConnectWithWindow(XCB_EVENT_MASK_PROPERTY_CHANGE, window, names, atoms, AtomCount);
    if (!c) return;
    // Made nonblocking so that draining it in Run never stalls; if it fails, connection stays
    // null, so Ready() is false and the destructor does nothing.
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
    {
        xcb_disconnect(c);
        return;
    }
    // A proxy carries XdndAware and names itself, so sources know the proxy is meant; then the
    // target names the proxy.
    const uint32_t version = kXdndVersion;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms[XdndAware], XCB_ATOM_ATOM, 32, 1, &version);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms[XdndProxy], XCB_ATOM_WINDOW, 32, 1, &window);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, target, atoms[XdndProxy], XCB_ATOM_WINDOW, 32, 1, &window);
    xcb_flush(c);
    // Set only after every setup step has succeeded, because the destructor takes a null
    // connection to mean there is no thread to join.
    connection = c;
    thread = std::thread(&X11DropTarget::Run, this);
}

X11DropTarget::~X11DropTarget()
{
    if (!connection) return;
    // stop is set before the write, so Run, woken out of poll, sees it at its loop test; the join
    // comes before closing the eventfd and the connection that the thread uses.
    stop = true;
    uint64_t one = 1;
    ssize_t n = write(wakeFd, &one, sizeof(one));
    (void)n;
    thread.join();
    close(wakeFd);
    xcb_disconnect(connection);
}

bool X11DropTarget::Take(DroppedFile& out)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!hasDrop) return false;
    out = std::move(dropped);
    hasDrop = false;
    return true;
}

void X11DropTarget::Run()
{
    int fd = xcb_get_file_descriptor(connection);
    while (!stop)
    {
        // Drains every queued event before polling, because poll only reports bytes not yet read
        // from the socket, and events already in XCB's queue would otherwise wait.
        while (xcb_generic_event_t* ev = xcb_poll_for_event(connection))
        {
            // Clearing the 0x80 bit handles events sent by other clients, as XDND messages are,
            // the same as events from the server.
            switch (ev->response_type & 0x7F)
            {
                case XCB_CLIENT_MESSAGE:
                    OnClientMessage(reinterpret_cast<xcb_client_message_event_t*>(ev));
                    break;
                case XCB_SELECTION_NOTIFY:
                    OnSelectionNotify(reinterpret_cast<xcb_selection_notify_event_t*>(ev));
                    break;
                case XCB_PROPERTY_NOTIFY:
                    OnPropertyNotify(reinterpret_cast<xcb_property_notify_event_t*>(ev));
                    break;
                default:
                    break;  // errors: mostly a source window that went away
            }
            free(ev);
        }
        if (xcb_connection_has_error(connection)) return;
        // Tested every turn; while a list is being received, poll wakes after at most 1000 ms, so
        // the expiry is checked even when no events come.
        if (drag.receiving && drag.list.Expired(DropList::Clock::now()))
            Finish(DroppedFile{"", DropRefusal::NotReceived});
        xcb_flush(connection);

        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // The eventfd is read only to reset its count; the value itself is unused.
        if (poll(fds, 2, drag.receiving ? 1000 : -1) > 0 && (fds[1].revents & POLLIN))
        {
            uint64_t count = 0;
            ssize_t n = read(wakeFd, &count, sizeof(count));
            (void)n;
        }
    }
}

bool X11DropTarget::OffersUriList(const xcb_client_message_event_t* e)
{
    const uint32_t* l = e->data.data32;
    // With bit 0 of l[1] clear, the enter message itself lists up to three types in l[2] to l[4].
    if (!(l[1] & 1)) return l[2] == atoms[UriList] || l[3] == atoms[UriList] || l[4] == atoms[UriList];
    // More than three types: the source lists them on its window.
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, l[0], atoms[XdndTypeList], XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    bool found = false;
    // Format 32 is required so that the value reads as an array of atoms; at most 1024 of them are
    // fetched.
    if (r && r->format == 32)
    {
        const auto* types = static_cast<const uint32_t*>(xcb_get_property_value(r));
        int count = xcb_get_property_value_length(r) / 4;
        found = std::find(types, types + count, atoms[UriList]) != types + count;
    }
    free(r);
    return found;
}

void X11DropTarget::Send(const Drag& to, Atom message, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4)
{
    // Zeroed so that unused fields go out as 0; data32[0] carries drag.target, the window the
    // source addressed.
    xcb_client_message_event_t ev = {};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = to.source;
    ev.type = atoms[message];
    ev.data.data32[0] = to.target;
    ev.data.data32[1] = l1;
    ev.data.data32[2] = l2;
    ev.data.data32[3] = l3;
    ev.data.data32[4] = l4;
    xcb_send_event(connection, 0, to.source, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
}

void X11DropTarget::Forward(const xcb_client_message_event_t& e)
{
    xcb_client_message_event_t ev = e;
    ev.response_type = XCB_CLIENT_MESSAGE;  // as sent: the server refuses an event marked sent
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    xcb_flush(connection);
}

void X11DropTarget::OnEnter(const xcb_client_message_event_t* e)
{
    const uint32_t* l = e->data.data32;
    Drag entered;
    // The top byte of l[1] holds the protocol version; its bit 0 is the more-than-three-types
    // flag.
    entered.version = l[1] >> 24;
    if (entered.version > kXdndVersion) return;  // a protocol we do not speak: as if never sent
    entered.source = l[0];
    entered.target = e->window;
    entered.uriList = OffersUriList(e);
    // A drop being read is finished before another drag is taken.
    if (!drag.receiving)
        drag = std::move(entered);
    else if (entered.source != drag.source)
        waiting = std::move(entered);
}

void X11DropTarget::OnOtherSource(const xcb_client_message_event_t* e)
{
    // A zero waiting.source means no drag is waiting; sources of 0 and 1 were already dropped by
    // OnClientMessage.
    bool isWaiting = waiting.source != 0 && e->data.data32[0] == waiting.source;
    Drag other;
    other.source = e->data.data32[0];
    other.target = e->window;
    other.version = kXdndVersion;  // not known: whoever drops is told
    const Drag& to = isWaiting ? waiting : other;
    // The status has the accept bit clear and no action, so the source sees the drop refused.
    if (e->type == atoms[XdndPosition])
        Send(to, XdndStatus, 0, 0, 0, 0);
    else if (e->type == atoms[XdndDrop] && to.version >= 2)
        Send(to, XdndFinished, 0, 0, 0, 0);
    // A waiting drag that leaves or drops is forgotten, so it cannot take drag's place in Finish.
    if (isWaiting && (e->type == atoms[XdndLeave] || e->type == atoms[XdndDrop])) waiting = Drag{};
}

void X11DropTarget::OnClientMessage(const xcb_client_message_event_t* e)
{
    const uint32_t* l = e->data.data32;
    // A source of 0 or 1 would have our answers go to the window under the pointer or in focus.
    if (e->format != 32 || l[0] <= XCB_SEND_EVENT_DEST_ITEM_FOCUS) return;
    if (e->type == atoms[XdndEnter])
    {
        OnEnter(e);
        return;
    }
    // Messages from any source other than the current drag's, including every message when no drag
    // is open, go to OnOtherSource.
    if (l[0] != drag.source || drag.source == 0)
    {
        OnOtherSource(e);
        return;
    }
    if (e->type == atoms[XdndPosition])
    {
        // Accepted anywhere in the window, with a copy; positions keep coming.
        bool take = drag.uriList && !drag.receiving;
        Send(drag, XdndStatus, take ? 1 : 0, 0, 0, take ? atoms[XdndActionCopy] : 0);
    }
    else if (e->type == atoms[XdndLeave])
    {
        // A leave that comes while the list is being read is ignored; the read goes on, and Finish
        // ends the drag.
        if (!drag.receiving) drag = Drag{};
    }
    else if (e->type == atoms[XdndDrop] && !drag.receiving)
    {
        // A program that names itself the source of a drop must hold the list it drops: else
        // it could drop whatever another program is dragging elsewhere.
        if (!drag.uriList || !SourceOwnsList())
        {
            // Finish still answers the source and stores a refusal, so the caller learns that the
            // drop failed.
            Finish(DroppedFile{"", DropRefusal::NotReceived});
            return;
        }
        drag.receiving = true;
        // Rotates through the list properties; for example, requests at 5 gives 5 % 4 = 1, so
        // atoms[ListProperty + 1] is used.
        drag.property = atoms[ListProperty + requests++ % kListProperties];
        // From version 1 on, l[2] holds the drop's timestamp; it goes into the request and is
        // matched against the answer's time.
        drag.time = drag.version >= 1 ? l[2] : XCB_CURRENT_TIME;
        drag.list.Start(DropList::Clock::now());
        // Cleared first so that a value left over from before cannot be read as this request's
        // answer.
        xcb_delete_property(connection, window, drag.property);
        xcb_convert_selection(connection, window, atoms[XdndSelection], atoms[UriList], drag.property,
                              drag.time);
    }
}

bool X11DropTarget::SourceOwnsList()
{
    xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atoms[XdndSelection]), nullptr);
    // A failed reply counts as not owning.
    bool owns = r && r->owner == drag.source;
    free(r);
    return owns;
}

DropList::Step X11DropTarget::ReadPiece(bool answer)
{
    // Asks for Room() bytes rounded up to whole 32-bit units; for example, a Room of 10 gives (10
    // + 3) / 4 = 3; widening to uint64_t keeps the + 3 from overflowing.
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, drag.property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                         (uint64_t(drag.list.Room()) + 3) / 4),
        nullptr);
    // Deleted whatever its size: deleting asks an incremental source for its next piece.
    xcb_delete_property(connection, window, drag.property);
    DropListPiece piece;
    bool incremental = false;
    // A missing property comes back with type None, and the piece stays marked not present for
    // DropList.
    if (r && r->type != XCB_NONE)
    {
        piece.present = true;
        piece.format = r->format;
        piece.bytes = std::string_view(static_cast<const char*>(xcb_get_property_value(r)),
                                       size_t(xcb_get_property_value_length(r)));
        piece.bytesAfter = r->bytes_after;
        incremental = r->type == atoms[Incr];
    }
    DropList::Clock::time_point now = DropList::Clock::now();
    DropList::Step step = answer ? drag.list.Answer(piece, incremental, now) : drag.list.Piece(piece, now);
    // Freed only after DropList has handled the piece, since piece.bytes points into the reply.
    free(r);
    return step;
}

void X11DropTarget::OnSelectionNotify(const xcb_selection_notify_event_t* e)
{
    // Only the answer to the open request: an earlier request's, come late, is not this drop's.
    if (!drag.receiving || drag.list.Incremental() || e->requestor != window ||
        e->selection != atoms[XdndSelection] || e->target != atoms[UriList] || e->time != drag.time ||
        (e->property != drag.property && e->property != XCB_NONE))
        return;
    // A None property means the source refused the conversion.
    OnStep(e->property == XCB_NONE ? DropList::Step::Failed : ReadPiece(true));
}

void X11DropTarget::OnPropertyNotify(const xcb_property_notify_event_t* e)
{
    // Only while the read is incremental: each piece arrives as a new value of the same property
    // on our window.
    if (!drag.receiving || !drag.list.Incremental() || e->window != window || e->atom != drag.property ||
        e->state != XCB_PROPERTY_NEW_VALUE)
        return;
    OnStep(ReadPiece(false));
}

void X11DropTarget::OnStep(DropList::Step step)
{
    // Any other step means more pieces are due, and nothing happens yet.
    if (step == DropList::Step::Failed)
        Finish(DroppedFile{"", DropRefusal::NotReceived});
    else if (step == DropList::Step::Done)
        Finish(ParseDroppedUriList(drag.list.Bytes(), drag.list.Whole(), hostName));
}

void X11DropTarget::Finish(DroppedFile file)
{
    // Only sources of version 2 or later are sent XdndFinished.
    bool taken = file.refusal == DropRefusal::Accepted;
    if (drag.version >= 2) Send(drag, XdndFinished, taken ? 1 : 0, taken ? atoms[XdndActionCopy] : 0, 0, 0);
    // The waiting drag, or an empty one, becomes current, and waiting is cleared so that no drag
    // is held twice.
    drag = std::move(waiting);
    waiting = Drag{};
    {
        std::lock_guard<std::mutex> guard(lock);
        dropped = std::move(file);
        hasDrop = true;
    }
    // wake is called on this thread after the lock has been released.
    if (wake) wake();
}

}  // namespace AppCore
