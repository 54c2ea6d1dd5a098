/*
 * Asks the desktop file-chooser portal over the user's session bus to open or save one file and
 * waits until it answers. A call to OpenFile or SaveFile carries a title and an options dictionary
 * holding a handle token, filters, folder and name; the portal later emits Response on a request
 * object whose path is derived from that token. The Wait struct is shared with two signal handlers
 * through userdata: OnResponse turns the Response into an outcome and OnOwnerChanged gives up when
 * the answering portal leaves the bus. Both matches are installed before the call, then the bus is
 * pumped until one handler or a bus error finishes the wait.
 */
#include "blocks/PortalFileChooser.h"

#include "engine/c_DropUri.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include <systemd/sd-bus.h>
#include <unistd.h>

namespace Blocks
{

static const char* const kPortalName = "org.freedesktop.portal.Desktop";
static const char* const kPortalPath = "/org/freedesktop/portal/desktop";

namespace
{

// These deleters let unique_ptr release the bus, match slots and messages on every early return;
// the bus is flushed before it closes.
struct BusDeleter
{
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct SlotDeleter
{
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
struct MessageDeleter
{
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using BusPtr = std::unique_ptr<sd_bus, BusDeleter>;
using SlotPtr = std::unique_ptr<sd_bus_slot, SlotDeleter>;
using MessagePtr = std::unique_ptr<sd_bus_message, MessageDeleter>;

// Finish sets done, and both handlers return early once it is set, so only the first result is
// kept.
struct Wait
{
    bool done = false;
    PortalOutcome outcome;
    std::string handle;       // the request object whose Response counts
    std::string portalOwner;  // unique name of the portal that took the request

    void Finish(PortalResult result, std::string path, std::string error)
    {
        done = true;
        outcome = {result, std::move(path), std::move(error)};
    }
};

// sd-bus reports failures as negative errno values; either sign is accepted.
std::string Errno(int r) { return strerror(r < 0 ? -r : r); }

// The first entry of "uris" in the Response results, or empty.
int ReadFirstUri(sd_bus_message* m, std::string& uri)
{
    // Called with the message positioned after the response code, on the results dictionary of
    // string keys and variant values.
    int r = sd_bus_message_enter_container(m, 'a', "{sv}");
    if (r < 0) return r;
    // A zero from entering the next entry means the array is used up; a negative value is an error
    // and is returned as it stands.
    while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0)
    {
        const char* key = nullptr;
        if ((r = sd_bus_message_read(m, "s", &key)) < 0) return r;
        if (strcmp(key, "uris") == 0)
        {
            if ((r = sd_bus_message_enter_container(m, 'v', "as")) < 0) return r;
            char** uris = nullptr;
            // The string array is returned in newly allocated memory, so each string and then the
            // array are freed here; only the first URI is kept.
            if ((r = sd_bus_message_read_strv(m, &uris)) < 0) return r;
            if (uris && uris[0]) uri = uris[0];
            for (char** u = uris; u && *u; u++) free(*u);
            free(uris);
            if ((r = sd_bus_message_exit_container(m)) < 0) return r;
        }
        else if ((r = sd_bus_message_skip(m, "v")) < 0)
        {
            return r;
        }
        if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    }
    // Leaves the dictionary once it is used up; a missing "uris" entry leaves uri empty.
    return r < 0 ? r : sd_bus_message_exit_container(m);
}

int OnResponse(sd_bus_message* m, void* userdata, sd_bus_error*)
{
    Wait& w = *static_cast<Wait*>(userdata);
    const char* path0 = sd_bus_message_get_path(m);
    // Ignores Responses for other request paths, ones without a path, and any that arrive after
    // the wait is finished.
    if (w.done || !path0 || w.handle != path0) return 0;
    // Starts at 2 so that nothing reads as success or cancel before the code is read.
    uint32_t code = 2;
    std::string uri, path;
    int r = sd_bus_message_read(m, "u", &code);
    // Only a success answer carries results worth parsing: 0 is success, 1 is cancel, and any
    // other code is an error, so code 2 gives "The file chooser failed (response 2)".
    if (r >= 0 && code == 0) r = ReadFirstUri(m, uri);
    if (r < 0)
        w.Finish(PortalResult::Error, "", "Could not read the file chooser's answer: " + Errno(r));
    else if (code == 1)
        w.Finish(PortalResult::Cancel, "", "");
    else if (code != 0)
        w.Finish(PortalResult::Error, "", "The file chooser failed (response " + std::to_string(code) + ")");
    else if (!FileUriToPath(uri, path))
        w.Finish(PortalResult::Error, "", "The file chooser answered without a local file: " + uri);
    else
        w.Finish(PortalResult::Okay, path, "");
    return 0;
}

int OnOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*)
{
    Wait& w = *static_cast<Wait*>(userdata);
    const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
    // NameOwnerChanged carries the name, its old owner and its new owner.
    if (w.done || sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) < 0) return 0;
    // Until the call's reply has named the portal's owner, portalOwner is empty and every owner
    // change is ignored.
    if (strcmp(name, kPortalName) == 0 && !w.portalOwner.empty() && w.portalOwner == oldOwner)
        w.Finish(PortalResult::Error, "", "The file chooser portal closed before answering");
    return 0;
}

// Our part of the request path: the unique name without ':' and with '.' as '_'.
std::string SenderPathPart(const char* unique)
{
    // For example ":1.42" becomes "1_42".
    std::string s = unique[0] == ':' ? unique + 1 : unique;
    for (char& c : s)
        if (c == '.') c = '_';
    return s;
}

int AppendFilter(sd_bus_message* m, const PortalFilter& f)
{
    // A filter is a struct of its name and an array of (type, pattern) pairs.
    int r = sd_bus_message_open_container(m, 'r', "sa(us)");
    if (r >= 0) r = sd_bus_message_append(m, "s", f.name.c_str());
    if (r >= 0) r = sd_bus_message_open_container(m, 'a', "(us)");
    for (const std::string& p : f.patterns)
        if (r >= 0) r = sd_bus_message_append(m, "(us)", 0u, p.c_str());
    // Closes the pattern array, then the struct; each step runs only while the previous ones
    // worked, so the first error code is returned.
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
}

int AppendOptions(sd_bus_message* m, const PortalRequest& req, const std::string& token)
{
    int r = sd_bus_message_open_container(m, 'a', "{sv}");
    // The handle token is always sent, so the portal can build the request path predicted before
    // the call.
    if (r >= 0) r = sd_bus_message_append(m, "{sv}", "handle_token", "s", token.c_str());
    if (r >= 0 && !req.filters.empty())
    {
        r = sd_bus_message_open_container(m, 'e', "sv");
        if (r >= 0) r = sd_bus_message_append(m, "s", "filters");
        if (r >= 0) r = sd_bus_message_open_container(m, 'v', "a(sa(us))");
        if (r >= 0) r = sd_bus_message_open_container(m, 'a', "(sa(us))");
        for (const PortalFilter& f : req.filters)
            if (r >= 0) r = AppendFilter(m, f);
        // Three closes, innermost first: the filter array, the variant and the dictionary entry.
        if (r >= 0) r = sd_bus_message_close_container(m);
        if (r >= 0) r = sd_bus_message_close_container(m);
        if (r >= 0) r = sd_bus_message_close_container(m);
    }
    if (r >= 0 && !req.folder.empty())
    {
        // A byte string with its terminating zero, as the portal expects file names.
        r = sd_bus_message_open_container(m, 'e', "sv");
        if (r >= 0) r = sd_bus_message_append(m, "s", "current_folder");
        if (r >= 0) r = sd_bus_message_open_container(m, 'v', "ay");
        if (r >= 0) r = sd_bus_message_append_array(m, 'y', req.folder.c_str(), req.folder.size() + 1);
        if (r >= 0) r = sd_bus_message_close_container(m);
        if (r >= 0) r = sd_bus_message_close_container(m);
    }
    // A suggested name is sent only for a save with a non-empty name.
    if (r >= 0 && req.save && !req.name.empty())
        r = sd_bus_message_append(m, "{sv}", "current_name", "s", req.name.c_str());
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
}

}  // namespace

bool FileUriToPath(const std::string& uri, std::string& path)
{
    // A local file only: no host but "localhost".
    AppCore::DroppedFile file = AppCore::ParseFileUri(uri, "localhost");
    // On refusal path is left untouched.
    if (file.refusal != AppCore::DropRefusal::Accepted) return false;
    path = std::move(file.path);
    return true;
}

PortalOutcome RunPortalFileChooser(const PortalRequest& request)
{
    // The atomic counter together with the process id gives every request from this process its
    // own token.
    static std::atomic<unsigned> counter{0};
    Wait w;
    sd_bus* raw = nullptr;
    int r = sd_bus_open_user(&raw);
    // Wrapped before the result is checked, so the bus is released on the error return as well.
    BusPtr bus(raw);
    if (r < 0) return {PortalResult::Error, "", "Could not connect to the session bus: " + Errno(r)};
    const char* unique = nullptr;
    if ((r = sd_bus_get_unique_name(bus.get(), &unique)) < 0)
        return {PortalResult::Error, "", "Could not connect to the session bus: " + Errno(r)};

    // Listen before asking, so that an answer cannot slip past between the call and the match.
    std::string token = "dpviewer" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    w.handle = std::string(kPortalPath) + "/request/" + SenderPathPart(unique) + "/" + token;
    sd_bus_slot* slot = nullptr;
    // The match is limited to the request path, without a sender filter.
    r = sd_bus_match_signal(bus.get(), &slot, nullptr, w.handle.c_str(), "org.freedesktop.portal.Request",
                            "Response", OnResponse, &w);
    SlotPtr responseSlot(slot);
    if (r >= 0)
        r = sd_bus_match_signal(bus.get(), &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "NameOwnerChanged", OnOwnerChanged, &w);
    // Takes the slot only when the second match worked; otherwise slot may still hold the first
    // match, and two owners would release it twice.
    SlotPtr ownerSlot(r >= 0 ? slot : nullptr);
    if (r < 0) return {PortalResult::Error, "", "Could not listen on the session bus: " + Errno(r)};

    sd_bus_message* m = nullptr;
    r = sd_bus_message_new_method_call(bus.get(), &m, kPortalName, kPortalPath,
                                       "org.freedesktop.portal.FileChooser",
                                       request.save ? "SaveFile" : "OpenFile");
    MessagePtr call(m);
    // An empty parent-window string, then the dialog's title.
    if (r >= 0) r = sd_bus_message_append(m, "ss", "", request.title.c_str());
    if (r >= 0) r = AppendOptions(m, request, token);
    if (r < 0) return {PortalResult::Error, "", "Could not build the file chooser request: " + Errno(r)};

    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // A zero timeout lets sd-bus use its default for the call itself; the wait for the user's
    // answer comes later.
    r = sd_bus_call(bus.get(), m, 0, &error, &reply);
    MessagePtr replyPtr(reply);
    if (r < 0)
    {
        std::string text = error.message ? error.message : Errno(r);
        sd_bus_error_free(&error);
        return {PortalResult::Error, "", "The file chooser portal is not available: " + text};
    }
    const char* handle = nullptr;
    if ((r = sd_bus_message_read(reply, "o", &handle)) < 0)
        return {PortalResult::Error, "", "Could not read the file chooser's reply: " + Errno(r)};
    // The portal's unique name, which OnOwnerChanged compares with the name's old owner.
    w.portalOwner = sd_bus_message_get_sender(reply) ? sd_bus_message_get_sender(reply) : "";
    if (w.handle != handle)
    {
        // An older portal chose its own request path: listen there instead.
        w.handle = handle;
        r = sd_bus_match_signal(bus.get(), &slot, nullptr, handle, "org.freedesktop.portal.Request",
                                "Response", OnResponse, &w);
        if (r < 0) return {PortalResult::Error, "", "Could not listen on the session bus: " + Errno(r)};
        // Resetting drops the match on the predicted path, so only the path the reply names is
        // listened to.
        responseSlot.reset(slot);
    }

    // The handlers run inside sd_bus_process; a positive result means more work may be queued, so
    // processing repeats before any wait.
    while (!w.done)
    {
        r = sd_bus_process(bus.get(), nullptr);
        if (r > 0) continue;
        // Nothing pending on an open bus: wait with no timeout. A closed bus becomes -ENOTCONN.
        if (r == 0 && sd_bus_is_open(bus.get()) > 0)
            r = sd_bus_wait(bus.get(), UINT64_MAX);
        else if (r == 0)
            r = -ENOTCONN;
        // An interrupted wait just loops again; any other error ends the wait unless a handler
        // already finished it.
        if (r < 0 && r != -EINTR && !w.done)
            w.Finish(PortalResult::Error, "",
                     "Lost the session bus while the file chooser was open: " + Errno(r));
    }
    // The outcome is copied out before the slots, messages and bus are released, in reverse order
    // of declaration.
    return w.outcome;
}

}  // namespace Blocks
