/*
 * Builds the Vulkan objects the UI pipeline draws with and ties the UI library's context to the
 * manager's state. The constructor creates the library context. Init sizes the texture slots from
 * device limits, loads resident textures, points the library at the manager's input and display
 * state, and sizes the per-frame resources. ReInit then creates the texture, descriptor set,
 * render pass, pipeline layout and graphics pipeline in that order, since the layout needs the
 * set's layouts and the pipeline needs both the layout and the render pass. When the manager's
 * back end is not 0, Init skips all GPU work and ReInit does nothing.
 */
#include "engine/c_TUI_PipelineBase.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "engine/c_PipelineManager.h"

namespace AppCore
{

uint32_t TextureSlotCount(uint32_t maxPerStageDescriptorSamplers, size_t frames)
{
    // Zero frames counts as one, so there is no division by zero. Example: a limit of 16 with 3
    // frames gives 5 slots, while a limit of 1,000,000 with 2 frames is capped at 100.
    if (frames == 0) frames = 1;
    return std::min<uint32_t>(100u, maxPerStageDescriptorSamplers / uint32_t(frames));
}

TUI_PipelineBase::TUI_PipelineBase(PipelineManager& manager) : pipelineManager(&manager)
{
    appData = manager.GetAppData();
    uiContext = UILib::UICreateContext();
    // The viewer writes no files: no imgui.ini in the working folder.
    if (uiContext && uiContext->GuiContext) uiContext->GuiContext->IO.IniFilename = nullptr;
}

TUI_PipelineBase::~TUI_PipelineBase()
{
    // Only a context that UICreateContext actually returned is destroyed; a null one is left
    // alone.
    if (uiContext) UILib::UIDestroyContext(uiContext);
}

bool TUI_PipelineBase::IsVulkan() const { return pipelineManager->GetBackEnd() == 0; }

void TUI_PipelineBase::Init(size_t frames)
{
    if (IsVulkan())
    {
        const vk::PhysicalDeviceLimits& limits = pipelineManager->GetVulkanParameters().limits;
        // Computed before ResizeResources and ReInit, because the sampler binding, the
        // specialization constant and the push constants all use this count; the library's context
        // is given the same number.
        textureSlotCount = TextureSlotCount(limits.maxPerStageDescriptorSamplers, frames);
        uiContext->ImageSlotCount = int32_t(textureSlotCount);
        // An atlas page never exceeds the device's largest 2D image: a page of 8192 on a device
        // limited to 4096 becomes 4096, and a smaller page stays as it is.
        uiContext->Atlas.PageSize =
            int32_t(std::min<uint32_t>(uint32_t(uiContext->Atlas.PageSize), limits.maxImageDimension2D));
        LoadResidentTextures();
    }
    InitPanes();
    ImGui::GetIO().DisplaySize = pipelineManager->GetDisplayState()->DisplaySize;
    // Must run before ReInit, because CreateDescriptorSet writes one set for each of frameCount
    // frames.
    if (IsVulkan()) ResizeResources(frames);
}

void TUI_PipelineBase::InitPanes()
{
    UILib::UISetInputStatePointer(pipelineManager->GetInputState());
    UILib::UISetDisplayStatePointer(pipelineManager->GetDisplayState());
}

void TUI_PipelineBase::ResizeResources(size_t frames)
{
    frameCount = frames;
    // Both are indexed by the frame slot's index while recording, so they hold one entry per frame
    // in flight.
    descriptorSet.Resize(frames);
    drawResources.resize(frames);
}

void TUI_PipelineBase::ReInit()
{
    if (!IsVulkan()) return;
    CreateTexture();
    CreateDescriptorSet();
    CreateRenderPasses();
    CreatePipelineLayout();
    CreateGraphicsPipeline();
}

void TUI_PipelineBase::CreateRenderPasses()
{
    // Both attachments load rather than clear, because the first pane's command buffer clears them
    // with transfer commands and each later pane's pass must keep what the earlier panes drew.
    // Initial and final layouts equal the attachment layouts, so the pass makes no transition
    // itself; the move to presentation is a separate barrier.
    vk::AttachmentDescription color(
        {}, pipelineManager->GetSwapChain().format, vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eLoad,
        vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
        vk::ImageLayout::eColorAttachmentOptimal, vk::ImageLayout::eColorAttachmentOptimal);
    // This format must match the format of the frame's depth image.
    vk::AttachmentDescription depth(
        {}, vk::Format::eD16Unorm, vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eLoad,
        vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
        vk::ImageLayout::eDepthStencilAttachmentOptimal, vk::ImageLayout::eDepthStencilAttachmentOptimal);
    // Static, so the pointers the subpass description holds stay valid after this call returns.
    static const vk::AttachmentReference colorRef(0, vk::ImageLayout::eColorAttachmentOptimal);
    static const vk::AttachmentReference depthRef(1, vk::ImageLayout::eDepthStencilAttachmentOptimal);
    vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, 0, nullptr, 1, &colorRef, nullptr,
                                   &depthRef);
    const auto stage = vk::PipelineStageFlagBits::eColorAttachmentOutput;
    const auto access = vk::AccessFlagBits::eColorAttachmentWrite;
    // Orders each render pass's colour writes against those of the submissions before and after
    // it.
    std::vector<vk::SubpassDependency> dependencies = {
        {VK_SUBPASS_EXTERNAL, 0, stage, stage, access, access, vk::DependencyFlagBits::eByRegion},
        {0, VK_SUBPASS_EXTERNAL, stage, stage, access, access, vk::DependencyFlagBits::eByRegion}};
    renderPass = pipelineManager->CreateRenderPass({color, depth}, {subpass}, dependencies);
}

void TUI_PipelineBase::CreateDescriptorSet()
{
    const bool v12 = pipelineManager->IsVulkan12();
    std::vector<vk::DescriptorSetLayoutBinding> bindings = {
        {0, vk::DescriptorType::eUniformBuffer, 1, vk::ShaderStageFlagBits::eVertex},
        {1, vk::DescriptorType::eCombinedImageSampler, textureSlotCount, vk::ShaderStageFlagBits::eFragment}};
    const vk::DescriptorBindingFlags common = vk::DescriptorBindingFlagBits::ePartiallyBound |
                                              vk::DescriptorBindingFlagBits::eUpdateUnusedWhilePending;
    std::vector<vk::DescriptorBindingFlags> flags = {common, common};
    // Only Vulkan 1.2 gets a variable-size sampler array; 1.1 uses a fixed array sized by the
    // specialization constant set in CreateGraphicsPipeline.
    if (v12) flags.back() |= vk::DescriptorBindingFlagBits::eVariableDescriptorCount;
    descriptorSet.Create(&pipelineManager->GetDevice(), v12, bindings, {}, flags,
                         vk::DescriptorPoolCreateFlagBits::eFreeDescriptorSet |
                             vk::DescriptorPoolCreateFlagBits::eUpdateAfterBind,
                         textureSlotCount);
    // Gives each frame's set its initial contents; with frameCount 0 no set is written.
    for (size_t i = 0; i < frameCount; ++i) UpdateDescriptorSet(int(i));
}

void TUI_PipelineBase::CreatePipelineLayout()
{
    std::vector<vk::DescriptorSetLayout> layouts;
    for (auto& layout : descriptorSet.layouts) layouts.push_back(layout.get());
    // The push range covers the 20-byte UIPushConstants that DrawFrameData pushes to the vertex
    // stage at offset 0.
    pipelineLayout = pipelineManager->CreatePipelineLayout(
        layouts, {vk::PushConstantRange(vk::ShaderStageFlagBits::eVertex, 0, sizeof(UIPushConstants))});
}

// A SPIR-V file is a whole number of 32-bit words starting with the magic number; anything
// else would hand the driver garbage, so start-up stops naming the file.
vk::UniqueShaderModule TUI_PipelineBase::LoadShader(const std::string& relativePath)
{
    std::string path = (appData->appDirectory / relativePath).string();
    // Opening at the end makes tellg return the file size. A file shorter than four bytes fails
    // the read and leaves magic at 0, so it is rejected as well.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("Could not open shader file " + path);
    std::streamoff size = in.tellg();
    uint32_t magic = 0;
    in.seekg(0);
    in.read(reinterpret_cast<char*>(&magic), sizeof(magic));
    if (size < 4 || size % 4 != 0 || magic != 0x07230203u)
        throw std::runtime_error("Invalid SPIR-V shader file " + path);
    // The module is created from the path, not from the bytes checked here.
    vk::UniqueShaderModule module = pipelineManager->CreateShaderModule(path.c_str());
    if (!module) throw std::runtime_error("Could not load shader file " + path);
    return module;
}

void TUI_PipelineBase::CreateGraphicsPipeline()
{
    const bool v12 = pipelineManager->IsVulkan12();
    vk::UniqueShaderModule vert = LoadShader("Shaders/TUI.vert.spv");
    vk::UniqueShaderModule frag = LoadShader(v12 ? "Shaders/TUI.frag.spv" : "Shaders/TUI_1_1.frag.spv");

    // The 1.1 fragment stage declares its array with the slot count (a fixed-size array must
    // not be larger than the binding).
    const int32_t slots = int32_t(textureSlotCount);
    // Specialization constant 0 carries the slot count as a 32-bit int; only the 1.1 fragment
    // stage receives it.
    vk::SpecializationMapEntry slotEntry(0, 0, sizeof(int32_t));
    vk::SpecializationInfo slotInfo(1, &slotEntry, sizeof(slots), &slots);
    std::vector<vk::PipelineShaderStageCreateInfo> stages = {
        {{}, vk::ShaderStageFlagBits::eVertex, vert.get(), "main"},
        {{}, vk::ShaderStageFlagBits::eFragment, frag.get(), "main", v12 ? nullptr : &slotInfo}};

    vk::VertexInputBindingDescription binding(0, sizeof(UIVertex), vk::VertexInputRate::eVertex);
    // Locations 0 to 3 follow UIVertex, whose offsets 8, 16 and 20 for uv, col and imageIndex the
    // header asserts. The colour's four bytes reach the shader normalized to 0 to 1.
    std::vector<vk::VertexInputAttributeDescription> attributes = {
        {0, 0, vk::Format::eR32G32Sfloat, uint32_t(offsetof(UIVertex, pos))},
        {1, 0, vk::Format::eR32G32Sfloat, uint32_t(offsetof(UIVertex, uv))},
        {2, 0, vk::Format::eR8G8B8A8Unorm, uint32_t(offsetof(UIVertex, col))},
        {3, 0, vk::Format::eR32Sint, uint32_t(offsetof(UIVertex, imageIndex))}};
    vk::PipelineVertexInputStateCreateInfo vertexInput({}, 1, &binding, uint32_t(attributes.size()),
                                                       attributes.data());
    vk::PipelineInputAssemblyStateCreateInfo inputAssembly({}, vk::PrimitiveTopology::eTriangleList,
                                                           VK_FALSE);
    // Viewport and scissor are dynamic state set while recording, so only their counts are given
    // here.
    vk::PipelineViewportStateCreateInfo viewport({}, 1, nullptr, 1, nullptr);
    vk::PipelineRasterizationStateCreateInfo raster(
        {}, VK_FALSE, VK_FALSE, vk::PolygonMode::eFill, vk::CullModeFlagBits::eNone,
        vk::FrontFace::eCounterClockwise, VK_FALSE, 0.0f, 0.0f, 0.0f, 1.0f);
    vk::PipelineMultisampleStateCreateInfo multisample({}, vk::SampleCountFlagBits::e1, VK_FALSE, 1.0f,
                                                       nullptr, VK_FALSE, VK_FALSE);
    // Depth testing and depth writes are off, so the depth attachment never affects what is drawn.
    vk::PipelineDepthStencilStateCreateInfo depth({}, VK_FALSE, VK_FALSE, vk::CompareOp::eAlways, VK_FALSE,
                                                  VK_FALSE, {}, {}, 0.0f, 0.0f);
    // Colour is the source times its alpha plus the destination times one minus that alpha; alpha
    // itself takes the source alpha unchanged.
    vk::PipelineColorBlendAttachmentState blend(
        VK_TRUE, vk::BlendFactor::eSrcAlpha, vk::BlendFactor::eOneMinusSrcAlpha, vk::BlendOp::eAdd,
        vk::BlendFactor::eOne, vk::BlendFactor::eZero, vk::BlendOp::eAdd,
        vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG | vk::ColorComponentFlagBits::eB |
            vk::ColorComponentFlagBits::eA);
    vk::PipelineColorBlendStateCreateInfo blendState({}, VK_FALSE, vk::LogicOp::eCopy, 1, &blend,
                                                     {0, 0, 0, 0});
    std::vector<vk::DynamicState> dynamics = {vk::DynamicState::eViewport, vk::DynamicState::eScissor};
    vk::PipelineDynamicStateCreateInfo dynamic({}, uint32_t(dynamics.size()), dynamics.data());

    vk::GraphicsPipelineCreateInfo info(
        {}, uint32_t(stages.size()), stages.data(), &vertexInput, &inputAssembly, nullptr, &viewport, &raster,
        &multisample, &depth, &blendState, &dynamic, pipelineLayout.get(), renderPass.get(), 0, nullptr, -1);
    auto result = pipelineManager->GetDevice().createGraphicsPipelineUnique(nullptr, info);
    if (result.result != vk::Result::eSuccess && result.result != vk::Result::ePipelineCompileRequired)
        vk::resultCheck(result.result, "vk::Device::createGraphicsPipelineUnique");
    pipeline = std::move(result.value);
}

void TUI_PipelineBase::OnWindowSizeChanged_Pre() {}

void TUI_PipelineBase::OnWindowSizeChanged_Post()
{
    // Keeps the display size in step with the window, because DrawFrameData derives its clip-space
    // scale from it.
    ImGui::GetIO().DisplaySize = pipelineManager->GetDisplayState()->DisplaySize;
}

}  // namespace AppCore
