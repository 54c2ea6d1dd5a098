#pragma once
// Area down-scaling into a thumbnail, fed row by row so that the source never has to be held
// whole: every source pixel is added to the thumbnail pixel it falls in, and each thumbnail
// pixel is the mean of its box. Rows may come in any order (the passes of an interlaced image).
#include <cstdint>
#include <vector>

#include "uilib/UIImagePixels.h"

namespace AppCore
{

struct BoxScaler
{
    int32_t srcW = 0, srcH = 0, dstW = 0, dstH = 0;
    std::vector<int32_t> colOf, rowOf;       // source column, row -> thumbnail column, row
    std::vector<uint32_t> colSpan, rowSpan;  // source columns, rows per thumbnail column, row
    std::vector<uint32_t> sums;              // RGBA per thumbnail pixel

    // dst at most src on both sides; false when a box is so large that its sum could overflow.
    bool Start(int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH);
    // Row y, RGBA8, srcW pixels.
    void AddRow(int32_t y, const unsigned char* rgba) { AddPixels(y, rgba, 0, 1); }
    // The pixels x0, x0 + dx, ... of row y, read at their places in a full-width RGBA8 row.
    void AddPixels(int32_t y, const unsigned char* rgba, int32_t x0, int32_t dx);
    // The means, once every source pixel was added; the sums are released.
    void Finish(UILib::UIImagePixels& out);

    // What Start allocates, and what Finish adds at its peak.
    static uint64_t Bytes(int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH);
};

}  // namespace AppCore
