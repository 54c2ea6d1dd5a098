// BMP, GIF, TGA, PSD, HDR (Radiance), PIC (Softimage) and binary PNM through stb_image, decoded
// whole and shrunk. stb_image is built here for this file alone, with those formats only, its
// allocations kept on a list and its bytes read through a callback that ends the decode at the
// first read past the file's end: left to itself it reads zeros there, shows them as pixels, or
// loops on them for ever. Its headers are never read by it for planning (see ReadStbHeader).
#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "thumbnails/c_ImageDecodeFormats.h"

namespace AppCore
{

namespace
{

// The decode's allocations, so that a decode ended from the read callback frees what it holds.
// A thread runs one decode at a time.
struct alignas(16) StbBlock
{
    StbBlock* prev;
    StbBlock* next;
};
thread_local StbBlock* tBlocks = nullptr;

void Link(StbBlock* b)
{
    b->prev = nullptr;
    b->next = tBlocks;
    if (tBlocks) tBlocks->prev = b;
    tBlocks = b;
}

void Unlink(StbBlock* b)
{
    if (b->prev)
        b->prev->next = b->next;
    else
        tBlocks = b->next;
    if (b->next) b->next->prev = b->prev;
}

void* StbMalloc(size_t n)
{
    auto* b = static_cast<StbBlock*>(malloc(sizeof(StbBlock) + n));
    if (!b) return nullptr;
    Link(b);
    return b + 1;
}

void StbFree(void* p)
{
    if (!p) return;
    StbBlock* b = static_cast<StbBlock*>(p) - 1;
    Unlink(b);
    free(b);
}

void* StbRealloc(void* p, size_t n)
{
    if (!p) return StbMalloc(n);
    StbBlock* b = static_cast<StbBlock*>(p) - 1;
    Unlink(b);
    auto* moved = static_cast<StbBlock*>(realloc(b, sizeof(StbBlock) + n));
    if (!moved)
    {
        Link(b);
        return nullptr;
    }
    Link(moved);
    return moved + 1;
}

void FreeAllBlocks()
{
    while (tBlocks) StbFree(tBlocks + 1);
}

}  // namespace

}  // namespace AppCore

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_JPEG
#define STBI_NO_PNG
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_MALLOC(n) AppCore::StbMalloc(n)
#define STBI_REALLOC(p, n) AppCore::StbRealloc(p, n)
#define STBI_FREE(p) AppCore::StbFree(p)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// Its PSD reader casts out-of-range floats to bytes when it takes the white matte off: the
// pixels come out wrong, nothing worse, and the fault is not ours to mend.
#ifdef __clang__
#pragma clang attribute push(__attribute__((no_sanitize("float-cast-overflow"))), apply_to = function)
#endif
#include <stb_image.h>
#ifdef __clang__
#pragma clang attribute pop
#endif
#pragma GCC diagnostic pop

#include <stb_image_resize.h>

namespace AppCore
{

namespace
{

// The bytes stb_image reads through the callbacks: the file's, or a patched head of it and then
// the file's bytes from tailFrom on.
struct StbSource
{
    const unsigned char* head = nullptr;
    size_t headSize = 0;
    const unsigned char* data = nullptr;
    size_t tailFrom = 0;
    size_t size = 0;  // of the bytes as read
    size_t at = 0;
    char* buffer = nullptr;  // stb_image's own buffer: its first read fills it
    int channels = 4;        // asked for
    int w = 0, h = 0;
    jmp_buf jump;
};

// stb_image refills its buffer when it needs a next byte, and reads runs of pixels straight into
// place: either one finding the file at its end means the pixels are cut short. Its refills may
// come back short, near the end.
int StbRead(void* user, char* dst, int size)
{
    StbSource& s = *static_cast<StbSource*>(user);
    if (!s.buffer) s.buffer = dst;
    size_t n = std::min(s.size - s.at, size_t(std::max(size, 0)));
    if (n == 0 || (dst != s.buffer && n < size_t(size))) longjmp(s.jump, 1);
    size_t fromHead = s.at < s.headSize ? std::min(n, s.headSize - s.at) : 0;
    if (fromHead) memcpy(dst, s.head + s.at, fromHead);
    memcpy(dst + fromHead, s.data + s.tailFrom + (s.at + fromHead - s.headSize), n - fromHead);
    s.at += n;
    return int(n);
}

// Skipping past the end is no read: a BMP's last row may lack its padding.
void StbSkip(void* user, int n)
{
    StbSource& s = *static_cast<StbSource*>(user);
    s.at = n < 0 ? s.at - std::min(s.at, size_t(-int64_t(n))) : s.at + std::min(s.size - s.at, size_t(n));
}

int StbEof(void* user)
{
    StbSource& s = *static_cast<StbSource*>(user);
    return s.at >= s.size;
}

// No C++ object lives between the jump's setting and the callback that takes it.
unsigned char* StbLoad(StbSource& src)
{
    int stored = 0;
    static const stbi_io_callbacks kCallbacks = {StbRead, StbSkip, StbEof};
    if (setjmp(src.jump))
    {
        FreeAllBlocks();
        return nullptr;
    }
    return stbi_load_from_callbacks(&kCallbacks, &src, &src.w, &src.h, &stored, src.channels);
}

// stb_image holds the image at its own depth and channels twice over (the decoder's buffers
// and the conversion) besides an 8-bit RGBA picture.
bool PlanWhole(const StbHeader& h, ImagePlan& plan)
{
    if (!ImageSizeSane(h.width, h.height) || h.channels <= 0) return false;
    uint64_t pixels = uint64_t(h.width) * uint64_t(h.height);
    plan.kind = ImagePlan::Other;
    plan.width = h.width;
    plan.height = h.height;
    plan.peakBytes = pixels * 4 + 2 * pixels * uint64_t(h.channels) * uint64_t(h.bytesPerChannel);
    return true;
}

bool PlanHeader(bool headerRead, uint64_t fileSize, const StbHeader& h, ImagePlan& plan)
{
    return headerRead && fileSize >= h.leastBytes && PlanWhole(h, plan);
}

// A BMP's head up to the end of its short palette, then black entries for the indices it lacks,
// its pixels' offset moved on by as many bytes.
constexpr size_t kBmpOffsetField = 10;

std::vector<unsigned char> PaddedPalette(const unsigned char* data, const StbHeader& h)
{
    std::vector<unsigned char> head(data, data + h.paletteEnd);
    head.resize(head.size() + h.missingPaletteBytes, 0);
    unsigned char* field = head.data() + kBmpOffsetField;
    uint32_t offset =
        uint32_t(field[0]) | uint32_t(field[1]) << 8 | uint32_t(field[2]) << 16 | uint32_t(field[3]) << 24;
    offset += h.missingPaletteBytes;
    for (int i = 0; i < 4; i++) field[i] = (unsigned char)(offset >> (8 * i));
    return head;
}

void ToRgba(const unsigned char* px, size_t pixels, int channels, unsigned char* out)
{
    for (size_t i = 0; i < pixels; i++, px += channels, out += 4)
    {
        bool grey = channels < 3;
        out[0] = px[0];
        out[1] = grey ? px[0] : px[1];
        out[2] = grey ? px[0] : px[2];
        out[3] = channels == 2 ? px[1] : channels == 4 ? px[3] : 255;
    }
}

}  // namespace

bool PlanStbFile(FILE* f, ImagePlan& plan)
{
    if (fseek(f, 0, SEEK_END) != 0) return false;
    long size = ftell(f);
    StbHeader h;
    return size >= 0 && PlanHeader(ReadStbHeader(f, uint64_t(size), h), uint64_t(size), h, plan);
}

bool PlanStbMemory(const unsigned char* data, size_t size, ImagePlan& plan)
{
    StbHeader h;
    return PlanHeader(ReadStbHeader(data, size, h), size, h, plan);
}

bool DecodeStb(const unsigned char* data, size_t size, const ImagePlan& plan, int32_t maxSide,
               UILib::UIImagePixels& out)
{
    ImagePlan read;
    StbHeader header;
    if (!PlanHeader(ReadStbHeader(data, size, header), size, header, read) || !(read == plan)) return false;
    StbSource src;
    std::vector<unsigned char> head;
    if (header.missingPaletteBytes != 0) head = PaddedPalette(data, header);
    src.head = head.data();
    src.headSize = head.size();
    src.data = data;
    src.tailFrom = header.missingPaletteBytes != 0 ? header.paletteEnd : 0;
    src.size = head.size() + size - src.tailFrom;
    src.channels = header.decodeChannels;
    std::unique_ptr<unsigned char, void (*)(void*)> decoded(StbLoad(src), StbFree);
    int w = src.w, h = src.h, channels = src.channels;
    if (!decoded || w != plan.width || h != plan.height) return false;
    ThumbSize(w, h, maxSide, out.width, out.height);
    size_t pixels = size_t(out.width) * size_t(out.height);
    std::vector<unsigned char> shrunk;
    const unsigned char* px = decoded.get();
    if (out.width != w || out.height != h)
    {
        shrunk.resize(pixels * size_t(channels));
        stbir_resize_uint8(decoded.get(), w, h, 0, shrunk.data(), out.width, out.height, 0, channels);
        decoded.reset();
        px = shrunk.data();
    }
    out.rgba.resize(pixels * 4);
    ToRgba(px, pixels, channels, out.rgba.data());
    return true;
}

}  // namespace AppCore
