/*
 * Writes textured quads straight into the current window's ImGui draw list, each vertex carrying
 * an image index that selects its texture. A frame keeps two parallel lists in the context,
 * FrameImages and FramePixels, and an image's index is its position there offset by
 * FirstImageIndex. File images match by name with no pixels, decoded images by name and pixel
 * pointer. Atlas images are first placed in a page tile sized to their on-screen size, then drawn
 * through that page's index with the caller's uv remapped into the tile. Sprites turn pixel
 * rectangles of a sheet into normalised uv. The file helpers read image sizes from headers or
 * decode to RGBA with stb_image.
 */
#include "uilib/UILibImages.h"

#include "uilib/UILibContext.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace UILib
{

void UIImage(const ImRect& rect, int32_t imageIndex, const ImRect& uv)
{
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImDrawIdx base = (ImDrawIdx)dl->_VtxCurrentIdx;
    dl->PrimReserve(6, 4);
    ImDrawVert* v = dl->_VtxWritePtr;
    // Corners go in the order Min, top-right, Max, bottom-left, and the texture corners follow the
    // same order so uv.Min lands on rect.Min.
    const ImVec2 pos[4] = {rect.Min, ImVec2(rect.Max.x, rect.Min.y), rect.Max,
                           ImVec2(rect.Min.x, rect.Max.y)};
    const ImVec2 tex[4] = {uv.Min, ImVec2(uv.Max.x, uv.Min.y), uv.Max, ImVec2(uv.Min.x, uv.Max.y)};
    for (int i = 0; i < 4; i++)
    {
        v[i].pos = pos[i];
        v[i].uv = tex[i];
        v[i].col = 0;
        // The texture is chosen per vertex by this field rather than by the draw command's
        // texture.
        v[i].imageIndex = imageIndex;
    }
    ImDrawIdx* idx = dl->_IdxWritePtr;
    // Two triangles, 0-1-2 and 0-2-3, split the quad along its Min-Max diagonal.
    const ImDrawIdx order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; i++) idx[i] = base + order[i];
    // The buffers are written by hand, so the write pointers and the running vertex index must be
    // advanced by the same counts PrimReserve was given.
    dl->_VtxWritePtr += 4;
    dl->_IdxWritePtr += 6;
    dl->_VtxCurrentIdx += 4;
}

int32_t UIGetImageIndex(const std::string& name, const std::shared_ptr<const UIImagePixels>& pixels)
{
    std::vector<std::string>& names = UILibCTX->FrameImages;
    std::vector<std::shared_ptr<const UIImagePixels>>& decoded = UILibCTX->FramePixels;
    // Pads FramePixels with null entries if FrameImages grew without it, so both lists index the
    // same images below.
    decoded.resize(names.size());
    size_t i = 0;
    while (i < names.size() && (names[i] != name || decoded[i] != pixels)) i++;
    if (i == names.size())
    {
        names.push_back(name);
        decoded.push_back(pixels);
    }
    // Example: FirstImageIndex 3 and a match at i = 2 give index 5; a miss appends at the end and
    // returns that new position.
    return UILibCTX->FirstImageIndex + (int32_t)i;
}

// Null pixels, so a path matches only entries added without decoded pixels.
int32_t UIGetImageIndex(const std::string& path) { return UIGetImageIndex(path, nullptr); }

int32_t UIAddImage(const ImRect& rect, const std::string& path, const ImRect& uv)
{
    int32_t index = UIGetImageIndex(path);
    UIImage(rect, index, uv);
    return index;
}

int32_t UIAddImagePixels(const ImRect& rect, const std::string& name,
                         const std::shared_ptr<const UIImagePixels>& pixels, const ImRect& uv)
{
    int32_t index = UIGetImageIndex(name, pixels);
    UIImage(rect, index, uv);
    return index;
}

int32_t UIAddAtlasImage(const ImRect& rect, const std::string& name,
                        const std::shared_ptr<const UIImagePixels>& pixels, const ImRect& uv)
{
    // Null or empty pixels draw nothing and return -1.
    if (!pixels || pixels->width <= 0 || pixels->height <= 0) return -1;
    const float w = float(pixels->width), h = float(pixels->height);
    // Framebuffer pixels the image's longer side covers where it is drawn.
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    // The uv extent is clamped to 1e-3 so a zero-width or flipped uv cannot divide by zero below.
    const float uw = std::max(std::fabs(uv.GetWidth()), 1e-3f),
                uh = std::max(std::fabs(uv.GetHeight()), 1e-3f);
    // Framebuffer pixels per source texel, the larger of the two axes. Example: a 100 x 50 rect at
    // scale 2 with full uv over a 400 x 100 image gives 0.5 across and 1 down, so 1; times the
    // longer side 400 gives 400 framebuffer pixels.
    const float perTexel =
        std::max(rect.GetWidth() * scale.x / (uw * w), rect.GetHeight() * scale.y / (uh * h));
    UIImageAtlas& atlas = UILibCTX->Atlas;
    const int32_t tileSize =
        UIAtlasTileSize(pixels->width, pixels->height, perTexel * std::max(w, h), atlas.PageSize);
    const UIAtlasEntry* e = UIAtlasPlace(atlas, name, pixels, tileSize);
    if (!e) return -1;
    // Every image on one atlas page shares one frame entry, named after the page number and keyed
    // by that page's marker pixels.
    const int32_t index =
        UIGetImageIndex("#atlas" + std::to_string(e->page), atlas.Pages[size_t(e->page)].marker);
    // An index past the available texture slots is rejected with -1, without drawing.
    if (index >= UILibCTX->ImageSlotCount) return -1;
    const ImRect& t = e->uv;
    // The caller's uv is relative to the image; it is mapped into the tile's uv. Example: a tile
    // from 0.25 to 0.5 across and uv.Min.x 0.5 give 0.25 + 0.5 * 0.25 = 0.375.
    UIImage(rect, index,
            ImRect(t.Min.x + uv.Min.x * t.GetWidth(), t.Min.y + uv.Min.y * t.GetHeight(),
                   t.Min.x + uv.Max.x * t.GetWidth(), t.Min.y + uv.Max.y * t.GetHeight()));
    return index;
}

ImRect GetUV(float x, float y, float w, float h, const glm::vec2& sheetSize)
{
    // Pixel rectangle to normalised uv. Example: x 32, w 16 on a 128-wide sheet give 0.25 to
    // 0.375.
    return ImRect(x / sheetSize.x, y / sheetSize.y, (x + w) / sheetSize.x, (y + h) / sheetSize.y);
}

void UISprite(int32_t imageIndex, const glm::vec2& pos, const std::vector<float>& sprite,
              const glm::vec2& sheetSize, float scale)
{
    // sprite holds x, y, width and height in sheet pixels; fewer than four values draw nothing,
    // and any extra are ignored.
    if (sprite.size() < 4) return;
    ImVec2 size(sprite[2] * scale, sprite[3] * scale);
    // pos is the top-left corner; the drawn size is the sprite's pixel size times scale.
    ImRect rect(ImVec2(pos.x, pos.y), ImVec2(pos.x + size.x, pos.y + size.y));
    UIImage(rect, imageIndex, GetUV(sprite[0], sprite[1], sprite[2], sprite[3], sheetSize));
}

void UICenteredSprite(int32_t imageIndex, const glm::vec2& pos, const std::vector<float>& sprite,
                      const glm::vec2& sheetSize, float scale)
{
    if (sprite.size() < 4) return;
    ImVec2 size(sprite[2] * scale, sprite[3] * scale);
    // pos is the centre here: half the scaled size is taken off each axis.
    ImVec2 mn(pos.x - size.x / 2, pos.y - size.y / 2);
    ImRect rect(mn, ImVec2(mn.x + size.x, mn.y + size.y));
    UIImage(rect, imageIndex, GetUV(sprite[0], sprite[1], sprite[2], sprite[3], sheetSize));
}

bool GetImageSize(const std::string& path, int32_t& width, int32_t& height)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    long at = std::ftell(f);
    int w = 0, h = 0, comp = 0;
    // Only the header is read; width and height are written whenever it parses, even if the result
    // is false because a side is zero.
    int ok = stbi_info_from_file(f, &w, &h, &comp);
    std::fseek(f, at, SEEK_SET);
    std::fclose(f);
    if (!ok) return false;
    width = w;
    height = h;
    return w >= 1 && h >= 1;
}

bool GetPngSize(const std::string& path, int32_t& width, int32_t& height)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char b[24];
    size_t n = std::fread(b, 1, sizeof(b), f);
    std::fclose(f);
    // Width sits at byte 16 and height at byte 20: after the 8-byte signature and the IHDR chunk's
    // 4-byte length and 4-byte type.
    if (n < sizeof(b)) return false;
    auto be32 = [&](int o)
    {
        return (int32_t)(((uint32_t)b[o] << 24) | ((uint32_t)b[o + 1] << 16) | ((uint32_t)b[o + 2] << 8) |
                         b[o + 3]);
    };
    width = be32(16);
    height = be32(20);
    return true;
}

bool UILoadImageRGBA(const std::string& path, std::vector<unsigned char>& pixels, int32_t& width,
                     int32_t& height)
{
    int w = 0, h = 0, comp = 0;
    // Asking for 4 channels makes stb_image return RGBA whatever the file holds, so the buffer is
    // always w * h * 4 bytes.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &comp, 4);
    if (!data) return false;
    // The pixels are copied into the vector before stb's buffer is freed.
    pixels.assign(data, data + (size_t)w * (size_t)h * 4);
    stbi_image_free(data);
    width = w;
    height = h;
    return true;
}

}  // namespace UILib
