/*
 * Brings up the graphics back end and drives each frame. InitPipelines takes DirectX 11 when
 * asked, otherwise Vulkan with DirectX 11 as fallback, then creates per-frame Vulkan resources and
 * initialises the registered layout. RenderPipelines routes messages, updates scale and input and,
 * on Vulkan with a swapchain, advances the frame cursor in StartFrame, lets the layout draw and
 * acquire through AcquireImage, and presents in FinishFrame only if an image was acquired. A size
 * change rebuilds the swapchain and depth images and sets swapchainRebuilt, which FrameForced and
 * FrameSuperseded read until FramePresented clears it.
 */
#include "engine/c_PipelineManager.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "foundation/ch_ThreadPool.h"
#include "uilib/UILibContext.h"

namespace AppCore
{

// Global handle to the live manager; the constructor sets it and the destructor clears it only if
// it still points there.
PipelineManager* PMPTR = nullptr;
void SetPMPTR(PipelineManager* manager) { PMPTR = manager; }

namespace
{

// Workers wake the loop: only while the window lives, never while GLFW ends.
std::mutex wakeMutex;
// Set true by InitPipelines when a real window is given, false by the destructor.
bool wakeOpen = false;

void OpenWake(bool open)
{
    std::lock_guard<std::mutex> lock(wakeMutex);
    wakeOpen = open;
}

}  // namespace

void PipelineManager::Wake()
{
    std::lock_guard<std::mutex> lock(wakeMutex);
    // Checking and posting under the same lock means OpenWake(false) cannot return while a post is
    // under way.
    if (wakeOpen) glfwPostEmptyEvent();
}

PipelineManager::PipelineManager(const std::string& title, EngineAppState& appData)
    : VkPipelineBase(WindowBase::ready),
      DXBase(WindowBase::ready, displayState),
      title(title),
      appData(&appData)
{
    // Starts the timed-poll clock, so the default timedPollSeconds counts from construction.
    timedPollStart = std::chrono::system_clock::now();
    SetEngineState(&appData);  // the window and device layers read and report into the same record
    SetPMPTR(this);
}

PipelineManager::~PipelineManager()
{
    // The layout (panes, UI pipeline) belongs to the application and goes before the device.
    OpenWake(false);
    // The globals are cleared only if they still point at this object, so a newer manager
    // registered since is left alone.
    if (PMPTR == this) PMPTR = nullptr;
    if (&EngineState() == appData) SetEngineState(nullptr);
}

bool PipelineManager::InitPipelines(WindowParameters window)
{
    std::string head = "Init ";
    std::string system =
        "OS: " + GetWindowsVersion() + ", HC: " + std::to_string(std::thread::hardware_concurrency() - 1u);

    // Opened before the back end starts, so workers may wake the loop during initialisation;
    // without a window it stays closed.
    if (window.window) OpenWake(true);
    // A forced DirectX 11 start gets no Vulkan fallback: its failure throws.
    if (appData->useDirectX == 1)
    {
        if (!InitDX(window)) throw std::runtime_error("Could not initialize DX11!");
        backEnd = 1;
    }
    else if (InitVulkan(window))
    {
        backEnd = 0;
        // Only Vulkan gets frame slots, framesInFlight of them (3 by default); on DirectX
        // frameResources stays empty, so the layout's Init gets 0 and RenderPipelines never takes
        // its Vulkan path.
        frameResources.resize(size_t(appData->framesInFlight));
        head += "Vulkan";
    }
    else if (InitDX(window))
    {
        backEnd = 1;
        head += "DX11";
    }
    else
    {
        throw std::runtime_error("Could not initialize Vulkan or DX11!");
    }
    char memory[32];
    // For instance 7.996 GB prints as "8.00".
    snprintf(memory, sizeof(memory), "%.2f", appData->gpuMemoryGB);
    system += ", GPU: " + appData->gpuName + ", " + memory + " VRAM";
    printf("%s%s\n", head.c_str(), system.c_str());
    fflush(stdout);

    UILib::UISetWindowHandlePointer(window.window);
    UILib::UISetWindowTitle(title);

    int w = 0, h = 0;
    // Without a window both sizes stay 0.
    if (window.window) glfwGetWindowSize(window.window, &w, &h);
    UpdateWindowSize(w, h);
    UpdateFramebufferSize(w, h);

    // Runs after the size updates, since each depth image takes the current swapchain extent.
    if (backEnd == 0) CreateFrameResources();
    if (layoutManager) layoutManager->Init(frameResources.size());
    return true;
}

void PipelineManager::CreateDepthImage(FrameResourcesData& frame)
{
    // The depth image matches the swapchain extent, so OnWindowSizeChanged rebuilds it whenever
    // the swapchain is rebuilt.
    const vk::Extent2D& extent = GetSwapChain().extent;
    frame.depthImage =
        CreateImage(extent.width, extent.height, vk::Format::eD16Unorm,
                    vk::ImageUsageFlagBits::eDepthStencilAttachment | vk::ImageUsageFlagBits::eTransferDst,
                    vk::MemoryPropertyFlagBits::eDeviceLocal, vk::ImageAspectFlagBits::eDepth, 2,
                    vk::ImageTiling::eOptimal, 1, vk::SampleCountFlagBits::e1);
}

void PipelineManager::CreateFrameResources()
{
    // The DirectX back end keeps no Vulkan frame slots.
    if (backEnd != 0) return;
    printf("--- PipelineManager::CreateFrameResources     Creating %zu Frame Resources\n",
           frameResources.size());
    fflush(stdout);
    for (auto& slot : frameResources)
    {
        // Assigning a new object frees the FrameResourcesData the slot held before.
        slot = std::make_unique<FrameResourcesData>();
        slot->imageAvailable = CreateSemaphore(vk::SemaphoreType::eBinary, 0);
        slot->renderFinished = CreateSemaphore(vk::SemaphoreType::eBinary, 0);
        // Created signalled, so the first StartFrame wait on each slot returns at once.
        slot->fence = CreateFence(true);
        slot->commandPool = CreateCommandPool(
            GetGraphicsQueue().familyIndex,
            vk::CommandPoolCreateFlagBits::eTransient | vk::CommandPoolCreateFlagBits::eResetCommandBuffer);
        slot->commandBuffers =
            AllocateCommandBuffers(slot->commandPool.get(), vk::CommandBufferLevel::ePrimary, 1);
        CreateDepthImage(*slot);
    }
}

void PipelineManager::UpdateUIInputs()
{
    UILib::UIInputUpdate();
    if (inputState.KeyState == UILib::InputPressed && inputState.Ctrl &&
        (inputState.Key == UILib::KeyC || inputState.Key == UILib::KeyX) && layoutManager)
        layoutManager->ClearClipboard();
}

void PipelineManager::RenderPipelines()
{
    // Messages and the timed-poll check run even while rendering is paused.
    CheckThreadPoolMessages();
    StopExpiredTimedPoll();
    if (renderPaused) return;

    UpdateUIInputs();
    if (layoutManager) layoutManager->PreRenderSetup();

    float s = appData->uiScale;
    displayState.UIScale = ImVec2(s, s);
    // A 1000x600 window at scale 1.5 gives a 1500x900 display size.
    displayState.DisplaySize = ImVec2(displayState.WindowSize.x * s, displayState.WindowSize.y * s);
    appData->displaySize = displayState.DisplaySize;
    // Only a change of scale makes the layout recompute its dimensions.
    if (!(s == lastScale))
    {
        lastScale = s;
        if (layoutManager) layoutManager->UpdateCurrentDim();
    }

    // Without a swapchain (a minimised window) there is nothing to draw into, and without a
    // layout nothing would signal the presentation.
    if (backEnd == 0 && layoutManager && !frameResources.empty() && GetSwapChain().handle)
    {
        // The cursor is filled once and later only advanced; with frameIndex 0 here, the first
        // StartFrame moves to slot 1.
        if (!currentFrameFilled)
        {
            currentFrame.frameIndex = 0;
            currentFrame.frameCount = uint32_t(frameResources.size());
            currentFrame.frame = frameResources[0].get();
            currentFrame.swapChain = &GetSwapChain();
            currentFrameFilled = true;
        }
        // The UI pipeline acquires an image only when the frame shows something new.
        StartFrame(currentFrame);
        // Cleared after StartFrame, so only an AcquireImage call made during Render can set it.
        currentFrame.acquired = false;
        layoutManager->Render(currentFrame);
        // A frame that acquired nothing presents nothing, and its fence stays signalled for the
        // next wait.
        if (currentFrame.acquired) FinishFrame(currentFrame);
    }

    if (layoutManager) layoutManager->PostRenderSetup();
}

void PipelineManager::StartFrame(CurrentFrameData& frame)
{
    // Round-robin over the slots: with 3 slots the indices run 1, 2, 0, 1.
    frame.frameIndex = (frame.frameIndex + 1) % frame.frameCount;
    frame.frame = frameResources[frame.frameIndex].get();
    // The slot's last submission must finish before its resources are reused; kFenceTimeoutNs
    // bounds the wait.
    vk::Result result = GetDevice().waitForFences(1, &frame.frame->fence.get(), VK_FALSE, kFenceTimeoutNs);
    if (result == vk::Result::eTimeout) throw std::runtime_error("Waiting for a fence takes too long!");
    if (result != vk::Result::eSuccess) vk::resultCheck(result, "vk::Device::waitForFences");
    // The fence is reset only once an image is acquired, so a skipped frame leaves it signalled.
}

bool PipelineManager::AcquireImage(CurrentFrameData& frame)
{
    uint32_t index = 0;
    // Waits up to three seconds for an image.
    vk::Result result = GetDevice().acquireNextImageKHR(GetSwapChain().handle.get(), 3'000'000'000ull,
                                                        frame.frame->imageAvailable.get(), nullptr, &index);
    // An out-of-date swapchain is rebuilt at once; the frame gets no image and its fence is left
    // unreset.
    if (result == vk::Result::eErrorOutOfDateKHR)
    {
        OnWindowSizeChanged();
        return false;
    }
    // Suboptimal still delivers a usable image, so it is accepted.
    if (result != vk::Result::eSuccess && result != vk::Result::eSuboptimalKHR)
        throw std::runtime_error("Could not acquire swapchain image!");
    frame.imageIndex = index;
    frame.acquired = true;
    // Reset only once the image is secured, so an early return above never leaves a reset fence
    // that no submission will signal, which would stall the next StartFrame.
    result = GetDevice().resetFences(1, &frame.frame->fence.get());
    if (result != vk::Result::eSuccess) vk::resultCheck(result, "vk::Device::resetFences");
    return true;
}

bool PipelineManager::FrameForced() const
{
    return inputState.Refresh || swapchainRebuilt || TimedPollRemaining() > 0;
}

void PipelineManager::ViewSwitched()
{
    ++viewSwitches;
    // Asks for one more frame so the new view is drawn right away.
    QueueForwardFrames(1);
}

bool PipelineManager::FrameSuperseded(uint64_t before) const
{
    return viewSwitches != before && !inputState.Refresh && !swapchainRebuilt;
}

void PipelineManager::FinishFrame(CurrentFrameData& frame)
{
    vk::SwapchainKHR swapchain = GetSwapChain().handle.get();
    vk::Semaphore wait = frame.frame->renderFinished.get();
    vk::PresentInfoKHR info(1, &wait, 1, &swapchain, &frame.imageIndex);
    vk::Result result = GetPresentQueue().queue.presentKHR(&info);
    // Counted before the result is checked, so an out-of-date present still counts.
    ++framesPresented;
    // Out-of-date on present rebuilds the swapchain, and the frame is not shown.
    if (result == vk::Result::eErrorOutOfDateKHR)
    {
        OnWindowSizeChanged();
        return;
    }
    if (result != vk::Result::eSuccess && result != vk::Result::eSuboptimalKHR)
        throw std::runtime_error("Could not present swapchain image!");
}

void PipelineManager::OnWindowSizeChanged_Pre()
{
    if (layoutManager) layoutManager->OnWindowSizeChanged_Pre();
}

void PipelineManager::OnWindowSizeChanged_Post()
{
    if (layoutManager) layoutManager->OnWindowSizeChanged_Post();
}

void PipelineManager::OnWindowSizeChanged()
{
    OnWindowSizeChanged_Pre();
    // Stays true until FramePresented, so the next frame is forced to reach the screen.
    swapchainRebuilt = true;
    if (backEnd == 0)
    {
        VulkanBase::SyncWindowSizeChange();
        const SwapChainParameters& swapChain = GetSwapChain();
        // A minimised window leaves no swapchain handle; depth images and layouts wait for the
        // next size change.
        if (swapChain.handle)
        {
            vk::ImageSubresourceRange depthRange(vk::ImageAspectFlagBits::eDepth, 0, 1, 0, 1);
            for (auto& slot : frameResources)
            {
                if (!slot) continue;
                // Recreated at the new extent, then moved from Undefined to the depth-attachment
                // layout so the first render pass finds it ready.
                CreateDepthImage(*slot);
                SetImageMemoryBarrier(slot->depthImage.image.get(), depthRange, vk::ImageLayout::eUndefined,
                                      {}, vk::PipelineStageFlagBits::eTopOfPipe,
                                      vk::ImageLayout::eDepthStencilAttachmentOptimal,
                                      vk::AccessFlagBits::eDepthStencilAttachmentWrite,
                                      vk::PipelineStageFlagBits::eEarlyFragmentTests);
            }
            vk::ImageSubresourceRange colorRange(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1);
            // New swapchain images start Undefined; each is moved to the present layout up front.
            for (vk::Image image : swapChain.images)
                SetImageMemoryBarrier(image, colorRange, vk::ImageLayout::eUndefined, {},
                                      vk::PipelineStageFlagBits::eTopOfPipe, vk::ImageLayout::ePresentSrcKHR,
                                      vk::AccessFlagBits::eMemoryRead,
                                      vk::PipelineStageFlagBits::eBottomOfPipe);
        }
    }
    else if (backEnd == 1)
    {
        DXBase::SyncWindowSizeChange();
    }
    else
    {
        // An unknown back end does nothing, not even the post-resize step.
        return;
    }
    // The layout's post-resize step runs only while the window is marked ready.
    if (WindowBase::ready) OnWindowSizeChanged_Post();
}

}  // namespace AppCore
