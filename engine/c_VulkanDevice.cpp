// GPU choice, logical device and queues.
#include <algorithm>
#include <iomanip>
#include <iostream>
#include <memory>
#include <numeric>

#include "engine/c_EngineState.h"
#include "engine/c_VulkanBase.h"

namespace AppCore
{

namespace VEF = VulkanExtensionsAndFeatures;

// Prefix of every report line printed while choosing the GPU and creating the device.
static const char* const P = "--- VulkanBase::CreateDevice      ";
// Each queue request reads as many priorities as its queue count, so no request may ask for more
// than two queues.
static const float queuePriorities[2] = {1.0f, 1.0f};

std::vector<size_t> RankPhysicalDevices(const std::vector<const VEF::PhysicalDeviceInfo*>& gpus)
{
    // Starts as 0..n-1; with fewer than two GPUs there is nothing to rank.
    std::vector<size_t> order(gpus.size());
    std::iota(order.begin(), order.end(), 0);
    if (gpus.size() < 2) return order;
    // Stable sorts in descending key order, applied from the least to the most important key. Ties
    // keep the earlier sort's order, so supportsCore, sorted last, dominates. Example with
    // otherwise equal GPUs: GPU 0 is integrated with Core and GPU 1 is discrete without it. The
    // discrete sort gives [1, 0], then the Core sort gives [0, 1].
    auto by = [&](auto key)
    {
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return key(*gpus[a]) > key(*gpus[b]); });
    };
    // The SM score counts only when every GPU reports a nonzero one; otherwise heap size is the
    // lowest key.
    bool allSM = std::all_of(gpus.begin(), gpus.end(),
                             [](const VEF::PhysicalDeviceInfo* g) { return g->smScore != 0; });
    if (allSM) by([](const VEF::PhysicalDeviceInfo& g) { return g.smScore; });
    by([](const VEF::PhysicalDeviceInfo& g) { return g.largestDeviceLocalHeap; });
    by([](const VEF::PhysicalDeviceInfo& g) { return g.supportsGPUCOM; });
    by([](const VEF::PhysicalDeviceInfo& g) { return g.supportsRayQuery; });
    by([](const VEF::PhysicalDeviceInfo& g) { return g.supportsRaytracing; });
    by([](const VEF::PhysicalDeviceInfo& g) { return g.isDiscrete; });
    by([](const VEF::PhysicalDeviceInfo& g) { return g.supportsCore; });
    return order;
}

// Without a queue family offering graphics and compute nothing can be drawn: such a GPU
// counts as lacking Core, so it is never chosen and no device creation is attempted on it.
static void CheckGraphicsComputeFamily(VEF::PhysicalDeviceInfo& info)
{
    if (HasGraphicsComputeFamily(info.physicalDevice.getQueueFamilyProperties())) return;
    info.supportsCore = false;
    // The reason is recorded so that ChooseGPU and CreateDevice can print it.
    info.missingSupport.push_back("Device has no queue family with both graphics and compute");
}

static void PrintMessages(const VEF::PhysicalDeviceInfo& info)
{
    for (const std::string& m : info.missingSupport) std::cout << P << "-- " << m << std::endl;
}

int64_t ChooseGPU(const std::vector<const VEF::PhysicalDeviceInfo*>& gpus, int32_t selection)
{
    // An empty list yields -1; otherwise the top-ranked GPU is the default.
    if (gpus.empty()) return -1;
    size_t ranked = RankPhysicalDevices(gpus).front();
    size_t chosen = ranked;
    // selection is cast only after the sign test, so a negative value never becomes a huge index.
    // Example: with two GPUs and selection 5, the message is printed and the ranked GPU is used.
    if (selection >= 0 && (size_t)selection >= gpus.size())
    {
        std::cout << P << "Invalid GPU selection: " << selection << ". Needs to be 0 through "
                  << (gpus.size() - 1) << ". Using GPU " << ranked << std::endl;
    }
    else if (selection >= 0)
    {
        std::cout << P << "Overriding selected GPU: " << ranked << " with user-specified GPU: " << selection
                  << std::endl;
        // An explicit choice is final: a chosen GPU without Core is refused below rather than
        // replaced by the ranked one.
        chosen = (size_t)selection;
    }
    const VEF::PhysicalDeviceInfo& gpu = *gpus[chosen];
    if (gpu.supportsCore) return (int64_t)chosen;
    std::cout << P << "Selected Physical Device (" << gpu.Props().deviceName.data()
              << ") does not meet Tallix requirements" << std::endl;
    if (!gpu.missingSupport.empty())
    {
        std::cout << P << "Missing functionality includes:" << std::endl;
        PrintMessages(gpu);
    }
    std::cout << "Could not select a Vulkan Physical Device capable of running the application." << std::endl;
    return -1;
}

// Appends a structure at the end of a feature chain.
static void LinkAtEnd(vk::PhysicalDeviceFeatures2& head, void* next)
{
    // Walks pNext to the last structure and hangs next there; whatever next already points to
    // stays linked behind it. next must outlive every use of the chain.
    auto* p = reinterpret_cast<VkBaseOutStructure*>(&head);
    while (p->pNext) p = p->pNext;
    p->pNext = reinterpret_cast<VkBaseOutStructure*>(next);
}

// Probes every GPU, chooses one, fills the parameters, enables extra features, then creates the
// device and fetches its queues. Returns false when no GPU exists or the chosen one is refused.
bool VulkanBase::CreateDevice()
{
    std::vector<vk::PhysicalDevice> physicalDevices = vulkanParameters.instance.enumeratePhysicalDevices();
    if (physicalDevices.empty())
    {
        std::cout << "No Vulkan Physical Devices available." << std::endl;
        return false;
    }
    // gpus owns each record through unique_ptr, so the pointers in view stay valid while the
    // vector grows.
    std::vector<std::unique_ptr<VEF::PhysicalDeviceInfo>> gpus;
    std::vector<const VEF::PhysicalDeviceInfo*> view;
    for (size_t i = 0; i < physicalDevices.size(); i++)
    {
        auto info = std::make_unique<VEF::PhysicalDeviceInfo>();
        VEF::InitProperties(*info, physicalDevices[i]);
        VEF::CheckExtensions(*info);
        VEF::CheckFeatures(*info);
        VEF::GetMemoryProperties(*info);
        CheckGraphicsComputeFamily(*info);
        std::cout << P << "Found GPU " << i << ": " << info->Props().deviceName.data()
                  << ", Discrete: " << (info->isDiscrete ? "Y" : "N")
                  << ", Total Device Local Memory: " << info->totalDeviceLocalMemory << std::endl;
        view.push_back(info.get());
        gpus.push_back(std::move(info));
    }

    // gpuSelection from EngineState may name a GPU; a negative value leaves the ranked choice.
    int64_t choice = ChooseGPU(view, EngineState().gpuSelection);
    if (choice < 0) return false;
    size_t chosen = (size_t)choice;
    VEF::PhysicalDeviceInfo& gpu = *gpus[chosen];
    std::string name = gpu.Props().deviceName.data();

    EngineState().gpuName = name;
    // Bytes divided by 2^30; for example, 8589934592 bytes give 8.0.
    EngineState().gpuMemoryGB = (double)gpu.totalDeviceLocalMemory / (double)(1ull << 30);
    std::cout << P << "Selected GPU: " << chosen << " - " << name << std::endl;

    vulkanParameters.physicalDevice = gpu.physicalDevice;
    vulkanParameters.deviceApiVersion = gpu.Props().apiVersion;
    vulkanParameters.deviceName = name;
    vulkanParameters.driverID = gpu.DriverID();
    vulkanParameters.limits = gpu.Props().limits;
    vulkanParameters.maxMemoryAllocationSize =
        gpu.properties.get<vk::PhysicalDeviceMaintenance3Properties>().maxMemoryAllocationSize;
    const auto& p2 = gpu.properties.get<vk::PhysicalDeviceProperties2>();
    isVulkan12 = VEF::IsVulkan12OrBetter(p2);
    // This result decides which of two feature structures shaderDrawParameters is read from.
    bool api11 = VEF::IsVulkan11(p2);

    // The swapchain format is not known yet; the check runs when the first swapchain exists.
    supportsBlit = swapChain.format != vk::Format::eUndefined && CheckBlitSupport();

    clipDistanceEnabled = gpu.enabledFeatures.get<vk::PhysicalDeviceFeatures2>().features.shaderClipDistance;
    drawParametersEnabled =
        api11 ? gpu.enabledFeatures.get<vk::PhysicalDeviceShaderDrawParametersFeatures>().shaderDrawParameters
              : gpu.enabledFeatures.get<vk::PhysicalDeviceVulkan11Features>().shaderDrawParameters;

    // Timeline semaphores are only valid with their feature on; switch it on wherever offered.
    if (isVulkan12 && gpu.availableFeatures.get<vk::PhysicalDeviceVulkan12Features>().timelineSemaphore)
    {
        // Set in the enabled chain that becomes pNext of the device create info below, so
        // CreateSemaphore can then build timeline semaphores.
        gpu.enabledFeatures.get<vk::PhysicalDeviceVulkan12Features>().timelineSemaphore = VK_TRUE;
        timelineSemaphoreEnabled = true;
    }

    // Declared at function scope because it is linked into the feature chain by pointer and must
    // live until createDeviceUnique returns.
    vk::PhysicalDeviceLineRasterizationFeaturesEXT lineFeatures;
    vk::PhysicalDeviceFeatures core = gpu.physicalDevice.getFeatures();
    // Wide lines are enabled only when the GPU supports them and rasterises lines strictly.
    if (core.wideLines && vulkanParameters.limits.strictLines)
    {
        gpu.enabledFeatures.get<vk::PhysicalDeviceFeatures2>().features.wideLines = VK_TRUE;
        if (gpu.Offers(VK_EXT_LINE_RASTERIZATION_EXTENSION_NAME))
        {
            // A separate query reads which line modes the GPU offers; only the three mode flags
            // are copied.
            auto query = gpu.physicalDevice.getFeatures2<vk::PhysicalDeviceFeatures2,
                                                         vk::PhysicalDeviceLineRasterizationFeaturesEXT>();
            const auto& offered = query.get<vk::PhysicalDeviceLineRasterizationFeaturesEXT>();
            lineFeatures.rectangularLines = offered.rectangularLines;
            lineFeatures.bresenhamLines = offered.bresenhamLines;
            lineFeatures.smoothLines = offered.smoothLines;
            // The extension and its structure are added together, and only when at least one mode
            // is offered.
            if (offered.rectangularLines || offered.bresenhamLines || offered.smoothLines)
            {
                gpu.enabledExtensions.push_back(VK_EXT_LINE_RASTERIZATION_EXTENSION_NAME);
                LinkAtEnd(gpu.enabledFeatures.get<vk::PhysicalDeviceFeatures2>(), &lineFeatures);
            }
        }
    }

    gpucomAvail = gpu.supportsGPUCOM;
    raytracingAvail = gpu.supportsRaytracing;
    rayQueryAvail = gpu.supportsRayQuery;
    // The command-line switch turns off GPU compute only; the missing-support report below still
    // uses the GPU's own flags.
    if (EngineState().disableGPUCOM)
    {
        gpucomAvail = false;
        std::cout << P << "Disabling GPUCOM via command line argument" << std::endl;
    }
    // SM counts are read only for the proprietary driver ID tested here; otherwise they keep their
    // earlier values, 0 at first.
    if (vulkanParameters.driverID == vk::DriverId::eNvidiaProprietary)
    {
        const auto& sm = gpu.properties.get<vk::PhysicalDeviceShaderSMBuiltinsPropertiesNV>();
        smCount = sm.shaderSMCount;
        warpsPerSM = sm.shaderWarpsPerSM;
    }

    std::vector<vk::DeviceQueueCreateInfo> requests;
    // Needs the surface, since present support is asked per family.
    SelectQueueFamilies(requests);

    // No layers. Features travel as the PhysicalDeviceFeatures2 chain in pNext, which Vulkan
    // requires to come with a null pEnabledFeatures.
    vk::DeviceCreateInfo info({}, (uint32_t)requests.size(), requests.data(), 0, nullptr,
                              (uint32_t)gpu.enabledExtensions.size(), gpu.enabledExtensions.data(), nullptr);
    info.pNext = &gpu.enabledFeatures.get<vk::PhysicalDeviceFeatures2>();
    // An earlier device is destroyed before the new one is created.
    device.reset();
    device = gpu.physicalDevice.createDeviceUnique(info);
    // Loads device-level functions straight from the new device for all later calls.
    VULKAN_HPP_DEFAULT_DISPATCHER.init(device.get());

    // Compute gets a queue of its own only when it shares the graphics family and the first
    // request holds more than one queue. Example: family 0 for both with two queues gives compute
    // queue 1.
    uint32_t computeIndex =
        (computeQueue.familyIndex == graphicsQueue.familyIndex && requests.front().queueCount > 1) ? 1 : 0;
    graphicsQueue.queue = device->getQueue(graphicsQueue.familyIndex, 0);
    presentQueue.queue = device->getQueue(presentQueue.familyIndex, 0);
    computeQueue.queue = device->getQueue(computeQueue.familyIndex, computeIndex);

    // The sample count is derived from both the color and the depth framebuffer limits.
    msaaSampleCount = HighestSampleCount(vulkanParameters.limits.framebufferColorSampleCounts,
                                         vulkanParameters.limits.framebufferDepthSampleCounts);

    uint32_t v = vulkanParameters.deviceApiVersion;
    auto onOff = [](bool b) { return b ? "enabled" : "disabled"; };
    std::cout << P << "Selected Physical Device: " << name << std::endl;
    std::cout << P << "Created Vulkan Device" << std::endl;
    std::cout << P << "Device API Version " << VK_API_VERSION_MAJOR(v) << " " << VK_API_VERSION_MINOR(v)
              << " " << VK_API_VERSION_PATCH(v) << std::endl;
    std::cout << P << "Raytracing: " << onOff(raytracingAvail) << std::endl;
    std::cout << P << "Ray Query (Pick): " << onOff(rayQueryAvail) << std::endl;
    std::cout << P << "GPU Compute: " << onOff(gpucomAvail) << std::endl;
    std::cout << P << "Queue Family Indices (Graphics, Compute, Present) (" << graphicsQueue.familyIndex
              << ", " << computeQueue.familyIndex << ", " << presentQueue.familyIndex << ")" << std::endl;
    std::cout << P << "Queue Indices (Graphics, Compute, Present) (" << 0 << ", " << computeIndex << ", " << 0
              << ")" << std::endl;
    std::cout << P << "Queue Handles (Graphics, Compute, Present) ("
              << static_cast<const void*>(static_cast<VkQueue>(graphicsQueue.queue)) << ", "
              << static_cast<const void*>(static_cast<VkQueue>(computeQueue.queue)) << ", "
              << static_cast<const void*>(static_cast<VkQueue>(presentQueue.queue)) << ")" << std::endl;
    std::cout << P << "MSAASampleCount: " << msaaSampleCount << std::endl;
    if (vulkanParameters.driverID == vk::DriverId::eNvidiaProprietary)
        std::cout << P << "NVIDIA SM Builtins: SM Count: " << smCount << ", Warps per SM: " << warpsPerSM
                  << std::endl;
    // The extra list is printed only when some optional capability is missing and reasons were
    // recorded.
    bool lacksOptional = !gpu.supportsRaytracing || !gpu.supportsRayQuery || !gpu.supportsGPUCOM;
    if (lacksOptional && !gpu.missingSupport.empty())
    {
        std::cout << P << "Some Tallix functionality is disabled due to the following missing device support:"
                  << std::endl;
        PrintMessages(gpu);
    }
    return true;
}

// requests is appended to, not cleared; each entry points at queuePriorities.
void VulkanBase::SelectQueueFamilies(std::vector<vk::DeviceQueueCreateInfo>& requests)
{
    vk::PhysicalDevice gpu = vulkanParameters.physicalDevice;
    std::vector<vk::QueueFamilyProperties> families = gpu.getQueueFamilyProperties();
    std::vector<bool> canPresent(families.size());
    // Present support depends on the surface, so CreatePresentationSurface must have run first.
    for (uint32_t i = 0; i < families.size(); i++) canPresent[i] = gpu.getSurfaceSupportKHR(i, surface.get());
    QueueFamilyChoice choice = ChooseQueueFamilies(families, canPresent);
    graphicsQueue.familyIndex = choice.graphics;
    computeQueue.familyIndex = choice.compute;
    presentQueue.familyIndex = choice.present;
    for (const auto& [family, count] : choice.requests)
        requests.push_back(vk::DeviceQueueCreateInfo({}, family, count, queuePriorities));
}

// Both checks must pass: the swapchain format must be a blit source in optimal tiling, and
// R8G8B8A8Unorm a blit destination in linear tiling.
bool VulkanBase::CheckBlitSupport()
{
    vk::PhysicalDevice gpu = vulkanParameters.physicalDevice;
    if (!(gpu.getFormatProperties(swapChain.format).optimalTilingFeatures &
          vk::FormatFeatureFlagBits::eBlitSrc))
    {
        std::cout << "Blit not supported for swap chain images" << std::endl;
        return false;
    }
    if (!(gpu.getFormatProperties(vk::Format::eR8G8B8A8Unorm).linearTilingFeatures &
          vk::FormatFeatureFlagBits::eBlitDst))
    {
        std::cout << "Blit not supported linear images" << std::endl;
        return false;
    }
    return true;
}

std::vector<HeapStatusEntry> VulkanBase::GetHeapStatus() const
{
    // Returns one entry per memory heap: the size from the heap properties, and budget and usage
    // from the budget structure.
    vk::PhysicalDevice gpu = vulkanParameters.physicalDevice;
    vk::StructureChain<vk::PhysicalDeviceMemoryProperties2, vk::PhysicalDeviceMemoryBudgetPropertiesEXT>
        chain;
    // The budget structure may only be chained when the GPU offers the extension; else 0s.
    if (!VEF::CheckExtensionAvailability(VK_EXT_MEMORY_BUDGET_EXTENSION_NAME,
                                         gpu.enumerateDeviceExtensionProperties()))
        chain.unlink<vk::PhysicalDeviceMemoryBudgetPropertiesEXT>();
    // Only the structures still linked are filled.
    gpu.getMemoryProperties2(&chain.get<vk::PhysicalDeviceMemoryProperties2>());
    const auto& props = chain.get<vk::PhysicalDeviceMemoryProperties2>().memoryProperties;
    const auto& budget = chain.get<vk::PhysicalDeviceMemoryBudgetPropertiesEXT>();
    std::vector<HeapStatusEntry> heaps;
    for (uint32_t i = 0; i < props.memoryHeapCount; i++)
        heaps.push_back({props.memoryHeaps[i].size, budget.heapBudget[i], budget.heapUsage[i]});
    return heaps;
}

}  // namespace AppCore
