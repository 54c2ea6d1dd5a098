#pragma once
// GPU resource records (buffers, images, queues) and the small decisions the Vulkan layer
// makes over plain data.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <vulkan/vulkan.hpp>

namespace AppCore
{

struct QueueParameters
{
    vk::Queue queue;
    uint32_t familyIndex = 0;
};

// A buffer with its own memory. Members are released in reverse order: memory, then buffer.
struct ch_Buffer
{
    vk::UniqueBuffer buffer;
    vk::UniqueDeviceMemory memory;
    size_t size = 0;  // as asked for; the Vulkan buffer is rounded up to the atom size
};

// A host-visible buffer whose bytes are copied to a device buffer.
struct ch_StagingBuffer
{
    vk::UniqueBuffer buffer;
    vk::UniqueDeviceMemory memory;
    size_t size = 0;
};

// An image with its memory, optional view and sampler; released memory first, image last.
struct ch_Image
{
    vk::UniqueImage image;
    vk::UniqueImageView view;
    vk::UniqueSampler sampler;
    vk::UniqueDeviceMemory memory;
};

// size rounded up to a multiple of atom (a power of two; 0 leaves the size unchanged).
vk::DeviceSize RoundUpToAtom(vk::DeviceSize size, vk::DeviceSize atom);

// Maps host-visible memory. A driver that could not map the memory may still report success,
// with a null pointer or mmap's failure value: that throws rather than letting the caller write
// through it.
void* MapMemory(const vk::Device& device, vk::DeviceMemory memory, vk::DeviceSize offset,
                vk::DeviceSize size);

// Memory types in index order whose bit is set in typeBits and whose flags hold every
// requested flag.
std::vector<uint32_t> MatchingMemoryTypes(const vk::PhysicalDeviceMemoryProperties& props, uint32_t typeBits,
                                          vk::MemoryPropertyFlags wanted);

// Chunk sizes of a buffer group: chunk = min(maxChunk, limit), where 0 means "no limit" for
// either; the last chunk takes what remains.
std::vector<size_t> BufferGroupSizes(size_t total, size_t maxChunk, size_t deviceLimit);

// Highest of 64..2 set in both counts; 1 when none is.
uint32_t HighestSampleCount(vk::SampleCountFlags color, vk::SampleCountFlags depth);

struct QueueFamilyChoice
{
    uint32_t graphics = UINT32_MAX;
    uint32_t compute = UINT32_MAX;
    uint32_t present = UINT32_MAX;
    std::vector<std::pair<uint32_t, uint32_t>> requests;  // {family, queue count}
    bool Complete() const { return graphics != UINT32_MAX && compute != UINT32_MAX && present != UINT32_MAX; }
};
// Whether any family offers both graphics and compute: without one nothing can be drawn.
bool HasGraphicsComputeFamily(const std::vector<vk::QueueFamilyProperties>& families);
QueueFamilyChoice ChooseQueueFamilies(const std::vector<vk::QueueFamilyProperties>& families,
                                      const std::vector<bool>& canPresent);

}  // namespace AppCore
