/*
 * Serves the CLIPBOARD selection from a private xcb connection on a thread of its own. The
 * constructor connects, sizes the transfer pieces, creates an eventfd and starts Run. Run drains X
 * events, dispatches them to the request, transfer, handover and read handlers, then does pending
 * work and sleeps in poll on the X socket and the eventfd. Other threads change only the
 * lock-guarded fields and call Wake. Large answers become entries in `transfers`, which advance
 * one piece for each property deletion by the requestor. At destruction, the text is first offered
 * to a clipboard manager, then the thread is stopped.
 */
#include "engine/c_X11Clipboard.h"
#include "engine/c_X11Connection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace AppCore
{

X11ClipboardOwner::X11ClipboardOwner()
{
    // The order must match the Atom enum, because `atoms` is indexed by it.
    static const char* const names[AtomCount] = {"CLIPBOARD",
                                                 "TARGETS",
                                                 "UTF8_STRING",
                                                 "STRING",
                                                 "text/plain;charset=utf-8",
                                                 "text/plain",
                                                 "INCR",
                                                 "MULTIPLE",
                                                 "ATOM_PAIR",
                                                 "CLIPBOARD_MANAGER",
                                                 "SAVE_TARGETS",
                                                 "DPV_CLIPBOARD_READ"};
    // On failure `connection` stays null, so Ready() is false and SetText and the destructor
    // return at once.
    xcb_connection_t* c = X11ConnectWithWindow(0, window, names, atoms, AtomCount);
    if (!c) return;
    root = X11RootOf(c, window);
    // The request size limit (in 4-byte units, big requests included) bounds one piece.
    uint64_t maxBytes = uint64_t(xcb_get_maximum_request_length(c)) * 4;
    // With the core limit of 65535 units, maxBytes is 262140 and a piece is 261116 bytes; with big
    // requests the 1 MiB kPieceBytes wins. The 1024 bytes leave room for the request header.
    if (maxBytes > 1024) pieceBytes = uint32_t(std::min<uint64_t>(kPieceBytes, maxBytes - 1024));
    // The nonblocking counter lets other threads interrupt Run's poll; without it the object is
    // left not ready.
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
    {
        xcb_disconnect(c);
        return;
    }
    xcb_flush(c);
    // Set before the thread starts, since Run uses it from its first line.
    connection = c;
    thread = std::thread(&X11ClipboardOwner::Run, this);
}

X11ClipboardOwner::~X11ClipboardOwner()
{
    // Not ready: no thread was started, so there is nothing to hand over or join.
    if (!connection) return;
    // The text outlives the program in a clipboard manager, when one runs and takes it in time.
    if (owned)
    {
        std::unique_lock<std::mutex> guard(lock);
        handover = true;
        Wake();
        // Returns once EndHandover has run or after kHandoverTime, whichever comes first; the
        // shutdown continues either way.
        handoverDone.wait_for(guard, kHandoverTime, [&] { return handedOver; });
    }
    stop = true;
    // The wake makes poll return so the loop sees `stop`.
    Wake();
    thread.join();
    close(wakeFd);
    xcb_disconnect(connection);
}

void X11ClipboardOwner::Wake()
{
    uint64_t one = 1;
    // Each write adds 1 to the counter; when it would overflow, the nonblocking write fails
    // instead of blocking.
    ssize_t n = write(wakeFd, &one, sizeof(one));
    (void)n;  // a full counter is already a pending wake
}

void X11ClipboardOwner::SetText(const std::string& newText)
{
    if (!connection) return;
    // The copy is made outside the lock; running transfers keep their own shared pointer to the
    // old text.
    auto copy = std::make_shared<const std::string>(newText);
    {
        std::lock_guard<std::mutex> guard(lock);
        text = std::move(copy);
        claim = true;
    }
    // Set here rather than in Claim, so Owns() is true before the thread has taken the selection.
    owned = true;
    Wake();
}

std::string X11ClipboardOwner::Text() const
{
    std::lock_guard<std::mutex> guard(lock);
    return text ? *text : std::string();
}

void X11ClipboardOwner::Run()
{
    int fd = xcb_get_file_descriptor(connection);
    while (!stop)
    {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(connection))
        {
            // The high bit marks events sent by SendEvent; masking handles them like others. Type
            // 0 is an error for an unchecked request.
            switch (ev->response_type & 0x7F)
            {
                case 0:
                    OnError(reinterpret_cast<xcb_generic_error_t*>(ev)->resource_id);
                    break;
                case XCB_SELECTION_REQUEST:
                    OnRequest(reinterpret_cast<xcb_selection_request_event_t*>(ev));
                    break;
                case XCB_PROPERTY_NOTIFY:
                    OnPropertyNotify(reinterpret_cast<xcb_property_notify_event_t*>(ev));
                    // Every property change goes to both handlers: one for the pieces we send, one
                    // for the text we read.
                    OnReadProperty(reinterpret_cast<xcb_property_notify_event_t*>(ev));
                    break;
                case XCB_SELECTION_NOTIFY:
                    if (reinterpret_cast<xcb_selection_notify_event_t*>(ev)->target == atoms[SaveTargets])
                        EndHandover();
                    else
                        OnReadNotify(reinterpret_cast<xcb_selection_notify_event_t*>(ev));
                    break;
                case XCB_DESTROY_NOTIFY:
                    EndTransfersOf(reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window);
                    break;
                case XCB_SELECTION_CLEAR:
                    OnClear(reinterpret_cast<xcb_selection_clear_event_t*>(ev));
                    break;
                default:
                    break;
            }
            free(ev);
        }
        // A broken connection ends the thread and clears `owned`, so the destructor skips the
        // handover wait.
        if (xcb_connection_has_error(connection))
        {
            owned = false;
            return;
        }
        // Pending work runs after all queued events are handled, and one flush sends everything.
        Claim();
        AskManager();
        StartRead();
        EndStalledTransfers();
        xcb_flush(connection);

        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // While transfers run, poll wakes at least each second so stalled ones are dropped even
        // without events.
        int timeout = transfers.empty() ? -1 : 1000;
        if (poll(fds, 2, timeout) > 0 && (fds[1].revents & POLLIN))
        {
            uint64_t count = 0;
            // Reading resets the counter, so the next poll blocks again.
            ssize_t n = read(wakeFd, &count, sizeof(count));
            (void)n;
        }
    }
}

void X11ClipboardOwner::Claim()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // `claim` is cleared under the lock; OnClear reads it there to tell whether a new text is
        // on its way.
        if (!claim) return;
        claim = false;
    }
    xcb_set_selection_owner(connection, window, atoms[Clipboard], XCB_CURRENT_TIME);
}

// Clipboard managers take a copy when asked to convert their selection to SAVE_TARGETS, and
// answer once they have it.
void X11ClipboardOwner::AskManager()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // `handoverAsked` keeps the request to one per object.
        if (!handover || handoverAsked) return;
    }
    handoverAsked = true;
    xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atoms[ClipboardManager]), nullptr);
    // Without a manager or a reply, the handover ends at once, so the destructor does not wait the
    // full timeout.
    bool manager = r && r->owner != XCB_NONE;
    free(r);
    if (!manager)
    {
        EndHandover();
        return;
    }
    // The manager's SelectionNotify for SAVE_TARGETS reaches EndHandover through Run.
    xcb_convert_selection(connection, window, atoms[ClipboardManager], atoms[SaveTargets], XCB_NONE,
                          XCB_CURRENT_TIME);
}

void X11ClipboardOwner::EndHandover()
{
    std::lock_guard<std::mutex> guard(lock);
    handedOver = true;
    // The destructor waits on this with `handedOver` as its predicate.
    handoverDone.notify_all();
}

bool X11ClipboardOwner::IsTextTarget(uint32_t target) const
{
    return target == atoms[Utf8String] || target == atoms[String] || target == atoms[TextPlainUtf8] ||
           target == atoms[TextPlain];
}

void X11ClipboardOwner::OnRequest(const xcb_selection_request_event_t* e)
{
    // Requestors of the old protocol name no property: the target's name is used.
    uint32_t property = e->property != XCB_NONE ? e->property : e->target;
    xcb_selection_notify_event_t reply = {};
    reply.response_type = XCB_SELECTION_NOTIFY;
    reply.time = e->time;
    reply.requestor = e->requestor;
    reply.selection = e->selection;
    reply.target = e->target;
    // Requests for another selection, or after we lost ownership, get property none, which tells
    // the requestor the conversion failed.
    reply.property = e->selection == atoms[Clipboard] && owned ? Answer(e, property) : uint32_t(XCB_NONE);
    xcb_send_event(connection, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&reply));
}

// Writes the answer into the requestor's property; the property, or none when refused.
uint32_t X11ClipboardOwner::Answer(const xcb_selection_request_event_t* e, uint32_t property)
{
    // Window ids come back with new clients: a request on a property ends what ran there, and
    // the window is not watched for it any longer.
    bool ended = EndTransfer(e->requestor, property);
    uint32_t answered = AnswerTarget(e, property);
    // Unwatched only after answering: if AnswerTarget started a new incremental transfer on this
    // window, UnwatchIfDone finds it and keeps the watch.
    if (ended) UnwatchIfDone(e->requestor);
    return answered;
}

uint32_t X11ClipboardOwner::AnswerTarget(const xcb_selection_request_event_t* e, uint32_t property)
{
    if (e->target == atoms[Multiple]) return AnswerMultiple(e, property);
    if (e->target == atoms[Targets])
    {
        const uint32_t offered[] = {atoms[Targets], atoms[Multiple],      atoms[Utf8String],
                                    atoms[String],  atoms[TextPlainUtf8], atoms[TextPlain]};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, e->requestor, property, XCB_ATOM_ATOM, 32,
                            uint32_t(std::size(offered)), offered);
        return property;
    }
    if (!IsTextTarget(e->target)) return XCB_NONE;
    std::shared_ptr<const std::string> current;
    {
        std::lock_guard<std::mutex> guard(lock);
        current = text;
    }
    if (!current) return XCB_NONE;
    // With 1 MiB pieces, a 500 KiB text goes in one property; a 3 MiB text goes incrementally.
    if (current->size() <= pieceBytes)
    {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, e->requestor, property, e->target, 8,
                            uint32_t(current->size()), current->data());
        return property;
    }
    // Incremental: announce the size, then one piece each time the requestor deletes the
    // property, then an empty piece to end.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Property changes show deletions; structure events report the window's destruction, which
    // ends its transfers.
    xcb_change_window_attributes(connection, e->requestor, XCB_CW_EVENT_MASK, &mask);
    // Texts above 4 GiB are announced as UINT32_MAX bytes.
    const uint32_t size = uint32_t(std::min<size_t>(current->size(), UINT32_MAX));
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, e->requestor, property, atoms[Incr], 32, 1, &size);
    // Nothing is sent yet: the first piece follows the requestor's deletion of the INCR property.
    transfers.push_back(Transfer{e->requestor, property, e->target, std::move(current), 0, Clock::now()});
    return property;
}

// MULTIPLE: the property holds (target, property) pairs; each is answered on its own and the
// pairs refused get their property set to none.
uint32_t X11ClipboardOwner::AnswerMultiple(const xcb_selection_request_event_t* e, uint32_t property)
{
    // MULTIPLE needs a property holding the pairs, so the old protocol's fallback is refused.
    if (e->property == XCB_NONE) return XCB_NONE;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, e->requestor, property, atoms[AtomPair], 0, 1024),
        nullptr);
    if (!r) return XCB_NONE;
    std::vector<uint32_t> pairs;
    if (r->format == 32)
    {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        // The byte length divided by 4 gives atoms, rounded down to whole pairs: 7 atoms give 3
        // pairs.
        pairs.assign(v, v + (xcb_get_property_value_length(r) / 4) / 2 * 2);
    }
    free(r);
    for (size_t i = 0; i < pairs.size(); i += 2)
    {
        xcb_selection_request_event_t one = *e;
        one.target = pairs[i];
        one.property = pairs[i + 1];
        // A nested MULTIPLE, or a pair naming no property, is refused.
        bool fine = one.target != atoms[Multiple] && one.property != XCB_NONE;
        if (!fine || Answer(&one, one.property) == XCB_NONE) pairs[i + 1] = XCB_NONE;
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, e->requestor, property, atoms[AtomPair], 32,
                        uint32_t(pairs.size()), pairs.data());
    return property;
}

void X11ClipboardOwner::OnPropertyNotify(const xcb_property_notify_event_t* e)
{
    // Only a deletion means the requestor took the last piece and wants the next.
    if (e->state != XCB_PROPERTY_DELETE) return;
    for (size_t i = 0; i < transfers.size(); i++)
    {
        Transfer& t = transfers[i];
        if (t.requestor != e->window || t.property != e->atom) continue;
        // Checked before sending: once everything has been sent, this call writes the empty piece
        // that ends the transfer. A 2.5 MiB text sends 1, 1 and 0.5 MiB, then the empty piece.
        bool last = t.sent == t.text->size();
        SendPiece(t);
        if (last)
        {
            uint32_t requestor = t.requestor;
            // The loop returns right after, so the erased index is never used; only the first
            // matching transfer is served.
            transfers.erase(transfers.begin() + long(i));
            UnwatchIfDone(requestor);
        }
        return;
    }
}

void X11ClipboardOwner::SendPiece(Transfer& t)
{
    size_t n = std::min<size_t>(pieceBytes, t.text->size() - t.sent);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8, uint32_t(n),
                        t.text->data() + t.sent);
    t.sent += n;
    // This timestamp is what EndStalledTransfers measures.
    t.last = Clock::now();
}

void X11ClipboardOwner::OnClear(const xcb_selection_clear_event_t* e)
{
    if (e->selection != atoms[Clipboard]) return;
    // A clear may arrive after we took the selection again: ask who holds it now.
    xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atoms[Clipboard]), nullptr);
    // A round trip, so the answer reflects the server's current owner, not the order of events.
    bool ours = r && r->owner == window;
    free(r);
    if (ours) return;
    std::lock_guard<std::mutex> guard(lock);
    if (claim) return;  // a new text is about to take it back
    // After clearing, Text() is empty and new requests are refused.
    owned = false;
    text.reset();
}

void X11ClipboardOwner::OnError(uint32_t resource)
{
    // Mostly a requestor window that went away during a transfer.
    EndTransfersOf(resource);
}

// Requestors that stopped taking pieces (gone, or never reading) are let go with all their
// transfers; those are found first, as ending them removes entries anywhere in the list.
void X11ClipboardOwner::EndStalledTransfers()
{
    Clock::time_point now = Clock::now();
    std::vector<uint32_t> stalled;
    for (const Transfer& t : transfers)
        if (now - t.last > kStallTime) stalled.push_back(t.requestor);
    for (uint32_t requestor : stalled)
    {
        EndTransfersOf(requestor);
        UnwatchIfDone(requestor);
    }
}

// A window that may live on, another program's, is not watched once we send it nothing more.
void X11ClipboardOwner::UnwatchIfDone(uint32_t requestor)
{
    if (std::any_of(transfers.begin(), transfers.end(),
                    [&](const Transfer& t) { return t.requestor == requestor; }))
        return;
    const uint32_t none = 0;
    // An empty mask ends our interest in events from that window.
    xcb_change_window_attributes(connection, requestor, XCB_CW_EVENT_MASK, &none);
}

void X11ClipboardOwner::EndTransfersOf(uint32_t requestor)
{
    // Called for window destruction and for errors about a resource, so the window may already be
    // gone; nothing is unwatched here.
    std::erase_if(transfers, [&](const Transfer& t) { return t.requestor == requestor; });
}

bool X11ClipboardOwner::EndTransfer(uint32_t requestor, uint32_t property)
{
    return std::erase_if(transfers, [&](const Transfer& t)
                         { return t.requestor == requestor && t.property == property; }) > 0;
}

}  // namespace AppCore
