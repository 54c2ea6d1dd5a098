/*
 * Helpers the Vulkan layer applies to plain data: rounding and splitting buffer sizes, filtering
 * memory types, finding the sample count that colour and depth share, and choosing queue families.
 * None keeps state. Only MapMemory calls into the device, and it reports a bad mapping by throwing
 * std::runtime_error.
 */
#include "engine/ch_VulkanTools.h"

#include <sys/mman.h>

#include <algorithm>
#include <stdexcept>

namespace AppCore
{

vk::DeviceSize RoundUpToAtom(vk::DeviceSize size, vk::DeviceSize atom)
{
    if (atom == 0) return size;
    // Adding atom - 1 and then clearing the low bits rounds up: size 100 with atom 64 gives 163 &
    // ~63 = 128, and an exact multiple stays as it is.
    return (size + atom - 1) & ~(atom - 1);
}

void* MapMemory(const vk::Device& device, vk::DeviceMemory memory, vk::DeviceSize offset, vk::DeviceSize size)
{
    void* p = device.mapMemory(memory, offset, size);
    if (!p || p == MAP_FAILED) throw std::runtime_error("Could not map a memory for a buffer!");
    return p;
}

std::vector<uint32_t> MatchingMemoryTypes(const vk::PhysicalDeviceMemoryProperties& props, uint32_t typeBits,
                                          vk::MemoryPropertyFlags wanted)
{
    std::vector<uint32_t> types;
    // typeBits has 32 bits, so the i < 32 bound keeps the shift 1u << i defined even if
    // memoryTypeCount were larger.
    for (uint32_t i = 0; i < props.memoryTypeCount && i < 32; i++)
        if ((typeBits & (1u << i)) && (props.memoryTypes[i].propertyFlags & wanted) == wanted)
            types.push_back(i);
    return types;
}

std::vector<size_t> BufferGroupSizes(size_t total, size_t maxChunk, size_t deviceLimit)
{
    std::vector<size_t> sizes;
    if (total == 0) return sizes;
    size_t chunk = deviceLimit;
    // The smaller of the two limits wins when both are nonzero; a single nonzero limit is used as
    // it stands.
    if (maxChunk != 0 && (chunk == 0 || maxChunk < chunk)) chunk = maxChunk;
    if (chunk == 0) chunk = total;  // neither the caller nor the device sets a limit
    // Full chunks come first and then the remainder: total 10, maxChunk 4 and no device limit give
    // 4, 4, 2.
    for (size_t left = total; left > 0; left -= std::min(left, chunk)) sizes.push_back(std::min(left, chunk));
    return sizes;
}

uint32_t HighestSampleCount(vk::SampleCountFlags color, vk::SampleCountFlags depth)
{
    vk::SampleCountFlags both = color & depth;
    // Each SampleCountFlagBits value equals its count, so n also serves as the bit. Colour
    // {1,2,4,8} with depth {1,2,4} gives 4.
    for (uint32_t n = 64; n >= 2; n /= 2)
        if (both & static_cast<vk::SampleCountFlagBits>(n)) return n;
    return 1;
}

bool HasGraphicsComputeFamily(const std::vector<vk::QueueFamilyProperties>& families)
{
    const vk::QueueFlags both = vk::QueueFlagBits::eGraphics | vk::QueueFlagBits::eCompute;
    for (const vk::QueueFamilyProperties& f : families)
        if ((f.queueFlags & both) == both) return true;
    return false;
}

QueueFamilyChoice ChooseQueueFamilies(const std::vector<vk::QueueFamilyProperties>& families,
                                      const std::vector<bool>& canPresent)
{
    QueueFamilyChoice c;
    uint32_t n = (uint32_t)families.size();
    if (n == 1)
    {
        // A lone family takes all three roles without any check of its flags or of canPresent.
        c.graphics = c.compute = c.present = 0;
    }
    else
    {
        auto has = [&](uint32_t i, vk::QueueFlags f) { return (families[i].queueFlags & f) == f; };
        // Graphics goes to the first family that has both graphics and compute. canPresent must
        // hold an entry for every family.
        for (uint32_t i = 0; i < n && c.graphics == UINT32_MAX; i++)
            if (has(i, vk::QueueFlagBits::eGraphics | vk::QueueFlagBits::eCompute)) c.graphics = i;
        // Presenting on the graphics family is preferred; failing that, the loop below takes the
        // first family that can present.
        if (c.graphics != UINT32_MAX && canPresent[c.graphics]) c.present = c.graphics;
        for (uint32_t i = 0; i < n && c.present == UINT32_MAX; i++)
            if (canPresent[i]) c.present = i;
        // A family with compute but no graphics is sought first; without one, compute shares the
        // graphics family.
        for (uint32_t i = 0; i < n && c.compute == UINT32_MAX; i++)
            if (has(i, vk::QueueFlagBits::eCompute) && !has(i, vk::QueueFlagBits::eGraphics)) c.compute = i;
        if (c.compute == UINT32_MAX) c.compute = c.graphics;
    }
    if (n == 0) return c;
    // When compute shares the graphics family and that family has a second queue, two queues are
    // requested from it. Each distinct family appears in requests once.
    bool shared = c.compute == c.graphics && c.graphics != UINT32_MAX && families[c.graphics].queueCount > 1;
    c.requests.push_back({c.graphics, shared ? 2u : 1u});
    if (c.compute != c.graphics) c.requests.push_back({c.compute, 1u});
    if (c.present != c.graphics && c.present != c.compute) c.requests.push_back({c.present, 1u});
    return c;
}

}  // namespace AppCore
