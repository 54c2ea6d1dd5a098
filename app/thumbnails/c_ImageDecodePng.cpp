// PNGs through libspng, row by row into the down-scaler: a decode holds the library's rows and
// the thumbnail's sums, never the image. Interlaced files come pass by pass, each row of a
// pass holding its pixels at their places in the image's row.
#include <memory>
#include <vector>

#include "thumbnails/c_ImageDecodeFormats.h"
#include "thumbnails/c_ImageScaler.h"

#include <spng.h>

namespace AppCore
{

namespace
{

// Metadata chunks (text, ICC profiles) are kept by the library while it reads: a file whose
// metadata is larger is refused rather than held.
constexpr size_t kChunkBytes = 1 << 20;
constexpr uint8_t kInterlaceAdam7 = 1;
const int32_t kPassX0[7] = {0, 4, 0, 2, 0, 1, 0};
const int32_t kPassDx[7] = {8, 8, 4, 4, 2, 2, 1};

using Context = std::unique_ptr<spng_ctx, void (*)(spng_ctx*)>;

Context NewContext()
{
    Context ctx(spng_ctx_new(0), spng_ctx_free);
    if (ctx && (spng_set_image_limits(ctx.get(), uint32_t(kMaxImageSide), uint32_t(kMaxImageSide)) != 0 ||
                spng_set_chunk_limits(ctx.get(), kChunkBytes, kChunkBytes) != 0))
        ctx.reset();
    return ctx;
}

// libspng's rows: the current and the previous scanline as stored, and the row converted to
// RGBA, at most 16 bits a channel; its inflate state and the metadata it keeps.
uint64_t LibraryBytes(const spng_ihdr& h)
{
    uint64_t stored = (uint64_t(h.width) * 4 * (h.bit_depth == 16 ? 2 : 1)) + 1;
    uint64_t inflate = 64 << 10;
    return 2 * stored + uint64_t(h.width) * 8 + inflate + kChunkBytes;
}

bool ReadHeader(spng_ctx* ctx, int32_t maxSide, ImagePlan& plan, spng_ihdr& h)
{
    if (spng_get_ihdr(ctx, &h) != 0 || !ImageSizeSane(h.width, h.height)) return false;
    int32_t w = int32_t(h.width), hh = int32_t(h.height), tw, th;
    ThumbSize(w, hh, maxSide, tw, th);
    plan.kind = ImagePlan::Png;
    plan.width = w;
    plan.height = hh;
    plan.peakBytes = LibraryBytes(h) + uint64_t(w) * 4 + BoxScaler::Bytes(w, hh, tw, th);
    return true;
}

}  // namespace

bool PlanPngFile(FILE* f, int32_t maxSide, ImagePlan& plan)
{
    Context ctx = NewContext();
    spng_ihdr h;
    return ctx && fseek(f, 0, SEEK_SET) == 0 && spng_set_png_file(ctx.get(), f) == 0 &&
           ReadHeader(ctx.get(), maxSide, plan, h);
}

bool PlanPngMemory(const unsigned char* data, size_t size, int32_t maxSide, ImagePlan& plan)
{
    Context ctx = NewContext();
    spng_ihdr h;
    return ctx && spng_set_png_buffer(ctx.get(), data, size) == 0 && ReadHeader(ctx.get(), maxSide, plan, h);
}

bool DecodePng(const unsigned char* data, size_t size, const ImagePlan& plan, int32_t maxSide,
               UILib::UIImagePixels& out)
{
    Context ctx = NewContext();
    spng_ihdr h;
    ImagePlan read;
    if (!ctx || spng_set_png_buffer(ctx.get(), data, size) != 0 || !ReadHeader(ctx.get(), maxSide, read, h) ||
        !(read == plan))
        return false;
    int32_t w = plan.width, tw, th;
    ThumbSize(w, plan.height, maxSide, tw, th);
    BoxScaler scaler;
    if (!scaler.Start(w, plan.height, tw, th)) return false;
    std::vector<unsigned char> row(size_t(w) * 4);
    if (spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8,
                          SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
        return false;
    bool interlaced = h.interlace_method == kInterlaceAdam7;
    // The last row comes with the end of the image, or, for some interlaced images (one row
    // high), before it: the next row's info is then the end.
    int ret = 0;
    do
    {
        spng_row_info info = {};
        int got = spng_get_row_info(ctx.get(), &info);
        if (got == SPNG_EOI) break;
        if (got != 0) return false;
        ret = spng_decode_row(ctx.get(), row.data(), row.size());
        if (ret != 0 && ret != SPNG_EOI) return false;
        if (info.row_num >= uint32_t(plan.height) || info.pass < 0 || info.pass > 6) return false;
        if (interlaced)
            scaler.AddPixels(int32_t(info.row_num), row.data(), kPassX0[info.pass], kPassDx[info.pass]);
        else
            scaler.AddRow(int32_t(info.row_num), row.data());
    } while (ret == 0);
    scaler.Finish(out);
    return true;
}

}  // namespace AppCore
