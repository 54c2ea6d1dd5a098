#pragma once
// One kind of descriptor set: its layouts, a pool sized from them and a row of set slots.
#include <cstdint>
#include <vector>

#include <vulkan/vulkan.hpp>

namespace AppCore
{

class ch_DescriptorSet
{
public:
    vk::UniqueDescriptorPool pool;
    std::vector<vk::UniqueDescriptorSetLayout> layouts;
    std::vector<vk::UniqueDescriptorSet> sets;
    vk::Device const* device = nullptr;
    bool variableCount = false;
    std::vector<vk::DescriptorPoolSize> poolSizes;

    ch_DescriptorSet() = default;
    ~ch_DescriptorSet();
    ch_DescriptorSet(ch_DescriptorSet&&) = default;
    ch_DescriptorSet& operator=(ch_DescriptorSet&&) = default;

    void Resize(size_t count);
    void Create(vk::Device const* device, bool variableCount,
                const std::vector<vk::DescriptorSetLayoutBinding>& bindings,
                vk::DescriptorSetLayoutCreateFlags layoutFlags,
                std::vector<vk::DescriptorBindingFlags> bindingFlags, vk::DescriptorPoolCreateFlags poolFlags,
                uint32_t variableDescriptorCount);
    void CreateLayout(const std::vector<vk::DescriptorSetLayoutBinding>& bindings,
                      vk::DescriptorSetLayoutCreateFlags layoutFlags,
                      std::vector<vk::DescriptorBindingFlags> bindingFlags);
    void CreatePool(vk::DescriptorPoolCreateFlags poolFlags);
    void Allocate(uint32_t layoutIndex, uint32_t setIndex, uint32_t variableDescriptorCount);

    void Update(uint32_t setIndex, vk::DescriptorType type, uint32_t binding, uint32_t firstElement,
                const std::vector<vk::DescriptorImageInfo>& images);
    void Update(uint32_t setIndex, vk::DescriptorType type, uint32_t binding, uint32_t firstElement,
                const std::vector<vk::DescriptorBufferInfo>& buffers);
    void Update(uint32_t setIndex, vk::DescriptorType type, uint32_t binding, uint32_t firstElement,
                vk::DescriptorBufferInfo const& buffer);
    void Update(uint32_t setIndex, vk::DescriptorType type, uint32_t binding, uint32_t firstElement,
                const std::vector<vk::BufferView>& views);
    void Update(uint32_t setIndex, vk::DescriptorType type, uint32_t binding, uint32_t firstElement,
                vk::WriteDescriptorSetInlineUniformBlockEXT& block);
    void Update(uint32_t setIndex, vk::DescriptorType type, uint32_t binding, uint32_t firstElement,
                vk::WriteDescriptorSetAccelerationStructureKHR& structures);

private:
    vk::DescriptorPoolCreateFlags poolFlags;  // sets can be freed one by one only with FREE_DESCRIPTOR_SET
    void Write(uint32_t setIndex, vk::WriteDescriptorSet write);
};

// Rounds every pool size up to a multiple of 4 in order, stopping after the first inline
// uniform block entry; returns that entry's rounded count (0 when there is none).
uint32_t RoundPoolSizes(std::vector<vk::DescriptorPoolSize>& poolSizes);

}  // namespace AppCore
