#pragma once
// Lowest layer of the Vulkan back end: loader, instance and debug messenger, surface, GPU
// choice with its device and queues, and the swapchain.
#include <cstdint>
#include <string>
#include <vector>

#include <vulkan/vulkan.hpp>

#include "engine/c_VulkanFeatures.h"
#include "engine/c_Window.h"
#include "engine/ch_VulkanTools.h"

namespace AppCore
{

struct VulkanParameters
{
    uint32_t headerVersion = 0;
    uint32_t instanceVersion = 0;
    uint32_t deviceApiVersion = 0;
    vk::Instance instance;
    vk::PhysicalDevice physicalDevice;
    std::string deviceName;
    vk::DriverId driverID = vk::DriverId::eAmdProprietary;
    vk::PhysicalDeviceLimits limits;
    uint64_t maxMemoryAllocationSize = 0;
};

struct SwapChainParameters
{
    vk::UniqueSwapchainKHR handle;
    vk::Format format = vk::Format::eUndefined;
    std::vector<vk::Image> images;
    std::vector<vk::UniqueImageView> imageViews;
    vk::Extent2D extent;
    vk::PresentModeKHR presentMode = vk::PresentModeKHR::eImmediate;
    vk::ImageUsageFlags usageFlags;
};

struct HeapStatusEntry
{
    uint64_t size = 0;
    uint64_t budget = 0;
    uint64_t usage = 0;
};

VKAPI_ATTR VkBool32 VKAPI_CALL DebugReportCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                   uint32_t messageTypes,
                                                   const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                   void* userData);
// The text the callback prints for one message (empty for the filtered IDs).
std::string FormatDebugMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity, uint32_t messageTypes,
                               const VkDebugUtilsMessengerCallbackDataEXT* data);
// Messages of severity ERROR (and WARNING) seen by the callback since start; tests check them.
int DebugErrorCount();
int DebugWarningCount();

// The GPU ranking (Core first, then discrete, Raytracing, RayQuery, GPUCOM, largest
// device-local heap, SM score when every GPU has one); returns the index order.
std::vector<size_t> RankPhysicalDevices(
    const std::vector<const VulkanExtensionsAndFeatures::PhysicalDeviceInfo*>& gpus);

// Applies the GPU selection setting (negative: none) to the ranked choice and refuses a GPU
// without Core; prints the report lines of both. The chosen index, or -1 when refused.
int64_t ChooseGPU(const std::vector<const VulkanExtensionsAndFeatures::PhysicalDeviceInfo*>& gpus,
                  int32_t selection);

class VulkanBase
{
public:
    bool raytracingAvail = true;
    bool rayQueryAvail = true;

    explicit VulkanBase(bool& readyFlag);
    virtual ~VulkanBase();
    VulkanBase(const VulkanBase&) = delete;
    VulkanBase& operator=(const VulkanBase&) = delete;

    bool InitVulkan(WindowParameters window);
    bool CheckVulkanLibrary();
    std::vector<const char*> GetRequiredInstanceExtensions();
    bool CheckExtensionAvailability(const char* name,
                                    const std::vector<vk::ExtensionProperties>& available) const;
    bool CreateInstance();
    bool CreatePresentationSurface();
    vk::UniqueDebugUtilsMessengerEXT CreateDebugUtilsMessenger(vk::Instance& instance);

    bool CreateDevice();
    void SelectQueueFamilies(std::vector<vk::DeviceQueueCreateInfo>& requests);
    bool CheckBlitSupport();
    std::vector<HeapStatusEntry> GetHeapStatus() const;

    void CreateSwapChain(vk::PresentModeKHR desiredMode, vk::ImageUsageFlags requestedUsage,
                         uint32_t desiredCount);
    void SyncWindowSizeChange();
    void CreateSwapChainImageViews();
    uint32_t GetSwapChainNumImages(const vk::SurfaceCapabilitiesKHR& caps, uint32_t desired) const;
    vk::SurfaceFormatKHR GetSwapChainFormat(const std::vector<vk::SurfaceFormatKHR>& formats) const;
    vk::Extent2D GetSwapChainExtent(const vk::SurfaceCapabilitiesKHR& caps) const;
    vk::ImageUsageFlags GetSwapChainUsageFlags(const vk::SurfaceCapabilitiesKHR& caps,
                                               vk::ImageUsageFlags requested) const;
    vk::SurfaceTransformFlagBitsKHR GetSwapChainTransform(const vk::SurfaceCapabilitiesKHR& caps) const;
    vk::PresentModeKHR GetSwapChainPresentMode(const std::vector<vk::PresentModeKHR>& modes,
                                               vk::PresentModeKHR desired) const;

    const VulkanParameters& GetVulkanParameters() const { return vulkanParameters; }
    const vk::PhysicalDevice& GetPhysicalDevice() const { return vulkanParameters.physicalDevice; }
    const std::string& GetPhysicalDeviceName() const { return vulkanParameters.deviceName; }
    const vk::DriverId& GetPhysicalDeviceDriverID() const { return vulkanParameters.driverID; }
    const vk::PhysicalDeviceLimits& GetPhysicalDeviceLimits() const { return vulkanParameters.limits; }
    const vk::Device& GetDevice() const { return device.get(); }
    // Waits until the GPU has finished everything submitted; nothing without a device. Never throws:
    // it runs on the way out, errors included.
    void WaitDeviceIdle() const;
    const QueueParameters& GetGraphicsQueue() const { return graphicsQueue; }
    const QueueParameters& GetPresentQueue() const { return presentQueue; }
    const QueueParameters& GetComputeQueue() const { return computeQueue; }
    const vk::SurfaceKHR& GetPresentationSurface() const { return surface.get(); }
    const SwapChainParameters& GetSwapChain() const { return swapChain; }
    bool SupportsBlit() const { return supportsBlit; }
    bool SupportsShaderClipping() const { return clipDistanceEnabled && drawParametersEnabled; }
    bool IsVulkan12() const { return isVulkan12; }
    bool TimelineSemaphoresEnabled() const { return timelineSemaphoreEnabled; }
    bool GPUCOMAvail() const { return gpucomAvail; }
    void SetGPUCOMAvail(bool on) { gpucomAvail = on; }
    uint32_t GetMSAASampleCount() const { return msaaSampleCount; }

protected:
    vk::UniqueDebugUtilsMessengerEXT debugMessenger;
    bool& ready;
    WindowParameters windowParameters;
    VulkanParameters vulkanParameters;
    vk::UniqueDevice device;
    QueueParameters graphicsQueue, presentQueue, computeQueue;
    vk::UniqueSurfaceKHR surface;
    SwapChainParameters swapChain;
    bool supportsBlit = false;
    bool clipDistanceEnabled = false;
    bool drawParametersEnabled = false;
    bool isVulkan12 = false;
    bool gpucomAvail = false;
    uint32_t smCount = 0;
    uint32_t warpsPerSM = 0;
    uint32_t msaaSampleCount = 0;
    PFN_vkGetInstanceProcAddr getInstanceProcAddr = nullptr;

private:
    vk::UniqueInstance instanceOwner;  // destroyed last, after the messenger
    void* vulkanLibrary = nullptr;     // the loader stays open while any Vulkan object exists
    bool debugUtilsEnabled = false;
    bool timelineSemaphoreEnabled = false;
};

}  // namespace AppCore
