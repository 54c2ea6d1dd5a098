/*
 * Declares VkPipelineBase, the layer above VulkanBase that turns the inherited device into
 * ready-made objects, and FrameResourcesData, the record for one frame in flight. The factories
 * return unique handles or ch_Buffer and ch_Image values, so ownership passes to the caller.
 * frameResources stores the records through unique_ptr to a type with a virtual destructor, so
 * derived record types can be kept and destroyed through it. The destructor waits for the device
 * and empties frameResources before VulkanBase tears the device down.
 */
#pragma once
// Factories for Vulkan objects on the chosen device (shader modules, render passes, sync
// objects, command buffers, buffers, images, samplers), one-time submissions, and the
// per-frame resource records.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <vulkan/vulkan.hpp>

#include "engine/c_VulkanBase.h"
#include "engine/ch_VulkanTools.h"

namespace AppCore
{

// The objects of one frame in flight; released in reverse order, depth image last.
struct FrameResourcesData
{
    ch_Image depthImage;
    vk::UniqueFramebuffer framebuffer;
    vk::UniqueSemaphore imageAvailable;
    vk::UniqueSemaphore renderFinished;
    vk::UniqueFence fence;
    // Declared before commandBuffers, so the buffers are destroyed first and freed into a pool
    // that still exists.
    vk::UniqueCommandPool commandPool;
    std::vector<vk::UniqueCommandBuffer> commandBuffers;
    // Virtual, so a derived record deleted through frameResources also runs its own member
    // destructors.
    virtual ~FrameResourcesData() = default;
};

// The factories dereference the inherited device, so they need InitPipelines to have returned
// true.
class VkPipelineBase : public VulkanBase
{
public:
    // Fence waits that could otherwise hang the program give up after this long.
    static constexpr uint64_t kFenceTimeoutNs = 10'000'000'000ull;

    // Cleared in ~VkPipelineBase after WaitDeviceIdle, while the device that made the records'
    // objects still exists.
    std::vector<std::unique_ptr<FrameResourcesData>> frameResources;

    // VulkanBase keeps readyFlag by reference, so the bool must outlive this object.
    explicit VkPipelineBase(bool& readyFlag);
    ~VkPipelineBase() override;

    // The base version runs InitVulkan and returns false when any step failed and was reported.
    virtual bool InitPipelines(WindowParameters window);

    // Pipeline objects and synchronisation.
    vk::UniqueShaderModule CreateShaderModule(const char* path) const;
    // The framebuffer has one layer and the given extent; the views bind to the render pass
    // attachments in order.
    vk::UniqueFramebuffer CreateFramebuffer(const std::vector<vk::ImageView>& views, vk::Extent2D extent,
                                            vk::RenderPass renderPass) const;
    // Empty vectors are passed through as zero counts.
    vk::UniqueRenderPass CreateRenderPass(const std::vector<vk::AttachmentDescription>& attachments,
                                          const std::vector<vk::SubpassDescription>& subpasses,
                                          const std::vector<vk::SubpassDependency>& dependencies) const;
    vk::UniquePipelineLayout CreatePipelineLayout(const std::vector<vk::DescriptorSetLayout>& layouts,
                                                  const std::vector<vk::PushConstantRange>& ranges) const;
    // initialValue matters only for eTimeline. That kind throws std::runtime_error on a device
    // lacking Vulkan 1.2 or the enabled timeline feature.
    vk::UniqueSemaphore CreateSemaphore(vk::SemaphoreType type, uint64_t initialValue) const;
    vk::UniqueFence CreateFence(bool signaled) const;
    // flags are passed straight to the create info; OneTimeSubmit asks for eTransient because its
    // buffer lives for one submission.
    vk::UniqueCommandPool CreateCommandPool(uint32_t queueFamilyIndex,
                                            vk::CommandPoolCreateFlags flags) const;
    std::vector<vk::UniqueCommandBuffer> AllocateCommandBuffers(vk::CommandPool pool,
                                                                vk::CommandBufferLevel level,
                                                                uint32_t count) const;
    // statistics is read only by pipeline-statistics queries.
    vk::UniqueQueryPool CreateQueryPool(vk::QueryType type, uint32_t count,
                                        vk::QueryPipelineStatisticFlags statistics);
    // These three act on timeline semaphores through a pointer to the handle. The wait uses the
    // largest possible timeout, and a failed counter query reads as 0.
    void SignalSemaphore(vk::Semaphore* semaphore, uint64_t value);
    void WaitSemaphore(vk::Semaphore* semaphore, uint64_t value);
    uint64_t GetSemaphore(vk::Semaphore* semaphore);
    // Records commands into a fresh command buffer, submits it and waits for the GPU.
    void OneTimeSubmit(QueueParameters queue, const std::function<void(vk::CommandBuffer)>& record) const;

    // Buffers and memory.
    ch_Buffer CreateBuffer(size_t size, vk::BufferUsageFlags usage, vk::MemoryPropertyFlags properties,
                           vk::BufferCreateFlags createFlags = {},
                           vk::MemoryAllocateFlags allocateFlags = {}) const;
    std::vector<ch_Buffer> CreateBufferGroup(size_t totalSize, vk::BufferUsageFlags usage,
                                             vk::MemoryPropertyFlags properties,
                                             vk::BufferCreateFlags createFlags,
                                             vk::MemoryAllocateFlags allocateFlags,
                                             size_t maxChunkSize) const;
    void CopyDataToBuffer(QueueParameters queue, size_t size, const void* data, vk::Buffer destination,
                          size_t destinationOffset) const;
    void CopyStagingBufferToDevice(QueueParameters queue, const std::vector<ch_StagingBuffer*>& staging,
                                   const std::vector<ch_Buffer*>& destinations) const;
    void CopyDataFromBuffer(QueueParameters queue, size_t size, void* destination, vk::Buffer source,
                            size_t sourceOffset) const;
    void DirectCopyDataToBuffer(size_t size, const void* data, ch_Buffer& buffer, size_t offset) const;
    void ThreadedCopyDataToBuffer(size_t size, const void* data, ch_Buffer& buffer, size_t offset,
                                  int threadCount) const;
    void ThreadedCopyDataFromBuffer(size_t size, void* destination, ch_Buffer& buffer, size_t offset,
                                    int threadCount) const;
    void ThreadedCopyDoubleDataToFloatBuffer(size_t size, const void* data, ch_Buffer& buffer, size_t offset,
                                             int threadCount) const;

    // Images, samplers and barriers.
    ch_Image CreateImage(uint32_t width, uint32_t height, vk::Format format, vk::ImageUsageFlags usage,
                         vk::MemoryPropertyFlags properties, vk::ImageAspectFlags aspect, int dimensions = 2,
                         vk::ImageTiling tiling = vk::ImageTiling::eOptimal, uint32_t mipLevels = 1,
                         vk::SampleCountFlagBits samples = vk::SampleCountFlagBits::e1) const;
    void ImplCreateImage(uint32_t width, uint32_t height, vk::Format format, vk::ImageUsageFlags usage,
                         vk::UniqueImage& image, int dimensions, vk::ImageTiling tiling, uint32_t mipLevels,
                         vk::SampleCountFlagBits samples) const;
    void ImplAllocateImageMemory(vk::Image& image, vk::MemoryPropertyFlags properties,
                                 vk::UniqueDeviceMemory& memory) const;
    void ImplCreateImageView(vk::Image& image, vk::Format format, vk::ImageAspectFlags aspect,
                             vk::UniqueImageView& view, int dimensions, uint32_t mipLevels) const;
    vk::UniqueSampler CreateSampler(vk::SamplerMipmapMode mipmapMode, vk::SamplerAddressMode addressMode,
                                    uint32_t unnormalizedCoordinates) const;
    vk::UniqueSampler CreateSampler(vk::SamplerCreateInfo info) const;
    void SetImageMemoryBarrier(vk::Image image, const vk::ImageSubresourceRange& range,
                               vk::ImageLayout oldLayout, vk::AccessFlags srcAccess,
                               vk::PipelineStageFlags srcStage, vk::ImageLayout newLayout,
                               vk::AccessFlags dstAccess, vk::PipelineStageFlags dstStage) const;
    void InsertImageMemoryBarrier(vk::CommandBuffer& commandBuffer, vk::Image image,
                                  const vk::ImageSubresourceRange& range, vk::ImageLayout oldLayout,
                                  vk::AccessFlags srcAccess, vk::PipelineStageFlags srcStage,
                                  vk::ImageLayout newLayout, vk::AccessFlags dstAccess,
                                  vk::PipelineStageFlags dstStage) const;
    void CopyDataToImage(size_t size, const void* data, vk::Image& image, uint32_t width, uint32_t height,
                         const vk::ImageSubresourceRange& range, vk::ImageLayout oldLayout,
                         vk::AccessFlags srcAccess, vk::PipelineStageFlags srcStage,
                         vk::ImageLayout newLayout, vk::AccessFlags dstAccess,
                         vk::PipelineStageFlags dstStage) const;

private:
    vk::DeviceSize AtomSize() const;
};

}  // namespace AppCore
