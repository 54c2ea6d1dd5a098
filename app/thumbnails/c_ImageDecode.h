#pragma once
// Decoding image files straight to thumbnail size. JPEGs are decoded at the largest DCT
// scale-down that keeps the longer side at least the thumbnail's and turned upright by their
// EXIF orientation; PNGs are read row by row into a down-scaler; other formats go through
// stb_image whole. Every path reports, from the header alone, what it holds at its peak, so
// that the caller can count it against the decode budget before anything is allocated.
#include <cstdint>
#include <cstdio>

#include "uilib/UIImagePixels.h"

namespace AppCore
{

struct ImagePlan
{
    enum Kind
    {
        Jpeg,
        Png,
        Other
    };
    Kind kind = Other;
    int32_t width = 0, height = 0;  // as stored in the file, before orientation
    int32_t scaleDenom = 1;         // JPEG: the DCT scale-down, 1, 2, 4 or 8
    int32_t orientation = 1;        // JPEG: EXIF orientation 1..8, 1 when absent or unreadable
    uint64_t peakBytes = 0;         // what the decode holds at its peak, the file's bytes not included
    bool operator==(const ImagePlan&) const = default;
};

// Reads the header of an image file or of its bytes in memory; false when it is not an image
// the decoders take. A file is read from its start and left at an unspecified position.
bool PlanImageDecode(FILE* file, int32_t maxSide, ImagePlan& plan);
bool PlanImageDecode(const unsigned char* data, size_t size, int32_t maxSide, ImagePlan& plan);

// Decodes bytes whose plan was read before into a thumbnail of at most maxSide on its longer
// side, upright; false on any failure, corrupt and truncated files included.
bool DecodeImageThumb(const unsigned char* data, size_t size, const ImagePlan& plan, int32_t maxSide,
                      UILib::UIImagePixels& out);

}  // namespace AppCore
