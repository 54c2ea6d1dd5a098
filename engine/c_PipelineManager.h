#pragma once
// The program's central object: brings up the graphics back end, creates the per-frame GPU
// resources, runs one frame each time the window layer asks, routes application messages and
// decides whether the rendering loop polls or waits for events.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/c_DXBase.h"
#include "engine/c_EngineState.h"
#include "engine/c_TUI_PipelineBase.h"
#include "engine/c_VkPipelineBase.h"
#include "engine/c_Window.h"

namespace AppCore
{

// The frame cursor handed to the layout's and the UI pipeline's rendering.
struct CurrentFrameData
{
    uint32_t frameIndex = 0;
    uint32_t frameCount = 0;
    FrameResourcesData* frame = nullptr;
    const SwapChainParameters* swapChain = nullptr;
    uint32_t imageIndex = 0;
    bool acquired = false;  // an image was acquired this frame and is to be presented
};

// The application side of the frame loop: its layout (which owns the panes and the UI draw
// pipeline) and its per-frame bookkeeping. The engine cannot see the application's classes,
// so the application registers one of these with PipelineManager::SetLayoutManager.
class LayoutInterface
{
public:
    virtual ~LayoutInterface() = default;
    // Fonts, styles, panes and layout, then the UI pipeline's Init and ReInit.
    virtual void Init(size_t frameCount) = 0;
    // Draws the current layout's panes through TUI_PipelineBase::Render.
    virtual void Render(CurrentFrameData& frame) = 0;
    virtual void UpdateCurrentDim() = 0;
    virtual void OnWindowSizeChanged_Pre() = 0;
    virtual void OnWindowSizeChanged_Post() = 0;
    // Every registered pane, in registration order: the receivers of "TUI" messages.
    virtual std::vector<TUI_PaneInterface*> GetAllTUIVector() = 0;
    virtual TUI_PipelineBase* GetTUIPipeline() = 0;

    virtual void PreRenderSetup() {}
    virtual void PostRenderSetup() {}
    virtual void ClearClipboard() {}
    virtual void SendPPGMessage(const std::string& message, const std::vector<std::string>& args) {}
};

class PipelineManager : public VkPipelineBase, public DXBase, public WindowBase
{
public:
    PipelineManager(const std::string& title, EngineAppState& appData);
    ~PipelineManager() override;

    bool InitPipelines(WindowParameters window) override;  // throws std::runtime_error
    void SetPoll(std::string name, bool on) override;
    void SetTimedPoll(int seconds) override;
    void QueueForwardFrames(int count) override;
    // Any thread: a frame loop waiting for events runs a frame. Does nothing while no window
    // is up, before InitPipelines and after the manager is gone.
    static void Wake();
    void RenderPipelines() override;
    void OnWindowSizeChanged() override;

    void CreateFrameResources();
    void StartFrame(CurrentFrameData& frame);
    bool AcquireImage(CurrentFrameData& frame);  // false: no image this frame (the swapchain was rebuilt)
    // A frame must be presented even when its draw data equals the last presented one: the window
    // system asked for a repaint, the swapchain was rebuilt or resized, or a timed poll runs.
    bool FrameForced() const;
    // The shown view switched: the frame being drawn is out of date before it is presented, and
    // the next one follows at once.
    void ViewSwitched();
    // Whether the view switched since `before` (a count of switches) and nothing else asks for
    // this frame to reach the screen: it is not presented, even while a timed poll runs.
    bool FrameSuperseded(uint64_t before) const;
    void FramePresented() { swapchainRebuilt = false; }
    void FinishFrame(CurrentFrameData& frame);
    void OnWindowSizeChanged_Pre();
    void OnWindowSizeChanged_Post();
    void UpdateUIInputs();

    // Application messages.
    void CheckThreadPoolMessages();
    void SendAppMessage(std::string target, std::string message, std::vector<std::string> args);
    // Remaining whole seconds of the timed poll (0 or less: over).
    int TimedPollRemaining() const;
    // Ends continuous polling once the timed poll is over and no name asks for it; every frame.
    void StopExpiredTimedPoll();

    std::string GetOSVersion() const { return ReadOSDescription(); }
    const std::string& GetTitle() const { return title; }
    EngineAppState* GetAppData() const { return appData; }
    void SetLayoutManager(LayoutInterface* layout) { layoutManager = layout; }
    LayoutInterface* GetLayoutManager() const { return layoutManager; }
    int32_t GetBackEnd() const { return backEnd; }
    const std::vector<std::string>& GetPollNames() const { return pollNames; }

    static constexpr int kMessagesPerFrame = 6;
    uint64_t framesPresented = 0;
    uint64_t framesQueued = 0;  // forward frames asked for
    uint64_t viewSwitches = 0;

protected:
    std::string title;
    EngineAppState* appData;
    LayoutInterface* layoutManager = nullptr;
    int32_t backEnd = 0;  // 0 Vulkan, 1 DirectX 11
    std::vector<std::string> pollNames;
    std::chrono::system_clock::time_point timedPollStart;
    int32_t timedPollSeconds = 5;

private:
    CurrentFrameData currentFrame;
    bool currentFrameFilled = false;
    bool swapchainRebuilt = true;
    float lastScale = 1.0f;

    void CreateDepthImage(FrameResourcesData& frame);
};

extern PipelineManager* PMPTR;
void SetPMPTR(PipelineManager* manager);

}  // namespace AppCore
