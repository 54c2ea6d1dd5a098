#include "uilib/UILibAtlas.h"

#include "uilib/UILibImages.h"

#include <algorithm>
#include <cmath>

namespace UILib
{

namespace
{

// A page with room for a tile of tileSize: one of that size, else an empty one or a new one,
// which then takes that size; -1 when every page is in use for other sizes or full.
int32_t FindPage(UIImageAtlas& atlas, int32_t tileSize)
{
    for (size_t p = 0; p < atlas.Pages.size(); ++p)
        if (atlas.Pages[p].tileSize == tileSize && !atlas.Pages[p].freeTiles.empty()) return int32_t(p);
    size_t page = 0;
    while (page < atlas.Pages.size() && atlas.Pages[page].used > 0) page++;
    if (page == atlas.Pages.size())
    {
        if (int32_t(atlas.Pages.size()) >= atlas.MaxPages) return -1;
        atlas.Pages.emplace_back();
        atlas.Pages.back().marker = std::make_shared<const UIImagePixels>();
    }
    UIAtlasPage& pg = atlas.Pages[page];
    const int32_t perRow = atlas.PageSize / tileSize;
    pg.tileSize = tileSize;
    pg.freeTiles.resize(size_t(perRow) * size_t(perRow));
    for (size_t i = 0; i < pg.freeTiles.size(); ++i) pg.freeTiles[i] = int32_t(pg.freeTiles.size() - 1 - i);
    return int32_t(page);
}

}  // namespace

int32_t UIAtlasTileSize(int32_t width, int32_t height, float drawnPixels, int32_t pageSize)
{
    // No more texels than the image has.
    const float need = std::min(float(std::max(width, height)), drawnPixels);
    int32_t side = kAtlasMinTile;
    while (side < pageSize && float(side) < need) side *= 2;
    return std::min(side, pageSize);
}

const UIAtlasEntry* UIAtlasPlace(UIImageAtlas& atlas, const std::string& name,
                                 const std::shared_ptr<const UIImagePixels>& pixels, int32_t tileSize)
{
    if (!pixels || pixels->width <= 0 || pixels->height <= 0 ||
        pixels->rgba.size() != size_t(pixels->width) * size_t(pixels->height) * 4)
        return nullptr;
    if (tileSize <= 0 || tileSize > atlas.PageSize) return nullptr;
    const UIAtlasKey key{pixels.get(), tileSize};
    auto it = atlas.Entries.find(key);
    if (it != atlas.Entries.end())
    {
        it->second.frame = atlas.Frame;
        atlas.Pages[size_t(it->second.page)].frame = atlas.Frame;
        return &it->second;
    }
    const int32_t page = FindPage(atlas, tileSize);
    if (page < 0) return nullptr;
    UIAtlasPage& pg = atlas.Pages[size_t(page)];
    const int32_t tile = pg.freeTiles.back();
    pg.freeTiles.pop_back();
    pg.used++;
    pg.frame = atlas.Frame;

    const int32_t perRow = atlas.PageSize / tileSize;
    const int32_t x = (tile % perRow) * tileSize, y = (tile / perRow) * tileSize;
    const int32_t w = pixels->width, h = pixels->height;
    const float f = std::min(1.0f, float(tileSize) / float(std::max(w, h)));
    const int32_t sw = std::clamp(int32_t(std::lround(float(w) * f)), 1, tileSize);
    const int32_t sh = std::clamp(int32_t(std::lround(float(h) * f)), 1, tileSize);
    // Half a texel in from the edges: filtering never reaches a neighbouring tile.
    const float s = 1.0f / float(atlas.PageSize);
    UIAtlasEntry& e = atlas.Entries[key];
    e.pixels = pixels;
    e.name = name;
    e.page = page;
    e.tile = tile;
    e.uv = ImRect((float(x) + 0.5f) * s, (float(y) + 0.5f) * s, (float(x + sw) - 0.5f) * s,
                  (float(y + sh) - 0.5f) * s);
    e.frame = atlas.Frame;
    atlas.Uploads.push_back({page, tile, tileSize, x, y, sw, sh, pixels});
    return &e;
}

void UIAtlasEndFrame(UIImageAtlas& atlas)
{
    for (auto it = atlas.Entries.begin(); it != atlas.Entries.end();)
    {
        if (it->second.frame == atlas.Frame)
        {
            ++it;
            continue;
        }
        UIAtlasPage& pg = atlas.Pages[size_t(it->second.page)];
        pg.freeTiles.push_back(it->second.tile);
        if (--pg.used == 0)
        {
            // The next tile to come may be of another size, which rebuilds the list.
            pg.tileSize = 0;
            std::vector<int32_t>().swap(pg.freeTiles);
        }
        it = atlas.Entries.erase(it);
    }
    // Pixels for a released tile would only be overwritten.
    std::erase_if(atlas.Uploads,
                  [&](const UIAtlasUpload& u)
                  {
                      auto e = atlas.Entries.find({u.pixels.get(), u.tileSize});
                      return e == atlas.Entries.end() || e->second.page != u.page || e->second.tile != u.tile;
                  });
    atlas.Frame++;
}

bool UIAtlasPageHeld(const UIImageAtlas& atlas, int32_t page)
{
    if (page < 0 || size_t(page) >= atlas.Pages.size()) return false;
    const UIAtlasPage& pg = atlas.Pages[size_t(page)];
    return pg.used > 0 && pg.frame == atlas.Frame;
}

}  // namespace UILib
