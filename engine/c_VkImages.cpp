// Images with their memory and views, samplers, layout barriers and pixel uploads.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/c_VkPipelineBase.h"

namespace AppCore
{

// Creates Vulkan images with bound memory and an optional view, builds samplers, records layout
// barriers, and uploads pixel data. `CreateImage` chains `ImplCreateImage`,
// `ImplAllocateImageMemory` and `ImplCreateImageView`. `CopyDataToImage` stages the bytes in a
// host-visible buffer and submits one graphics-queue command buffer. That buffer moves the image
// to transfer-destination layout, copies one region per mip level, and moves the image to the
// caller's final layout. Barriers either go out in their own submission or are recorded into a
// caller's command buffer; both use the same helper.
static vk::ImageType ImageType(int dimensions)
{
    // 1 and 3 select 1D and 3D, and any other count, including 0, gives a 2D image.
    return dimensions == 1 ? vk::ImageType::e1D : dimensions == 3 ? vk::ImageType::e3D : vk::ImageType::e2D;
}

// Same mapping as `ImageType`, so an image and its view always agree.
static vk::ImageViewType ViewType(int dimensions)
{
    return dimensions == 1   ? vk::ImageViewType::e1D
           : dimensions == 3 ? vk::ImageViewType::e3D
                             : vk::ImageViewType::e2D;
}

ch_Image VkPipelineBase::CreateImage(uint32_t width, uint32_t height, vk::Format format,
                                     vk::ImageUsageFlags usage, vk::MemoryPropertyFlags properties,
                                     vk::ImageAspectFlags aspect, int dimensions, vk::ImageTiling tiling,
                                     uint32_t mipLevels, vk::SampleCountFlagBits samples) const
{
    ch_Image img;
    ImplCreateImage(width, height, format, usage, img.image, dimensions, tiling, mipLevels, samples);
    vk::Image image = img.image.get();
    ImplAllocateImageMemory(image, properties, img.memory);
    device->bindImageMemory(image, img.memory.get(), 0);
    // An empty aspect mask means the caller wants no view, and `img.view` stays null. Memory is
    // bound at offset 0 before the view is made.
    if (aspect) ImplCreateImageView(image, format, aspect, img.view, dimensions, mipLevels);
    return img;
}

void VkPipelineBase::ImplCreateImage(uint32_t width, uint32_t height, vk::Format format,
                                     vk::ImageUsageFlags usage, vk::UniqueImage& image, int dimensions,
                                     vk::ImageTiling tiling, uint32_t mipLevels,
                                     vk::SampleCountFlagBits samples) const
{
    // Depth is always 1 and there is always one array layer, even for 3D images. The image starts
    // in undefined layout, which is why uploads begin from `eUndefined`.
    vk::ImageCreateInfo info({}, ImageType(dimensions), format, vk::Extent3D(width, height, 1), mipLevels, 1,
                             samples, tiling, usage, vk::SharingMode::eExclusive, 0, nullptr,
                             vk::ImageLayout::eUndefined);
    image = device->createImageUnique(info);
}

void VkPipelineBase::ImplAllocateImageMemory(vk::Image& image, vk::MemoryPropertyFlags properties,
                                             vk::UniqueDeviceMemory& memory) const
{
    vk::MemoryRequirements req = device->getImageMemoryRequirements(image);
    // Unlike buffers, images fall back to the next matching memory type when one is exhausted.
    for (uint32_t type :
         MatchingMemoryTypes(GetPhysicalDevice().getMemoryProperties(), req.memoryTypeBits, properties))
    {
        VkDeviceMemory raw = VK_NULL_HANDLE;
        VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO, nullptr, req.size, type};
        // The raw C call reports failure as a result code rather than a thrown exception, so a
        // full memory type can be skipped and the next one tried.
        if (VULKAN_HPP_DEFAULT_DISPATCHER.vkAllocateMemory(static_cast<VkDevice>(device.get()), &info,
                                                           nullptr, &raw) != VK_SUCCESS)
            continue;
        // Wrapped with the device and dispatcher so the memory is freed together with its owner,
        // like the buffers' unique handles.
        memory = vk::UniqueDeviceMemory(vk::DeviceMemory(raw),
                                        vk::ObjectFree<vk::Device, VULKAN_HPP_DEFAULT_DISPATCHER_TYPE>(
                                            device.get(), nullptr, VULKAN_HPP_DEFAULT_DISPATCHER));
        return;
    }
    throw std::runtime_error("Could not allocate a memory for an image!");
}

void VkPipelineBase::ImplCreateImageView(vk::Image& image, vk::Format format, vk::ImageAspectFlags aspect,
                                         vk::UniqueImageView& view, int dimensions, uint32_t mipLevels) const
{
    // The view covers every mip level from 0 and a single layer, with identity component mapping.
    vk::ImageViewCreateInfo info({}, image, ViewType(dimensions), format, vk::ComponentMapping(),
                                 vk::ImageSubresourceRange(aspect, 0, mipLevels, 0, 1));
    view = device->createImageViewUnique(info);
}

vk::UniqueSampler VkPipelineBase::CreateSampler(vk::SamplerMipmapMode mipmapMode,
                                                vk::SamplerAddressMode addressMode,
                                                uint32_t unnormalizedCoordinates) const
{
    // Linear magnification and minification, with the same address mode on all three axes.
    // Anisotropy and comparison are off. Both LOD bounds are 0, so only the base level is ever
    // sampled, whatever `mipmapMode` is. The black border applies only to clamp-to-border modes.
    vk::SamplerCreateInfo info({}, vk::Filter::eLinear, vk::Filter::eLinear, mipmapMode, addressMode,
                               addressMode, addressMode, 0.0f, VK_FALSE, 1.0f, VK_FALSE,
                               vk::CompareOp::eAlways, 0.0f, 0.0f, vk::BorderColor::eFloatOpaqueBlack,
                               unnormalizedCoordinates ? VK_TRUE : VK_FALSE);
    return device->createSamplerUnique(info);
}

// Used when the caller, such as a texture record, has already filled in every field.
vk::UniqueSampler VkPipelineBase::CreateSampler(vk::SamplerCreateInfo info) const
{
    return device->createSamplerUnique(info);
}

static void RecordBarrier(vk::CommandBuffer cb, vk::Image image, const vk::ImageSubresourceRange& range,
                          vk::ImageLayout oldLayout, vk::AccessFlags srcAccess,
                          vk::PipelineStageFlags srcStage, vk::ImageLayout newLayout,
                          vk::AccessFlags dstAccess, vk::PipelineStageFlags dstStage)
{
    // No queue-family ownership transfer is done. The barrier applies to exactly the given
    // subresource range.
    vk::ImageMemoryBarrier barrier(srcAccess, dstAccess, oldLayout, newLayout, VK_QUEUE_FAMILY_IGNORED,
                                   VK_QUEUE_FAMILY_IGNORED, image, range);
    cb.pipelineBarrier(srcStage, dstStage, {}, nullptr, nullptr, barrier);
}

void VkPipelineBase::SetImageMemoryBarrier(vk::Image image, const vk::ImageSubresourceRange& range,
                                           vk::ImageLayout oldLayout, vk::AccessFlags srcAccess,
                                           vk::PipelineStageFlags srcStage, vk::ImageLayout newLayout,
                                           vk::AccessFlags dstAccess, vk::PipelineStageFlags dstStage) const
{
    // A standalone submission on the graphics queue, for barriers needed outside any command
    // buffer the caller is recording.
    OneTimeSubmit(
        GetGraphicsQueue(), [&](vk::CommandBuffer cb)
        { RecordBarrier(cb, image, range, oldLayout, srcAccess, srcStage, newLayout, dstAccess, dstStage); });
}

void VkPipelineBase::InsertImageMemoryBarrier(vk::CommandBuffer& commandBuffer, vk::Image image,
                                              const vk::ImageSubresourceRange& range,
                                              vk::ImageLayout oldLayout, vk::AccessFlags srcAccess,
                                              vk::PipelineStageFlags srcStage, vk::ImageLayout newLayout,
                                              vk::AccessFlags dstAccess,
                                              vk::PipelineStageFlags dstStage) const
{
    RecordBarrier(commandBuffer, image, range, oldLayout, srcAccess, srcStage, newLayout, dstAccess,
                  dstStage);
}

void VkPipelineBase::CopyDataToImage(size_t size, const void* data, vk::Image& image, uint32_t width,
                                     uint32_t height, const vk::ImageSubresourceRange& range,
                                     vk::ImageLayout oldLayout, vk::AccessFlags srcAccess,
                                     vk::PipelineStageFlags srcStage, vk::ImageLayout newLayout,
                                     vk::AccessFlags dstAccess, vk::PipelineStageFlags dstStage) const
{
    ch_Buffer staging =
        CreateBuffer(size, vk::BufferUsageFlagBits::eTransferSrc, vk::MemoryPropertyFlagBits::eHostVisible);
    // The staging memory is host-visible but not asked to be coherent, so the flush after the copy
    // is what makes the bytes visible to the device.
    void* p = MapMemory(*device, staging.memory.get(), 0, RoundUpToAtom(size, AtomSize()));
    std::memcpy(p, data, size);
    device->flushMappedMemoryRanges(vk::MappedMemoryRange(staging.memory.get(), 0, VK_WHOLE_SIZE));
    device->unmapMemory(staging.memory.get());

    // Further mip levels follow the first in the staging buffer, each half the size of the one
    // before (at least 1 texel), tightly packed; a level whose data is not there is not copied.
    std::vector<vk::BufferImageCopy> regions;
    vk::DeviceSize bufferOffset = 0;
    // `VK_REMAINING_MIP_LEVELS` is treated as a single level, and a zero count also becomes 1.
    uint32_t levels = range.levelCount == VK_REMAINING_MIP_LEVELS ? 1 : std::max(1u, range.levelCount);
    vk::DeviceSize texels = 0;
    for (uint32_t i = 0; i < levels; i++)
        texels += (vk::DeviceSize)std::max(1u, width >> i) * std::max(1u, height >> i);
    // The bytes per texel come from the total size over the texels of all levels. Example: 8x4
    // with 3 levels has 32+8+2 = 42 texels. With 168 bytes that is 4 per texel, and the regions
    // start at 0, 128 and 160.
    vk::DeviceSize texel = texels ? size / texels : 0;
    for (uint32_t i = 0; i < levels; i++)
    {
        uint32_t w = std::max(1u, width >> i), h = std::max(1u, height >> i);
        vk::DeviceSize bytes = (vk::DeviceSize)w * h * texel;
        // Level 0 is always copied. A later level is dropped, along with every level after it,
        // once its bytes would run past `size`.
        if (i > 0 && bufferOffset + bytes > size) break;
        // Row length and image height of 0 mean tightly packed rows. Each region targets
        // `baseMipLevel + i` within the caller's layers.
        regions.push_back(
            vk::BufferImageCopy(bufferOffset, 0, 0,
                                vk::ImageSubresourceLayers(range.aspectMask, range.baseMipLevel + i,
                                                           range.baseArrayLayer, range.layerCount),
                                vk::Offset3D(0, 0, 0), vk::Extent3D(w, h, 1)));
        bufferOffset += bytes;
    }

    OneTimeSubmit(GetGraphicsQueue(),
                  [&](vk::CommandBuffer cb)
                  {
                      // Both barriers use the full `range`, so every level in it changes layout,
                      // including levels for which no data was copied.
                      RecordBarrier(cb, image, range, oldLayout, srcAccess, srcStage,
                                    vk::ImageLayout::eTransferDstOptimal, vk::AccessFlagBits::eTransferWrite,
                                    vk::PipelineStageFlagBits::eTransfer);
                      cb.copyBufferToImage(staging.buffer.get(), image, vk::ImageLayout::eTransferDstOptimal,
                                           regions);
                      RecordBarrier(cb, image, range, vk::ImageLayout::eTransferDstOptimal,
                                    vk::AccessFlagBits::eTransferWrite, vk::PipelineStageFlagBits::eTransfer,
                                    newLayout, dstAccess, dstStage);
                  });
}

}  // namespace AppCore
