#pragma once
// The per-format halves of the thumbnail decoders, and what they share.
#include <cstdint>
#include <cstdio>

#include "thumbnails/c_ImageDecode.h"

namespace AppCore
{

// Headers beyond these are refused before anything is planned: JPEG's own limit per side, and
// a pixel count whose decode time stays in seconds.
inline constexpr int64_t kMaxImageSide = 65535;
inline constexpr uint64_t kMaxImagePixels = 1ull << 30;
bool ImageSizeSane(int64_t w, int64_t h);

// The thumbnail's size: the longer side brought down to maxSide, the aspect kept.
void ThumbSize(int32_t w, int32_t h, int32_t maxSide, int32_t& tw, int32_t& th);

// Turns a decoded picture upright by its EXIF orientation (1..8); sides swap for 5 to 8. Holds
// a second copy of the picture while it turns.
void OrientImage(UILib::UIImagePixels& img, int orientation);

bool PlanJpegFile(FILE* f, int32_t maxSide, ImagePlan& plan);
bool PlanJpegMemory(const unsigned char* data, size_t size, int32_t maxSide, ImagePlan& plan);
bool DecodeJpeg(const unsigned char* data, size_t size, const ImagePlan& plan, int32_t maxSide,
                UILib::UIImagePixels& out);

bool PlanPngFile(FILE* f, int32_t maxSide, ImagePlan& plan);
bool PlanPngMemory(const unsigned char* data, size_t size, int32_t maxSide, ImagePlan& plan);
bool DecodePng(const unsigned char* data, size_t size, const ImagePlan& plan, int32_t maxSide,
               UILib::UIImagePixels& out);

// The other formats go through stb_image whole; their headers are read by us.
struct StbHeader
{
    int32_t width = 0, height = 0;
    int32_t channels = 0;         // as stb_image decodes them, 1 to 4
    int32_t bytesPerChannel = 1;  // 2 for 16-bit files, 4 for HDR (decoded to floats first)
    uint64_t leastBytes = 0;      // the least file size that holds the pixels the header claims
    // What to ask stb_image for: RGBA, but a PNM as stored, since stb_image 2.27 converts a
    // 16-bit PNM's channels as if 8-bit and overruns its buffer. (A PIC must be asked RGBA: its
    // failed decode converts a null picture otherwise.)
    int32_t decodeChannels = 4;
    // A BMP palette shorter than its pixels' indices: where it ends, and the bytes of black entries
    // stb_image must find there, as it reads the missing ones from memory it never cleared.
    uint32_t paletteEnd = 0;
    uint32_t missingPaletteBytes = 0;
};

// The header of a file of fileSize bytes, read from memory or through f (left at an unspecified
// position); false when stb_image would not take it or it lies past the file's end.
bool ReadStbHeader(const unsigned char* data, size_t size, StbHeader& out);
bool ReadStbHeader(FILE* f, uint64_t fileSize, StbHeader& out);

bool PlanStbFile(FILE* f, ImagePlan& plan);
bool PlanStbMemory(const unsigned char* data, size_t size, ImagePlan& plan);
bool DecodeStb(const unsigned char* data, size_t size, const ImagePlan& plan, int32_t maxSide,
               UILib::UIImagePixels& out);

}  // namespace AppCore
