// Texture slots of the UI pipeline: the resident font atlas and sprite sheet, and the
// per-frame images that panes ask for by path (or hand over decoded), updated when the
// requested list changes: images still requested keep their GPU copy, the others are released.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

#include "engine/c_PipelineManager.h"
#include "engine/c_TUI_PipelineBase.h"

namespace AppCore
{

namespace
{

// Keeps the UI pipeline's texture slots in `images`: slot 0 holds the ImGui font atlas, slot 1 the
// sprite sheet, and the slots from `uiContext->FirstImageIndex` on hold one image per entry of
// `textures`, in the same order. `CompareTextures` runs each frame and calls `UpdateTextures` when
// the panes' `FrameImages` and `FramePixels` no longer match `textures`. `UpdateTextures` rebuilds
// `textures`, moves still-requested GPU images into their new positions, and uploads the rest
// through `UploadTexture`. That falls back to a placeholder when a file can't be loaded.
// `UpdateDescriptorSet` then maps every slot, padded to `textureSlotCount`, onto descriptors, with
// atlas-page entries redirected to `atlasPages`.
const vk::ImageSubresourceRange kColorRange(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1);

// Shown in place of an image that cannot be loaded: a grey checker, so the gap is visible.
constexpr uint32_t kPlaceholderSize = 8;
// Builds an 8x8 pixel block of 4x4 squares. The two colour values alternate on `(x / 4 + y / 4) &
// 1`: for example, x=5, y=1 gives 1+0=1, the first value, and x=5, y=5 gives 2, the second.
std::vector<uint32_t> PlaceholderPixels()
{
    std::vector<uint32_t> px(kPlaceholderSize * kPlaceholderSize);
    for (uint32_t y = 0; y < kPlaceholderSize; ++y)
        for (uint32_t x = 0; x < kPlaceholderSize; ++x)
            px[y * kPlaceholderSize + x] = ((x / 4 + y / 4) & 1) ? 0xFF808080u : 0xFFC0C0C0u;
    return px;
}

// Builds the record that `UpdateTextures` stores for each requested image. The path is kept even
// when decoded pixels are given, and `UploadTexture` only reads the file when `pixels` is null.
ch_Texture FrameTextureRecord(const std::string& path,
                              std::shared_ptr<const UILib::UIImagePixels> pixels = nullptr)
{
    ch_Texture t;  // defaults: nearest mipmaps, clamp to edge, no anisotropy, opaque black border, 8-bit
    t.path = path;
    t.pixels = std::move(pixels);
    return t;
}

// A pane may list more paths than decoded images. Any index past the end of `framePixels` counts
// as "load from the path" (null).
std::shared_ptr<const UILib::UIImagePixels> PixelsAt(
    const std::vector<std::shared_ptr<const UILib::UIImagePixels>>& framePixels, size_t i)
{
    return i < framePixels.size() ? framePixels[i] : nullptr;
}

}  // namespace

// The check passes when every requested image i has a texture at i with the same path and the very
// same pixel object. The `shared_ptr` comparison is by pointer, not by contents. Extra trailing
// textures are allowed, so a shorter request list alone does not trigger an update: with 3
// textures and 2 matching requests the result is true and the third stays resident.
bool TextureListServes(const std::vector<ch_Texture>& textures, const std::vector<std::string>& frameImages,
                       const std::vector<std::shared_ptr<const UILib::UIImagePixels>>& framePixels)
{
    if (textures.size() < frameImages.size()) return false;
    for (size_t i = 0; i < frameImages.size(); ++i)
        if (textures[i].path != frameImages[i] || textures[i].pixels != PixelsAt(framePixels, i))
            return false;
    return true;
}

// Appends one device-local RGBA8 2D image with optimal tiling, one mip level and one sample. It
// takes ownership of `sampler` and uploads `pixels`, moving the image from undefined to
// shader-read-only layout. The slot number is the image's position in `images`, so the call order
// sets slot indices.
void TUI_PipelineBase::UploadSlotImage(const void* pixels, size_t size, uint32_t width, uint32_t height,
                                       vk::ImageUsageFlags usage, vk::UniqueSampler sampler,
                                       vk::PipelineStageFlags dstStage)
{
    ch_Image image = pipelineManager->CreateImage(
        width, height, vk::Format::eR8G8B8A8Unorm, usage, vk::MemoryPropertyFlagBits::eDeviceLocal,
        vk::ImageAspectFlagBits::eColor, 2, vk::ImageTiling::eOptimal, 1, vk::SampleCountFlagBits::e1);
    image.sampler = std::move(sampler);
    pipelineManager->CopyDataToImage(size, pixels, image.image.get(), width, height, kColorRange,
                                     vk::ImageLayout::eUndefined, {}, vk::PipelineStageFlagBits::eTopOfPipe,
                                     vk::ImageLayout::eShaderReadOnlyOptimal, vk::AccessFlagBits::eShaderRead,
                                     dstStage);
    images.push_back(std::move(image));
}

void TUI_PipelineBase::LoadResidentTextures()
{
    // Reset before the clear so the index never points past the emptied list. If a later step
    // throws, it stays at the last slot that was actually filled.
    uiContext->FirstImageIndex = 0;
    images.clear();
    const vk::ImageUsageFlags usage = vk::ImageUsageFlagBits::eTransferDst | vk::ImageUsageFlagBits::eSampled;
    const uint32_t maxDim = pipelineManager->GetVulkanParameters().limits.maxImageDimension2D;

    unsigned char* atlas = nullptr;
    int w = 0, h = 0;
    // The atlas pixels belong to ImGui's font atlas, so unlike the sprite sheet they are not freed
    // here.
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&atlas, &w, &h);
    UploadSlotImage(atlas, size_t(w) * size_t(h) * 4, uint32_t(w), uint32_t(h), usage,
                    pipelineManager->CreateSampler(vk::SamplerMipmapMode::eNearest,
                                                   vk::SamplerAddressMode::eClampToEdge, 0),
                    vk::PipelineStageFlagBits::eFragmentShader);
    // Slot 0 is now filled. If the sprite sheet below fails, the UI still has its atlas and frame
    // images start at 1.
    uiContext->FirstImageIndex = 1;

    ch_Texture sheet = FrameTextureRecord((appData->appDirectory / spriteSheetPath).string());
    size_t size = 0;
    // `GetImageData` hands back a buffer that this function releases with `free` on every path:
    // the size error, a failed upload and success.
    void* pixels = sheet.GetImageData(4, &w, &h, nullptr, &size);
    // The sprite sheet is required, so an oversized one is fatal here. A frame image in the same
    // case gets a placeholder instead.
    if (uint32_t(w) > maxDim || uint32_t(h) > maxDim)
    {
        free(pixels);
        throw std::runtime_error("Sprite sheet is larger than the GPU allows: " + sheet.path);
    }
    try
    {
        UploadSlotImage(pixels, size, uint32_t(w), uint32_t(h), usage,
                        pipelineManager->CreateSampler(vk::SamplerMipmapMode::eNearest,
                                                       vk::SamplerAddressMode::eClampToEdge, 0),
                        vk::PipelineStageFlagBits::eFragmentShader);
    }
    catch (...)
    {
        free(pixels);
        throw;
    }
    free(pixels);
    // Matches the order of the two uploads above: the atlas went to slot 0 and the sheet to slot
    // 1.
    appData->spriteSheetIndex = 1;
    uiContext->FirstImageIndex = 2;
}

void TUI_PipelineBase::CreateTexture()
{
    // Drops every frame image and keeps the resident slots, then re-uploads `textures` in order.
    // Entries past `textureSlotCount` get no slot.
    images.resize(size_t(uiContext->FirstImageIndex));
    for (const ch_Texture& texture : textures)
    {
        if (images.size() >= textureSlotCount) break;
        UploadTexture(texture);
    }
}

void TUI_PipelineBase::UploadTexture(const ch_Texture& texture)
{
    const vk::ImageUsageFlags usage = vk::ImageUsageFlagBits::eTransferSrc |
                                      vk::ImageUsageFlagBits::eTransferDst | vk::ImageUsageFlagBits::eSampled;
    // An image that lives on an atlas page gets an empty slot with no view. `UpdateDescriptorSet`
    // swaps in the page's image, and `UpdateTextures` re-runs this for it because its `image` is
    // null.
    if (AtlasPageOf(texture) >= 0)
    {
        images.emplace_back();  // the slot shows the page, which the atlas keeps
        return;
    }
    const uint32_t maxDim = pipelineManager->GetVulkanParameters().limits.maxImageDimension2D;
    // Built once and shared by every later placeholder upload. It is 64 pixels, hence 256 bytes
    // below.
    static const std::vector<uint32_t> placeholder = PlaceholderPixels();
    vk::UniqueSampler sampler = pipelineManager->CreateSampler(texture.GetSamplerCreateInfo());
    const UILib::UIImagePixels* given = texture.pixels.get();
    // Decoded pixels are used only when they are non-empty, within the GPU limit, and exactly
    // width*height*4 bytes long: a 10x5 image needs 200 bytes. Given pixels that fail this are not
    // replaced by the file, because the load below only runs when nothing was given.
    if (given && given->width > 0 && given->height > 0 && uint32_t(given->width) <= maxDim &&
        uint32_t(given->height) <= maxDim &&
        given->rgba.size() == size_t(given->width) * size_t(given->height) * 4)
    {
        UploadSlotImage(given->rgba.data(), given->rgba.size(), uint32_t(given->width),
                        uint32_t(given->height), usage, std::move(sampler),
                        vk::PipelineStageFlagBits::eAllCommands);
        return;
    }
    int w = 0, h = 0;
    size_t size = 0;
    void* pixels = nullptr;
    // Paths come from user files: a bad one costs a placeholder, not the program.
    try
    {
        // Only `std::runtime_error` is turned into a placeholder. Other exceptions leave this
        // function.
        if (!given) pixels = texture.GetImageData(4, &w, &h, nullptr, &size);
    }
    catch (const std::runtime_error& e)
    {
        printf("%s Using a placeholder for %s\n", e.what(), texture.path.c_str());
    }
    if (pixels && (uint32_t(w) > maxDim || uint32_t(h) > maxDim))
    {
        printf("Image %s is %dx%d, larger than the GPU allows (%u). Using a placeholder.\n",
               texture.path.c_str(), w, h, maxDim);
        free(pixels);
        pixels = nullptr;
    }
    // The messages above go to stdout, and flushing here shows them before the (possibly slow)
    // upload.
    fflush(stdout);
    if (!pixels)
    {
        UploadSlotImage(placeholder.data(), placeholder.size() * 4, kPlaceholderSize, kPlaceholderSize, usage,
                        std::move(sampler), vk::PipelineStageFlagBits::eAllCommands);
        return;
    }
    try
    {
        // Same ownership rule as the sprite sheet: the decoded buffer is freed whether the upload
        // succeeds or throws.
        UploadSlotImage(pixels, size, uint32_t(w), uint32_t(h), usage, std::move(sampler),
                        vk::PipelineStageFlagBits::eAllCommands);
    }
    catch (...)
    {
        free(pixels);
        throw;
    }
    free(pixels);
}

void TUI_PipelineBase::CompareTextures()
{
    if (forceTextureUpdate)
    {
        printf("*************** FORCE TEXTURE UPDATE *******************\n");
        // Cleared before updating, so one request causes exactly one rebuild, even if the update
        // throws.
        forceTextureUpdate = false;
        UpdateTextures();
        return;
    }
    if (!TextureListServes(textures, uiContext->FrameImages, uiContext->FramePixels)) UpdateTextures();
}

void TUI_PipelineBase::UpdateTextures()
{
    // Kept to find, for each new entry, where its GPU image sits among the images loaded for the
    // previous list.
    std::vector<ch_Texture> old = std::move(textures);
    textures.clear();
    for (size_t i = 0; i < uiContext->FrameImages.size(); ++i)
        textures.push_back(
            FrameTextureRecord(uiContext->FrameImages[i], PixelsAt(uiContext->FramePixels, i)));
    // Without Vulkan only the list is tracked, and `images` is left as it was.
    if (!IsVulkan()) return;
    // Every earlier submission has completed (each pane waits for its fence), so images that are
    // no longer requested can go now.
    size_t first = std::min(images.size(), size_t(uiContext->FirstImageIndex));
    // Frame images move out of `images` in old-list order, so `loaded[j]` belongs to `old[j]`.
    // Whatever is not moved back is destroyed when `loaded` goes out of scope.
    std::vector<ch_Image> loaded(std::make_move_iterator(images.begin() + long(first)),
                                 std::make_move_iterator(images.end()));
    images.resize(first);
    for (const ch_Texture& texture : textures)
    {
        if (images.size() >= textureSlotCount) break;
        // The first equal entry in the old list is used. Example: old [A,B,C] and new [C,A] reuse
        // `loaded[2]` and `loaded[0]`, and B is released. A texture requested twice reuses its
        // image once. The second lookup finds the moved-from entry with no `image` and uploads a
        // fresh copy.
        size_t j = size_t(std::find(old.begin(), old.end(), texture) - old.begin());
        if (j < loaded.size() && loaded[j].image)
            images.push_back(std::move(loaded[j]));
        else
            UploadTexture(texture);
    }
    // The count is what a long scroll must keep bounded.
    size_t count = images.size() - first;
    // Printed only when the count changes, not every frame.
    if (count != reportedImageCount)
    {
        printf("--- TUI_PipelineBase::UpdateTextures     %zu images\n", count);
        fflush(stdout);
        reportedImageCount = count;
    }
}

void TUI_PipelineBase::UpdateDescriptorSet(int set)
{
    // Spare slots are filled from `images[0]`, so with no images there is nothing valid to bind.
    if (images.empty()) return;
    std::vector<vk::DescriptorImageInfo> entries;
    const size_t first = size_t(uiContext->FirstImageIndex);
    for (size_t k = 0; k < images.size() && entries.size() < textureSlotCount; ++k)
    {
        const ch_Image* image = &images[k];
        // Only slots from `FirstImageIndex` on correspond to `textures`, so resident slots never
        // take the atlas-page path. For example, with a first index of 2, slot 5 looks at
        // `textures[3]`.
        const int32_t page =
            k >= first && k - first < textures.size() ? AtlasPageOf(textures[k - first]) : -1;
        if (page >= 0 && size_t(page) < atlasPages.size()) image = &atlasPages[size_t(page)];
        if (!image->view) image = &images[0];  // a page that holds nothing now
        entries.emplace_back(image->sampler.get(), image->view.get(),
                             vk::ImageLayout::eShaderReadOnlyOptimal);
    }
    // Every slot the shader can reach holds a valid descriptor: spare slots show the atlas.
    while (entries.size() < textureSlotCount)
        entries.emplace_back(images[0].sampler.get(), images[0].view.get(),
                             vk::ImageLayout::eShaderReadOnlyOptimal);
    // Writes all `textureSlotCount` entries in one update.
    descriptorSet.Update(uint32_t(set), vk::DescriptorType::eCombinedImageSampler, 1, 0, entries);
}

}  // namespace AppCore
