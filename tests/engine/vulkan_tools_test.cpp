// Atom rounding, memory-type choice, buffer-group chunking, the memory-mapping check and
// descriptor-pool rounding.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <string>

#include "engine/ch_DescriptorSet.h"
#include "engine/ch_VulkanTools.h"

using namespace AppCore;

TEST(VulkanTools, RoundUpToAtom)
{
    // 100 lies between the multiples 64 and 128, so it goes up to 128, while an exact multiple and
    // zero come back unchanged.
    EXPECT_EQ(RoundUpToAtom(100, 64), 128u);
    EXPECT_EQ(RoundUpToAtom(128, 64), 128u);
    EXPECT_EQ(RoundUpToAtom(0, 64), 0u);
    EXPECT_EQ(RoundUpToAtom(1, 1), 1u);
}

// A type is kept when its bit is set in the mask and its flags hold every wanted flag; extra flags
// do not exclude it.
TEST(VulkanTools, MemoryTypesInIndexOrderWithEveryWantedFlag)
{
    using M = vk::MemoryPropertyFlagBits;
    vk::PhysicalDeviceMemoryProperties p;
    p.memoryTypeCount = 4;
    p.memoryTypes[0].propertyFlags = M::eDeviceLocal;
    p.memoryTypes[1].propertyFlags = M::eHostVisible;
    p.memoryTypes[2].propertyFlags = M::eHostVisible | M::eHostCoherent | M::eHostCached;
    p.memoryTypes[3].propertyFlags = M::eHostVisible | M::eHostCoherent;
    // Mask 0xF admits indices 0 to 3, and only types 2 and 3 carry both flags; type 2's extra
    // cached flag still counts as a match.
    EXPECT_EQ(MatchingMemoryTypes(p, 0xF, M::eHostVisible | M::eHostCoherent), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(MatchingMemoryTypes(p, 0x8, M::eHostVisible | M::eHostCoherent), (std::vector<uint32_t>{3}));
    EXPECT_TRUE(MatchingMemoryTypes(p, 0xF, M::eLazilyAllocated).empty());
    p.memoryTypeCount = 0;
    // With a count of zero no type is examined, so even an empty wanted set, which any type would
    // satisfy, yields nothing.
    EXPECT_TRUE(MatchingMemoryTypes(p, 0xF, {}).empty());
}

TEST(VulkanTools, BufferGroupSizes)
{
    // Ten items in groups of at most four: two full groups and a remainder of two.
    EXPECT_EQ(BufferGroupSizes(10, 4, 1000), (std::vector<size_t>{4, 4, 2}));
    EXPECT_EQ(BufferGroupSizes(8, 4, 1000), (std::vector<size_t>{4, 4}));
    EXPECT_TRUE(BufferGroupSizes(0, 4, 1000).empty());
    EXPECT_EQ(BufferGroupSizes(10, 0, 6), (std::vector<size_t>{6, 4}));    // no own maximum: device limit
    EXPECT_EQ(BufferGroupSizes(10, 100, 6), (std::vector<size_t>{6, 4}));  // maximum reduced to the limit
    EXPECT_EQ(BufferGroupSizes(10, 0, 0), (std::vector<size_t>{10}));      // no limit at all: one buffer
    // With no device limit the own maximum alone applies: 10 splits as 3, 3, 3, 1.
    EXPECT_EQ(BufferGroupSizes(10, 3, 0), (std::vector<size_t>{3, 3, 3, 1}));
}

namespace
{

// vkMapMemory as a driver might answer it: this result, and on success this pointer.
VkResult fakeResult = VK_SUCCESS;
// Offset and size record the arguments of the last call, so the test can check that MapMemory
// passes them through.
void* fakePointer = nullptr;
VkDeviceSize fakeOffset = 0, fakeSize = 0;

VKAPI_ATTR VkResult VKAPI_CALL FakeMapMemory(VkDevice, VkDeviceMemory, VkDeviceSize offset, VkDeviceSize size,
                                             VkMemoryMapFlags, void** data)
{
    fakeOffset = offset;
    fakeSize = size;
    // On failure the output pointer is left untouched.
    if (fakeResult == VK_SUCCESS) *data = fakePointer;
    return fakeResult;
}

// Puts the fake in the process-wide dispatcher for one test and the real entry back after it.
struct FakeMapInstalled
{
    // The member initialiser runs before the constructor body, so the real entry is saved before
    // the fake replaces it.
    PFN_vkMapMemory saved = VULKAN_HPP_DEFAULT_DISPATCHER.vkMapMemory;
    FakeMapInstalled() { VULKAN_HPP_DEFAULT_DISPATCHER.vkMapMemory = &FakeMapMemory; }
    ~FakeMapInstalled() { VULKAN_HPP_DEFAULT_DISPATCHER.vkMapMemory = saved; }
};

}  // namespace

TEST(VulkanTools, MapMemoryHandsOutOnlyAPointerItCanWriteThrough)
{
    FakeMapInstalled fake;
    // A real block whose address is neither null nor MAP_FAILED, so it can only stand for a good
    // mapping.
    static char block[64];
    struct Case
    {
        const char* what;
        VkResult result;
        void* pointer;
        const char* error;  // nullptr: the pointer comes back
    };
    const Case cases[] = {
        {"a mapping", VK_SUCCESS, block, nullptr},
        {"success with a null pointer", VK_SUCCESS, nullptr, "Could not map a memory for a buffer!"},
        {"success with mmap's failure value", VK_SUCCESS, MAP_FAILED, "Could not map a memory for a buffer!"},
        {"a failing call", VK_ERROR_MEMORY_MAP_FAILED, block, "vk::Device::mapMemory"},
    };
    // Arbitrary non-null handles; they reach only the fake, which ignores them.
    const vk::Device device(reinterpret_cast<VkDevice>(uintptr_t(0x10)));
    const vk::DeviceMemory memory(reinterpret_cast<VkDeviceMemory>(uintptr_t(0x20)));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Globals carry each case into the fake, since it is a plain function pointer with nothing
        // captured.
        fakeResult = c.result;
        fakePointer = c.pointer;
        if (!c.error)
        {
            EXPECT_EQ(MapMemory(device, memory, 128, 256), static_cast<void*>(block));
            EXPECT_EQ(fakeOffset, 128u);
            EXPECT_EQ(fakeSize, 256u);
            continue;
        }
        // Error cases expect a std::runtime_error whose message contains the case's text; reaching
        // ADD_FAILURE means MapMemory returned instead.
        try
        {
            (void)MapMemory(device, memory, 0, 64);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(DescriptorPool, SizesRoundToFourUpToTheInlineBlock)
{
    using T = vk::DescriptorType;
    std::vector<vk::DescriptorPoolSize> s = {
        {T::eUniformBuffer, 3}, {T::eInlineUniformBlock, 10}, {T::eStorageBuffer, 5}};
    // Entries up to the inline block go up to multiples of four (3 to 4, 10 to 12), the storage
    // buffer after it keeps 5, and the inline block's rounded count is returned.
    EXPECT_EQ(RoundPoolSizes(s), 12u);
    EXPECT_EQ(s[0].descriptorCount, 4u);
    EXPECT_EQ(s[1].descriptorCount, 12u);
    EXPECT_EQ(s[2].descriptorCount, 5u);
    std::vector<vk::DescriptorPoolSize> t = {
        {T::eCombinedImageSampler, 5}, {T::eStorageBuffer, 8}, {T::eSampler, 0}};
    // Without an inline block every entry is rounded (5 to 8, 8 and 0 unchanged) and zero is
    // returned.
    EXPECT_EQ(RoundPoolSizes(t), 0u);
    EXPECT_EQ(t[0].descriptorCount, 8u);
    EXPECT_EQ(t[1].descriptorCount, 8u);
    EXPECT_EQ(t[2].descriptorCount, 0u);
}
