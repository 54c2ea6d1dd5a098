// One frame of the UI pipeline: each pane draws with the UI library, then its draw data is
// recorded, submitted and waited for before the next pane draws into the same buffers.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/c_PipelineManager.h"
#include "engine/c_TUI_PipelineBase.h"

namespace AppCore
{

namespace
{

// Each range covers one mip level and one array layer, starting at level 0 and layer 0.
const vk::ImageSubresourceRange kColorRange(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1);
const vk::ImageSubresourceRange kDepthRange(vk::ImageAspectFlagBits::eDepth, 0, 1, 0, 1);

// The render pass loads both attachments and the pipeline writes them: each barrier before it
// makes the clears visible to those accesses.
const vk::PipelineStageFlags kColorStage = vk::PipelineStageFlagBits::eColorAttachmentOutput;
const vk::AccessFlags kColorAccess =
    vk::AccessFlagBits::eColorAttachmentRead | vk::AccessFlagBits::eColorAttachmentWrite;
const vk::PipelineStageFlags kDepthStage =
    vk::PipelineStageFlagBits::eEarlyFragmentTests | vk::PipelineStageFlagBits::eLateFragmentTests;
const vk::AccessFlags kDepthAccess =
    vk::AccessFlagBits::eDepthStencilAttachmentRead | vk::AccessFlagBits::eDepthStencilAttachmentWrite;

// Clears the acquired swapchain image to opaque white for the frame's colour attachment. The
// submission waits for the acquisition at the transfer stage, where this chain starts.
void RecordWhiteClear(const VkPipelineBase& vulkan, vk::CommandBuffer& commandBuffer, vk::Image image)
{
    const auto transfer = vk::PipelineStageFlagBits::eTransfer;
    const auto transferWrite = vk::AccessFlagBits::eTransferWrite;
    // Leaving the undefined layout discards the image's old contents, which does no harm because
    // the clear overwrites the whole range. The source stage is transfer, the stage at which the
    // first submission waits, so the transition follows the acquisition.
    vulkan.InsertImageMemoryBarrier(commandBuffer, image, kColorRange, vk::ImageLayout::eUndefined, {},
                                    transfer, vk::ImageLayout::eTransferDstOptimal, transferWrite, transfer);
    commandBuffer.clearColorImage(image, vk::ImageLayout::eTransferDstOptimal,
                                  vk::ClearColorValue(std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}),
                                  kColorRange);
    // Hands the cleared image to the render pass in the layout its colour attachment expects, with
    // the clear's write visible to the pass's load and blending.
    vulkan.InsertImageMemoryBarrier(commandBuffer, image, kColorRange, vk::ImageLayout::eTransferDstOptimal,
                                    transferWrite, transfer, vk::ImageLayout::eColorAttachmentOptimal,
                                    kColorAccess, kColorStage);
}

// Keeps the window's ready flag false while panes draw, and true again however drawing ends.
struct NotReadyWhileDrawing
{
    bool& ready;
    explicit NotReadyWhileDrawing(bool& flag) : ready(flag) { ready = false; }
    // The destructor also runs when DrawPane throws, so an exception never leaves the flag stuck
    // at false.
    ~NotReadyWhileDrawing() { ready = true; }
};

}  // namespace

// Example with a 200x100 framebuffer and clip (-5, 10.7, 300.4, 50): clamping gives 0, 10.7, 200
// and 50; the offset truncates to (0, 10) and the extent becomes 200 by 40. A clip lying wholly
// left of the framebuffer gives x0 = x1 = 0 and a width of 0.
vk::Rect2D ClampScissor(const ImVec4& clip, vk::Extent2D framebuffer)
{
    float x0 = std::clamp(clip.x, 0.0f, float(framebuffer.width));
    float y0 = std::clamp(clip.y, 0.0f, float(framebuffer.height));
    float x1 = std::clamp(clip.z, 0.0f, float(framebuffer.width));
    float y1 = std::clamp(clip.w, 0.0f, float(framebuffer.height));
    vk::Rect2D r;
    r.offset = vk::Offset2D(int32_t(x0), int32_t(y0));
    // The extent is measured from the truncated offset, so the fraction dropped from the offset is
    // added back to the size. The comparison keeps an empty or inverted clip from underflowing the
    // unsigned extent.
    r.extent = vk::Extent2D(x1 > x0 ? uint32_t(x1 - float(r.offset.x)) : 0u,
                            y1 > y0 ? uint32_t(y1 - float(r.offset.y)) : 0u);
    // Keeps offset plus extent inside the framebuffer on each axis, whatever the float conversions
    // rounded to.
    r.extent.width = std::min(r.extent.width, framebuffer.width - uint32_t(r.offset.x));
    r.extent.height = std::min(r.extent.height, framebuffer.height - uint32_t(r.offset.y));
    return r;
}

void TUI_PipelineBase::WaitForFrameFence(CurrentFrameData& frame)
{
    // The fence must have been reset before the submission it guards, or this wait returns at once
    // on the earlier signal. Any failure other than a timeout is left to resultCheck, which throws
    // on anything but success.
    vk::Result result = pipelineManager->GetDevice().waitForFences(1, &frame.frame->fence.get(), VK_FALSE,
                                                                   PipelineManager::kFenceTimeoutNs);
    if (result == vk::Result::eTimeout) throw std::runtime_error("Waiting for a fence takes too long!");
    vk::resultCheck(result, "vk::Device::waitForFences");
}

void TUI_PipelineBase::PaneDrawData::TakeFrom(const ImDrawData* data)
{
    vertices.clear();
    indices.clear();
    commands.clear();
    // Null or empty draw data leaves all three vectors empty; DrawFrameData then draws nothing,
    // but the render pass is still recorded.
    if (!data || data->TotalVtxCount == 0 || data->TotalIdxCount == 0) return;
    vertices.reserve(size_t(data->TotalVtxCount));
    indices.reserve(size_t(data->TotalIdxCount));
    for (int n = 0; n < data->CmdListsCount; ++n)
    {
        const ImDrawList* list = data->CmdLists[n];
        // The library's indices are relative to their own list, so lists are appended unchanged
        // and each command records where its list's vertices start. Example: with lists of 40 and
        // 25 vertices, the second list's commands get vertexOffset 40.
        const int32_t vertexOffset = int32_t(vertices.size());
        vertices.insert(vertices.end(), list->VtxBuffer.begin(), list->VtxBuffer.end());
        indices.insert(indices.end(), list->IdxBuffer.begin(), list->IdxBuffer.end());
        // Commands are stored in list order, which DrawFrameData relies on when it sums element
        // counts into index offsets.
        for (const ImDrawCmd& cmd : list->CmdBuffer)
            commands.push_back({cmd.ClipRect, cmd.ElemCount, vertexOffset});
    }
}

template <typename T>
static bool SameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    // Two frames count as equal only if their bytes are identical. The empty check keeps memcmp
    // from ever receiving the data pointers of empty vectors.
    return a.size() == b.size() && (a.empty() || memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool TUI_PipelineBase::PaneDrawData::operator==(const PaneDrawData& other) const
{
    return SameBytes(vertices, other.vertices) && SameBytes(indices, other.indices) &&
           SameBytes(commands, other.commands);
}

void TUI_PipelineBase::Render(CurrentFrameData& frame, vk::CommandBuffer& commandBuffer,
                              std::vector<TUI_PaneInterface*> panes)
{
    const uint64_t switches = pipelineManager->viewSwitches;
    DrawPanes(panes);
    // A frame that would show exactly what is on screen is neither recorded nor presented, and
    // neither is one whose view a pane switched while it drew.
    const bool unchanged = SameAsPresented() && !pipelineManager->FrameForced();
    const bool superseded = pipelineManager->FrameSuperseded(switches);
    // Short-circuiting means an image is acquired only for a frame that will be presented; a
    // skipped frame takes no swapchain image.
    if (!unchanged && !superseded && pipelineManager->AcquireImage(frame))
    {
        PresentPanes(frame, commandBuffer);
        // Swapping hands the old presented buffers back to paneDraws, where DrawPanes resizes them
        // and TakeFrom clears them before reuse.
        presentedDraws.swap(paneDraws);
        presentedImages = uiContext->FrameImages;
        presentedPixels = uiContext->FramePixels;
        pipelineManager->FramePresented();
    }
    UILib::UIClearFrame();
}

void TUI_PipelineBase::DrawPanes(const std::vector<TUI_PaneInterface*>& panes)
{
    paneDraws.resize(panes.size());
    for (size_t i = 0; i < panes.size(); ++i)
    {
        {
            // Each pane gets its own library frame (NewFrame, its window, UIRender), so each
            // pane's draw data is captured separately. The guard's scope ends before UIRender, so
            // ready is true again while the draw data is built.
            NotReadyWhileDrawing guard(pipelineManager->WindowBase::ready);
            ImGuiIO& io = ImGui::GetIO();
            // The library's NewFrame needs a positive time step; a zero or negative one is
            // replaced with a sixtieth of a second.
            if (io.DeltaTime <= 0.0f) io.DeltaTime = 1.0f / 60.0f;
            ImGui::NewFrame();
            // Each pane starts a new library frame, so a widget active in one pane is not
            // submitted during the other panes' frames. Keeping its ID alive stops the library
            // from deactivating it, so a drag survives across panes.
            ImGui::KeepAliveID(ImGui::GetActiveID());
            panes[i]->DrawPane();
        }
        UILib::UIRender(false);
        paneDraws[i].TakeFrom(ImGui::GetDrawData());
    }
}

bool TUI_PipelineBase::SameAsPresented() const
{
    // Queued atlas uploads count as a change, so that UploadAtlas gets to run. Otherwise, equal
    // draw data, image names and decoded pixel objects mean the screen already shows this frame.
    return paneDraws.size() == presentedDraws.size() && paneDraws == presentedDraws &&
           uiContext->FrameImages == presentedImages && uiContext->FramePixels == presentedPixels &&
           uiContext->Atlas.Uploads.empty();
}

void TUI_PipelineBase::PresentPanes(CurrentFrameData& frame, vk::CommandBuffer& commandBuffer)
{
    // Set so that the first pane's recording clears the image and its submission waits on the
    // acquisition; SubmitCommandBuffer sets it back to false.
    firstSubmission = true;
    const SwapChainParameters& swapChain = *frame.swapChain;
    frame.frame->framebuffer = pipelineManager->CreateFramebuffer(
        {swapChain.imageViews[frame.imageIndex].get(), frame.frame->depthImage.view.get()}, swapChain.extent,
        renderPass.get());
    // The swapchain image is moved out of its undefined layout inside the first command buffer,
    // behind the acquisition semaphore; the depth image belongs to this slot alone.
    pipelineManager->SetImageMemoryBarrier(
        frame.frame->depthImage.image.get(), kDepthRange, vk::ImageLayout::eUndefined, {},
        vk::PipelineStageFlagBits::eTopOfPipe, vk::ImageLayout::eDepthStencilAttachmentOptimal,
        vk::AccessFlagBits::eDepthStencilAttachmentWrite, vk::PipelineStageFlagBits::eEarlyFragmentTests);
    const vk::Device& device = pipelineManager->GetDevice();
    CompareTextures();
    UploadAtlas();

    for (const PaneDrawData& pane : paneDraws)
    {
        // Every pane is recorded into the same command buffer and the same slot's vertex and index
        // buffers, so each submission must finish before the next pane overwrites them. Resetting
        // the fence first makes the wait see this submission's signal.
        UpdateDescriptorSet(int(frame.frameIndex));
        vk::resultCheck(device.resetFences(1, &frame.frame->fence.get()), "vk::Device::resetFences");
        RecordCommandBuffer(frame, commandBuffer, pane);
        SubmitCommandBuffer(frame, commandBuffer);
        WaitForFrameFence(frame);
    }

    // Stays true only when paneDraws is empty, because any pane's submission clears it.
    if (firstSubmission)
    {
        // No pane drew: the image still gets its white background behind the acquisition wait.
        vk::resultCheck(device.resetFences(1, &frame.frame->fence.get()), "vk::Device::resetFences");
        ClearFrameImage(frame, commandBuffer);
        SubmitCommandBuffer(frame, commandBuffer);
        WaitForFrameFence(frame);
    }
    // The move to presentation waits for the panes' colour writes, and comes before the closing
    // submission, so that the semaphore the presentation waits on follows it.
    pipelineManager->SetImageMemoryBarrier(
        swapChain.images[frame.imageIndex], kColorRange, vk::ImageLayout::eColorAttachmentOptimal,
        vk::AccessFlagBits::eColorAttachmentWrite, kColorStage, vk::ImageLayout::ePresentSrcKHR,
        vk::AccessFlagBits::eMemoryRead, vk::PipelineStageFlagBits::eBottomOfPipe);
    vk::resultCheck(device.resetFences(1, &frame.frame->fence.get()), "vk::Device::resetFences");
    // A null command buffer makes SubmitCommandBuffer submit no work and signal renderFinished
    // instead, so that semaphore follows the barrier above and every pane submission. This last
    // submission is not waited for here.
    vk::CommandBuffer closing;
    SubmitCommandBuffer(frame, closing);
}

void TUI_PipelineBase::ClearFrameImage(CurrentFrameData& frame, vk::CommandBuffer& commandBuffer)
{
    commandBuffer.begin(vk::CommandBufferBeginInfo(vk::CommandBufferUsageFlagBits::eOneTimeSubmit));
    RecordWhiteClear(*pipelineManager, commandBuffer, frame.swapChain->images[frame.imageIndex]);
    commandBuffer.end();
}

void TUI_PipelineBase::RecordCommandBuffer(CurrentFrameData& frame, vk::CommandBuffer& commandBuffer,
                                           const PaneDrawData& pane)
{
    commandBuffer.begin(vk::CommandBufferBeginInfo(vk::CommandBufferUsageFlagBits::eOneTimeSubmit));
    const auto transfer = vk::PipelineStageFlagBits::eTransfer;
    const auto transferWrite = vk::AccessFlagBits::eTransferWrite;
    // Only the first pane's recording clears; because the render pass loads both attachments,
    // later panes draw over the earlier panes' pixels.
    if (firstSubmission)
    {
        RecordWhiteClear(*pipelineManager, commandBuffer, frame.swapChain->images[frame.imageIndex]);
        vk::Image depth = frame.frame->depthImage.image.get();
        pipelineManager->InsertImageMemoryBarrier(
            commandBuffer, depth, kDepthRange, vk::ImageLayout::eDepthStencilAttachmentOptimal, {},
            vk::PipelineStageFlagBits::eTopOfPipe, vk::ImageLayout::eTransferDstOptimal, transferWrite,
            transfer);
        commandBuffer.clearDepthStencilImage(depth, vk::ImageLayout::eTransferDstOptimal,
                                             vk::ClearDepthStencilValue(1.0f, 0), kDepthRange);
        pipelineManager->InsertImageMemoryBarrier(
            commandBuffer, depth, kDepthRange, vk::ImageLayout::eTransferDstOptimal, transferWrite, transfer,
            vk::ImageLayout::eDepthStencilAttachmentOptimal, kDepthAccess, kDepthStage);
    }

    // Never render outside the framebuffer, whatever the window reported meanwhile.
    const ImVec2 fb = pipelineManager->GetDisplayState()->FramebufferSize;
    const vk::Extent2D& image = frame.swapChain->extent;
    // Negative sizes become zero before the unsigned conversion. Example: a framebuffer size of
    // (1920.6, -3) on a 1600x900 image gives a render area of 1600 by 0.
    renderExtent = vk::Extent2D(std::min(uint32_t(std::max(fb.x, 0.0f)), image.width),
                                std::min(uint32_t(std::max(fb.y, 0.0f)), image.height));
    vk::RenderPassBeginInfo begin(renderPass.get(), frame.frame->framebuffer.get(),
                                  vk::Rect2D(vk::Offset2D(0, 0), renderExtent), 0, nullptr);
    commandBuffer.beginRenderPass(begin, vk::SubpassContents::eInline);
    commandBuffer.bindPipeline(vk::PipelineBindPoint::eGraphics, pipeline.get());
    vk::DescriptorSet set = descriptorSet.sets[frame.frameIndex].get();
    commandBuffer.bindDescriptorSets(vk::PipelineBindPoint::eGraphics, pipelineLayout.get(), 0, 1, &set, 0,
                                     nullptr);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Vulkan requires a viewport at least one pixel wide and high, so each side is raised to 1 if
    // needed; scissors then keep drawing inside the render area.
    commandBuffer.setViewport(
        0, vk::Viewport(0.0f, 0.0f, std::max(display.x, 1.0f), std::max(display.y, 1.0f), 0.0f, 1.0f));
    DrawFrameData(commandBuffer, drawResources[frame.frameIndex], pane);
    commandBuffer.endRenderPass();
    commandBuffer.end();
}

void TUI_PipelineBase::SubmitCommandBuffer(CurrentFrameData& frame, vk::CommandBuffer& commandBuffer)
{
    vk::SubmitInfo info;
    vk::Semaphore wait = frame.frame->imageAvailable.get();
    const vk::PipelineStageFlags waitStage =
        vk::PipelineStageFlagBits::eTransfer | vk::PipelineStageFlagBits::eColorAttachmentOutput;
    if (firstSubmission)
    {
        firstSubmission = false;
        // Only the first submission waits on imageAvailable; the fence waits in PresentPanes
        // already put each later submission behind it.
        info.setWaitSemaphoreCount(1).setPWaitSemaphores(&wait).setPWaitDstStageMask(&waitStage);
    }
    vk::Semaphore signal = frame.frame->renderFinished.get();
    // A submission carries either a command buffer or the signal, never both. Only the closing,
    // empty submission signals renderFinished, and only if that semaphore exists.
    if (commandBuffer)
    {
        info.setCommandBufferCount(1).setPCommandBuffers(&commandBuffer);
    }
    else if (signal)
    {
        info.setSignalSemaphoreCount(1).setPSignalSemaphores(&signal);
    }
    pipelineManager->GetGraphicsQueue().queue.submit(info, frame.frame->fence.get());
}

void TUI_PipelineBase::DrawFrameData(vk::CommandBuffer& commandBuffer, DrawResourcesData& res,
                                     const PaneDrawData& pane)
{
    if (pane.vertices.empty() || pane.indices.empty()) return;

    const vk::Device& device = pipelineManager->GetDevice();
    const vk::DeviceSize atom = pipelineManager->GetVulkanParameters().limits.nonCoherentAtomSize;
    // Keeps a buffer that is already large enough; otherwise it is replaced by a host-visible
    // buffer of exactly the needed size, mapped with its size rounded up to the non-coherent atom.
    // Buffers therefore only grow.
    auto grow = [&](ch_Buffer& buffer, void*& mapped, size_t bytes, vk::BufferUsageFlags usage)
    {
        if (buffer.buffer && buffer.size >= bytes) return;
        mapped = nullptr;
        buffer =
            pipelineManager->CreateBuffer(bytes, usage, vk::MemoryPropertyFlagBits::eHostVisible, {}, {});
        mapped = MapMemory(device, buffer.memory.get(), 0, RoundUpToAtom(bytes, atom));
    };
    const size_t vertexBytes = pane.vertices.size() * sizeof(UIVertex);
    const size_t indexBytes = pane.indices.size() * sizeof(ImDrawIdx);
    grow(res.vertexBuffer, res.vertexData, vertexBytes, vk::BufferUsageFlagBits::eVertexBuffer);
    grow(res.indexBuffer, res.indexData, indexBytes, vk::BufferUsageFlagBits::eIndexBuffer);
    memcpy(res.vertexData, pane.vertices.data(), vertexBytes);
    memcpy(res.indexData, pane.indices.data(), indexBytes);
    std::array<vk::MappedMemoryRange, 2> ranges = {
        vk::MappedMemoryRange(res.vertexBuffer.memory.get(), 0, VK_WHOLE_SIZE),
        vk::MappedMemoryRange(res.indexBuffer.memory.get(), 0, VK_WHOLE_SIZE)};
    // The memory is requested host-visible but not host-coherent, so the writes are flushed
    // explicitly before the GPU reads them.
    device.flushMappedMemoryRanges(ranges);

    vk::DeviceSize offset = 0;
    commandBuffer.bindVertexBuffers(0, 1, &res.vertexBuffer.buffer.get(), &offset);
    commandBuffer.bindIndexBuffer(res.indexBuffer.buffer.get(), 0, vk::IndexType::eUint32);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Maps pixels to clip space. Example: on an 800-pixel-wide display, x = 400 gives 400 * 2 /
    // 800 - 1 = 0, and x = 800 gives 1.
    UIPushConstants push = {{2.0f / display.x, 2.0f / display.y}, {-1.0f, -1.0f}, int32_t(textureSlotCount)};
    commandBuffer.pushConstants(pipelineLayout.get(), vk::ShaderStageFlagBits::eVertex, 0, sizeof(push),
                                &push);

    // Offsets accumulate over every command, skipped ones included, so each command starts at its
    // own indices. Example: commands of 6, 0 and 12 elements start at 0, 6 and 6.
    uint32_t indexOffset = 0;
    for (const PaneDrawData::Command& cmd : pane.commands)
    {
        vk::Rect2D scissor = ClampScissor(cmd.clip, renderExtent);
        if (scissor.extent.width > 0 && scissor.extent.height > 0 && cmd.elemCount > 0)
        {
            commandBuffer.setScissor(0, scissor);
            commandBuffer.drawIndexed(cmd.elemCount, 1, indexOffset, cmd.vertexOffset, 0);
        }
        indexOffset += cmd.elemCount;
    }
}

// Draws every pane within one library frame and renders nothing; no draw data is taken, recorded
// or submitted here.
void TUI_PipelineBase::DrawAllPanes(std::vector<TUI_PaneInterface*> panes)
{
    NotReadyWhileDrawing guard(pipelineManager->WindowBase::ready);
    ImGui::NewFrame();
    for (TUI_PaneInterface* pane : panes) pane->DrawPane();
}

}  // namespace AppCore
