/*
 * Builds one group of Vulkan descriptor sets and writes descriptors into them. Resize must come
 * first, since it sets how many slots Create fills. Create then makes one layout per slot, and
 * each CreateLayout call adds its bindings' counts to poolSizes. Next it makes a pool sized from
 * those totals with one set per slot, and allocates every slot from layout 0. Every Update
 * overload builds one descriptor write, and Write aims it at a slot.
 */
#include "engine/ch_DescriptorSet.h"

namespace AppCore
{

ch_DescriptorSet::~ch_DescriptorSet()
{
    poolSizes.clear();
    // A pool without FREE_DESCRIPTOR_SET takes its sets with it; freeing them one by one is
    // not allowed there.
    if (!(poolFlags & vk::DescriptorPoolCreateFlagBits::eFreeDescriptorSet))
        for (auto& s : sets) (void)s.release();
    // Sets are cleared while the pool still exists, so sets that still own their handles are freed
    // back to a live pool.
    sets.clear();
    layouts.clear();
    // Resetting the pool destroys it, and the sets released above go with it.
    pool.reset();
}

void ch_DescriptorSet::Resize(size_t count)
{
    // Shrinking erases the trailing slots, so their unique handles free those sets; growing adds
    // empty slots that Allocate fills later.
    if (count < sets.size())
    {
        sets.erase(sets.begin() + (std::ptrdiff_t)count, sets.end());
    }
    else
    {
        sets.resize(count);
    }
}

void ch_DescriptorSet::Create(vk::Device const* dev, bool variable,
                              const std::vector<vk::DescriptorSetLayoutBinding>& bindings,
                              vk::DescriptorSetLayoutCreateFlags layoutFlags,
                              std::vector<vk::DescriptorBindingFlags> bindingFlags,
                              vk::DescriptorPoolCreateFlags flags, uint32_t variableDescriptorCount)
{
    device = dev;
    variableCount = variable;
    // Layouts and pool totals grow once per slot: with 3 slots and a binding of 2 samplers, the
    // pool holds 6 samplers.
    for (size_t i = 0; i < sets.size(); i++) CreateLayout(bindings, layoutFlags, bindingFlags);
    CreatePool(flags);
    // Every slot is allocated from layout 0.
    for (uint32_t i = 0; i < (uint32_t)sets.size(); i++) Allocate(0, i, variableDescriptorCount);
}

void ch_DescriptorSet::CreateLayout(const std::vector<vk::DescriptorSetLayoutBinding>& bindings,
                                    vk::DescriptorSetLayoutCreateFlags layoutFlags,
                                    std::vector<vk::DescriptorBindingFlags> bindingFlags)
{
    vk::DescriptorSetLayoutCreateInfo info(layoutFlags, bindings);
    vk::DescriptorSetLayoutBindingFlagsCreateInfo flagsInfo(bindingFlags);
    // The binding flags are chained only when some are given; flagsInfo stays in scope through the
    // create call below.
    if (!bindingFlags.empty()) info.pNext = &flagsInfo;
    layouts.push_back(device->createDescriptorSetLayoutUnique(info));
    for (const vk::DescriptorSetLayoutBinding& b : bindings)
    {
        bool found = false;
        // Counts of the same type are merged: bindings {UBO 1, sampler 4, UBO 2} add {UBO 3,
        // sampler 4} to the totals.
        for (vk::DescriptorPoolSize& s : poolSizes)
            if (s.type == b.descriptorType)
            {
                s.descriptorCount += b.descriptorCount;
                found = true;
                break;
            }
        if (!found) poolSizes.push_back(vk::DescriptorPoolSize(b.descriptorType, b.descriptorCount));
    }
}

uint32_t RoundPoolSizes(std::vector<vk::DescriptorPoolSize>& poolSizes)
{
    for (vk::DescriptorPoolSize& s : poolSizes)
    {
        // Rounds up to a multiple of 4: (5 + 3) / 4 * 4 = 8, while 8 stays 8 and 0 stays 0.
        s.descriptorCount = (s.descriptorCount + 3) / 4 * 4;
        if (s.type == vk::DescriptorType::eInlineUniformBlock) return s.descriptorCount;
    }
    return 0;
}

void ch_DescriptorSet::CreatePool(vk::DescriptorPoolCreateFlags flags)
{
    // The inline block info is always chained, carrying 0 when the pool has no inline uniform
    // block entry.
    vk::DescriptorPoolInlineUniformBlockCreateInfo inlineInfo(RoundPoolSizes(poolSizes));
    // maxSets equals the slot count, one set per slot.
    vk::DescriptorPoolCreateInfo info(flags, (uint32_t)sets.size(), poolSizes);
    info.pNext = &inlineInfo;
    for (auto& s : sets) (void)s.release();  // sets of the old pool go with it
    // Assigning the new pool destroys the old one, which takes the released sets with it.
    pool = device->createDescriptorPoolUnique(info);
    // Kept so the destructor knows whether sets may be freed one by one.
    poolFlags = flags;
}

void ch_DescriptorSet::Allocate(uint32_t layoutIndex, uint32_t setIndex, uint32_t variableDescriptorCount)
{
    vk::DescriptorSetLayout layout = layouts[layoutIndex].get();
    vk::DescriptorSetAllocateInfo info(pool.get(), 1, &layout);
    vk::DescriptorSetVariableDescriptorCountAllocateInfo countInfo(1, &variableDescriptorCount);
    // The variable count is chained only for a variable layout with a non-zero count.
    if (variableCount && variableDescriptorCount != 0) info.pNext = &countInfo;
    std::vector<vk::UniqueDescriptorSet> made = device->allocateDescriptorSetsUnique(info);
    // Needs setIndex < sets.size() and layoutIndex < layouts.size(); moving into the slot frees
    // any set it held before.
    sets[setIndex] = std::move(made[0]);
}

void ch_DescriptorSet::Write(uint32_t setIndex, vk::WriteDescriptorSet write)
{
    // The slot's set overrides dstSet, so callers leave it empty.
    write.dstSet = sets[setIndex].get();
    device->updateDescriptorSets(write, nullptr);
}

void ch_DescriptorSet::Update(uint32_t setIndex, vk::DescriptorType type, uint32_t binding,
                              uint32_t firstElement, const std::vector<vk::DescriptorImageInfo>& images)
{
    // The count comes from the vector, so an empty vector writes zero descriptors.
    Write(setIndex,
          vk::WriteDescriptorSet({}, binding, firstElement, (uint32_t)images.size(), type, images.data()));
}

void ch_DescriptorSet::Update(uint32_t setIndex, vk::DescriptorType type, uint32_t binding,
                              uint32_t firstElement, const std::vector<vk::DescriptorBufferInfo>& buffers)
{
    Write(setIndex, vk::WriteDescriptorSet({}, binding, firstElement, (uint32_t)buffers.size(), type, nullptr,
                                           buffers.data()));
}

void ch_DescriptorSet::Update(uint32_t setIndex, vk::DescriptorType type, uint32_t binding,
                              uint32_t firstElement, vk::DescriptorBufferInfo const& buffer)
{
    Write(setIndex, vk::WriteDescriptorSet({}, binding, firstElement, 1, type, nullptr, &buffer));
}

void ch_DescriptorSet::Update(uint32_t setIndex, vk::DescriptorType type, uint32_t binding,
                              uint32_t firstElement, const std::vector<vk::BufferView>& views)
{
    Write(setIndex, vk::WriteDescriptorSet({}, binding, firstElement, (uint32_t)views.size(), type, nullptr,
                                           nullptr, views.data()));
}

void ch_DescriptorSet::Update(uint32_t setIndex, vk::DescriptorType type, uint32_t binding,
                              uint32_t firstElement, vk::WriteDescriptorSetInlineUniformBlockEXT& block)
{
    // For an inline uniform block, descriptorCount is the block's byte size, and the data rides in
    // pNext.
    vk::WriteDescriptorSet w({}, binding, firstElement, block.dataSize, type);
    w.pNext = &block;
    Write(setIndex, w);
}

void ch_DescriptorSet::Update(uint32_t setIndex, vk::DescriptorType type, uint32_t binding,
                              uint32_t firstElement,
                              vk::WriteDescriptorSetAccelerationStructureKHR& structures)
{
    // The structures travel in pNext, and the count is taken from them.
    vk::WriteDescriptorSet w({}, binding, firstElement, structures.accelerationStructureCount, type);
    w.pNext = &structures;
    Write(setIndex, w);
}

}  // namespace AppCore
