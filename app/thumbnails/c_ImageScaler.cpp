/*
 * Shrinks an image by box averaging. Start maps every source column and row to a destination one
 * and zeroes a 32-bit sum for each destination channel. The adding calls then accumulate source
 * rows in any order. Finish divides each sum by the number of pixels in its box and frees the
 * sums.
 */
#include "thumbnails/c_ImageScaler.h"

#include <cstddef>
#include <cstdint>

namespace AppCore
{

namespace
{

void Map(int32_t src, int32_t dst, std::vector<int32_t>& of, std::vector<uint32_t>& span)
{
    of.resize(size_t(src));
    span.assign(size_t(dst), 0);
    for (int32_t i = 0; i < src; i++)
    {
        // Source index i falls in destination box i*dst/src, and span counts each box's members.
        // For example, src=5 and dst=2 give of = 0,0,0,1,1 and span = 3,2.
        of[size_t(i)] = int32_t(int64_t(i) * dst / src);
        span[size_t(of[size_t(i)])]++;
    }
}

}  // namespace

bool BoxScaler::Start(int32_t sw, int32_t sh, int32_t dw, int32_t dh)
{
    srcW = sw, srcH = sh, dstW = dw, dstH = dh;
    if (dstW <= 0 || dstH <= 0 || dstW > srcW || dstH > srcH) return false;
    // A box spans at most one source column or row more than the ratio.
    uint64_t boxArea = (uint64_t(srcW) / uint64_t(dstW) + 1) * (uint64_t(srcH) / uint64_t(dstH) + 1);
    // Each pixel adds at most 255 to a 32-bit channel sum, so a box this large could not overflow
    // it.
    if (boxArea > UINT32_MAX / 255) return false;
    Map(srcW, dstW, colOf, colSpan);
    Map(srcH, dstH, rowOf, rowSpan);
    sums.assign(size_t(dstW) * size_t(dstH) * 4, 0);
    return true;
}

void BoxScaler::AddPixels(int32_t y, const unsigned char* rgba, int32_t x0, int32_t dx)
{
    uint32_t* row = sums.data() + size_t(rowOf[size_t(y)]) * size_t(dstW) * 4;
    const int32_t* col = colOf.data();
    for (int32_t x = x0; x < srcW; x += dx)
    {
        const unsigned char* p = rgba + size_t(x) * 4;
        uint32_t* s = row + size_t(col[x]) * 4;
        s[0] += p[0];
        s[1] += p[1];
        s[2] += p[2];
        s[3] += p[3];
    }
}

void BoxScaler::Finish(UILib::UIImagePixels& out)
{
    out.width = dstW;
    out.height = dstH;
    out.rgba.resize(size_t(dstW) * size_t(dstH) * 4);
    unsigned char* o = out.rgba.data();
    const uint32_t* s = sums.data();
    for (int32_t y = 0; y < dstH; y++)
        for (int32_t x = 0; x < dstW; x++)
        {
            uint32_t n = colSpan[size_t(x)] * rowSpan[size_t(y)];
            // Adding n/2 before the division rounds the average to the nearest value.
            for (int c = 0; c < 4; c++) *o++ = (unsigned char)((*s++ + n / 2) / n);
        }
    std::vector<uint32_t>().swap(sums);
}

uint64_t BoxScaler::Bytes(int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH)
{
    // The four index maps hold 4 bytes per entry, each destination pixel has 16 bytes of sums, and
    // the output adds 4 more.
    uint64_t maps = (uint64_t(srcW) + uint64_t(srcH)) * 4 + (uint64_t(dstW) + uint64_t(dstH)) * 4;
    uint64_t px = uint64_t(dstW) * uint64_t(dstH);
    return maps + px * 16 + px * 4;
}

}  // namespace AppCore
