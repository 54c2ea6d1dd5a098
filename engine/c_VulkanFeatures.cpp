/*
 * Surveys one physical device in stages that fill a shared PhysicalDeviceInfo record.
 * InitProperties reads the extension list and the property chain. CheckExtensions decides which
 * capability sets are possible and collects the extension names to enable. CheckFeatures trims the
 * feature chains, queries the driver and judges the reported features. GetMemoryProperties totals
 * the device-local heaps. Each stage reads what an earlier one wrote, so they must run in that
 * order. Missing extensions and features append messages to missingSupport and clear the flag of
 * the set that needs them; offered ones are recorded in enabledExtensions or enabledFeatures.
 */
#include "engine/c_VulkanFeatures.h"

#include <algorithm>
#include <cstring>

namespace AppCore::VulkanExtensionsAndFeatures
{

// CheckExtensions treats VK_EXT_descriptor_indexing as optional on devices reporting 1.2 or later;
// VK_KHR_swapchain is required on every device.
const std::vector<const char*> extensions_core = {"VK_KHR_swapchain", "VK_EXT_descriptor_indexing"};
const std::vector<const char*> extensions_core_debug = {"VK_EXT_memory_budget",
                                                        "VK_KHR_shader_non_semantic_info"};
// All four must be offered for supportsRaytracing. RequireExtensions still enables the offered
// ones when another is missing.
const std::vector<const char*> extensions_raytrace = {
    "VK_KHR_acceleration_structure", "VK_KHR_ray_tracing_pipeline", "VK_KHR_pipeline_library",
    "VK_KHR_deferred_host_operations"};
const std::vector<const char*> extensions_ray_query = {"VK_KHR_ray_query"};
// Checked for GPUCOM on every driver. The NV list below is checked only on the NVIDIA proprietary
// driver.
const std::vector<const char*> extensions_GPUCOM = {"VK_EXT_inline_uniform_block",
                                                    "VK_EXT_shader_atomic_float"};
const std::vector<const char*> extensions_GPUCOM_NV = {"VK_NV_shader_subgroup_partitioned",
                                                       "VK_NV_shader_sm_builtins"};

// Exact, case-sensitive match against the list InitProperties reads, so it returns false until
// that list has been filled.
bool PhysicalDeviceInfo::Offers(const char* name) const
{
    return CheckExtensionAvailability(name, extensions);
}

// Linear scan comparing each driver-reported name with strcmp. An empty list gives false.
bool CheckExtensionAvailability(const char* name, const std::vector<vk::ExtensionProperties>& available)
{
    for (const vk::ExtensionProperties& e : available)
        if (std::strcmp(e.extensionName.data(), name) == 0) return true;
    return false;
}

// Decodes the apiVersion the device itself reports, not the instance's version.
static uint32_t Major(const vk::PhysicalDeviceProperties2& p)
{
    return VK_API_VERSION_MAJOR(p.properties.apiVersion);
}
static uint32_t Minor(const vk::PhysicalDeviceProperties2& p)
{
    return VK_API_VERSION_MINOR(p.properties.apiVersion);
}
// These tests look only at major version 1, so a device reporting any other major version matches
// none of the three.
bool IsVulkan10(const vk::PhysicalDeviceProperties2& p) { return Major(p) == 1 && Minor(p) == 0; }
bool IsVulkan11(const vk::PhysicalDeviceProperties2& p) { return Major(p) == 1 && Minor(p) == 1; }
bool IsVulkan12OrBetter(const vk::PhysicalDeviceProperties2& p) { return Major(p) == 1 && Minor(p) >= 2; }

// Unlinks property structures whose extensions are absent before getProperties2, so the driver is
// never handed a structure it does not know. An unlinked structure keeps its default-constructed
// contents, so DriverID() returns the default driver ID when VK_KHR_driver_properties is absent.
void InitProperties(PhysicalDeviceInfo& info, vk::PhysicalDevice physicalDevice)
{
    info.physicalDevice = physicalDevice;
    // Must come before the Offers calls below, which search this list.
    info.extensions = physicalDevice.enumerateDeviceExtensionProperties();
    if (!info.Offers("VK_KHR_driver_properties"))
        info.properties.unlink<vk::PhysicalDeviceDriverProperties>();
    if (!info.Offers("VK_KHR_maintenance3"))
        info.properties.unlink<vk::PhysicalDeviceMaintenance3Properties>();
    bool smBuiltins = info.Offers("VK_NV_shader_sm_builtins");
    if (!smBuiltins) info.properties.unlink<vk::PhysicalDeviceShaderSMBuiltinsPropertiesNV>();
    // One query fills every structure still linked, starting from the chain head.
    physicalDevice.getProperties2(&info.properties.get<vk::PhysicalDeviceProperties2>());
    if (smBuiltins)
    {
        const auto& sm = info.properties.get<vk::PhysicalDeviceShaderSMBuiltinsPropertiesNV>();
        // SM count times warps per SM, e.g. 80 SMs with 64 warps each gives 5120. Without the
        // extension smScore keeps its initial value.
        info.smScore = sm.shaderSMCount * sm.shaderWarpsPerSM;
    }
    info.isDiscrete = info.Props().deviceType == vk::PhysicalDeviceType::eDiscreteGpu ? 1 : 0;
}

// Enables each offered name; returns false (with one message per name) when any is missing.
static bool RequireExtensions(PhysicalDeviceInfo& info, const std::vector<const char*>& names,
                              const std::string& prefix, const std::string& suffix = "")
{
    bool all = true;
    for (const char* name : names)
    {
        if (info.Offers(name))
        {
            info.enabledExtensions.push_back(name);
        }
        else
        {
            all = false;
            // The message is prefix + name + suffix, e.g. the ray query prefix, then
            // "VK_KHR_ray_query", then ". Picking of ray-traced objects is disabled.".
            info.missingSupport.push_back(prefix + name + suffix);
        }
    }
    return all;
}

// Sets the four support flags and appends extension names to enable. A 1.0 or 1.1 device returns
// early, leaving the later flags at their previous values, which are false in a fresh record.
void CheckExtensions(PhysicalDeviceInfo& info)
{
    const auto& p2 = info.properties.get<vk::PhysicalDeviceProperties2>();
    if (IsVulkan10(p2))
    {
        info.supportsCore = false;
        info.missingSupport.push_back("Tallix requires at least Vulkan 1.1");
        return;
    }
    info.supportsCore = true;
    for (const char* name : extensions_core)
    {
        // On a 1.2 or later device descriptor indexing is part of the core API, so its absence as
        // an extension does not fail the core set. If it is offered, it is still enabled.
        bool optional = std::strcmp(name, "VK_EXT_descriptor_indexing") == 0 && IsVulkan12OrBetter(p2);
        if (info.Offers(name))
        {
            info.enabledExtensions.push_back(name);
        }
        else if (!optional)
        {
            info.supportsCore = false;
            info.missingSupport.push_back(std::string("Device does not support required Core extension: ") +
                                          name);
        }
    }
    // Raytracing, ray query and GPUCOM all need 1.2. A 1.1 device stops here with only the core
    // set decided.
    if (!IsVulkan12OrBetter(p2))
    {
        info.missingSupport.push_back("Device does not support Vulkan 1.2 or better");
        return;
    }
    info.supportsRaytracing = RequireExtensions(info, extensions_raytrace,
                                                "Device does not support required Raytracing extension: ");
    info.supportsRayQuery = RequireExtensions(info, extensions_ray_query,
                                              "Device does not support required Ray Query extension: ",
                                              ". Picking of ray-traced objects is disabled.");
    vk::DriverId driver = info.DriverID();
    bool proprietary = driver == vk::DriverId::eNvidiaProprietary || driver == vk::DriverId::eAmdProprietary;
    // GPUCOM starts true only for a discrete GPU on the NVIDIA or AMD proprietary driver. The
    // extension checks below can only clear it.
    if (info.Props().deviceType == vk::PhysicalDeviceType::eDiscreteGpu && proprietary)
    {
        info.supportsGPUCOM = true;
    }
    else
    {
        info.missingSupport.push_back("Device is not a discrete GPU for GPU Compute");
    }
    // Runs even when GPUCOM was already refused, so offered GPUCOM extensions are still appended
    // and missing ones still get messages.
    if (!RequireExtensions(info, extensions_GPUCOM,
                           "Device does not support required GPU Compute extension: "))
        info.supportsGPUCOM = false;
    // The && short-circuits, so on other drivers the NV list is neither checked nor enabled.
    if (driver == vk::DriverId::eNvidiaProprietary &&
        !RequireExtensions(info, extensions_GPUCOM_NV,
                           "Device does not support required GPU Compute NVIDIA extension: "))
        info.supportsGPUCOM = false;
}

// Keeps the two chains the same shape. The available chain is what getFeatures2 fills, and a
// structure unlinked there is never written by the driver.
template <typename T>
static void UnlinkBoth(PhysicalDeviceInfo& info)
{
    info.availableFeatures.unlink<T>();
    info.enabledFeatures.unlink<T>();
}

// Must run after CheckExtensions, because it reads the support flags. It must also run before
// getFeatures2, because it decides which structures the driver sees.
void SelectFeatureStructures(PhysicalDeviceInfo& info)
{
    // On a 1.1 device only Features2, DescriptorIndexing and ShaderDrawParameters stay linked. The
    // Vulkan 1.1 and 1.2 structures cannot be queried there, and the optional sets were never
    // granted.
    if (IsVulkan11(info.properties.get<vk::PhysicalDeviceProperties2>()))
    {
        UnlinkBoth<vk::PhysicalDeviceVulkan11Features>(info);
        UnlinkBoth<vk::PhysicalDeviceVulkan12Features>(info);
        UnlinkBoth<vk::PhysicalDeviceInlineUniformBlockFeaturesEXT>(info);
        UnlinkBoth<vk::PhysicalDeviceShaderAtomicFloatFeaturesEXT>(info);
        UnlinkBoth<vk::PhysicalDeviceRayQueryFeaturesKHR>(info);
        UnlinkBoth<vk::PhysicalDeviceRayTracingPipelineFeaturesKHR>(info);
        UnlinkBoth<vk::PhysicalDeviceAccelerationStructureFeaturesKHR>(info);
        return;  // shaderDrawParameters comes from its own structure here
    }
    // On 1.2 or later the members of these two appear in the Vulkan 1.2 and 1.1 structures, which
    // stay linked instead.
    UnlinkBoth<vk::PhysicalDeviceDescriptorIndexingFeatures>(info);
    UnlinkBoth<vk::PhysicalDeviceShaderDrawParametersFeatures>(info);
    // Structures of a set refused by CheckExtensions are dropped, so the driver is never asked
    // about an extension that was not enabled.
    if (!info.supportsRaytracing)
    {
        UnlinkBoth<vk::PhysicalDeviceRayTracingPipelineFeaturesKHR>(info);
        UnlinkBoth<vk::PhysicalDeviceAccelerationStructureFeaturesKHR>(info);
    }
    if (!info.supportsRayQuery) UnlinkBoth<vk::PhysicalDeviceRayQueryFeaturesKHR>(info);
    if (!info.supportsGPUCOM)
    {
        UnlinkBoth<vk::PhysicalDeviceInlineUniformBlockFeaturesEXT>(info);
        UnlinkBoth<vk::PhysicalDeviceShaderAtomicFloatFeaturesEXT>(info);
    }
}

namespace
{

// Runs feature checks of one set: a feature offered is enabled; one missing clears the set.
struct FeatureCheck
{
    PhysicalDeviceInfo& info;
    // Refers to one of the record's support flags. A failed check clears it, and nothing here sets
    // it back to true.
    bool& setFlag;
    const char* setName;

    // Reads the member of structure T in the available chain through a pointer-to-member and, if
    // set, sets the same member in the enabled chain. If SelectFeatureStructures unlinked T, the
    // driver never filled it, so the check reads false and fails.
    template <typename T>
    void operator()(vk::Bool32 T::*member, const char* name)
    {
        if (info.availableFeatures.template get<T>().*member)
        {
            info.enabledFeatures.template get<T>().*member = VK_TRUE;
        }
        else
        {
            setFlag = false;
            info.missingSupport.push_back(std::string("Device does not support required ") + setName +
                                          " feature: " + name);
        }
    }
    // The same check for members of the base VkPhysicalDeviceFeatures, which sits inside Features2
    // rather than being a chain structure of its own.
    void Core(vk::Bool32 vk::PhysicalDeviceFeatures::*member, const char* name)
    {
        if (info.availableFeatures.get<vk::PhysicalDeviceFeatures2>().features.*member)
        {
            info.enabledFeatures.get<vk::PhysicalDeviceFeatures2>().features.*member = VK_TRUE;
        }
        else
        {
            setFlag = false;
            info.missingSupport.push_back(std::string("Device does not support required ") + setName +
                                          " feature: " + name);
        }
    }
};

}  // namespace

// Checks the feature list of each set whose flag is still true. A missing feature clears that
// set's flag, but the remaining checks of the set still run, so every missing feature of a checked
// set gets its own message.
void EvaluateFeatures(PhysicalDeviceInfo& info)
{
    using F = vk::PhysicalDeviceFeatures;
    using V11 = vk::PhysicalDeviceVulkan11Features;
    using V12 = vk::PhysicalDeviceVulkan12Features;
    using DI = vk::PhysicalDeviceDescriptorIndexingFeatures;
    using AF = vk::PhysicalDeviceShaderAtomicFloatFeaturesEXT;
    bool api11 = IsVulkan11(info.properties.get<vk::PhysicalDeviceProperties2>());

    FeatureCheck core{info, info.supportsCore, "Core"};
    core.Core(&F::fillModeNonSolid, "features.fillModeNonSolid");
    core.Core(&F::shaderClipDistance, "features.shaderClipDistance");
    core.Core(&F::multiDrawIndirect, "features.multiDrawIndirect");
    // On 1.1 shaderDrawParameters is read from its own structure; on 1.2 or later it is read from
    // the Vulkan 1.1 structure. This matches the structures SelectFeatureStructures left linked.
    if (api11)
        core(&vk::PhysicalDeviceShaderDrawParametersFeatures::shaderDrawParameters, "shaderDrawParameters");
    else
        core(&V11::shaderDrawParameters, "shaderDrawParameters");
    if (api11)
    {
        core(&DI::descriptorBindingUpdateUnusedWhilePending, "descriptorBindingUpdateUnusedWhilePending");
        core(&DI::descriptorBindingPartiallyBound, "descriptorBindingPartiallyBound");
        core(&DI::descriptorBindingVariableDescriptorCount, "descriptorBindingVariableDescriptorCount");
        core(&DI::runtimeDescriptorArray, "runtimeDescriptorArray");
        core(&DI::shaderSampledImageArrayNonUniformIndexing, "shaderSampledImageArrayNonUniformIndexing");
    }
    else
    {
        core(&V12::descriptorBindingUpdateUnusedWhilePending, "descriptorBindingUpdateUnusedWhilePending");
        core(&V12::descriptorBindingVariableDescriptorCount, "descriptorBindingVariableDescriptorCount");
        core(&V12::descriptorBindingPartiallyBound, "descriptorBindingPartiallyBound");
        core(&V12::runtimeDescriptorArray, "runtimeDescriptorArray");
        core(&V12::shaderSampledImageArrayNonUniformIndexing, "shaderSampledImageArrayNonUniformIndexing");
        // Checked only on 1.2 or later: the DescriptorIndexing structure used on 1.1 has no such
        // member.
        core(&V12::descriptorIndexing, "descriptorIndexing");
    }

    FeatureCheck rt{info, info.supportsRaytracing, "Raytracing"};
    if (info.supportsRaytracing)
    {
        rt.Core(&F::samplerAnisotropy, "features.samplerAnisotropy");
        rt.Core(&F::geometryShader, "features.geometryShader");
        rt(&vk::PhysicalDeviceRayTracingPipelineFeaturesKHR::rayTracingPipeline, "rayTracingPipeline");
        rt(&vk::PhysicalDeviceAccelerationStructureFeaturesKHR::accelerationStructure,
           "accelerationStructure");
    }
    // When GPUCOM is on, the GPUCOM list below checks all four of these instead, and a missing one
    // then clears only supportsGPUCOM.
    if (info.supportsRaytracing && !info.supportsGPUCOM)
    {
        rt(&V12::storageBuffer8BitAccess, "storageBuffer8BitAccess");
        rt(&V11::storageBuffer16BitAccess, "storageBuffer16BitAccess");
        rt(&V12::bufferDeviceAddress, "bufferDeviceAddress");
        rt(&V12::shaderInt8, "shaderInt8");
    }
    if (info.supportsRayQuery)
    {
        FeatureCheck rq{info, info.supportsRayQuery, "RayQuery"};
        rq(&vk::PhysicalDeviceRayQueryFeaturesKHR::rayQuery, "rayQuery");
    }
    FeatureCheck gc{info, info.supportsGPUCOM, "GPUCOM"};
    if (info.supportsGPUCOM)
    {
        gc.Core(&F::shaderInt16, "features.shaderInt16");
        gc.Core(&F::shaderInt64, "features.shaderInt64");
        gc.Core(&F::shaderFloat64, "features.shaderFloat64");
        gc(&V11::storageBuffer16BitAccess, "storageBuffer16BitAccess");
        gc(&V12::bufferDeviceAddress, "bufferDeviceAddress");
        gc(&V12::timelineSemaphore, "timelineSemaphore");
        gc(&V12::shaderInt8, "shaderInt8");
        gc(&V12::shaderBufferInt64Atomics, "shaderBufferInt64Atomics");
        gc(&V12::shaderSubgroupExtendedTypes, "shaderSubgroupExtendedTypes");
        gc(&V12::shaderSharedInt64Atomics, "shaderSharedInt64Atomics");
        gc(&V12::storageBuffer8BitAccess, "storageBuffer8BitAccess");
        gc(&vk::PhysicalDeviceInlineUniformBlockFeaturesEXT::inlineUniformBlock, "inlineUniformBlock");
    }
    // Float atomics are required for GPUCOM on every driver except AMD's proprietary one.
    if (info.supportsGPUCOM && info.DriverID() != vk::DriverId::eAmdProprietary)
    {
        gc(&AF::shaderBufferFloat32Atomics, "shaderBufferFloat32Atomics");
        gc(&AF::shaderBufferFloat32AtomicAdd, "shaderBufferFloat32AtomicAdd");
        gc(&AF::shaderBufferFloat64Atomics, "shaderBufferFloat64Atomics");
        gc(&AF::shaderBufferFloat64AtomicAdd, "shaderBufferFloat64AtomicAdd");
        gc(&AF::shaderSharedFloat32Atomics, "shaderSharedFloat32Atomics");
        gc(&AF::shaderSharedFloat32AtomicAdd, "shaderSharedFloat32AtomicAdd");
        gc(&AF::shaderSharedFloat64Atomics, "shaderSharedFloat64Atomics");
        gc(&AF::shaderSharedFloat64AtomicAdd, "shaderSharedFloat64AtomicAdd");
    }
}

// The chains are trimmed before the query so the driver fills only linked structures, and features
// are judged only after it.
void CheckFeatures(PhysicalDeviceInfo& info)
{
    // Without core support nothing is queried, and the set flags keep the values CheckExtensions
    // gave them.
    if (!info.supportsCore) return;
    SelectFeatureStructures(info);
    info.physicalDevice.getFeatures2(&info.availableFeatures.get<vk::PhysicalDeviceFeatures2>());
    EvaluateFeatures(info);
}

// Only heaps flagged device-local count. Example: heaps of 8 GiB device-local, 16 GiB host and 256
// MiB device-local give a total of 8.25 GiB and a largest heap of 8 GiB.
void SumMemoryHeaps(PhysicalDeviceInfo& info)
{
    info.totalDeviceLocalMemory = 0;
    info.largestDeviceLocalHeap = 0;
    const vk::PhysicalDeviceMemoryProperties& m = info.memoryProperties;
    for (uint32_t i = 0; i < m.memoryHeapCount; i++)
    {
        if (!(m.memoryHeaps[i].flags & vk::MemoryHeapFlagBits::eDeviceLocal)) continue;
        info.totalDeviceLocalMemory += m.memoryHeaps[i].size;
        info.largestDeviceLocalHeap = std::max<uint64_t>(info.largestDeviceLocalHeap, m.memoryHeaps[i].size);
    }
    // On an integrated GPU the largest heap is reported as 0, while the total is kept.
    if (info.Props().deviceType == vk::PhysicalDeviceType::eIntegratedGpu) info.largestDeviceLocalHeap = 0;
}

// Must follow InitProperties, since SumMemoryHeaps reads the device type from the property chain.
void GetMemoryProperties(PhysicalDeviceInfo& info)
{
    info.memoryProperties = info.physicalDevice.getMemoryProperties();
    SumMemoryHeaps(info);
}

}  // namespace AppCore::VulkanExtensionsAndFeatures
