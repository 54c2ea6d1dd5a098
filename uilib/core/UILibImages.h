// Images in the draw list: each vertex names its texture by an image index (-1 for ordinary
// drawing). Per-frame images are requested by path; sprites are cut from a sheet.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uilib/UIImagePixels.h"

namespace UILib
{

void UIImage(const ImRect& rect, int32_t imageIndex, const ImRect& uv);
int32_t UIGetImageIndex(const std::string& path);
int32_t UIAddImage(const ImRect& rect, const std::string& path, const ImRect& uv);
// name labels the image in the frame's list; the pixels decide what is drawn.
int32_t UIGetImageIndex(const std::string& name, const std::shared_ptr<const UIImagePixels>& pixels);
int32_t UIAddImagePixels(const ImRect& rect, const std::string& name,
                         const std::shared_ptr<const UIImagePixels>& pixels, const ImRect& uv);
// Draws decoded pixels from a tile of the shared atlas (UILibAtlas.h), sized to how large they
// are drawn here; the index of the atlas page, or -1 when nothing was drawn because the atlas
// or the texture slots have no room, so that the caller can show a placeholder instead.
int32_t UIAddAtlasImage(const ImRect& rect, const std::string& name,
                        const std::shared_ptr<const UIImagePixels>& pixels, const ImRect& uv);
ImRect GetUV(float x, float y, float w, float h, const glm::vec2& sheetSize);
void UISprite(int32_t imageIndex, const glm::vec2& pos, const std::vector<float>& sprite,
              const glm::vec2& sheetSize, float scale);
void UICenteredSprite(int32_t imageIndex, const glm::vec2& pos, const std::vector<float>& sprite,
                      const glm::vec2& sheetSize, float scale);
bool GetImageSize(const std::string& path, int32_t& width, int32_t& height);
// Width and height from a PNG's IHDR chunk; false (outputs untouched) when the file cannot
// be read that far.
bool GetPngSize(const std::string& path, int32_t& width, int32_t& height);

// Decodes an image file as 8-bit RGBA; false when it cannot be opened or decoded.
bool UILoadImageRGBA(const std::string& path, std::vector<unsigned char>& pixels, int32_t& width,
                     int32_t& height);

}  // namespace UILib
