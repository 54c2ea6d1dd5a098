// Reading another program's clipboard text on the owner's thread, for a caller that waits with a
// time limit: convert CLIPBOARD to UTF8_STRING (STRING when refused), then read the property
// whole or, for INCR, piece by piece as the owner writes them.
#include "engine/c_X11Clipboard.h"
#include "engine/c_X11Connection.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace AppCore
{

X11ClipboardOwner::ReadResult X11ClipboardOwner::Read(std::string& out)
{
    out.clear();
    if (!connection) return ReadResult::NoText;
    std::unique_lock<std::mutex> guard(lock);
    if (owned)
    {
        if (text) out = *text;
        return ReadResult::Text;
    }
    const uint64_t serial = ++readSerial;
    readWanted = serial;
    readDone = false;
    Wake();
    bool done = readFinished.wait_for(guard, kReadTime, [&] { return readDone; });
    readWanted = 0;  // the owner thread lets an unfinished read go
    if (!done)
    {
        Wake();
        return ReadResult::TimedOut;
    }
    if (readResult == ReadResult::Text) out = std::move(readText);
    readText.clear();
    return readResult;
}

// Owner thread, each turn: starts the read asked for, drops one the caller no longer waits for.
void X11ClipboardOwner::StartRead()
{
    uint64_t wanted = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        wanted = readWanted;
    }
    if (reading.serial && reading.serial != wanted) EndRead();
    if (!wanted || wanted <= readStarted) return;
    readStarted = wanted;
    reading.serial = wanted;
    reading.window = X11CreateInputWindow(connection, root, XCB_EVENT_MASK_PROPERTY_CHANGE);
    reading.target = atoms[Utf8String];
    AskForText();
}

void X11ClipboardOwner::AskForText()
{
    xcb_convert_selection(connection, reading.window, atoms[Clipboard], reading.target, atoms[ReadProperty],
                          XCB_CURRENT_TIME);
}

void X11ClipboardOwner::OnReadNotify(const xcb_selection_notify_event_t* e)
{
    // Once the answer announced pieces, only property changes bring them: an answer sent again
    // would find the property between two pieces.
    if (!reading.serial || reading.incremental || e->requestor != reading.window ||
        e->selection != atoms[Clipboard] || e->target != reading.target)
        return;
    if (e->property == XCB_NONE)
    {
        if (reading.target != atoms[Utf8String]) return FinishRead(ReadResult::NoText);
        reading.target = atoms[String];
        return AskForText();
    }
    if (e->property != atoms[ReadProperty]) return FinishRead(ReadResult::NoText);
    TakeReadProperty();
}

void X11ClipboardOwner::OnReadProperty(const xcb_property_notify_event_t* e)
{
    if (reading.serial && reading.incremental && e->window == reading.window &&
        e->atom == atoms[ReadProperty] && e->state == XCB_PROPERTY_NEW_VALUE)
        TakeReadProperty();
}

// Reads and deletes the property: the whole text, the INCR announcement (deleting it asks for
// the first piece), or the next piece (deleting it asks for the one after; empty ends).
void X11ClipboardOwner::TakeReadProperty()
{
    const size_t room = kMaxReadBytes - reading.text.size();
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 1, reading.window, atoms[ReadProperty],
                                                XCB_ATOM_ANY, 0, uint32_t(room / 4 + 1)),
                               nullptr);
    if (!r) return FinishRead(ReadResult::NoText);
    const auto* value = static_cast<const char*>(xcb_get_property_value(r));
    const size_t length = size_t(xcb_get_property_value_length(r));
    const uint32_t type = r->type, format = r->format, after = r->bytes_after;
    const bool announcement = !reading.incremental && type == atoms[Incr];
    // An INCR announcement holds a lower bound of the text's size.
    uint32_t announced = 0;
    if (announcement && format == 32 && length >= sizeof(announced))
        memcpy(&announced, value, sizeof(announced));
    if (!announcement && length && format == 8) reading.text.append(value, length);
    free(r);

    if (announcement)
    {
        reading.incremental = true;
        if (announced > kMaxReadBytes) FinishRead(ReadResult::TooLarge);
        return;
    }
    // No property at all: the answer named one that is not there.
    if ((length && format != 8) || type == XCB_ATOM_NONE) return FinishRead(ReadResult::NoText);
    if (after || reading.text.size() > kMaxReadBytes) return FinishRead(ReadResult::TooLarge);
    if (length) reading.type = type;
    if (!reading.incremental || !length) FinishRead(ReadResult::Text);
}

// STRING is Latin-1: each byte is its own code point.
static std::string Latin1ToUtf8(const std::string& latin1)
{
    std::string utf8;
    utf8.reserve(latin1.size());
    for (unsigned char c : latin1)
    {
        if (c < 0x80)
        {
            utf8 += char(c);
            continue;
        }
        utf8 += char(0xC0 | (c >> 6));
        utf8 += char(0x80 | (c & 0x3F));
    }
    return utf8;
}

void X11ClipboardOwner::FinishRead(ReadResult result)
{
    if (result == ReadResult::Text && reading.type == atoms[String])
        reading.text = Latin1ToUtf8(reading.text);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (readWanted == reading.serial)
        {
            readResult = result;
            readText = result == ReadResult::Text ? std::move(reading.text) : std::string();
            readDone = true;
            readFinished.notify_all();
        }
    }
    EndRead();
}

// The window goes with the read: pieces an owner still sends for it fail on their side.
void X11ClipboardOwner::EndRead()
{
    if (reading.window) xcb_destroy_window(connection, reading.window);
    reading = Reading();
}

}  // namespace AppCore
