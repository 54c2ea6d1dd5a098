#pragma once
// Regions of the base sprite sheet "Data/BaseSprites.png" (x, y, width, height in sheet pixels).
// The sheet is drawn at build time (scripts/tools/draw_resources.cpp) from these same numbers.
namespace Blocks
{

struct SpriteRect
{
    float x, y, w, h;
};

inline constexpr float SpriteSheetWidth = 1024.0f;
inline constexpr float SpriteSheetHeight = 256.0f;

inline constexpr SpriteRect SpriteHelp = {268.205f, 78.06f, 47, 47};
inline constexpr SpriteRect SpriteBack = {60.496f, 2.133f, 32, 32};
inline constexpr SpriteRect SpriteClose = {55.455f, 41.395f, 32, 32};
inline constexpr SpriteRect SpritePinned = {6.272f, 43.781f, 48, 32};
inline constexpr SpriteRect SpriteUnpinned = {6.272f, 3.183f, 48, 32};
inline constexpr SpriteRect SpriteColorPicker = {94, 37, 40, 40};
// Kept inside the sheet's 256 rows so that its texture coordinates stay within 0..1.
inline constexpr SpriteRect Sprite3DObject = {178, 170, 73, 73};
inline constexpr SpriteRect SpriteFile = {902.095f, 98.042f, 114, 154};

}  // namespace Blocks
