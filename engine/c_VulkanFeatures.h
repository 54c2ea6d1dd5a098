#pragma once
// Survey of one GPU: which of the Core, Raytracing, RayQuery and GPUCOM capability sets it
// supports, with one message per missing extension or feature.
#include <cstdint>
#include <string>
#include <vector>

#include <vulkan/vulkan.hpp>

namespace AppCore::VulkanExtensionsAndFeatures
{

extern const std::vector<const char*> extensions_core;
extern const std::vector<const char*> extensions_core_debug;
extern const std::vector<const char*> extensions_raytrace;
extern const std::vector<const char*> extensions_ray_query;
extern const std::vector<const char*> extensions_GPUCOM;
extern const std::vector<const char*> extensions_GPUCOM_NV;

using PropertiesChain = vk::StructureChain<vk::PhysicalDeviceProperties2, vk::PhysicalDeviceDriverProperties,
                                           vk::PhysicalDeviceMaintenance3Properties,
                                           vk::PhysicalDeviceShaderSMBuiltinsPropertiesNV>;
// The last structure is read only on API-1.1 GPUs, where the Vulkan 1.1 feature structure
// cannot be queried; it never takes part together with that structure.
using FeaturesChain = vk::StructureChain<
    vk::PhysicalDeviceFeatures2, vk::PhysicalDeviceDescriptorIndexingFeatures,
    vk::PhysicalDeviceVulkan11Features, vk::PhysicalDeviceVulkan12Features,
    vk::PhysicalDeviceInlineUniformBlockFeaturesEXT, vk::PhysicalDeviceShaderAtomicFloatFeaturesEXT,
    vk::PhysicalDeviceRayQueryFeaturesKHR, vk::PhysicalDeviceRayTracingPipelineFeaturesKHR,
    vk::PhysicalDeviceAccelerationStructureFeaturesKHR, vk::PhysicalDeviceShaderDrawParametersFeatures>;

struct PhysicalDeviceInfo
{
    vk::PhysicalDevice physicalDevice;
    bool supportsCore = false;
    bool supportsRaytracing = false;
    bool supportsRayQuery = false;
    bool supportsGPUCOM = false;
    uint32_t isDiscrete = 0;
    PropertiesChain properties;
    std::vector<vk::ExtensionProperties> extensions;
    FeaturesChain availableFeatures;
    std::vector<const char*> enabledExtensions;
    FeaturesChain enabledFeatures;
    vk::PhysicalDeviceMemoryProperties memoryProperties;
    uint64_t largestDeviceLocalHeap = 0;
    uint64_t totalDeviceLocalMemory = 0;
    uint32_t smScore = 0;
    std::vector<std::string> missingSupport;

    PhysicalDeviceInfo() = default;                          // every feature false, chains linked in full
    PhysicalDeviceInfo(const PhysicalDeviceInfo&) = delete;  // the chains point into the record
    PhysicalDeviceInfo& operator=(const PhysicalDeviceInfo&) = delete;

    const vk::PhysicalDeviceProperties& Props() const
    {
        return properties.get<vk::PhysicalDeviceProperties2>().properties;
    }
    vk::DriverId DriverID() const { return properties.get<vk::PhysicalDeviceDriverProperties>().driverID; }
    bool Offers(const char* name) const;
};

bool CheckExtensionAvailability(const char* name, const std::vector<vk::ExtensionProperties>& available);
bool IsVulkan10(const vk::PhysicalDeviceProperties2& p);
bool IsVulkan11(const vk::PhysicalDeviceProperties2& p);
bool IsVulkan12OrBetter(const vk::PhysicalDeviceProperties2& p);

void InitProperties(PhysicalDeviceInfo& info, vk::PhysicalDevice physicalDevice);
void CheckExtensions(PhysicalDeviceInfo& info);
void CheckFeatures(PhysicalDeviceInfo& info);
void GetMemoryProperties(PhysicalDeviceInfo& info);

// The steps of CheckFeatures around the driver query, so the decisions can be checked on
// hand-made records: unlink the structures that take part in neither chain, and judge the
// features the driver reported.
void SelectFeatureStructures(PhysicalDeviceInfo& info);
void EvaluateFeatures(PhysicalDeviceInfo& info);
// Memory totals from memoryProperties (already read).
void SumMemoryHeaps(PhysicalDeviceInfo& info);

}  // namespace AppCore::VulkanExtensionsAndFeatures
