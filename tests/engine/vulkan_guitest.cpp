// The Vulkan bring-up on lavapipe under Xvfb with the validation layer on: start-up report,
// window placement, GPU resources, descriptor sets, shader files, swapchain rebuild, teardown.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <thread>

#include <GLFW/glfw3.h>

#include "engine/c_EngineState.h"
#include "engine/c_VkPipelineBase.h"
#include "engine/c_Window.h"
#include "engine/ch_DescriptorSet.h"
#include "foundation/ch_ThreadPool.h"
#include "tests/engine/pipeline_capture.h"
#include "tests/engine/vulkan_validation.h"

using namespace AppCore;
namespace fs = std::filesystem;

namespace
{

// One engine is shared by every test in the suite: it is built once in SetUpTestSuite and torn
// down once after the last test.
struct Engine
{
    // Handed to VkPipelineBase at construction; the tests read it afterwards to see whether the
    // engine reports itself ready.
    bool ready = false;
    Window window;
    std::unique_ptr<VkPipelineBase> vk;
    // Everything start-up printed, shown again by each test's SetUp on failure.
    std::string startupLog;
    bool started = false;
};
Engine* E = nullptr;

// Polls every 10 ms for ms / 10 rounds, so 300 gives 30 polls, and anything under 10 does nothing.
void PumpEvents(int ms)
{
    for (int i = 0; i < ms / 10; i++)
    {
        glfwPollEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class VulkanGui : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Switched on before the window and instance exist, so start-up itself runs under the
        // validation layer.
        PipelineTest::SwitchValidationOn();
        E = new Engine;
        E->window.Create("Tallix", 0, 0);
        ASSERT_NE(E->window.GetParameters().window, nullptr);
        E->vk = std::make_unique<VkPipelineBase>(E->ready);
        // Start-up output is captured for StartUpReport and then printed again, so it still
        // reaches the log.
        testing::internal::CaptureStdout();
        E->started = E->vk->InitPipelines(E->window.GetParameters());
        E->startupLog = testing::internal::GetCapturedStdout();
        std::cout << E->startupLog;
        // Gives the window time to be mapped and placed before any test inspects it.
        PumpEvents(300);
    }
    static void TearDownTestSuite()
    {
        E->vk.reset();  // device idle, every object released, messenger and instance last
        // Checked after the reset, so errors raised while objects are released count too.
        EXPECT_EQ(DebugErrorCount(), 0);
        delete E;
        E = nullptr;
    }
    // A failed start-up fails every test on its own, each with the captured log.
    void SetUp() override { ASSERT_TRUE(E->started) << E->startupLog; }
    void TearDown() override { EXPECT_EQ(DebugErrorCount(), 0) << "validation errors (see log)"; }
    VkPipelineBase& V() { return *E->vk; }
};

}  // namespace

TEST_F(VulkanGui, StartUpReport)
{
    const std::string& log = E->startupLog;
    // Each line is matched as a substring anywhere in the log, so order and surrounding output do
    // not matter.
    for (const char* line : {
             "------------------ INITIALIZING VULKAN USING HEADER PATCH VERSION: ",
             "--- VulkanBase::CreateInstance    Created Vulkan Instance \n",
             "--- VulkanBase::CreateInstance    Instance Version 1 ",
             "--- VulkanBase::CreateInstance    Enabled Debug Extension\n",
             "--- VulkanBase::CreatePresentationSurface     Created Vulkan Surface\n",
             "--- VulkanBase::CreateDevice      Found GPU 0: llvmpipe",
             "--- VulkanBase::CreateDevice      Selected GPU: 0 - llvmpipe",
             "--- VulkanBase::CreateDevice      Created Vulkan Device\n",
             "--- VulkanBase::CreateDevice      Queue Family Indices (Graphics, Compute, Present) (0, 0, "
             "0)\n",
             "--- VulkanBase::CreateDevice      GPU Compute: disabled\n",
             "Choosing Swapchain format: ",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // No exception may have been caught and reported during start-up.
    EXPECT_EQ(log.find("Caught Exception"), std::string::npos);
    EXPECT_TRUE(E->ready);
    EXPECT_NE(EngineState().gpuName.find("llvmpipe"), std::string::npos);
    EXPECT_TRUE(V().GetSwapChain().handle);
    EXPECT_EQ(V().GetSwapChain().imageViews.size(), V().GetSwapChain().images.size());
    // At least three swapchain images are expected, each with its own view.
    EXPECT_GE(V().GetSwapChain().images.size(), 3u);
    EXPECT_TRUE(V().IsVulkan12());
    std::vector<HeapStatusEntry> heaps = V().GetHeapStatus();
    ASSERT_FALSE(heaps.empty());
    EXPECT_GT(heaps[0].size, 0u);
}

TEST_F(VulkanGui, WindowClassAndPlacement)
{
    // The window is found by its X class name, anchored at both ends; head keeps the first match.
    std::string id =
        PipelineTest::CommandOutput("xdotool search --classname '^tallix.datapackviewer$' | head -n1");
    ASSERT_FALSE(id.empty());
    // Strips the trailing newline so the id can go inside the next commands.
    id.erase(id.find_last_not_of("\n") + 1);
    std::string cls = PipelineTest::CommandOutput("xprop -id " + id + " WM_CLASS");
    // WM_CLASS holds an instance name and a class name, and both must be the same string.
    EXPECT_NE(cls.find("\"tallix.datapackviewer\", \"tallix.datapackviewer\""), std::string::npos) << cls;
    // Xvfb screen 1600x1000 and no panel: nine tenths of it, centred.
    std::string info = PipelineTest::CommandOutput("xwininfo -id " + id);
    // On the 1600x1000 screen, 1600 * 0.9 = 1440 and 1000 * 0.9 = 900, then (1600 - 1440) / 2 = 80
    // and (1000 - 900) / 2 = 50.
    EXPECT_NE(info.find("Width: 1440"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 900"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left X:  80"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left Y:  50"), std::string::npos) << info;
}

TEST_F(VulkanGui, StagingBufferRoundTripOfOneMiB)
{
    const size_t n = 1 << 20;
    std::vector<uint8_t> in(n), out(n, 0);
    // A fixed seed makes the random bytes the same on every run.
    std::mt19937 rng(7);
    for (auto& b : in) b = (uint8_t)rng();
    using B = vk::BufferUsageFlagBits;
    // Device-local memory, written and read back through the copy calls that take the graphics
    // queue.
    ch_Buffer dev = V().CreateBuffer(n, B::eTransferSrc | B::eTransferDst | B::eStorageBuffer,
                                     vk::MemoryPropertyFlagBits::eDeviceLocal);
    EXPECT_EQ(dev.size, n);
    V().CopyDataToBuffer(V().GetGraphicsQueue(), n, in.data(), dev.buffer.get(), 0);
    V().CopyDataFromBuffer(V().GetGraphicsQueue(), n, out.data(), dev.buffer.get(), 0);
    EXPECT_EQ(0, std::memcmp(in.data(), out.data(), n));

    // A part at an offset, read back alone.
    std::vector<uint8_t> part(1000, 0);
    // Reads 1000 bytes starting at byte 4096 and compares them with the same range of the source.
    V().CopyDataFromBuffer(V().GetGraphicsQueue(), part.size(), part.data(), dev.buffer.get(), 4096);
    EXPECT_EQ(0, std::memcmp(in.data() + 4096, part.data(), part.size()));
}

TEST_F(VulkanGui, HostVisibleBuffersDirectAndThreaded)
{
    // The threaded copies use the pool set through SetTPOOL; it is cleared before the threads are
    // joined below.
    ch_ThreadPool pool(3);
    SetTPOOL(&pool);
    const size_t n = 100003;  // not a multiple of the atom size
    std::vector<uint8_t> in(n), out(n, 0);
    std::iota(in.begin(), in.end(), 0);
    auto host = vk::MemoryPropertyFlagBits::eHostVisible;
    ch_Buffer buf = V().CreateBuffer(n, vk::BufferUsageFlagBits::eStorageBuffer, host);
    // Zero, one and three threads must all give the same bytes back.
    for (int threads : {0, 1, 3})
    {
        std::fill(out.begin(), out.end(), 0);
        V().ThreadedCopyDataToBuffer(n, in.data(), buf, 0, threads);
        V().ThreadedCopyDataFromBuffer(n, out.data(), buf, 0, threads);
        EXPECT_EQ(in, out) << threads;
    }
    // Read near the end: the mapping must reach the end of the memory, not past it.
    std::vector<uint8_t> tail(1000);
    // Asks for 4 threads, one more than the pool has, over the last 1000 bytes.
    V().ThreadedCopyDataFromBuffer(tail.size(), tail.data(), buf, n - 1000, 4);
    EXPECT_EQ(0, std::memcmp(in.data() + n - 1000, tail.data(), tail.size()));

    std::vector<uint8_t> direct(n, 0xAB);
    // Fills the whole buffer with 0xAB through the direct path, then reads it back threaded.
    V().DirectCopyDataToBuffer(n, direct.data(), buf, 0);
    V().ThreadedCopyDataFromBuffer(n, out.data(), buf, 0, 2);
    EXPECT_EQ(direct, out);

    // 399 floats split unevenly over 4 threads and 400 split evenly; sizes are in bytes, four per
    // float.
    for (size_t count : {399u, 400u})
    {
        std::vector<double> d(count);
        for (size_t i = 0; i < count; i++) d[i] = i * 0.5 + 0.1;
        V().ThreadedCopyDoubleDataToFloatBuffer(count * 4, d.data(), buf, 0, 4);
        std::vector<float> f(count);
        V().ThreadedCopyDataFromBuffer(count * 4, f.data(), buf, 0, 1);
        // Each double must arrive as exactly its float conversion.
        for (size_t i = 0; i < count; i++) ASSERT_EQ(f[i], (float)d[i]) << i;
    }
    SetTPOOL(nullptr);
    pool.JoinThreads();

    // The test expects no memory type with the protected flag here, so creation throws.
    EXPECT_THROW(
        V().CreateBuffer(64, vk::BufferUsageFlagBits::eStorageBuffer, vk::MemoryPropertyFlagBits::eProtected),
        std::runtime_error);
    // Ten bytes with 4 as the last argument are expected to come back as three buffers, the last
    // of 2, as in 4 + 4 + 2.
    std::vector<ch_Buffer> group =
        V().CreateBufferGroup(10, vk::BufferUsageFlagBits::eStorageBuffer, host, {}, {}, 4);
    ASSERT_EQ(group.size(), 3u);
    EXPECT_EQ(group[2].size, 2u);
}

namespace
{
// Colour aspect, base mip level 0 with one level, base layer 0 with one layer.
const vk::ImageSubresourceRange kColor(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1);
}

TEST_F(VulkanGui, TwoByTwoImageUploadReadsBackEqual)
{
    // Four RGBA8 texels of a 2x2 image, 4 bytes each.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};
    using U = vk::ImageUsageFlagBits;
    ch_Image img =
        V().CreateImage(2, 2, vk::Format::eR8G8B8A8Unorm, U::eTransferDst | U::eTransferSrc | U::eSampled,
                        vk::MemoryPropertyFlagBits::eDeviceLocal, vk::ImageAspectFlagBits::eColor);
    EXPECT_TRUE(img.view);
    // A view is made from the aspect passed in, but no sampler is created.
    EXPECT_FALSE(img.sampler);
    vk::Image image = img.image.get();
    // The copy leaves the image in transfer-source layout, which is the layout the readback copy
    // below names.
    V().CopyDataToImage(16, texels, image, 2, 2, kColor, vk::ImageLayout::eUndefined, {},
                        vk::PipelineStageFlagBits::eTopOfPipe, vk::ImageLayout::eTransferSrcOptimal,
                        vk::AccessFlagBits::eTransferRead, vk::PipelineStageFlagBits::eTransfer);
    // Host-visible and coherent, so the threaded read can map it directly after the submit.
    ch_Buffer out = V().CreateBuffer(
        16, vk::BufferUsageFlagBits::eTransferDst,
        vk::MemoryPropertyFlagBits::eHostVisible | vk::MemoryPropertyFlagBits::eHostCoherent);
    V().OneTimeSubmit(V().GetGraphicsQueue(),
                      [&](vk::CommandBuffer cb)
                      {
                          // Row length and image height of 0 mean tightly packed rows, matching
                          // the 16-byte texel array.
                          cb.copyImageToBuffer(
                              image, vk::ImageLayout::eTransferSrcOptimal, out.buffer.get(),
                              vk::BufferImageCopy(0, 0, 0, {vk::ImageAspectFlagBits::eColor, 0, 0, 1},
                                                  {0, 0, 0}, {2, 2, 1}));
                      });
    uint8_t back[16] = {};
    V().ThreadedCopyDataFromBuffer(16, back, out, 0, 1);
    EXPECT_EQ(0, std::memcmp(texels, back, 16));

    // An empty aspect mask gives an image and its memory but no view.
    ch_Image bare = V().CreateImage(4, 4, vk::Format::eR8G8B8A8Unorm, U::eSampled,
                                    vk::MemoryPropertyFlagBits::eDeviceLocal, {});
    EXPECT_TRUE(bare.image);
    EXPECT_TRUE(bare.memory);
    EXPECT_FALSE(bare.view);
}

TEST_F(VulkanGui, DepthImageBarrierAndFrameObjects)
{
    auto extent = V().GetSwapChain().extent;
    ch_Image depth = V().CreateImage(
        extent.width, extent.height, vk::Format::eD16Unorm,
        vk::ImageUsageFlagBits::eDepthStencilAttachment | vk::ImageUsageFlagBits::eTransferDst,
        vk::MemoryPropertyFlagBits::eDeviceLocal, vk::ImageAspectFlagBits::eDepth);
    // Moves the new depth image from undefined to depth-attachment layout, ready for the early
    // fragment tests.
    V().SetImageMemoryBarrier(
        depth.image.get(), {vk::ImageAspectFlagBits::eDepth, 0, 1, 0, 1}, vk::ImageLayout::eUndefined, {},
        vk::PipelineStageFlagBits::eTopOfPipe, vk::ImageLayout::eDepthStencilAttachmentOptimal,
        vk::AccessFlagBits::eDepthStencilAttachmentWrite, vk::PipelineStageFlagBits::eEarlyFragmentTests);

    // The colour attachment keeps the swapchain's format and keeps its contents in and out; the
    // depth attachment is cleared and not stored.
    std::vector<vk::AttachmentDescription> attachments = {{{},
                                                           V().GetSwapChain().format,
                                                           vk::SampleCountFlagBits::e1,
                                                           vk::AttachmentLoadOp::eLoad,
                                                           vk::AttachmentStoreOp::eStore,
                                                           vk::AttachmentLoadOp::eDontCare,
                                                           vk::AttachmentStoreOp::eDontCare,
                                                           vk::ImageLayout::eColorAttachmentOptimal,
                                                           vk::ImageLayout::eColorAttachmentOptimal},
                                                          {{},
                                                           vk::Format::eD16Unorm,
                                                           vk::SampleCountFlagBits::e1,
                                                           vk::AttachmentLoadOp::eClear,
                                                           vk::AttachmentStoreOp::eDontCare,
                                                           vk::AttachmentLoadOp::eDontCare,
                                                           vk::AttachmentStoreOp::eDontCare,
                                                           vk::ImageLayout::eDepthStencilAttachmentOptimal,
                                                           vk::ImageLayout::eDepthStencilAttachmentOptimal}};
    vk::AttachmentReference colorRef(0, vk::ImageLayout::eColorAttachmentOptimal);
    vk::AttachmentReference depthRef(1, vk::ImageLayout::eDepthStencilAttachmentOptimal);
    vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, {}, colorRef, {}, &depthRef);
    vk::UniqueRenderPass pass = V().CreateRenderPass(attachments, {subpass}, {});
    // Attachment order matches the render pass: swapchain view 0 as colour, then the depth view,
    // at the swapchain extent the depth image was made with.
    vk::UniqueFramebuffer fb =
        V().CreateFramebuffer({V().GetSwapChain().imageViews[0].get(), depth.view.get()}, extent, pass.get());
    EXPECT_TRUE(fb);
    // A 20-byte push-constant range for the vertex stage and no set layouts.
    vk::UniquePipelineLayout layout =
        V().CreatePipelineLayout({}, {vk::PushConstantRange(vk::ShaderStageFlagBits::eVertex, 0, 20)});
    EXPECT_TRUE(layout);

    vk::UniqueFence signaled = V().CreateFence(true);
    // A fence created signaled satisfies a zero-timeout wait at once, and an unsignaled one
    // reports not ready.
    EXPECT_EQ(V().GetDevice().waitForFences(signaled.get(), VK_TRUE, 0), vk::Result::eSuccess);
    vk::UniqueFence unsignaled = V().CreateFence(false);
    EXPECT_EQ(V().GetDevice().getFenceStatus(unsignaled.get()), vk::Result::eNotReady);
    EXPECT_TRUE(V().CreateSemaphore(vk::SemaphoreType::eBinary, 5));
    // The timeline starts at 5; signalling 7 and then waiting for 7 must return, and the counter
    // then reads 7.
    vk::UniqueSemaphore timeline = V().CreateSemaphore(vk::SemaphoreType::eTimeline, 5);
    vk::Semaphore t = timeline.get();
    EXPECT_EQ(V().GetSemaphore(&t), 5u);
    V().SignalSemaphore(&t, 7);
    V().WaitSemaphore(&t, 7);
    EXPECT_EQ(V().GetSemaphore(&t), 7u);

    // The reset flag lets each allocated command buffer be reset on its own.
    vk::UniqueCommandPool cp = V().CreateCommandPool(V().GetGraphicsQueue().familyIndex,
                                                     vk::CommandPoolCreateFlagBits::eResetCommandBuffer);
    EXPECT_EQ(V().AllocateCommandBuffers(cp.get(), vk::CommandBufferLevel::ePrimary, 2).size(), 2u);
    EXPECT_TRUE(V().CreateQueryPool(vk::QueryType::eOcclusion, 4, {}));
    vk::UniqueSampler s =
        V().CreateSampler(vk::SamplerMipmapMode::eLinear, vk::SamplerAddressMode::eClampToEdge, 0);
    EXPECT_TRUE(s);
    V().CopyStagingBufferToDevice(V().GetGraphicsQueue(), {}, {});  // an empty submission still completes
}

TEST_F(VulkanGui, DescriptorSetsWithVariableCounts)
{
    using T = vk::DescriptorType;
    ch_DescriptorSet ds;
    // Three sets are sized before Create, which is expected to give three layouts and a pool of 3
    // * 100 = 300 combined image samplers.
    ds.Resize(3);
    std::vector<vk::DescriptorSetLayoutBinding> bindings = {
        {0, T::eCombinedImageSampler, 100, vk::ShaderStageFlagBits::eFragment}};
    ds.Create(&V().GetDevice(), true, bindings, {},
              {vk::DescriptorBindingFlagBits::eVariableDescriptorCount |
               vk::DescriptorBindingFlagBits::ePartiallyBound},
              vk::DescriptorPoolCreateFlagBits::eFreeDescriptorSet, 10);
    EXPECT_EQ(ds.layouts.size(), 3u);
    ASSERT_EQ(ds.poolSizes.size(), 1u);
    EXPECT_EQ(ds.poolSizes[0].descriptorCount, 300u);
    for (auto& s : ds.sets) EXPECT_TRUE(s);

    ch_Image img = V().CreateImage(2, 2, vk::Format::eR8G8B8A8Unorm,
                                   vk::ImageUsageFlagBits::eSampled | vk::ImageUsageFlagBits::eTransferDst,
                                   vk::MemoryPropertyFlagBits::eDeviceLocal, vk::ImageAspectFlagBits::eColor);
    // Four all-ones words are 16 bytes, so every channel of all four texels is 255.
    const uint32_t white[4] = {~0u, ~0u, ~0u, ~0u};
    vk::Image image = img.image.get();
    // Ends in shader read-only layout, the layout the descriptor infos below name.
    V().CopyDataToImage(16, white, image, 2, 2, kColor, vk::ImageLayout::eUndefined, {},
                        vk::PipelineStageFlagBits::eTopOfPipe, vk::ImageLayout::eShaderReadOnlyOptimal,
                        vk::AccessFlagBits::eShaderRead, vk::PipelineStageFlagBits::eFragmentShader);
    img.sampler = V().CreateSampler(vk::SamplerMipmapMode::eLinear, vk::SamplerAddressMode::eClampToEdge, 0);
    std::vector<vk::DescriptorImageInfo> infos(
        10,
        vk::DescriptorImageInfo(img.sampler.get(), img.view.get(), vk::ImageLayout::eShaderReadOnlyOptimal));
    // With partially bound set, descriptors these updates leave unwritten do not need to be valid.
    ds.Update(0, T::eCombinedImageSampler, 0, 0, infos);
    ds.Update(2, T::eCombinedImageSampler, 0, 3,
              std::vector<vk::DescriptorImageInfo>(infos.begin(), infos.begin() + 2));

    // Shrinking keeps the first set but leaves all three layouts in place.
    ds.Resize(1);
    EXPECT_EQ(ds.sets.size(), 1u);
    EXPECT_TRUE(ds.sets[0]);
    EXPECT_EQ(ds.layouts.size(), 3u);
    ds.Resize(2);
    ds.Allocate(0, 1, 0);  // variable count 0: allocated without the count structure
    EXPECT_TRUE(ds.sets[1]);

    // Without the free flag the sets go with the pool.
    ch_DescriptorSet plain;
    plain.Resize(2);
    plain.Create(&V().GetDevice(), false, {{0, T::eUniformBuffer, 5, vk::ShaderStageFlagBits::eVertex}}, {},
                 {}, {}, 7);
    EXPECT_EQ(plain.poolSizes[0].descriptorCount, 12u);  // 10 rounded up to a multiple of 4
}

TEST_F(VulkanGui, ShaderFilesMissingTruncatedAndValid)
{
    // The process id keeps concurrent runs from sharing the directory.
    fs::path dir = fs::temp_directory_path() / ("dpv_spv_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "t.vert") << "#version 450\nvoid main() { gl_Position = vec4(0.0); }\n";
    // glslc must be on the path; a non-zero exit stops the test here.
    ASSERT_EQ(
        0, std::system(("glslc " + (dir / "t.vert").string() + " -o " + (dir / "t.spv").string()).c_str()));

    testing::internal::CaptureStdout();
    // A missing file gives an empty module and one line naming the path.
    vk::UniqueShaderModule missing = V().CreateShaderModule((dir / "none.spv").c_str());
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(missing);
    EXPECT_EQ(said, "Failed to open file: " + (dir / "none.spv").string() + "\n");

    std::ifstream in(dir / "t.spv", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cutting 3 bytes leaves a size that is not a whole number of 4-byte SPIR-V words; the junk
    // file is a whole number of words but has no SPIR-V header.
    std::ofstream(dir / "cut.spv", std::ios::binary) << bytes.substr(0, bytes.size() - 3);
    std::ofstream(dir / "junk.spv", std::ios::binary) << std::string(64, 'x');
    testing::internal::CaptureStdout();
    EXPECT_FALSE(V().CreateShaderModule((dir / "cut.spv").c_str()));
    EXPECT_FALSE(V().CreateShaderModule((dir / "junk.spv").c_str()));
    said = testing::internal::GetCapturedStdout();
    // Both failures must be reported with the file name.
    EXPECT_NE(said.find("cut.spv"), std::string::npos);
    EXPECT_NE(said.find("junk.spv"), std::string::npos);

    EXPECT_TRUE(V().CreateShaderModule((dir / "t.spv").c_str()));
    fs::remove_all(dir);
}

TEST_F(VulkanGui, SwapchainFollowsAResize)
{
    GLFWwindow* w = E->window.GetParameters().window;
    // Sets the size, then polls for up to 100 rounds of 20 ms until the framebuffer reports that
    // size, and only then rebuilds the swapchain, with its output discarded.
    auto resize = [&](int width, int height)
    {
        glfwSetWindowSize(w, width, height);
        for (int i = 0; i < 100; i++)
        {
            PumpEvents(20);
            int fw = 0, fh = 0;
            glfwGetFramebufferSize(w, &fw, &fh);
            if (fw == width && fh == height) break;
        }
        testing::internal::CaptureStdout();
        V().SyncWindowSizeChange();
        testing::internal::GetCapturedStdout();
    };
    int width = 0, height = 0;
    // The starting size is kept so the shared window can be put back afterwards.
    glfwGetWindowSize(w, &width, &height);
    resize(800, 600);
    EXPECT_TRUE(E->ready);
    EXPECT_EQ(V().GetSwapChain().extent, vk::Extent2D(800, 600));
    EXPECT_EQ(V().GetSwapChain().imageViews.size(), V().GetSwapChain().images.size());
    // A second rebuild at the same size replaces the swapchain again cleanly.
    testing::internal::CaptureStdout();
    V().SyncWindowSizeChange();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(E->ready);
    // The window the other cases share, as they expect it.
    resize(width, height);
    // The swapchain extent must follow the restored window size.
    EXPECT_EQ(V().GetSwapChain().extent, vk::Extent2D(uint32_t(width), uint32_t(height)));
}
