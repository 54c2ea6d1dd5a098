/*
 * Turns and mirrors an RGBA image in place, following its EXIF orientation. Each output pixel
 * copies one source pixel through a coordinate map, and the new image replaces the old one.
 * Orientation 1 and values outside 2 to 8 leave the image unchanged.
 */
#include "thumbnails/c_ImageDecodeFormats.h"

#include <cstring>

namespace AppCore
{

// EXIF orientations: how the stored picture is turned and mirrored to show upright.
void OrientImage(UILib::UIImagePixels& img, int orientation)
{
    if (orientation < 2 || orientation > 8) return;
    const int32_t w = img.width, h = img.height;
    // Orientations 5 to 8 transpose the picture, so the output's width and height are the input's
    // swapped.
    const bool swap = orientation >= 5;
    UILib::UIImagePixels out;
    out.width = swap ? h : w;
    out.height = swap ? w : h;
    out.rgba.resize(img.rgba.size());
    for (int32_t dy = 0; dy < out.height; dy++)
        for (int32_t dx = 0; dx < out.width; dx++)
        {
            int32_t sx = dx, sy = dy;
            switch (orientation)
            {
                case 2:
                    sx = w - 1 - dx;
                    break;
                case 3:
                    sx = w - 1 - dx, sy = h - 1 - dy;
                    break;
                case 4:
                    sy = h - 1 - dy;
                    break;
                case 5:
                    sx = dy, sy = dx;
                    break;
                case 6:
                    // For example, with w=3 and h=2 the output is 2 wide. Output (0,0) takes
                    // source (0,1), so the source's bottom-left pixel lands top-left: a quarter
                    // turn clockwise.
                    sx = dy, sy = h - 1 - dx;
                    break;
                case 7:
                    sx = w - 1 - dy, sy = h - 1 - dx;
                    break;
                case 8:
                    sx = w - 1 - dy, sy = dx;
                    break;
            }
            memcpy(&out.rgba[(size_t(dy) * size_t(out.width) + size_t(dx)) * 4],
                   &img.rgba[(size_t(sy) * size_t(w) + size_t(sx)) * 4], 4);
        }
    img = std::move(out);
}

}  // namespace AppCore
