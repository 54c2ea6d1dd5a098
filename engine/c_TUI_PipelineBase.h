#pragma once
// The Vulkan pipeline that turns the panes' Dear ImGui draw data into pixels of the acquired
// swapchain image, with its texture slots (font atlas, sprite sheet, per-frame images).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>
#include <vulkan/vulkan.hpp>

#include "engine/ch_DescriptorSet.h"
#include "engine/ch_Texture.h"
#include "engine/ch_VulkanTools.h"
#include "uilib/UILibContext.h"

namespace AppCore
{

class PipelineManager;
struct CurrentFrameData;
struct EngineAppState;

// What the engine needs of a pane; the application's pane base implements it.
class TUI_PaneInterface
{
public:
    virtual ~TUI_PaneInterface() = default;
    // Opens the pane's Dear ImGui window and draws its content with the UI library.
    virtual void DrawPane() = 0;
    // 2 means handled: the message is offered to no further pane.
    virtual int ListenForMessage(std::string message, std::vector<std::string> args) { return 0; }
};

// Dear ImGui's vertex as patched for this program: every vertex names its texture slot.
using UIVertex = ImDrawVert;
static_assert(sizeof(UIVertex) == 24 && offsetof(UIVertex, uv) == 8 && offsetof(UIVertex, col) == 16 &&
              offsetof(UIVertex, imageIndex) == 20);
static_assert(sizeof(ImDrawIdx) == 4);

struct UIPushConstants
{
    float scale[2];      // 2 / display width, 2 / display height
    float translate[2];  // -1, -1
    int32_t slotCount;
};
static_assert(sizeof(UIPushConstants) == 20);

// Scissor of a draw command: the clip rectangle clamped to the framebuffer; zero-sized when
// nothing of it is inside.
vk::Rect2D ClampScissor(const ImVec4& clip, vk::Extent2D framebuffer);
// How many texture slots fit: one descriptor-set layout per frame in flight must stay within
// the per-stage sampler limit; never more than 100.
uint32_t TextureSlotCount(uint32_t maxPerStageDescriptorSamplers, size_t frames);
// Whether the loaded texture list still serves the images requested so far this frame (it may
// be longer: an equal prefix needs no reload). framePixels, beside frameImages, may be shorter:
// missing entries are files to read.
bool TextureListServes(const std::vector<ch_Texture>& textures, const std::vector<std::string>& frameImages,
                       const std::vector<std::shared_ptr<const UILib::UIImagePixels>>& framePixels = {});

class TUI_PipelineBase
{
public:
    // One pane's draw data, kept from its UI pass until it is recorded: all panes draw before the
    // frame decides whether it has anything new to show.
    struct PaneDrawData
    {
        struct Command
        {
            ImVec4 clip;
            uint32_t elemCount = 0;
            int32_t vertexOffset = 0;
        };
        std::vector<UIVertex> vertices;
        std::vector<ImDrawIdx> indices;
        std::vector<Command> commands;

        void TakeFrom(const ImDrawData* data);
        bool operator==(const PaneDrawData& other) const;
    };

    struct DrawResourcesData
    {
        ch_Buffer vertexBuffer;
        void* vertexData = nullptr;
        ch_Buffer indexBuffer;
        void* indexData = nullptr;
    };

    bool forceTextureUpdate = false;
    PipelineManager* pipelineManager = nullptr;
    EngineAppState* appData = nullptr;
    UILib::UILibContext* uiContext = nullptr;
    size_t frameCount = 0;
    vk::UniqueRenderPass renderPass;
    vk::UniquePipelineLayout pipelineLayout;
    vk::UniquePipeline pipeline;
    std::vector<ch_Image> images;  // index = the image index UI vertices carry
    std::vector<ch_Texture> textures;
    std::vector<ch_Image> atlasPages;  // the UI atlas's pages on the GPU, by page; empty while unused
    uint32_t textureSlotCount = 100;
    const char* spriteSheetPath = "Data/BaseSprites.png";
    bool firstSubmission = true;
    size_t reportedImageCount = SIZE_MAX;  // per-frame images last reported on the console
    ch_DescriptorSet descriptorSet;
    std::vector<DrawResourcesData> drawResources;
    std::vector<PaneDrawData> paneDraws;       // this frame's panes
    std::vector<PaneDrawData> presentedDraws;  // the panes of the last presented frame
    std::vector<std::string> presentedImages;  // the per-frame images that frame showed
    // and their decoded pixels: an image decoded anew under the same name is a change
    std::vector<std::shared_ptr<const UILib::UIImagePixels>> presentedPixels;

    explicit TUI_PipelineBase(PipelineManager& manager);
    virtual ~TUI_PipelineBase();
    TUI_PipelineBase(const TUI_PipelineBase&) = delete;
    TUI_PipelineBase& operator=(const TUI_PipelineBase&) = delete;

    void Init(size_t frames);
    void ReInit();
    void InitPanes();
    void ResizeResources(size_t frames);
    void CreateRenderPasses();
    void CreatePipelineLayout();
    void CreateGraphicsPipeline();
    void CreateDescriptorSet();
    void OnWindowSizeChanged_Pre();
    void OnWindowSizeChanged_Post();

    // Textures (slot 0 font atlas, slot 1 sprite sheet, then the per-frame images).
    void LoadResidentTextures();
    void CreateTexture();
    void UploadTexture(const ch_Texture& texture);
    void CompareTextures();
    void UpdateTextures();
    void UpdateDescriptorSet(int set);
    // Puts the tiles the UI queued into the atlas pages; releases the pages that hold none.
    void UploadAtlas();
    // The atlas page a per-frame texture stands for, or -1.
    int32_t AtlasPageOf(const ch_Texture& texture) const;

    // Per frame.
    void Render(CurrentFrameData& frame, vk::CommandBuffer& commandBuffer,
                std::vector<TUI_PaneInterface*> panes);
    void RecordCommandBuffer(CurrentFrameData& frame, vk::CommandBuffer& commandBuffer,
                             const PaneDrawData& pane);
    void SubmitCommandBuffer(CurrentFrameData& frame, vk::CommandBuffer& commandBuffer);
    void DrawFrameData(vk::CommandBuffer& commandBuffer, DrawResourcesData& resources,
                       const PaneDrawData& pane);
    void DrawAllPanes(std::vector<TUI_PaneInterface*> panes);

private:
    vk::Extent2D
        renderExtent;  // render area of the frame being recorded: framebuffer size clamped to the image
    void DrawPanes(const std::vector<TUI_PaneInterface*>& panes);
    bool SameAsPresented() const;
    void PresentPanes(CurrentFrameData& frame, vk::CommandBuffer& commandBuffer);
    void ClearFrameImage(CurrentFrameData& frame, vk::CommandBuffer& commandBuffer);
    void WaitForFrameFence(CurrentFrameData& frame);
    void UploadSlotImage(const void* pixels, size_t size, uint32_t width, uint32_t height,
                         vk::ImageUsageFlags usage, vk::UniqueSampler sampler,
                         vk::PipelineStageFlags dstStage);
    vk::UniqueShaderModule LoadShader(const std::string& relativePath);
    bool IsVulkan() const;
};

}  // namespace AppCore
