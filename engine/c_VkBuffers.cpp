// Buffers with their own memory, and moving bytes between host memory and buffers.
#include <cstring>
#include <future>
#include <stdexcept>

#include "engine/c_VkPipelineBase.h"
#include "foundation/ch_ThreadPool.h"
#include "foundation/ch_Tools.h"

namespace AppCore
{

// Creates Vulkan buffers bound to their own memory, alone or as a group of chunks, and moves bytes
// into and out of them. `CreateBuffer` sizes each buffer by rounding with `RoundUpToAtom` against
// `nonCoherentAtomSize`, while `ch_Buffer::size` keeps the size asked for. The staged copies
// create a host-visible buffer of their own and record a transfer through `OneTimeSubmit`. The
// direct and threaded copies instead map the target's memory, split the `memcpy` with `RunSplit`,
// and flush or invalidate before unmapping. Every mapping path unmaps again, also when the copy
// throws.
static void CopyConvertDoubleToFloat(float* dst, const double* src, size_t n)
{
    // Each element is narrowed from double to float one by one. Callers pass disjoint [b, e)
    // ranges, so threads never share an element.
    for (size_t i = 0; i < n; i++) dst[i] = (float)src[i];
}

// Mapped ranges that are flushed or invalidated are aligned to this limit, which is why sizes are
// rounded with it throughout.
vk::DeviceSize VkPipelineBase::AtomSize() const { return GetPhysicalDeviceLimits().nonCoherentAtomSize; }

ch_Buffer VkPipelineBase::CreateBuffer(size_t size, vk::BufferUsageFlags usage,
                                       vk::MemoryPropertyFlags properties, vk::BufferCreateFlags createFlags,
                                       vk::MemoryAllocateFlags allocateFlags) const
{
    ch_Buffer b;
    b.size = size;
    // The buffer itself is created with the rounded size, so a later flush of the rounded range
    // stays inside it. `b.size` above keeps the unrounded value.
    vk::BufferCreateInfo info(createFlags, RoundUpToAtom(size, AtomSize()), usage,
                              vk::SharingMode::eExclusive);
    b.buffer = device->createBufferUnique(info);
    vk::MemoryRequirements req = device->getBufferMemoryRequirements(b.buffer.get());
    std::vector<uint32_t> types =
        MatchingMemoryTypes(GetPhysicalDevice().getMemoryProperties(), req.memoryTypeBits, properties);
    // Only the first matching memory type is tried, and an allocation failure there propagates.
    // Image memory, by contrast, walks the whole list.
    if (types.empty()) throw std::runtime_error("Could not allocate a memory for a buffer!");
    // The flags struct rides in the allocate info's `pNext` through the structure chain. Passing
    // only the `MemoryAllocateInfo` part still carries `allocateFlags`.
    vk::StructureChain<vk::MemoryAllocateInfo, vk::MemoryAllocateFlagsInfo> alloc(
        vk::MemoryAllocateInfo(req.size, types[0]), vk::MemoryAllocateFlagsInfo(allocateFlags, 0));
    b.memory = device->allocateMemoryUnique(alloc.get<vk::MemoryAllocateInfo>());
    device->bindBufferMemory(b.buffer.get(), b.memory.get(), 0);
    return b;
}

std::vector<ch_Buffer> VkPipelineBase::CreateBufferGroup(size_t totalSize, vk::BufferUsageFlags usage,
                                                         vk::MemoryPropertyFlags properties,
                                                         vk::BufferCreateFlags createFlags,
                                                         vk::MemoryAllocateFlags allocateFlags,
                                                         size_t maxChunkSize) const
{
    std::vector<ch_Buffer> group;
    // One buffer is made per size from `BufferGroupSizes`, which is bounded both by `maxChunkSize`
    // and by the device's `maxMemoryAllocationSize`. Each chunk gets its own memory.
    for (size_t s : BufferGroupSizes(totalSize, maxChunkSize, GetVulkanParameters().maxMemoryAllocationSize))
        group.push_back(CreateBuffer(s, usage, properties, createFlags, allocateFlags));
    return group;
}

void VkPipelineBase::CopyDataToBuffer(QueueParameters queue, size_t size, const void* data,
                                      vk::Buffer destination, size_t destinationOffset) const
{
    ch_Buffer staging =
        CreateBuffer(size, vk::BufferUsageFlagBits::eTransferSrc,
                     vk::MemoryPropertyFlagBits::eHostVisible | vk::MemoryPropertyFlagBits::eHostCoherent);
    // Only `size` bytes are written, although a range rounded to the atom is mapped. The flush
    // covers the whole allocation.
    void* p = MapMemory(*device, staging.memory.get(), 0, RoundUpToAtom(size, AtomSize()));
    std::memcpy(p, data, size);
    device->flushMappedMemoryRanges(vk::MappedMemoryRange(staging.memory.get(), 0, VK_WHOLE_SIZE));
    device->unmapMemory(staging.memory.get());
    // The temporary staging buffer is destroyed when this function returns.
    OneTimeSubmit(
        queue, [&](vk::CommandBuffer cb)
        { cb.copyBuffer(staging.buffer.get(), destination, vk::BufferCopy(0, destinationOffset, size)); });
}

void VkPipelineBase::CopyStagingBufferToDevice(QueueParameters queue,
                                               const std::vector<ch_StagingBuffer*>& staging,
                                               const std::vector<ch_Buffer*>& destinations) const
{
    // Every pair is copied in one command buffer: staging[i] to destinations[i], from offset 0,
    // `staging[i]->size` bytes. `destinations` must have at least as many entries as `staging`.
    OneTimeSubmit(queue,
                  [&](vk::CommandBuffer cb)
                  {
                      for (size_t i = 0; i < staging.size(); i++)
                          cb.copyBuffer(staging[i]->buffer.get(), destinations[i]->buffer.get(),
                                        vk::BufferCopy(0, 0, staging[i]->size));
                  });
}

void VkPipelineBase::CopyDataFromBuffer(QueueParameters queue, size_t size, void* destination,
                                        vk::Buffer source, size_t sourceOffset) const
{
    ch_Buffer staging =
        CreateBuffer(size, vk::BufferUsageFlagBits::eTransferDst,
                     vk::MemoryPropertyFlagBits::eHostVisible | vk::MemoryPropertyFlagBits::eHostCoherent);
    // The transfer is submitted before the staging memory is mapped and read, so the bytes are
    // taken from the copied data.
    OneTimeSubmit(queue, [&](vk::CommandBuffer cb)
                  { cb.copyBuffer(source, staging.buffer.get(), vk::BufferCopy(sourceOffset, 0, size)); });
    void* p = MapMemory(*device, staging.memory.get(), 0, VK_WHOLE_SIZE);
    std::memcpy(destination, p, size);
    device->unmapMemory(staging.memory.get());
}

void VkPipelineBase::DirectCopyDataToBuffer(size_t size, const void* data, ch_Buffer& buffer,
                                            size_t offset) const
{
    vk::DeviceSize rounded = RoundUpToAtom(size, AtomSize());
    // The buffer's memory must be host-visible. The range starts at `offset` and is rounded up in
    // size, while only `size` bytes are copied.
    void* p = MapMemory(*device, buffer.memory.get(), offset, rounded);
    std::memcpy(p, data, size);
    device->flushMappedMemoryRanges(vk::MappedMemoryRange(buffer.memory.get(), offset, rounded));
    device->unmapMemory(buffer.memory.get());
}

void VkPipelineBase::ThreadedCopyDataToBuffer(size_t size, const void* data, ch_Buffer& buffer, size_t offset,
                                              int threadCount) const
{
    vk::DeviceSize rounded = RoundUpToAtom(size, AtomSize());
    char* p = static_cast<char*>(MapMemory(*device, buffer.memory.get(), offset, rounded));
    const char* src = static_cast<const char*>(data);
    try
    {
        // `RunSplit` hands out [b, e) sub-ranges of the byte count, and each is copied at the same
        // offset on both sides.
        RunSplit(size, threadCount, [&](size_t b, size_t e) { std::memcpy(p + b, src + b, e - b); });
    }
    catch (...)
    {
        device->unmapMemory(buffer.memory.get());
        throw;
    }
    // The flush happens only after every part of the copy has finished; on an exception the memory
    // is unmapped without one.
    device->flushMappedMemoryRanges(vk::MappedMemoryRange(buffer.memory.get(), offset, rounded));
    device->unmapMemory(buffer.memory.get());
}

void VkPipelineBase::ThreadedCopyDataFromBuffer(size_t size, void* destination, ch_Buffer& buffer,
                                                size_t offset, int threadCount) const
{
    // Mapped from the atom boundary below the offset to the end of the memory, so the range can
    // be invalidated: memory that is not host-coherent must be, before the host reads it.
    vk::DeviceSize atom = AtomSize() ? AtomSize() : 1;
    // Example: offset 100 with an atom of 64 gives start 64, and `p` is moved 36 bytes past the
    // mapping so it again points at byte 100.
    vk::DeviceSize start = offset / atom * atom;
    char* p =
        static_cast<char*>(MapMemory(*device, buffer.memory.get(), start, VK_WHOLE_SIZE)) + (offset - start);
    char* dst = static_cast<char*>(destination);
    try
    {
        // The invalidate comes before any thread reads, inside the try, so a failure here also
        // unmaps.
        device->invalidateMappedMemoryRanges(
            vk::MappedMemoryRange(buffer.memory.get(), start, VK_WHOLE_SIZE));
        RunSplit(size, threadCount, [&](size_t b, size_t e) { std::memcpy(dst + b, p + b, e - b); });
    }
    catch (...)
    {
        device->unmapMemory(buffer.memory.get());
        throw;
    }
    device->unmapMemory(buffer.memory.get());
}

void VkPipelineBase::ThreadedCopyDoubleDataToFloatBuffer(size_t size, const void* data, ch_Buffer& buffer,
                                                         size_t offset, int threadCount) const
{
    // `size` counts bytes of floats in the buffer. The source holds `count` doubles, which is
    // twice as many bytes. Example: size 400 writes 100 floats read from 800 source bytes.
    size_t count = size / 4;
    vk::DeviceSize rounded = RoundUpToAtom(size, AtomSize());
    float* p = static_cast<float*>(MapMemory(*device, buffer.memory.get(), offset, rounded));
    const double* src = static_cast<const double*>(data);
    // Threads are used only when each would get more than 99 elements. With count 1000, 8 threads
    // get 125 each and are used, while 16 would get 62 and the copy runs on one thread.
    int threads = (threadCount > 1 && count / (size_t)threadCount > 99) ? threadCount : 1;
    try
    {
        RunSplit(count, threads,
                 [&](size_t b, size_t e) { CopyConvertDoubleToFloat(p + b, src + b, e - b); });
    }
    catch (...)
    {
        device->unmapMemory(buffer.memory.get());
        throw;
    }
    device->flushMappedMemoryRanges(vk::MappedMemoryRange(buffer.memory.get(), offset, rounded));
    device->unmapMemory(buffer.memory.get());
}

}  // namespace AppCore
