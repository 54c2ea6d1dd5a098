// Swapchain creation and rebuild, and the choices it is made with.
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/c_VulkanBase.h"

namespace AppCore
{

void VulkanBase::CreateSwapChain(vk::PresentModeKHR desiredMode, vk::ImageUsageFlags requestedUsage,
                                 uint32_t desiredCount)
{
    // ready stays false until CreateSwapChainImageViews finishes, so every early return leaves the
    // window marked not ready.
    ready = false;
    if (!device) return;
    // The GPU must be idle before the old images and views are dropped.
    device->waitIdle();
    swapChain.images.clear();
    swapChain.imageViews.clear();

    vk::PhysicalDevice gpu = vulkanParameters.physicalDevice;
    vk::SurfaceCapabilitiesKHR caps = gpu.getSurfaceCapabilitiesKHR(surface.get());
    std::vector<vk::SurfaceFormatKHR> formats = gpu.getSurfaceFormatsKHR(surface.get());
    std::vector<vk::PresentModeKHR> modes = gpu.getSurfacePresentModesKHR(surface.get());

    uint32_t count = GetSwapChainNumImages(caps, desiredCount);
    vk::SurfaceFormatKHR format = GetSwapChainFormat(formats);
    vk::Extent2D extent = GetSwapChainExtent(caps);
    vk::ImageUsageFlags usage = GetSwapChainUsageFlags(caps, requestedUsage);
    vk::SurfaceTransformFlagBitsKHR transform = GetSwapChainTransform(caps);
    vk::PresentModeKHR mode = GetSwapChainPresentMode(modes, desiredMode);

    // The old swapchain is moved out, passed to the new one as its predecessor, and destroyed when
    // old leaves scope at the end of this call.
    vk::UniqueSwapchainKHR old = std::move(swapChain.handle);
    // On this return old is destroyed and swapChain.handle stays empty, which callers test to skip
    // drawing.
    if (extent.width == 0 || extent.height == 0)
        return;  // minimised: no swapchain until the next size change

    vk::SwapchainCreateInfoKHR info({}, surface.get(), count, format.format, format.colorSpace, extent, 1,
                                    usage, vk::SharingMode::eExclusive, 0, nullptr, transform,
                                    vk::CompositeAlphaFlagBitsKHR::eOpaque, mode, VK_TRUE, old.get());
    swapChain.handle = device->createSwapchainKHRUnique(info);
    // Compared before the format is overwritten, so blit support is rechecked only when the format
    // changes.
    bool formatChanged = swapChain.format != format.format;
    swapChain.format = format.format;
    swapChain.images = device->getSwapchainImagesKHR(swapChain.handle.get());
    swapChain.extent = extent;
    swapChain.presentMode = mode;
    swapChain.usageFlags = usage;
    if (formatChanged) supportsBlit = CheckBlitSupport();
    CreateSwapChainImageViews();
}

void VulkanBase::SyncWindowSizeChange()
{
    if (!device) return;
    device->waitIdle();
    // Asks for mailbox and three images; GetSwapChainPresentMode and GetSwapChainNumImages adjust
    // these to what the surface allows.
    CreateSwapChain(vk::PresentModeKHR::eMailbox, vk::ImageUsageFlagBits::eColorAttachment, 3);
}

void VulkanBase::CreateSwapChainImageViews()
{
    for (vk::Image image : swapChain.images)
    {
        vk::ImageViewCreateInfo info({}, image, vk::ImageViewType::e2D, swapChain.format,
                                     vk::ComponentMapping(),
                                     vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1));
        // Views are appended, so imageViews must be cleared first, as CreateSwapChain does.
        swapChain.imageViews.push_back(device->createImageViewUnique(info));
    }
    ready = true;
}

uint32_t VulkanBase::GetSwapChainNumImages(const vk::SurfaceCapabilitiesKHR& caps, uint32_t desired) const
{
    // Desired 3 with min 2 and max 8 gives 3, min 4 gives 4, max 2 gives 2; a max of 0 means no
    // upper limit.
    uint32_t n = std::max(desired, caps.minImageCount);
    if (caps.maxImageCount != 0) n = std::min(n, caps.maxImageCount);
    return n;
}

static vk::SurfaceFormatKHR Announce(vk::SurfaceFormatKHR f)
{
    printf("Choosing Swapchain format: %s, colorspace: %s\n", vk::to_string(f.format).c_str(),
           vk::to_string(f.colorSpace).c_str());
    fflush(stdout);
    return f;
}

vk::SurfaceFormatKHR VulkanBase::GetSwapChainFormat(const std::vector<vk::SurfaceFormatKHR>& formats) const
{
    if (formats.empty())  // a surface always reports one; be safe all the same
        return Announce({vk::Format::eR8G8B8A8Unorm, vk::ColorSpaceKHR::eSrgbNonlinear});
    // A single Undefined entry means the surface takes any format, so RGBA8 is chosen.
    if (formats.size() == 1 && formats[0].format == vk::Format::eUndefined)
        return Announce({vk::Format::eR8G8B8A8Unorm, vk::ColorSpaceKHR::eSrgbNonlinear});
    // RGBA8 is preferred over BGRA8; the colour space is whatever the surface pairs with the
    // chosen format.
    for (vk::Format wanted : {vk::Format::eR8G8B8A8Unorm, vk::Format::eB8G8R8A8Unorm})
        for (const vk::SurfaceFormatKHR& f : formats)
            if (f.format == wanted) return Announce(f);
    return Announce(formats[0]);
}

vk::Extent2D VulkanBase::GetSwapChainExtent(const vk::SurfaceCapabilitiesKHR& caps) const
{
    // UINT32_MAX lets the swapchain pick its size: 640x480 raised to the minimum and capped at the
    // maximum, so a minimum width of 800 gives 800.
    if (caps.currentExtent.width != UINT32_MAX) return caps.currentExtent;
    return vk::Extent2D(std::min(caps.maxImageExtent.width, std::max(640u, caps.minImageExtent.width)),
                        std::min(caps.maxImageExtent.height, std::max(480u, caps.minImageExtent.height)));
}

vk::ImageUsageFlags VulkanBase::GetSwapChainUsageFlags(const vk::SurfaceCapabilitiesKHR& caps,
                                                       vk::ImageUsageFlags requested) const
{
    // The requested flags do not affect the result; colour attachment and storage must be
    // supported or creation throws.
    if (!(caps.supportedUsageFlags & vk::ImageUsageFlagBits::eColorAttachment))
        throw std::runtime_error(
            "VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT image usage is not supported by the swap chain!\n");
    if (!(caps.supportedUsageFlags & vk::ImageUsageFlagBits::eStorage))
        throw std::runtime_error(
            "VK_IMAGE_USAGE_STORAGE_BIT image usage is not supported by the swap chain!\n");
    return vk::ImageUsageFlagBits::eColorAttachment | vk::ImageUsageFlagBits::eStorage |
           vk::ImageUsageFlagBits::eTransferSrc | vk::ImageUsageFlagBits::eTransferDst;
}

vk::SurfaceTransformFlagBitsKHR VulkanBase::GetSwapChainTransform(
    const vk::SurfaceCapabilitiesKHR& caps) const
{
    // Identity is preferred so images need no rotation; otherwise the current transform is kept.
    if (caps.supportedTransforms & vk::SurfaceTransformFlagBitsKHR::eIdentity)
        return vk::SurfaceTransformFlagBitsKHR::eIdentity;
    return caps.currentTransform;
}

vk::PresentModeKHR VulkanBase::GetSwapChainPresentMode(const std::vector<vk::PresentModeKHR>& modes,
                                                       vk::PresentModeKHR desired) const
{
    auto has = [&](vk::PresentModeKHR m) { return std::find(modes.begin(), modes.end(), m) != modes.end(); };
    // The first supported of desired, immediate, mailbox and FIFO: desired mailbox on a FIFO-only
    // surface gives FIFO.
    for (vk::PresentModeKHR m :
         {desired, vk::PresentModeKHR::eImmediate, vk::PresentModeKHR::eMailbox, vk::PresentModeKHR::eFifo})
        if (has(m)) return m;
    // Reached only when none of the four modes is reported.
    throw std::runtime_error("FIFO present mode is not supported by the swap chain!");
}

}  // namespace AppCore
