/*
 * Keeps the UI context's current status message, the message that replaces it when a timed one
 * runs out, a capped history and one context-menu request. Setters build messages with Message and
 * install them through SetStatus. UIGetStatusMessage checks for expiry lazily each time it is
 * read, so a timed message is swapped only when something asks for it.
 */
#include "uilib/UILibStatus.h"

#include "uilib/UILibContext.h"

#include <utility>

namespace UILib
{

static UIStatusMessage Message(std::string text, int32_t a, int32_t b, int32_t c, double seconds)
{
    UIStatusMessage m;
    m.Text = std::move(text);
    m.Format[0] = a;
    m.Format[1] = b;
    m.Format[2] = c;
    m.Duration = seconds;
    // Untimed messages keep the default start time, which UIGetStatusMessage never reads for them.
    if (seconds > 0) m.StartTime = std::chrono::system_clock::now();
    return m;
}

static void SetStatus(UIStatusMessage current, UIStatusMessage next)
{
    // Only the message being shown is logged; a follower does not enter the history when it later
    // takes over.
    UIAddToStatusMessageHistory(current.Text);
    UILibCTX->StatusMessage = std::move(current);
    UILibCTX->NextStatusMessage = std::move(next);
}

void UISetStatusMessage(std::string text)
{
    SetStatus(Message(std::move(text), 0, 0xF5F5F5, 0, -1.0), UIStatusMessage());
}

void UISetFormattedStatusMessage(std::string text, int32_t a, int32_t b, int32_t c)
{
    SetStatus(Message(std::move(text), a, b, c, -1.0), UIStatusMessage());
}

void UISetTimedStatusMessage(std::string text, double seconds, std::string next)
{
    UISetFormattedTimedStatusMessage(std::move(text), 0, 0xF5F5F5, 0, seconds, std::move(next));
}

void UISetFormattedTimedStatusMessage(std::string text, int32_t a, int32_t b, int32_t c, double seconds,
                                      std::string next)
{
    // With an empty next, the follower is a default message. So UISetTimedStatusMessage("Saved",
    // 2, "") shows "Saved" for two seconds and then the default "Ready" text.
    UIStatusMessage follower =
        next.empty() ? UIStatusMessage() : Message(std::move(next), 0, 0xF5F5F5, 0, -1.0);
    SetStatus(Message(std::move(text), a, b, c, seconds), std::move(follower));
}

void UISetFormattedTimedStatusMessage(std::string text, int32_t a, int32_t b, int32_t c, double seconds,
                                      std::string next, int32_t a2, int32_t b2, int32_t c2)
{
    SetStatus(Message(std::move(text), a, b, c, seconds), Message(std::move(next), a2, b2, c2, -1.0));
}

void UIResetStatusMessage()
{
    UILibCTX->StatusMessage = UIStatusMessage();
    UILibCTX->NextStatusMessage = UIStatusMessage();
}

UIStatusMessage& UIGetStatusMessage()
{
    UIStatusMessage& m = UILibCTX->StatusMessage;
    // A duration of 0 or less never expires, so StartTime is consulted only for timed messages.
    if (m.Duration > 0)
    {
        auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now() -
                                                                          m.StartTime);
        double elapsed = (double)ticks.count() / 1000000000.0;
        if (elapsed > m.Duration)
        {
            // Followers are all built untimed, so once swapped in they stay until replaced.
            m = UILibCTX->NextStatusMessage;
            UILibCTX->NextStatusMessage = UIStatusMessage();
        }
    }
    return m;
}

void UIAddToStatusMessageHistory(std::string text)
{
    std::vector<std::string>& h = UILibCTX->StatusHistory;
    h.push_back(std::move(text));
    // Capped at 20 entries: the 21st push drops the oldest.
    if (h.size() > 20) h.erase(h.begin());
}

std::vector<std::string>& UIGetStatusMessageHistory() { return UILibCTX->StatusHistory; }

void UISetContextMenu(std::string name, std::vector<std::string>& items,
                      std::function<void(std::string)>&& callback)
{
    UIContextMenu& m = UILibCTX->ContextMenu;
    m.Name = std::move(name);
    // Items are copied, leaving the caller's vector unchanged; the callback is moved in.
    m.Items = items;
    m.Callback = std::move(callback);
}

void UISetContextMenu(std::string name, std::vector<std::string> items)
{
    UIContextMenu& m = UILibCTX->ContextMenu;
    m.Name = std::move(name);
    m.Items = std::move(items);
    // Clears any callback from an earlier request so it is not paired with these items.
    m.Callback = nullptr;
}

UIContextMenu* UIGetContextMenu() { return &UILibCTX->ContextMenu; }

}  // namespace UILib
