// Application messages routed at the start of every frame, and the choice between polling
// and waiting for events in the rendering loop.
#include <GLFW/glfw3.h>

#include <algorithm>

#include "engine/c_PipelineManager.h"
#include "foundation/ch_ThreadPool.h"

namespace AppCore
{

void PipelineManager::CheckThreadPoolMessages()
{
    if (!TPOOL) return;
    int budget = kMessagesPerFrame;
    while (TPOOL->GetMsgCount() > 0)
    {
        AppMessage msg = TPOOL->GetNextMsg();
        if (msg.target == "SKIP") break;  // ends this frame's batch; the marker itself is dropped
        SendAppMessage(msg.target, msg.message, msg.args);
        if (--budget == 0) break;
    }
    TPOOL->ExecMainQueue();
}

void PipelineManager::SendAppMessage(std::string target, std::string message, std::vector<std::string> args)
{
    if (target == "TUI")
    {
        if (!layoutManager) return;
        for (TUI_PaneInterface* pane : layoutManager->GetAllTUIVector())
            if (pane && pane->ListenForMessage(message, args) == 2) break;
    }
    else if (target == "PPG")
    {
        if (layoutManager) layoutManager->SendPPGMessage(message, args);
    }
    else if (target == "PM")
    {
        if (message == "SetPoll" && args.size() >= 2) SetPoll(args[0], args[1] == "true");
    }
}

int PipelineManager::TimedPollRemaining() const
{
    auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now() - timedPollStart);
    return timedPollSeconds - int(elapsed.count());
}

void PipelineManager::SetPoll(std::string name, bool on)
{
    if (backEnd == 1)
    {
        continuousPoll = true;
        return;
    }
    if (on)
    {
        if (std::find(pollNames.begin(), pollNames.end(), name) == pollNames.end()) pollNames.push_back(name);
        continuousPoll = true;
        return;
    }
    if (pollNames.empty())
    {
        continuousPoll = TimedPollRemaining() > 0;
        return;
    }
    auto last = std::find(pollNames.rbegin(), pollNames.rend(), name);
    if (last == pollNames.rend())
    {
        continuousPoll = true;  // a name that never asked keeps polling on
        return;
    }
    pollNames.erase(std::next(last).base());
    continuousPoll = pollNames.empty() ? TimedPollRemaining() > 0 : true;
}

// A release while the timed poll runs leaves polling on for it; when it runs out with no name
// left, no later release may come to turn polling off.
void PipelineManager::StopExpiredTimedPoll()
{
    if (backEnd != 1 && continuousPoll && pollNames.empty() && TimedPollRemaining() <= 0)
        continuousPoll = false;
}

void PipelineManager::SetTimedPoll(int seconds)
{
    if (seconds < 1) return;
    if (timedPollSeconds > 0) seconds = std::max(seconds, TimedPollRemaining());
    timedPollSeconds = seconds;
    timedPollStart = std::chrono::system_clock::now();
}

void PipelineManager::QueueForwardFrames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        ++framesQueued;
        glfwPostEmptyEvent();
    }
}

}  // namespace AppCore
