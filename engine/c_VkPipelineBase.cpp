/*
 * Builds Vulkan objects on the device inherited from VulkanBase and returns each as a unique
 * handle, so its lifetime follows the caller's variable. Shader modules are read from disk and
 * rejected early unless they are word-aligned SPIR-V. Semaphores can be binary or timeline;
 * timeline ones work only when CreateDevice has switched that feature on. OneTimeSubmit chains the
 * pool, buffer and fence factories into one blocking submission. Every factory here dereferences
 * the device, so it is valid only after InitPipelines has succeeded.
 */
#include "engine/c_VkPipelineBase.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "engine/c_EngineState.h"
#include "foundation/FileEngine.h"

namespace AppCore
{

VkPipelineBase::VkPipelineBase(bool& readyFlag) : VulkanBase(readyFlag) {}

// Waits for the GPU before clearing the frame records, so none of their objects is destroyed while
// still in use. This derived destructor finishes before ~VulkanBase resets the device those
// objects came from.
VkPipelineBase::~VkPipelineBase()
{
    WaitDeviceIdle();
    frameResources.clear();
}

// Returns InitVulkan's result unchanged; because it is virtual, a derived class can wrap its own
// setup around it.
bool VkPipelineBase::InitPipelines(WindowParameters window) { return InitVulkan(window); }

vk::UniqueShaderModule VkPipelineBase::CreateShaderModule(const char* path) const
{
    FileEngine file(EngineState().useMemoryMap);
    if (!file.OpenFile(path, "r", false))
    {
        printf("Failed to open file: %s\n", path);
        fflush(stdout);
        // The empty return is a null handle, so callers must test the result before using it.
        return {};
    }
    // The byte size comes from whichever view FileEngine opened, memory-mapped or plain.
    size_t size = file.useMemoryMap ? file.mmFile.viewSize : file.basicFile.viewSize;
    // A module must be whole 32-bit words starting with the SPIR-V magic number; anything else
    // would be undefined behaviour in the driver.
    uint32_t magic = 0;
    // The first word is copied only when at least 20 bytes exist, so the copy never runs past the
    // data; 20 bytes is the five-word SPIR-V header.
    if (size >= 20) std::memcpy(&magic, file.data, 4);
    if (size < 20 || size % 4 != 0 || magic != 0x07230203u)
    {
        printf("Invalid SPIR-V file: %s\n", path);
        fflush(stdout);
        return {};
    }
    // codeSize is in bytes; for example, a 1024-byte file is read as 256 words. file stays alive
    // until after the create call, so the code pointer stays valid throughout it.
    vk::ShaderModuleCreateInfo info({}, size, reinterpret_cast<const uint32_t*>(file.data));
    return device->createShaderModuleUnique(info);
}

vk::UniqueFramebuffer VkPipelineBase::CreateFramebuffer(const std::vector<vk::ImageView>& views,
                                                        vk::Extent2D extent, vk::RenderPass renderPass) const
{
    vk::FramebufferCreateInfo info({}, renderPass, views, extent.width, extent.height, 1);
    return device->createFramebufferUnique(info);
}

vk::UniqueRenderPass VkPipelineBase::CreateRenderPass(
    const std::vector<vk::AttachmentDescription>& attachments,
    const std::vector<vk::SubpassDescription>& subpasses,
    const std::vector<vk::SubpassDependency>& dependencies) const
{
    vk::RenderPassCreateInfo info({}, attachments, subpasses, dependencies);
    return device->createRenderPassUnique(info);
}

vk::UniquePipelineLayout VkPipelineBase::CreatePipelineLayout(
    const std::vector<vk::DescriptorSetLayout>& layouts,
    const std::vector<vk::PushConstantRange>& ranges) const
{
    vk::PipelineLayoutCreateInfo info({}, layouts, ranges);
    return device->createPipelineLayoutUnique(info);
}

vk::UniqueSemaphore VkPipelineBase::CreateSemaphore(vk::SemaphoreType type, uint64_t initialValue) const
{
    if (type == vk::SemaphoreType::eBinary) return device->createSemaphoreUnique(vk::SemaphoreCreateInfo());
    // Timeline semaphores need a 1.2 device and the feature that CreateDevice enables only when
    // the GPU offers it. Otherwise this throws instead of creating an invalid object; initialValue
    // only matters on this path.
    if (!IsVulkan12() || !TimelineSemaphoresEnabled())
        throw std::runtime_error(
            "Timeline semaphore used on a Vulkan device version that does not support it");
    // The chain links SemaphoreTypeCreateInfo through the pNext of the create info passed below.
    vk::StructureChain<vk::SemaphoreCreateInfo, vk::SemaphoreTypeCreateInfo> chain(
        {}, vk::SemaphoreTypeCreateInfo(vk::SemaphoreType::eTimeline, initialValue));
    return device->createSemaphoreUnique(chain.get<vk::SemaphoreCreateInfo>());
}

vk::UniqueFence VkPipelineBase::CreateFence(bool signaled) const
{
    // A signaled fence lets the first wait on it return at once.
    return device->createFenceUnique(
        vk::FenceCreateInfo(signaled ? vk::FenceCreateFlagBits::eSignaled : vk::FenceCreateFlags()));
}

vk::UniqueCommandPool VkPipelineBase::CreateCommandPool(uint32_t queueFamilyIndex,
                                                        vk::CommandPoolCreateFlags flags) const
{
    return device->createCommandPoolUnique(vk::CommandPoolCreateInfo(flags, queueFamilyIndex));
}

std::vector<vk::UniqueCommandBuffer> VkPipelineBase::AllocateCommandBuffers(vk::CommandPool pool,
                                                                            vk::CommandBufferLevel level,
                                                                            uint32_t count) const
{
    // Each unique buffer frees itself back to pool, so the pool must outlive every buffer
    // returned.
    return device->allocateCommandBuffersUnique(vk::CommandBufferAllocateInfo(pool, level, count));
}

vk::UniqueQueryPool VkPipelineBase::CreateQueryPool(vk::QueryType type, uint32_t count,
                                                    vk::QueryPipelineStatisticFlags statistics)
{
    return device->createQueryPoolUnique(vk::QueryPoolCreateInfo({}, type, count, statistics));
}

void VkPipelineBase::SignalSemaphore(vk::Semaphore* semaphore, uint64_t value)
{
    // Host-side signal of a timeline semaphore; Vulkan requires value to exceed the current
    // counter.
    device->signalSemaphore(vk::SemaphoreSignalInfo(*semaphore, value));
}

void VkPipelineBase::WaitSemaphore(vk::Semaphore* semaphore, uint64_t value)
{
    // The semaphore pointer and &value serve as one-element arrays for the wait.
    vk::SemaphoreWaitInfo info({}, 1, semaphore, &value);
    (void)device->waitSemaphores(info, UINT64_MAX);  // success and time-out both return
}

uint64_t VkPipelineBase::GetSemaphore(vk::Semaphore* semaphore)
{
    // The call's result is discarded, so a failed query reads as 0.
    uint64_t value = 0;
    (void)VULKAN_HPP_DEFAULT_DISPATCHER.vkGetSemaphoreCounterValue(
        static_cast<VkDevice>(device.get()), static_cast<VkSemaphore>(*semaphore), &value);
    return value;
}

void VkPipelineBase::OneTimeSubmit(QueueParameters queue,
                                   const std::function<void(vk::CommandBuffer)>& record) const
{
    // pool is declared before buffers, so on return the buffer is freed before its transient pool
    // is destroyed.
    vk::UniqueCommandPool pool =
        CreateCommandPool(queue.familyIndex, vk::CommandPoolCreateFlagBits::eTransient);
    std::vector<vk::UniqueCommandBuffer> buffers =
        AllocateCommandBuffers(pool.get(), vk::CommandBufferLevel::ePrimary, 1);
    vk::CommandBuffer cb = buffers[0].get();
    cb.begin(vk::CommandBufferBeginInfo(vk::CommandBufferUsageFlagBits::eOneTimeSubmit));
    record(cb);
    cb.end();
    // Created unsignaled, so the wait below ends only once this submission completes.
    vk::UniqueFence fence = CreateFence(false);
    queue.queue.submit(vk::SubmitInfo(0, nullptr, nullptr, 1, &cb), fence.get());
    // The wait is capped at kFenceTimeoutNs, which is 10 s. A time-out throws; on success the
    // function returns with the work finished.
    vk::Result r = device->waitForFences(fence.get(), VK_FALSE, kFenceTimeoutNs);
    if (r == vk::Result::eTimeout) throw std::runtime_error("Waiting for a fence takes too long!");
}

}  // namespace AppCore
