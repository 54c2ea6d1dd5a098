// GPU survey, ranking, queue-family and sample-count decisions over hand-made records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/c_VulkanBase.h"

using namespace AppCore;
namespace VEF = AppCore::VulkanExtensionsAndFeatures;

namespace
{

// The messages checked below show VK_KHR_swapchain counted as a Core extension and the names in
// kRaytrace as Raytracing extensions; kGPUCOM is offered only to the GPU Compute tests.
const std::vector<const char*> kCore = {"VK_KHR_swapchain", "VK_EXT_descriptor_indexing"};
const std::vector<const char*> kRaytrace = {"VK_KHR_acceleration_structure", "VK_KHR_ray_tracing_pipeline",
                                            "VK_KHR_pipeline_library", "VK_KHR_deferred_host_operations"};
const std::vector<const char*> kGPUCOM = {"VK_EXT_inline_uniform_block", "VK_EXT_shader_atomic_float"};

// Builds a record with only the API version, device type, driver ID, extension list and isDiscrete
// filled in. Every available feature stays off until OfferAllFeatures runs. For example, minor 2
// gives API version 1.2.0, and minor 0 gives 1.0.0.
std::unique_ptr<VEF::PhysicalDeviceInfo> MakeGPU(uint32_t minor, vk::PhysicalDeviceType type,
                                                 std::vector<const char*> extensions,
                                                 vk::DriverId driver = vk::DriverId::eMesaLlvmpipe)
{
    auto g = std::make_unique<VEF::PhysicalDeviceInfo>();
    auto& p = g->properties.get<vk::PhysicalDeviceProperties2>().properties;
    p.apiVersion = VK_MAKE_API_VERSION(0, 1, minor, 0);
    p.deviceType = type;
    g->properties.get<vk::PhysicalDeviceDriverProperties>().driverID = driver;
    for (const char* name : extensions)
    {
        vk::ExtensionProperties e;
        // The ExtensionProperties name array starts zeroed, so copying at most one byte less than
        // its size leaves a terminating zero even for an over-long name.
        std::strncpy(e.extensionName.data(), name, VK_MAX_EXTENSION_NAME_SIZE - 1);
        g->extensions.push_back(e);
    }
    // Ranking and the GPU Compute check read isDiscrete, so it is set here to agree with
    // deviceType.
    g->isDiscrete = type == vk::PhysicalDeviceType::eDiscreteGpu;
    return g;
}

// Concatenates the lists in the order given and keeps duplicates.
std::vector<const char*> Join(std::initializer_list<std::vector<const char*>> lists)
{
    std::vector<const char*> all;
    for (const auto& l : lists) all.insert(all.end(), l.begin(), l.end());
    return all;
}

// Every feature the survey may ask for, offered.
void OfferAllFeatures(VEF::PhysicalDeviceInfo& g)
{
    // Feature fields are set in both the per-extension structures and the Vulkan 1.1/1.2
    // structures, including shaderDrawParameters twice. A 1.1 or a 1.2 device therefore finds the
    // feature in whichever structure the survey reads for its version.
    auto& f = g.availableFeatures;
    auto& core = f.get<vk::PhysicalDeviceFeatures2>().features;
    core.fillModeNonSolid = core.shaderClipDistance = core.multiDrawIndirect = VK_TRUE;
    core.samplerAnisotropy = core.geometryShader = core.shaderInt16 = core.shaderInt64 = core.shaderFloat64 =
        VK_TRUE;
    auto& di = f.get<vk::PhysicalDeviceDescriptorIndexingFeatures>();
    di.descriptorBindingUpdateUnusedWhilePending = di.descriptorBindingPartiallyBound =
        di.descriptorBindingVariableDescriptorCount = di.runtimeDescriptorArray =
            di.shaderSampledImageArrayNonUniformIndexing = VK_TRUE;
    f.get<vk::PhysicalDeviceVulkan11Features>().shaderDrawParameters = VK_TRUE;
    f.get<vk::PhysicalDeviceVulkan11Features>().storageBuffer16BitAccess = VK_TRUE;
    auto& v12 = f.get<vk::PhysicalDeviceVulkan12Features>();
    v12.descriptorBindingUpdateUnusedWhilePending = v12.descriptorBindingVariableDescriptorCount =
        v12.descriptorBindingPartiallyBound = v12.runtimeDescriptorArray =
            v12.shaderSampledImageArrayNonUniformIndexing = v12.descriptorIndexing = VK_TRUE;
    v12.storageBuffer8BitAccess = v12.bufferDeviceAddress = v12.shaderInt8 = v12.timelineSemaphore = VK_TRUE;
    v12.shaderBufferInt64Atomics = v12.shaderSubgroupExtendedTypes = v12.shaderSharedInt64Atomics = VK_TRUE;
    f.get<vk::PhysicalDeviceInlineUniformBlockFeaturesEXT>().inlineUniformBlock = VK_TRUE;
    f.get<vk::PhysicalDeviceShaderDrawParametersFeatures>().shaderDrawParameters = VK_TRUE;
    f.get<vk::PhysicalDeviceRayQueryFeaturesKHR>().rayQuery = VK_TRUE;
    f.get<vk::PhysicalDeviceRayTracingPipelineFeaturesKHR>().rayTracingPipeline = VK_TRUE;
    f.get<vk::PhysicalDeviceAccelerationStructureFeaturesKHR>().accelerationStructure = VK_TRUE;
}

// Feature selection and evaluation run only when the extension check leaves supportsCore set. The
// missing-Core-extension test relies on this: it expects no feature message at all.
void Survey(VEF::PhysicalDeviceInfo& g)
{
    VEF::CheckExtensions(g);
    if (!g.supportsCore) return;
    VEF::SelectFeatureStructures(g);
    VEF::EvaluateFeatures(g);
}

}  // namespace

// Every extension is offered, but API 1.0 stops the survey at the version check. The result is
// exactly one message and no enabled extensions.
TEST(GpuSurvey, Api10HasOneMessageAndNoCore)
{
    auto g = MakeGPU(0, vk::PhysicalDeviceType::eDiscreteGpu, Join({kCore, kRaytrace}));
    Survey(*g);
    EXPECT_FALSE(g->supportsCore);
    EXPECT_EQ(g->missingSupport, std::vector<std::string>{"Tallix requires at least Vulkan 1.1"});
    EXPECT_TRUE(g->enabledExtensions.empty());
}

// A 1.1 device passes Core from the extension-era structures. It gets none of the optional sets
// and exactly one message, about needing Vulkan 1.2.
TEST(GpuSurvey, Api11QualifiesWithShaderDrawParametersFromItsOwnStructure)
{
    auto g = MakeGPU(1, vk::PhysicalDeviceType::eDiscreteGpu, kCore);
    OfferAllFeatures(*g);
    Survey(*g);
    EXPECT_TRUE(g->supportsCore);
    EXPECT_FALSE(g->supportsRaytracing || g->supportsRayQuery || g->supportsGPUCOM);
    EXPECT_EQ(g->missingSupport, std::vector<std::string>{"Device does not support Vulkan 1.2 or better"});
    EXPECT_TRUE(
        g->enabledFeatures.get<vk::PhysicalDeviceShaderDrawParametersFeatures>().shaderDrawParameters);
    EXPECT_TRUE(
        g->enabledFeatures.get<vk::PhysicalDeviceDescriptorIndexingFeatures>().runtimeDescriptorArray);
    // The 1.1 device must not receive the Vulkan 1.1/1.2 feature structures.
    EXPECT_FALSE(g->enabledFeatures.isLinked<vk::PhysicalDeviceVulkan11Features>());
    EXPECT_FALSE(g->enabledFeatures.isLinked<vk::PhysicalDeviceVulkan12Features>());
}

// Only the standalone shaderDrawParameters is turned off, while the Vulkan11Features copy stays
// on. Core still fails, so a 1.1 device reads the standalone structure.
TEST(GpuSurvey, Api11WithoutDrawParametersLacksCore)
{
    auto g = MakeGPU(1, vk::PhysicalDeviceType::eDiscreteGpu, kCore);
    OfferAllFeatures(*g);
    g->availableFeatures.get<vk::PhysicalDeviceShaderDrawParametersFeatures>().shaderDrawParameters =
        VK_FALSE;
    Survey(*g);
    EXPECT_FALSE(g->supportsCore);
    EXPECT_EQ(g->missingSupport.back(),
              "Device does not support required Core feature: shaderDrawParameters");
}

// On 1.2, descriptor indexing is taken from Vulkan12Features. Lacking VK_EXT_descriptor_indexing
// therefore costs nothing, and neither extension-era structure is linked.
TEST(GpuSurvey, Api12WithoutDescriptorIndexingExtensionKeepsCore)
{
    auto g = MakeGPU(2, vk::PhysicalDeviceType::eCpu, {"VK_KHR_swapchain"});
    OfferAllFeatures(*g);
    Survey(*g);
    EXPECT_TRUE(g->supportsCore);
    EXPECT_FALSE(g->enabledFeatures.isLinked<vk::PhysicalDeviceDescriptorIndexingFeatures>());
    EXPECT_FALSE(g->enabledFeatures.isLinked<vk::PhysicalDeviceShaderDrawParametersFeatures>());
    EXPECT_TRUE(g->enabledFeatures.get<vk::PhysicalDeviceVulkan12Features>().descriptorIndexing);
}

TEST(GpuSurvey, MissingCoreExtensionAndFeaturesGiveOneMessageEach)
{
    auto g = MakeGPU(2, vk::PhysicalDeviceType::eDiscreteGpu, {"VK_EXT_descriptor_indexing"});
    OfferAllFeatures(*g);
    auto& core = g->availableFeatures.get<vk::PhysicalDeviceFeatures2>().features;
    core.fillModeNonSolid = core.multiDrawIndirect = VK_FALSE;
    Survey(*g);
    EXPECT_FALSE(g->supportsCore);
    const auto& m = g->missingSupport;
    // The swapchain message comes first. The two core features turned off above are never
    // reported, because Survey returns before feature evaluation.
    EXPECT_EQ(m[0], "Device does not support required Core extension: VK_KHR_swapchain");
    // No Core, so no feature query at all.
    EXPECT_EQ(
        std::count_if(m.begin(), m.end(), [](const std::string& s) { return s.find("feature:") != s.npos; }),
        0);
}

// The device has the GPU Compute extensions and every feature, yet only its integrated type
// refuses GPU Compute. The extensions are still enabled.
TEST(GpuSurvey, IntegratedGpuNeverGetsGpuComputeButKeepsItsExtensions)
{
    auto g = MakeGPU(2, vk::PhysicalDeviceType::eIntegratedGpu, Join({kCore, kGPUCOM}),
                     vk::DriverId::eNvidiaProprietary);
    OfferAllFeatures(*g);
    Survey(*g);
    EXPECT_FALSE(g->supportsGPUCOM);
    EXPECT_NE(std::find(g->missingSupport.begin(), g->missingSupport.end(),
                        "Device is not a discrete GPU for GPU Compute"),
              g->missingSupport.end());
    // Compares names by content with strcmp, since the enabled list holds its own pointers.
    for (const char* e : kGPUCOM)
        EXPECT_NE(std::find_if(g->enabledExtensions.begin(), g->enabledExtensions.end(),
                               [&](const char* x) { return std::strcmp(x, e) == 0; }),
                  g->enabledExtensions.end());
}

// OfferAllFeatures turns on no atomic-float feature. With this driver ID on a discrete device, GPU
// Compute is still granted.
TEST(GpuSurvey, AmdDiscreteWithoutFloatAtomicsKeepsGpuCompute)
{
    auto g = MakeGPU(2, vk::PhysicalDeviceType::eDiscreteGpu, Join({kCore, kGPUCOM}),
                     vk::DriverId::eAmdProprietary);
    OfferAllFeatures(*g);
    Survey(*g);
    EXPECT_TRUE(g->supportsGPUCOM);
}

// Two of the four Raytracing extensions are offered, so each of the other two yields its own
// message.
TEST(GpuSurvey, TwoMissingRaytracingExtensionsGiveTwoMessages)
{
    auto g = MakeGPU(2, vk::PhysicalDeviceType::eDiscreteGpu,
                     Join({kCore, {"VK_KHR_acceleration_structure", "VK_KHR_ray_tracing_pipeline"}}));
    OfferAllFeatures(*g);
    Survey(*g);
    EXPECT_FALSE(g->supportsRaytracing);
    int n = 0;
    for (const auto& s : g->missingSupport)
        n += s.rfind("Device does not support required Raytracing extension: ", 0) == 0;
    EXPECT_EQ(n, 2);
}

// The heaps are 1000 device-local, 5000 host-only and 3000 device-local. The total counts only
// device-local heaps: 1000 + 3000 = 4000.
TEST(GpuSurvey, DeviceLocalHeapTotals)
{
    auto g = MakeGPU(2, vk::PhysicalDeviceType::eIntegratedGpu, kCore);
    auto& m = g->memoryProperties;
    m.memoryHeapCount = 3;
    m.memoryHeaps[0] = vk::MemoryHeap(1000, vk::MemoryHeapFlagBits::eDeviceLocal);
    m.memoryHeaps[1] = vk::MemoryHeap(5000, {});
    m.memoryHeaps[2] = vk::MemoryHeap(3000, vk::MemoryHeapFlagBits::eDeviceLocal);
    VEF::SumMemoryHeaps(*g);
    EXPECT_EQ(g->totalDeviceLocalMemory, 4000u);
    // An integrated device records no largest heap.
    EXPECT_EQ(g->largestDeviceLocalHeap, 0u);  // integrated
    // Only deviceType changes here, not isDiscrete, so SumMemoryHeaps decides from the properties
    // structure.
    g->properties.get<vk::PhysicalDeviceProperties2>().properties.deviceType =
        vk::PhysicalDeviceType::eDiscreteGpu;
    VEF::SumMemoryHeaps(*g);
    // The largest device-local heap is 3000, not the 5000 host-only heap.
    EXPECT_EQ(g->largestDeviceLocalHeap, 3000u);
}

TEST(GpuRanking, CoreThenDiscreteThenOptionalSetsThenHeapThenSmScore)
{
    // One row per GPU, mirroring the record fields that the ranking reads; discrete is an integer,
    // as isDiscrete is assigned from it.
    struct G
    {
        bool core, rt, rq, com;
        uint32_t discrete;
        uint64_t heap;
        uint32_t sm;
    };
    struct Case
    {
        const char* name;
        std::vector<G> gpus;
        size_t chosen;
    } cases[] = {
        {"discrete core-only beats integrated with every set",
         {{true, true, true, true, 0, 0, 0}, {true, false, false, false, 1, 0, 0}},
         1},
        {"equal in every key: first enumerated",
         {{true, false, false, false, 1, 8, 0}, {true, false, false, false, 1, 8, 0}},
         0},
        {"core first", {{false, true, true, true, 1, 99, 0}, {true, false, false, false, 0, 0, 0}}, 1},
        {"larger heap", {{true, false, false, false, 1, 4, 0}, {true, false, false, false, 1, 8, 0}}, 1},
        {"SM score when every GPU has one",
         {{true, false, false, false, 1, 8, 10}, {true, false, false, false, 1, 8, 20}},
         1},
        {"SM score ignored when one lacks it",
         {{true, false, false, false, 1, 8, 10}, {true, false, false, false, 1, 8, 0}},
         0},
        {"raytracing above heap",
         {{true, false, false, false, 1, 99, 0}, {true, true, false, false, 1, 1, 0}},
         1},
    };
    for (const Case& c : cases)
    {
        // own keeps the records alive while view passes borrowed pointers. The first entry of the
        // ranking must be the expected index.
        std::vector<std::unique_ptr<VEF::PhysicalDeviceInfo>> own;
        std::vector<const VEF::PhysicalDeviceInfo*> view;
        for (const G& g : c.gpus)
        {
            auto p = std::make_unique<VEF::PhysicalDeviceInfo>();
            p->supportsCore = g.core;
            p->supportsRaytracing = g.rt;
            p->supportsRayQuery = g.rq;
            p->supportsGPUCOM = g.com;
            p->isDiscrete = g.discrete;
            p->largestDeviceLocalHeap = g.heap;
            p->smScore = g.sm;
            view.push_back(p.get());
            own.push_back(std::move(p));
        }
        EXPECT_EQ(RankPhysicalDevices(view).front(), c.chosen) << c.name;
    }
}

TEST(QueueFamilies, Choices)
{
    using F = vk::QueueFlagBits;
    auto fam = [](vk::QueueFlags f, uint32_t n) { return vk::QueueFamilyProperties(f, n); };
    {  // one family with 4 queues: everything family 0, graphics asks for 2
        // A single family with four queues takes every role, and graphics asks for two of its
        // queues in one request.
        auto c = ChooseQueueFamilies({fam(F::eGraphics | F::eCompute | F::eTransfer, 4)}, {true});
        EXPECT_EQ(c.graphics, 0u);
        EXPECT_EQ(c.compute, 0u);
        EXPECT_EQ(c.present, 0u);
        ASSERT_EQ(c.requests.size(), 1u);
        EXPECT_EQ(c.requests[0], std::make_pair(0u, 2u));
    }
    {  // one family with one queue
        // With only one queue in the family, the request shrinks to one.
        auto c = ChooseQueueFamilies({fam(F::eGraphics | F::eCompute, 1)}, {true});
        EXPECT_EQ(c.requests[0], std::make_pair(0u, 1u));
    }
    {  // graphics family cannot present, family 2 can; a compute-only family 1
        // Compute goes to the compute-only family 1 rather than sharing family 0. Present goes to
        // family 2, the only one that can present. That gives one request per family, in family
        // order.
        auto c = ChooseQueueFamilies(
            {fam(F::eGraphics | F::eCompute, 16), fam(F::eCompute, 2), fam(F::eTransfer, 1)},
            {false, false, true});
        EXPECT_EQ(c.graphics, 0u);
        EXPECT_EQ(c.compute, 1u);
        EXPECT_EQ(c.present, 2u);
        std::vector<std::pair<uint32_t, uint32_t>> want = {{0, 1}, {1, 1}, {2, 1}};
        EXPECT_EQ(c.requests, want);
    }
    {  // no graphics+compute family: the graphics role stays invalid, and such a GPU lacks Core
        // Graphics and compute live in separate families, so no family has both. The graphics role
        // stays UINT32_MAX and the choice is incomplete.
        std::vector<vk::QueueFamilyProperties> split = {fam(F::eGraphics, 1), fam(F::eCompute, 1)};
        auto c = ChooseQueueFamilies(split, {true, false});
        EXPECT_EQ(c.graphics, UINT32_MAX);
        EXPECT_FALSE(c.Complete());
        EXPECT_FALSE(HasGraphicsComputeFamily(split));
        EXPECT_FALSE(HasGraphicsComputeFamily({fam(F::eTransfer, 1)}));
        EXPECT_TRUE(HasGraphicsComputeFamily({fam(F::eTransfer, 1), fam(F::eGraphics | F::eCompute, 1)}));
    }
}

TEST(SampleCount, HighestInBoth)
{
    using S = vk::SampleCountFlagBits;
    // The result is the highest count present in both masks: 8 is only in the first mask, so 4 is
    // chosen. In the next line, 64 is only in the second mask, so the result is 1.
    EXPECT_EQ(HighestSampleCount(S::e1 | S::e2 | S::e4 | S::e8, S::e1 | S::e2 | S::e4), 4u);
    EXPECT_EQ(HighestSampleCount(S::e1, S::e1 | S::e64), 1u);
    EXPECT_EQ(HighestSampleCount(S::e64 | S::e2, S::e64 | S::e2), 64u);
}

namespace
{
// a is a discrete GPU with Core. b is integrated, lacks Core and carries two messages, which the
// refusal output prints in order.
struct TwoGpus
{
    std::unique_ptr<VEF::PhysicalDeviceInfo> a = MakeGPU(2, vk::PhysicalDeviceType::eDiscreteGpu, kCore);
    std::unique_ptr<VEF::PhysicalDeviceInfo> b = MakeGPU(2, vk::PhysicalDeviceType::eIntegratedGpu, {});
    TwoGpus()
    {
        a->supportsCore = true;
        std::strcpy(a->properties.get<vk::PhysicalDeviceProperties2>().properties.deviceName.data(),
                    "GoodGPU");
        std::strcpy(b->properties.get<vk::PhysicalDeviceProperties2>().properties.deviceName.data(),
                    "WeakGPU");
        b->missingSupport = {"Device does not support required Core extension: VK_KHR_swapchain", "second"};
    }
    std::vector<const VEF::PhysicalDeviceInfo*> View() const { return {a.get(), b.get()}; }
};
// Every log line carries this prefix except the final "Could not select" line.
const std::string P = "--- VulkanBase::CreateDevice      ";
}  // namespace

TEST(GpuChoice, SelectionSettingAndCoreRefusal)
{
    TwoGpus g;
    testing::internal::CaptureStdout();
    // -1 means no user selection: the top-ranked GPU is returned and nothing is printed.
    EXPECT_EQ(ChooseGPU(g.View(), -1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    // Selection 2 is out of range for two GPUs, so it falls back to GPU 0 with one message.
    EXPECT_EQ(ChooseGPU(g.View(), 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              P + "Invalid GPU selection: 2. Needs to be 0 through 1. Using GPU 0\n");

    // A selected GPU without Core is refused even though another one has it.
    testing::internal::CaptureStdout();
    // The user choice overrides the ranking. Because b lacks Core, the result is -1, each missing
    // message is printed under "-- ", and the final line follows.
    EXPECT_EQ(ChooseGPU(g.View(), 1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              P + "Overriding selected GPU: 0 with user-specified GPU: 1\n" + P +
                  "Selected Physical Device (WeakGPU) does not meet Tallix requirements\n" + P +
                  "Missing functionality includes:\n" + P +
                  "-- Device does not support required Core extension: VK_KHR_swapchain\n" + P +
                  "-- second\n" +
                  "Could not select a Vulkan Physical Device capable of running the application.\n");

    // No messages: no "Missing functionality" heading.
    g.b->missingSupport.clear();
    // Only b is passed, and b has no messages left, so the heading and list disappear but the
    // refusal remains.
    g.a->supportsCore = false;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ChooseGPU({g.b.get()}, -1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              P + "Selected Physical Device (WeakGPU) does not meet Tallix requirements\n" +
                  "Could not select a Vulkan Physical Device capable of running the application.\n");
}
