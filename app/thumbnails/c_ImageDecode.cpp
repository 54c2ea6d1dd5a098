/*
 * Picks a decoder from an image's first bytes: JPEG and PNG by their signatures, anything else
 * through the stb_image path. Planning resets the plan, then reads the header from a file rewound
 * to its start or from memory. Decoding dispatches on the plan's kind, refuses sizes ImageSizeSane
 * rejects, and clears the output on failure. A plan from PlanImageDecode must come before
 * DecodeImageThumb.
 */
#include "thumbnails/c_ImageDecode.h"

#include <algorithm>

#include "thumbnails/c_ImageDecodeFormats.h"

namespace AppCore
{

namespace
{

const unsigned char kJpegMagic[3] = {0xFF, 0xD8, 0xFF};
const unsigned char kPngMagic[8] = {137, 80, 78, 71, 13, 10, 26, 10};

ImagePlan::Kind KindOf(const unsigned char* head, size_t n)
{
    if (n >= sizeof kJpegMagic && std::equal(kJpegMagic, kJpegMagic + sizeof kJpegMagic, head))
        return ImagePlan::Jpeg;
    if (n >= sizeof kPngMagic && std::equal(kPngMagic, kPngMagic + sizeof kPngMagic, head))
        return ImagePlan::Png;
    return ImagePlan::Other;
}

}  // namespace

bool ImageSizeSane(int64_t w, int64_t h)
{
    // The product is taken in 64 bits. Each side is already at most 65535, so it cannot overflow.
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide &&
           uint64_t(w) * uint64_t(h) <= kMaxImagePixels;
}

void ThumbSize(int32_t w, int32_t h, int32_t maxSide, int32_t& tw, int32_t& th)
{
    int32_t longer = std::max(w, h);
    // An image that already fits is kept at its size, never enlarged.
    if (longer <= maxSide)
    {
        tw = w;
        th = h;
        return;
    }
    // Example: 4000x3000 with maxSide 256 gives 256x192. A 10000x1 strip would give a height of 0,
    // so it is raised to 1. The products are taken in 64 bits.
    tw = std::max(1, int32_t(int64_t(w) * maxSide / longer));
    th = std::max(1, int32_t(int64_t(h) * maxSide / longer));
}

bool PlanImageDecode(FILE* file, int32_t maxSide, ImagePlan& plan)
{
    plan = ImagePlan();
    unsigned char head[8] = {};
    if (!file || maxSide <= 0 || fseek(file, 0, SEEK_SET) != 0) return false;
    // A file shorter than 8 bytes leaves n small, so KindOf matches no signature and it goes to
    // the stb_image planner.
    size_t n = fread(head, 1, sizeof head, file);
    switch (KindOf(head, n))
    {
        case ImagePlan::Jpeg:
            return PlanJpegFile(file, maxSide, plan);
        case ImagePlan::Png:
            return PlanPngFile(file, maxSide, plan);
        default:
            return PlanStbFile(file, plan);
    }
}

bool PlanImageDecode(const unsigned char* data, size_t size, int32_t maxSide, ImagePlan& plan)
{
    plan = ImagePlan();
    if (!data || maxSide <= 0) return false;
    switch (KindOf(data, size))
    {
        case ImagePlan::Jpeg:
            return PlanJpegMemory(data, size, maxSide, plan);
        case ImagePlan::Png:
            return PlanPngMemory(data, size, maxSide, plan);
        default:
            return PlanStbMemory(data, size, plan);
    }
}

bool DecodeImageThumb(const unsigned char* data, size_t size, const ImagePlan& plan, int32_t maxSide,
                      UILib::UIImagePixels& out)
{
    out = UILib::UIImagePixels();
    if (!data || maxSide <= 0 || !ImageSizeSane(plan.width, plan.height)) return false;
    bool ok = false;
    switch (plan.kind)
    {
        case ImagePlan::Jpeg:
            ok = DecodeJpeg(data, size, plan, maxSide, out);
            break;
        case ImagePlan::Png:
            ok = DecodePng(data, size, plan, maxSide, out);
            break;
        default:
            ok = DecodeStb(data, size, plan, maxSide, out);
            break;
    }
    // Any partial picture a failed decoder left is dropped.
    if (!ok) out = UILib::UIImagePixels();
    return ok;
}

}  // namespace AppCore
