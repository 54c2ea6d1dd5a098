// The UI atlas's pages on the GPU: an image for each page that holds tiles, made when the page
// first gets one and released when the frame draws none of them; the tiles queued in a frame are
// copied in one submission.
#include <cstring>

#include <stb_image_resize.h>

#include "engine/c_PipelineManager.h"
#include "engine/c_TUI_PipelineBase.h"

namespace AppCore
{

namespace
{

const vk::ImageSubresourceRange kColorRange(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1);

}  // namespace

int32_t TUI_PipelineBase::AtlasPageOf(const ch_Texture& texture) const
{
    const std::vector<UILib::UIAtlasPage>& pages = uiContext->Atlas.Pages;
    for (size_t p = 0; p < pages.size(); ++p)
        if (texture.pixels && texture.pixels == pages[p].marker) return int32_t(p);
    return -1;
}

void TUI_PipelineBase::UploadAtlas()
{
    UILib::UIImageAtlas& atlas = uiContext->Atlas;
    // Every earlier submission has completed (each pane waits for its fence). A page this frame
    // draws nothing from is empty from the frame's end, and the frames after it may show the
    // same and never come here: its memory goes now, and tiles queued for it with it.
    atlasPages.resize(atlas.Pages.size());
    for (size_t p = 0; p < atlas.Pages.size(); ++p)
        if (!UILib::UIAtlasPageHeld(atlas, int32_t(p))) atlasPages[p] = ch_Image();
    std::erase_if(atlas.Uploads,
                  [&](const UILib::UIAtlasUpload& u) { return !UILib::UIAtlasPageHeld(atlas, u.page); });
    if (atlas.Uploads.empty()) return;

    size_t bytes = 0;
    for (const UILib::UIAtlasUpload& u : atlas.Uploads) bytes += size_t(u.width) * size_t(u.height) * 4;
    const vk::Device& device = pipelineManager->GetDevice();
    ch_Buffer staging = pipelineManager->CreateBuffer(bytes, vk::BufferUsageFlagBits::eTransferSrc,
                                                      vk::MemoryPropertyFlagBits::eHostVisible);
    auto* mapped = static_cast<unsigned char*>(
        MapMemory(device, staging.memory.get(), 0,
                  RoundUpToAtom(bytes, pipelineManager->GetVulkanParameters().limits.nonCoherentAtomSize)));
    std::vector<std::vector<vk::BufferImageCopy>> regions(atlas.Pages.size());
    size_t offset = 0;
    for (const UILib::UIAtlasUpload& u : atlas.Uploads)
    {
        const UILib::UIImagePixels& px = *u.pixels;
        const size_t size = size_t(u.width) * size_t(u.height) * 4;
        if (px.width == u.width && px.height == u.height)
            memcpy(mapped + offset, px.rgba.data(), size);
        else
            stbir_resize_uint8(px.rgba.data(), px.width, px.height, 0, mapped + offset, u.width, u.height, 0,
                               4);
        regions[size_t(u.page)].emplace_back(
            offset, 0, 0, vk::ImageSubresourceLayers(vk::ImageAspectFlagBits::eColor, 0, 0, 1),
            vk::Offset3D(u.x, u.y, 0), vk::Extent3D(uint32_t(u.width), uint32_t(u.height), 1));
        offset += size;
    }
    device.flushMappedMemoryRanges(vk::MappedMemoryRange(staging.memory.get(), 0, VK_WHOLE_SIZE));
    device.unmapMemory(staging.memory.get());
    atlas.Uploads.clear();

    std::vector<bool> fresh(atlasPages.size());
    for (size_t p = 0; p < atlasPages.size(); ++p)
    {
        if (regions[p].empty() || atlasPages[p].image) continue;
        const uint32_t side = uint32_t(atlas.PageSize);
        atlasPages[p] = pipelineManager->CreateImage(
            side, side, vk::Format::eR8G8B8A8Unorm,
            vk::ImageUsageFlagBits::eTransferDst | vk::ImageUsageFlagBits::eSampled,
            vk::MemoryPropertyFlagBits::eDeviceLocal, vk::ImageAspectFlagBits::eColor, 2,
            vk::ImageTiling::eOptimal, 1, vk::SampleCountFlagBits::e1);
        atlasPages[p].sampler = pipelineManager->CreateSampler(vk::SamplerMipmapMode::eNearest,
                                                               vk::SamplerAddressMode::eClampToEdge, 0);
        fresh[p] = true;
    }
    const auto transfer = vk::PipelineStageFlagBits::eTransfer;
    const auto fragment = vk::PipelineStageFlagBits::eFragmentShader;
    const auto transferWrite = vk::AccessFlagBits::eTransferWrite;
    const auto dst = vk::ImageLayout::eTransferDstOptimal;
    const auto shaderRead = vk::ImageLayout::eShaderReadOnlyOptimal;
    pipelineManager->OneTimeSubmit(
        pipelineManager->GetGraphicsQueue(),
        [&](vk::CommandBuffer cb)
        {
            for (size_t p = 0; p < atlasPages.size(); ++p)
            {
                if (regions[p].empty()) continue;
                vk::Image image = atlasPages[p].image.get();
                // A new page's texels outside the tiles are never sampled.
                if (fresh[p])
                    pipelineManager->InsertImageMemoryBarrier(
                        cb, image, kColorRange, vk::ImageLayout::eUndefined, {},
                        vk::PipelineStageFlagBits::eTopOfPipe, dst, transferWrite, transfer);
                else
                    pipelineManager->InsertImageMemoryBarrier(cb, image, kColorRange, shaderRead,
                                                              vk::AccessFlagBits::eShaderRead, fragment, dst,
                                                              transferWrite, transfer);
                cb.copyBufferToImage(staging.buffer.get(), image, dst, regions[p]);
                pipelineManager->InsertImageMemoryBarrier(cb, image, kColorRange, dst, transferWrite,
                                                          transfer, shaderRead,
                                                          vk::AccessFlagBits::eShaderRead, fragment);
            }
        });
}

}  // namespace AppCore
