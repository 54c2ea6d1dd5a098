// Decoded images drawn from a few shared atlas pages instead of a texture slot each, so that
// every image in view has a place however many there are. An image takes a square tile sized
// to how large it is drawn; a page holds tiles of one size. Tiles of images not drawn in a
// frame are released at its end, and pages left without tiles with them; the pipeline copies
// new tiles to the GPU before it records and frees the memory of pages the frame does not draw.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace UILib
{

struct UIImagePixels;

constexpr int32_t kAtlasPageSize = 2048;  // RGBA8: 16 MiB of GPU memory for each page in use
constexpr int32_t kAtlasMaxPages = 8;
constexpr int32_t kAtlasMinTile = 8;

// Pixels the pipeline puts at (x, y) of a page, scaled to width x height.
struct UIAtlasUpload
{
    int32_t page = 0, tile = 0, tileSize = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::shared_ptr<const UIImagePixels> pixels;
};

struct UIAtlasPage
{
    int32_t tileSize = 0;  // 0 while the page holds no tile
    int32_t used = 0;
    uint64_t frame = 0;  // the last frame that drew one of its tiles
    std::vector<int32_t> freeTiles;
    // Names the page in the frame's image list, which gives it its texture slot.
    std::shared_ptr<const UIImagePixels> marker;
};

struct UIAtlasEntry
{
    std::shared_ptr<const UIImagePixels> pixels;  // held, so that its address names no other image
    std::string name;
    int32_t page = 0, tile = 0;
    ImRect uv;  // of the image within its page
    uint64_t frame = 0;
};

struct UIAtlasKey
{
    const UIImagePixels* pixels = nullptr;
    int32_t tileSize = 0;
    bool operator==(const UIAtlasKey& o) const { return pixels == o.pixels && tileSize == o.tileSize; }
};

struct UIAtlasKeyHash
{
    size_t operator()(const UIAtlasKey& k) const
    {
        return std::hash<const void*>()(k.pixels) ^ (size_t(k.tileSize) * 0x9E3779B97F4A7C15ull);
    }
};

struct UIImageAtlas
{
    int32_t PageSize = kAtlasPageSize;
    int32_t MaxPages = kAtlasMaxPages;
    std::vector<UIAtlasPage> Pages;
    std::unordered_map<UIAtlasKey, UIAtlasEntry, UIAtlasKeyHash> Entries;
    std::vector<UIAtlasUpload> Uploads;  // waiting for the pipeline
    uint64_t Frame = 0;
};

// The tile side for a width x height image whose longer side is drawn over drawnPixels: a power
// of two from kAtlasMinTile to pageSize, no larger than the image itself needs.
int32_t UIAtlasTileSize(int32_t width, int32_t height, float drawnPixels, int32_t pageSize);
// The image's tile for this frame, taken and queued for upload when new; null when no page has
// room for it.
const UIAtlasEntry* UIAtlasPlace(UIImageAtlas& atlas, const std::string& name,
                                 const std::shared_ptr<const UIImagePixels>& pixels, int32_t tileSize);
// Releases the tiles of the images the ending frame did not draw; a page left without tiles
// gives its free list back.
void UIAtlasEndFrame(UIImageAtlas& atlas);
// Whether the current frame draws a tile of the page: a page it does not is empty from the
// frame's end, so its GPU memory can go once the frame is recorded.
bool UIAtlasPageHeld(const UIImageAtlas& atlas, int32_t page);

}  // namespace UILib
