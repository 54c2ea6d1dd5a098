// Swapchain count, format, extent, usage, transform and present-mode choices.
#include <gtest/gtest.h>

#include "engine/c_VulkanBase.h"

using namespace AppCore;
using PM = vk::PresentModeKHR;

namespace
{
struct SwapchainChoice : ::testing::Test
{
    bool ready = false;
    VulkanBase base{ready};
};
}  // namespace

// Expected order: the requested mode if it is offered, else immediate, else FIFO; with no FIFO in
// the list the call throws, even when another mode is present.
TEST_F(SwapchainChoice, PresentMode)
{
    EXPECT_EQ(base.GetSwapChainPresentMode({PM::eFifo, PM::eMailbox}, PM::eMailbox), PM::eMailbox);
    EXPECT_EQ(base.GetSwapChainPresentMode({PM::eFifo, PM::eImmediate}, PM::eMailbox), PM::eImmediate);
    EXPECT_EQ(base.GetSwapChainPresentMode({PM::eFifo}, PM::eMailbox), PM::eFifo);
    try
    {
        base.GetSwapChainPresentMode({}, PM::eMailbox);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "FIFO present mode is not supported by the swap chain!");
    }
    EXPECT_THROW(base.GetSwapChainPresentMode({PM::eSharedDemandRefresh}, PM::eMailbox), std::runtime_error);
}

// The expectations prefer R8G8B8A8Unorm, then B8G8R8A8Unorm, over the sRGB formats, and otherwise
// take the only entry; the choice is printed to stdout.
TEST_F(SwapchainChoice, FormatPrefersRgbaThenBgraUnorm)
{
    using F = vk::Format;
    const auto srgb = vk::ColorSpaceKHR::eSrgbNonlinear;
    testing::internal::CaptureStdout();
    auto f = base.GetSwapChainFormat({{F::eB8G8R8A8Srgb, srgb}, {F::eB8G8R8A8Unorm, srgb}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Choosing Swapchain format: B8G8R8A8Unorm, colorspace: SrgbNonlinear\n");
    EXPECT_EQ(f.format, F::eB8G8R8A8Unorm);
    // This capture takes the output of all the calls below and is discarded at the end of the
    // test.
    testing::internal::CaptureStdout();
    EXPECT_EQ(base.GetSwapChainFormat({{F::eB8G8R8A8Unorm, srgb}, {F::eR8G8B8A8Unorm, srgb}}).format,
              F::eR8G8B8A8Unorm);
    EXPECT_EQ(base.GetSwapChainFormat({{F::eA2B10G10R10UnormPack32, srgb}}).format,
              F::eA2B10G10R10UnormPack32);
    // A lone undefined format leaves the choice free, and the expected answer is R8G8B8A8Unorm in
    // sRGB nonlinear, whatever colour space came with it.
    auto u = base.GetSwapChainFormat({{F::eUndefined, vk::ColorSpaceKHR::eExtendedSrgbLinearEXT}});
    EXPECT_EQ(u.format, F::eR8G8B8A8Unorm);
    EXPECT_EQ(u.colorSpace, srgb);
    testing::internal::GetCapturedStdout();
}

TEST_F(SwapchainChoice, ImageCount)
{
    vk::SurfaceCapabilitiesKHR c;
    c.minImageCount = 2;
    // A maximum of zero means no upper limit, so the requested 3 stands; a minimum of 4 then
    // raises it, and a maximum of 2 caps it.
    c.maxImageCount = 0;
    EXPECT_EQ(base.GetSwapChainNumImages(c, 3), 3u);
    c.minImageCount = 4;
    EXPECT_EQ(base.GetSwapChainNumImages(c, 3), 4u);
    c.minImageCount = 1;
    c.maxImageCount = 2;
    EXPECT_EQ(base.GetSwapChainNumImages(c, 3), 2u);
}

TEST_F(SwapchainChoice, Extent)
{
    vk::SurfaceCapabilitiesKHR c;
    c.currentExtent = vk::Extent2D(1024, 768);
    EXPECT_EQ(base.GetSwapChainExtent(c), vk::Extent2D(1024, 768));
    // UINT32_MAX in currentExtent means the surface lets the application choose; the expected
    // result is 640x480 clamped to the limits: 800x600 at minimum 800x600, 640x480 at minimum 1x1,
    // and 500x400 at maximum 500x400.
    c.currentExtent = vk::Extent2D(UINT32_MAX, UINT32_MAX);
    c.minImageExtent = vk::Extent2D(800, 600);
    c.maxImageExtent = vk::Extent2D(4096, 4096);
    EXPECT_EQ(base.GetSwapChainExtent(c), vk::Extent2D(800, 600));
    c.minImageExtent = vk::Extent2D(1, 1);
    EXPECT_EQ(base.GetSwapChainExtent(c), vk::Extent2D(640, 480));
    c.maxImageExtent = vk::Extent2D(500, 400);
    EXPECT_EQ(base.GetSwapChainExtent(c), vk::Extent2D(500, 400));
}

TEST_F(SwapchainChoice, UsageAndTransform)
{
    using U = vk::ImageUsageFlagBits;
    vk::SurfaceCapabilitiesKHR c;
    c.supportedUsageFlags = U::eColorAttachment | U::eStorage | U::eTransferSrc | U::eTransferDst;
    // Compared as a whole mask, so the result must match exactly rather than merely contain the
    // requested bit.
    EXPECT_EQ(base.GetSwapChainUsageFlags(c, U::eColorAttachment), vk::ImageUsageFlags(0x1B));
    c.supportedUsageFlags = U::eColorAttachment;
    // Supporting only the requested bit is still expected to throw.
    EXPECT_THROW(base.GetSwapChainUsageFlags(c, U::eColorAttachment), std::runtime_error);
    c.supportedUsageFlags = U::eStorage;
    try
    {
        base.GetSwapChainUsageFlags(c, U::eColorAttachment);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(),
                     "VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT image usage is not supported by the swap chain!\n");
    }
    c.supportedTransforms = vk::SurfaceTransformFlagBitsKHR::eRotate90;
    c.currentTransform = vk::SurfaceTransformFlagBitsKHR::eRotate90;
    EXPECT_EQ(base.GetSwapChainTransform(c), vk::SurfaceTransformFlagBitsKHR::eRotate90);
    c.supportedTransforms |= vk::SurfaceTransformFlagBitsKHR::eIdentity;
    // Identity is preferred whenever it is supported; otherwise the current transform is kept.
    EXPECT_EQ(base.GetSwapChainTransform(c), vk::SurfaceTransformFlagBitsKHR::eIdentity);
}
