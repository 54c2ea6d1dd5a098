/*
 * Decodes an image into a bounded 8-bit RGBA thumbnail in two steps. PlanImageDecode reads the
 * first bytes to choose a JPEG, PNG or generic path and fills an ImagePlan with the dimensions and
 * a peak-byte estimate without decoding any pixels. DecodeImageThumb then follows that plan,
 * rechecks its size and produces pixels no larger than maxSide on the longer side. The generic
 * path uses stb_image and stb_image_resize directly; the other two kinds go through the PlanJpeg,
 * PlanPng, DecodeJpeg and DecodePng functions.
 */
#include "app/c_ImageDecode.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "app/c_ImageDecodeFormats.h"

#include <stb_image.h>
#include <stb_image_resize.h>

namespace AppCore
{

namespace
{

const unsigned char kJpegMagic[3] = {0xFF, 0xD8, 0xFF};
const unsigned char kPngMagic[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Input shorter than a signature, or matching neither one, counts as Other and is left to
// stb_image.
ImagePlan::Kind KindOf(const unsigned char* head, size_t n)
{
    if (n >= sizeof kJpegMagic && std::equal(kJpegMagic, kJpegMagic + sizeof kJpegMagic, head))
        return ImagePlan::Jpeg;
    if (n >= sizeof kPngMagic && std::equal(kPngMagic, kPngMagic + sizeof kPngMagic, head))
        return ImagePlan::Png;
    return ImagePlan::Other;
}

// HDR images are decoded to floats and 16-bit ones at 16 bits before they become 8-bit.
int BytesPerChannel(bool hdr, bool sixteen) { return hdr ? 4 : sixteen ? 2 : 1; }

// stb_image holds the image at its own depth and channels twice over (the decoder's buffers
// and the conversion) besides the 8-bit RGBA result.
bool PlanWhole(int w, int h, int channels, int bytesPerChannel, ImagePlan& plan)
{
    if (!ImageSizeSane(w, h) || channels <= 0) return false;
    uint64_t pixels = uint64_t(w) * uint64_t(h);
    plan.kind = ImagePlan::Other;
    plan.width = w;
    plan.height = h;
    // Worked example: a 1000×1000 three-channel 8-bit image gives 1,000,000 × 4 + 2 × 1,000,000 ×
    // 3 × 1 = 10,000,000 bytes. kind is set to Other because only the generic path plans through
    // this function.
    plan.peakBytes = pixels * 4 + 2 * pixels * uint64_t(channels) * uint64_t(bytesPerChannel);
    return true;
}

bool PlanOtherFile(FILE* f, ImagePlan& plan)
{
    int w = 0, h = 0, channels = 0;
    // The file is rewound first because PlanImageDecode has already read up to eight header bytes
    // from it.
    if (fseek(f, 0, SEEK_SET) != 0 || !stbi_info_from_file(f, &w, &h, &channels)) return false;
    int depth = BytesPerChannel(stbi_is_hdr_from_file(f), stbi_is_16_bit_from_file(f));
    return PlanWhole(w, h, channels, depth, plan);
}

bool PlanOtherMemory(const unsigned char* data, size_t size, ImagePlan& plan)
{
    // stb_image takes an int length, so a larger buffer is refused rather than truncated.
    if (size > size_t(INT_MAX)) return false;
    int n = int(size), w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, n, &w, &h, &channels)) return false;
    int depth = BytesPerChannel(stbi_is_hdr_from_memory(data, n), stbi_is_16_bit_from_memory(data, n));
    return PlanWhole(w, h, channels, depth, plan);
}

bool DecodeOther(const unsigned char* data, size_t size, const ImagePlan& plan, int32_t maxSide,
                 UILib::UIImagePixels& out)
{
    if (size > size_t(INT_MAX)) return false;
    int w = 0, h = 0, comp = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> decoded(
        stbi_load_from_memory(data, int(size), &w, &h, &comp, 4), stbi_image_free);
    // Asking stb_image for 4 channels yields RGBA whatever comp reports. A result whose dimensions
    // differ from the plan is refused, because the peak estimate was made for the planned size.
    if (!decoded || w != plan.width || h != plan.height) return false;
    ThumbSize(w, h, maxSide, out.width, out.height);
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    // An image already within maxSide is copied as is. Otherwise it is resized in one pass; a
    // stride of 0 means tightly packed rows.
    if (out.width == w && out.height == h)
        std::copy(decoded.get(), decoded.get() + out.rgba.size(), out.rgba.data());
    else
        stbir_resize_uint8(decoded.get(), w, h, 0, out.rgba.data(), out.width, out.height, 0, 4);
    return true;
}

}  // namespace

bool ImageSizeSane(int64_t w, int64_t h)
{
    // Both sides are widened to 64 bits before multiplying, so w*h cannot overflow for sides up to
    // kMaxImageSide.
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide &&
           uint64_t(w) * uint64_t(h) <= kMaxImagePixels;
}

void ThumbSize(int32_t w, int32_t h, int32_t maxSide, int32_t& tw, int32_t& th)
{
    // The longer side becomes maxSide and the aspect ratio is kept: 4000×3000 with maxSide 256
    // gives 256×192. A side that would round to 0 is raised to 1, so 10000×1 gives 256×1. 64-bit
    // products keep w*maxSide from overflowing.
    int32_t longer = std::max(w, h);
    if (longer <= maxSide)
    {
        tw = w;
        th = h;
        return;
    }
    tw = std::max(1, int32_t(int64_t(w) * maxSide / longer));
    th = std::max(1, int32_t(int64_t(h) * maxSide / longer));
}

bool PlanImageDecode(FILE* file, int32_t maxSide, ImagePlan& plan)
{
    // The plan is reset first, so a failed call never leaves an earlier plan behind.
    plan = ImagePlan();
    unsigned char head[8] = {};
    // A null file or a non-positive maxSide fails. The file is rewound so the header is read from
    // the start, whatever position the caller left it at.
    if (!file || maxSide <= 0 || fseek(file, 0, SEEK_SET) != 0) return false;
    size_t n = fread(head, 1, sizeof head, file);
    switch (KindOf(head, n))
    {
        case ImagePlan::Jpeg:
            return PlanJpegFile(file, maxSide, plan);
        case ImagePlan::Png:
            return PlanPngFile(file, maxSide, plan);
        default:
            return PlanOtherFile(file, plan);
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
            return PlanOtherMemory(data, size, plan);
    }
}

bool DecodeImageThumb(const unsigned char* data, size_t size, const ImagePlan& plan, int32_t maxSide,
                      UILib::UIImagePixels& out)
{
    out = UILib::UIImagePixels();
    // The plan's size is checked again, so a plan that failed or was never filled cannot start a
    // decode.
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
            ok = DecodeOther(data, size, plan, maxSide, out);
            break;
    }
    // On failure out is cleared, so callers never see half-filled pixels.
    if (!ok) out = UILib::UIImagePixels();
    return ok;
}

}  // namespace AppCore
