// Image files decoded straight to thumbnail size: every colour layout of JPEG and PNG, EXIF
// orientations, damaged and hostile files, and what a decode really holds against its plan.
#include <malloc.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "thumbnails/c_DecodeProcess.h"
#include "thumbnails/c_ImageDecode.h"
#include "thumbnails/c_ThumbnailCache.h"

#include <jpeglib.h>
#include <spng.h>
#include <zlib.h>
#include <stb_image_write.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DPV_COUNT_ALLOCS 0
#else
#define DPV_COUNT_ALLOCS 1
#endif

#if DPV_COUNT_ALLOCS
// Every allocation of the program counted, so that a decode's peak is measured, the libraries'
// own buffers included.
extern "C"
{
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void* __libc_memalign(size_t, size_t);
    void __libc_free(void*);
}
namespace
{
// Bytes held now, counted by usable size, and the most held since a test last stored the live
// count into gPeak. The tests reset gPeak just before a decode and read the difference afterwards.
std::atomic<int64_t> gLive{0}, gPeak{0};
// Adds the block's usable size, which can exceed the size asked for, and then raises gPeak. The
// compare-exchange loop reloads peak each time it fails, so it ends once gPeak is at least now. A
// null block passes through uncounted.
void* Counted(void* p)
{
    if (!p) return p;
    // fetch_add returns the value before the addition, so the size is added again to get the count
    // that includes this block.
    int64_t now = gLive.fetch_add(int64_t(malloc_usable_size(p))) + int64_t(malloc_usable_size(p));
    int64_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now))
    {
    }
    return p;
}
// Takes off the same usable-size measure that Counted added. It must run while the block is still
// allocated, because its size cannot be read after the free.
void Uncount(void* p)
{
    if (p) gLive.fetch_sub(int64_t(malloc_usable_size(p)));
}
}  // namespace
extern "C"
{
    // Each replacement hands the real allocator's result to Counted, so every allocation in the
    // process is tallied, the libraries' own included.
    void* malloc(size_t n) { return Counted(__libc_malloc(n)); }
    void* calloc(size_t n, size_t m) { return Counted(__libc_calloc(n, m)); }
    void free(void* p)
    {
        // Uncount runs first: once the block is freed its usable size can no longer be read.
        Uncount(p);
        __libc_free(p);
    }
    void* realloc(void* p, size_t n)
    {
        // The old size is read before the call, because realloc may move the block and free the
        // old one.
        size_t old = p ? malloc_usable_size(p) : 0;
        void* q = __libc_realloc(p, n);
        // A failed realloc with a nonzero size leaves the old block held, so the count stays as it
        // was. For a zero size the old block's bytes come off, and Counted passes any null
        // through.
        if (!q && n) return q;
        gLive.fetch_sub(int64_t(old));
        return Counted(q);
    }
    void* memalign(size_t a, size_t n) { return Counted(__libc_memalign(a, n)); }
    // aligned_alloc goes through the same memalign entry point, so all aligned allocations are
    // counted the same way.
    void* aligned_alloc(size_t a, size_t n) { return Counted(__libc_memalign(a, n)); }
    int posix_memalign(void** out, size_t a, size_t n)
    {
        *out = Counted(__libc_memalign(a, n));
        return *out ? 0 : ENOMEM;
    }
}
#endif

using AppCore::ImagePlan;

namespace
{

// The channels are ints, so that sums, noise and differences in the checks below neither wrap nor
// truncate.
struct Rgb
{
    int r, g, b;
};
// Quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
const Rgb kQuad[4] = {{230, 20, 20}, {20, 200, 30}, {30, 40, 220}, {250, 250, 250}};
// The index is 2 for the bottom half plus 1 for the right half, matching kQuad's order. With w =
// 1000, x = 500 is already on the right, since 500 >= 500.
const Rgb& QuadAt(int x, int y, int w, int h) { return kQuad[(y >= h / 2) * 2 + (x >= w / 2)]; }

// Photo-like noise over the quadrants, so that files compress as photos do.
int Noise(int x, int y)
{
    // A hash of the coordinates, so that the noise has no pattern along rows or columns.
    uint32_t v = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    // The top three bits give 0 to 7, so the result lies in -4..3. That is small enough for a
    // sample's mean to stay within the checks' tolerances.
    return int(v >> 29) - 4;
}
unsigned char Clamp(int v) { return (unsigned char)std::min(255, std::max(0, v)); }

enum class Ink
{
    Grey,
    Rgb,
    Cmyk,
    Ycck
};

// Encodes the four quadrants with libjpeg into memory. app1 is written as one APP1 marker before
// the image data, a non-empty scans replaces the progression script, blackInk inks the right half
// black, and restartRows asks for restart markers every that many MCU rows.
std::vector<unsigned char> Jpeg(int w, int h, Ink ink, bool progressive,
                                const std::vector<unsigned char>& app1 = {},
                                const std::vector<jpeg_scan_info>& scans = {}, bool blackInk = false,
                                int restartRows = 0)
{
    // Zeroed so that any field the defaults leave alone starts from zero.
    jpeg_compress_struct c = {};
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // libjpeg allocates mem itself and grows it as it writes; the caller frees it, which happens
    // once the bytes are copied out.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    // CMYK and YCCK both take four CMYK input samples; the two differ only in how they are stored.
    c.input_components = ink == Ink::Grey ? 1 : ink == Ink::Rgb ? 3 : 4;
    c.in_color_space = ink == Ink::Grey ? JCS_GRAYSCALE : ink == Ink::Rgb ? JCS_RGB : JCS_CMYK;
    // The defaults depend on in_color_space, so it has to be set first. They also reset
    // restart_in_rows and the quality, which is why those are set afterwards.
    jpeg_set_defaults(&c);
    // Converts the CMYK input to YCCK in the file.
    if (ink == Ink::Ycck) jpeg_set_colorspace(&c, JCS_YCCK);
    c.restart_in_rows = restartRows;
    // Quality 92. TRUE forces baseline-compatible quantisation tables of 8-bit entries.
    jpeg_set_quality(&c, 92, TRUE);
    // The simple script depends on the colour space and component count, so it comes after
    // jpeg_set_colorspace.
    if (progressive) jpeg_simple_progression(&c);
    // Only the pointer is kept, so scans must outlive the compression, which it does as a
    // parameter.
    if (!scans.empty()) c.scan_info = scans.data(), c.num_scans = int(scans.size());
    jpeg_start_compress(&c, TRUE);
    // Markers can only be written after jpeg_start_compress and before the first scanline.
    if (!app1.empty()) jpeg_write_marker(&c, JPEG_APP0 + 1, app1.data(), unsigned(app1.size()));
    // One row buffer is reused for every scanline, sized by the component count.
    std::vector<unsigned char> row(size_t(w) * size_t(c.input_components));
    for (int y = 0; y < h; y++)
    {
        for (int x = 0; x < w; x++)
        {
            const Rgb& q = QuadAt(x, y, w, h);
            int n = Noise(x, y);
            unsigned char* p = &row[size_t(x) * size_t(c.input_components)];
            if (ink == Ink::Grey)
                p[0] = Clamp((q.r * 30 + q.g * 59 + q.b * 11) / 100 + n);
            else
                // Ink as Adobe stores it, inverted: no black, the colour in the other three.
                p[0] = Clamp(q.r + n), p[1] = Clamp(q.g + n), p[2] = Clamp(q.b + n);
            // With black ink, the right half all black: full black ink over the colour.
            if (c.input_components == 4) p[3] = blackInk && x >= w / 2 ? 0 : 255;
        }
        // jpeg_write_scanlines takes an array of row pointers; here it gets an array of one.
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Copied into a vector so that libjpeg's buffer can be freed here and the caller owns plain
    // bytes.
    std::vector<unsigned char> out(mem, mem + size);
    free(mem);
    return out;
}

enum class PngKind
{
    Rgba8,
    Rgb16,
    Rgba16,
    Grey8,
    GreyAlpha8,
    Palette,
    PaletteTrns
};

// Encodes the quadrants with libspng into a buffer. The palette kinds index a four-entry palette
// of kQuad with the pixel's quadrant number and carry no noise. The alpha kinds make the top-right
// (green) quadrant 128, and PaletteTrns makes the red entry fully transparent. On an encoder error
// it returns an empty vector and records the failure.
std::vector<unsigned char> Png(int w, int h, PngKind kind, bool interlaced)
{
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    // Makes spng_get_png_buffer return the whole encoded file when the encode has finished.
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr = {};
    ihdr.width = uint32_t(w);
    ihdr.height = uint32_t(h);
    // Interlace method 1 is Adam7; 0 is none.
    ihdr.interlace_method = interlaced ? 1 : 0;
    // The defaults, 4 channels of 8 bits, are Rgba8's; the switch changes them for the other
    // kinds.
    int channels = 4, depth = 8;
    switch (kind)
    {
        case PngKind::Rgba8:
            ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
            break;
        case PngKind::Rgb16:
            ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR, channels = 3, depth = 16;
            break;
        case PngKind::Rgba16:
            ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, channels = 4, depth = 16;
            break;
        case PngKind::Grey8:
            ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE, channels = 1;
            break;
        case PngKind::GreyAlpha8:
            ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, channels = 2;
            break;
        case PngKind::Palette:
        case PngKind::PaletteTrns:
            ihdr.color_type = SPNG_COLOR_TYPE_INDEXED, channels = 1;
            break;
    }
    // Set after the switch, which chooses the depth together with the colour type.
    ihdr.bit_depth = uint8_t(depth);
    spng_set_ihdr(ctx, &ihdr);
    bool palette = kind == PngKind::Palette || kind == PngKind::PaletteTrns;
    if (palette)
    {
        spng_plte plte = {};
        // Four entries, one per quadrant, so a pixel's index is its quadrant number.
        plte.n_entries = 4;
        for (int i = 0; i < 4; i++)
            plte.entries[i] = {uint8_t(kQuad[i].r), uint8_t(kQuad[i].g), uint8_t(kQuad[i].b), 255};
        spng_set_plte(ctx, &plte);
        if (kind == PngKind::PaletteTrns)
        {
            spng_trns trns = {};
            trns.n_type3_entries = 4;
            trns.type3_alpha[0] = 0;  // the red quadrant fully transparent
            for (int i = 1; i < 4; i++) trns.type3_alpha[i] = 255;
            spng_set_trns(ctx, &trns);
        }
    }
    // Bytes per row without PNG's filter byte. For Rgb16 at w = 1000 that is 1000 × 3 × 2 = 6000.
    size_t rowBytes = size_t(w) * size_t(channels) * size_t(depth / 8);
    std::vector<unsigned char> img(rowBytes * size_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            const Rgb& q = QuadAt(x, y, w, h);
            // Palette indices must stay exact, so only the direct-colour kinds get noise.
            int n = palette ? 0 : Noise(x, y);
            unsigned char* p = &img[size_t(y) * rowBytes + size_t(x) * size_t(channels) * size_t(depth / 8)];
            int grey = (q.r * 30 + q.g * 59 + q.b * 11) / 100;
            // Only the top-right quadrant, where x >= w/2 and y < h/2, is half transparent.
            int alpha = x >= w / 2 && y < h / 2 ? 128 : 255;  // the green quadrant half transparent
            switch (kind)
            {
                case PngKind::Rgba8:
                    p[0] = Clamp(q.r + n), p[1] = Clamp(q.g + n), p[2] = Clamp(q.b + n), p[3] = Clamp(alpha);
                    break;
                case PngKind::Rgb16:
                case PngKind::Rgba16:
                    for (int ch = 0; ch < channels; ch++)
                    {
                        // A channel of 3 is Rgba16's alpha, which is always opaque. The colours
                        // scale by 257, which maps 0..255 onto 0..65535: red 230 becomes 59110,
                        // and the noise times 200 moves it by -800..600.
                        int v = ch == 3 ? 65535 : (ch == 0 ? q.r : ch == 1 ? q.g : q.b) * 257 + n * 200;
                        v = std::min(65535, std::max(0, v));
                        uint16_t native = uint16_t(v);  // the encoder takes host order
                        memcpy(p + 2 * ch, &native, 2);
                    }
                    break;
                case PngKind::Grey8:
                    p[0] = Clamp(grey + n);
                    break;
                case PngKind::GreyAlpha8:
                    p[0] = Clamp(grey + n), p[1] = Clamp(alpha);
                    break;
                default:
                    // Covers both palette kinds: the index is the quadrant number, which is the
                    // palette entry of that quadrant's colour.
                    p[0] = (unsigned char)((y >= h / 2) * 2 + (x >= w / 2));
                    break;
            }
        }
    // SPNG_ENCODE_FINALIZE ends the file with its IEND chunk, so the buffer is a complete PNG.
    int ret = spng_encode_image(ctx, img.data(), img.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    std::vector<unsigned char> out;
    if (ret == 0)
    {
        size_t len = 0;
        int error = 0;
        // The buffer becomes the caller's, so it is copied and then freed; free on null does
        // nothing.
        unsigned char* buf = (unsigned char*)spng_get_png_buffer(ctx, &len, &error);
        if (buf) out.assign(buf, buf + len);
        free(buf);
    }
    spng_ctx_free(ctx);
    // EXPECT rather than ASSERT lets the helper return a value. A failed encode is reported with
    // libspng's message, and the caller gets the empty vector.
    EXPECT_EQ(ret, 0) << spng_strerror(ret);
    return out;
}

uint32_t Get32(const unsigned char* p)
{
    // Reads a big-endian 32-bit value, as PNG stores chunk lengths.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The same PNG with its image data in one IDAT chunk, as some writers store it.
std::vector<unsigned char> OneIdat(const std::vector<unsigned char>& png)
{
    // Keeps the 8-byte signature. Chunks before the first IDAT are copied, all IDAT data is
    // joined, IEND is kept for the end, and other chunks after image data has begun are dropped.
    std::vector<unsigned char> out(png.begin(), png.begin() + 8), idat, end;
    // 12 bytes frame each chunk: a 4-byte length, a 4-byte type and a 4-byte CRC. The loop stops
    // once a full frame no longer fits.
    for (size_t at = 8; at + 12 <= png.size();)
    {
        uint32_t n = Get32(&png[at]);
        std::string type(png.begin() + long(at) + 4, png.begin() + long(at) + 8);
        const unsigned char* data = &png[at + 8];
        if (type == "IDAT")
            idat.insert(idat.end(), data, data + n);
        else if (type == "IEND")
            end.assign(png.begin() + long(at), png.begin() + long(at) + 12 + n);
        else if (idat.empty())
            out.insert(out.end(), png.begin() + long(at), png.begin() + long(at) + 12 + n);
        at += 12 + n;
    }
    // The new chunk's big-endian length, then its type.
    std::vector<unsigned char> chunk = {(unsigned char)(idat.size() >> 24),
                                        (unsigned char)(idat.size() >> 16),
                                        (unsigned char)(idat.size() >> 8),
                                        (unsigned char)idat.size(),
                                        'I',
                                        'D',
                                        'A',
                                        'T'};
    chunk.insert(chunk.end(), idat.begin(), idat.end());
    // PNG's CRC covers the type and the data but not the length, hence the offset of 4.
    uint32_t crc = uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4)));
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back((unsigned char)(crc >> shift));
    out.insert(out.end(), chunk.begin(), chunk.end());
    // IEND goes last. If the source had none, the result ends after the joined IDAT.
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

// stb_image_write's output callback: each call appends its bytes to the vector passed as the
// context.
void AppendBytes(void* ctx, void* data, int size)
{
    auto* out = static_cast<std::vector<unsigned char>*>(ctx);
    out->insert(out->end(), (unsigned char*)data, (unsigned char*)data + size);
}

// stb_image_write's 24-bit BMP, bottom-up, from exact quadrant colours with no noise.
std::vector<unsigned char> Bmp(int w, int h)
{
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 3), bmp;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            const Rgb& q = QuadAt(x, y, w, h);
            unsigned char* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
            p[0] = (unsigned char)q.r, p[1] = (unsigned char)q.g, p[2] = (unsigned char)q.b;
        }
    stbi_write_bmp_to_func(AppendBytes, &bmp, w, h, 3, px.data());
    return bmp;
}

// Channels of 0..1 floats (v / 255), which stb_image_write stores as run-length Radiance.
std::vector<unsigned char> Hdr(int w, int h)
{
    std::vector<float> px(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            const Rgb& q = QuadAt(x, y, w, h);
            float* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
            p[0] = float(q.r) / 255, p[1] = float(q.g) / 255, p[2] = float(q.b) / 255;
        }
    std::vector<unsigned char> hdr;
    stbi_write_hdr_to_func(AppendBytes, &hdr, w, h, 3, px.data());
    return hdr;
}

bool Plan(const std::vector<unsigned char>& bytes, int32_t maxSide, ImagePlan& plan)
{
    return AppCore::PlanImageDecode(bytes.data(), bytes.size(), maxSide, plan);
}

// Plans, then decodes with the same maxSide. A refused plan returns false without decoding.
// planOut gets the plan before the decode, so a test can read it even when the decode fails.
bool Decode(const std::vector<unsigned char>& bytes, int32_t maxSide, UILib::UIImagePixels& out,
            ImagePlan* planOut = nullptr)
{
    ImagePlan plan;
    if (!Plan(bytes, maxSide, plan)) return false;
    if (planOut) *planOut = plan;
    return AppCore::DecodeImageThumb(bytes.data(), bytes.size(), plan, maxSide, out);
}

// The mean colour of a small square around (fx, fy), fractions of the sides.
Rgb Sample(const UILib::UIImagePixels& img, double fx, double fy, int* alpha = nullptr)
{
    // The centre pixel. The 5 × 5 square around it reads no bounds, so the fractions passed must
    // keep it at least two pixels inside the image.
    int cx = int(fx * img.width), cy = int(fy * img.height), n = 0;
    int sum[4] = {};
    for (int y = cy - 2; y <= cy + 2; y++)
        for (int x = cx - 2; x <= cx + 2; x++)
        {
            const unsigned char* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
            for (int c = 0; c < 4; c++) sum[c] += p[c];
            n++;
        }
    // Integer means truncate. Alpha is returned only when asked for.
    if (alpha) *alpha = sum[3] / n;
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance)
{
    // Passes when every colour channel is within tolerance; alpha is checked separately.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want ("
                                         << want.r << "," << want.g << "," << want.b << ")";
}

Rgb Grey(const Rgb& q)
{
    // The same 30/59/11 weights the JPEG and PNG writers use for grey, so expected and written
    // values agree.
    int g = (q.r * 30 + q.g * 59 + q.b * 11) / 100;
    return {g, g, g};
}

// Small writers of the formats stb_image decodes, each picture the four quadrants.
void Le16(std::vector<unsigned char>& b, int v)
{
    b.push_back((unsigned char)v), b.push_back((unsigned char)(v >> 8));
}
// Low half first, for little-endian formats.
void Le32(std::vector<unsigned char>& b, uint32_t v) { Le16(b, int(v & 0xFFFF)), Le16(b, int(v >> 16)); }
void Be16(std::vector<unsigned char>& b, int v)
{
    b.push_back((unsigned char)(v >> 8)), b.push_back((unsigned char)v);
}
// High half first, for big-endian formats.
void Be32(std::vector<unsigned char>& b, uint32_t v) { Be16(b, int(v >> 16)), Be16(b, int(v & 0xFFFF)); }
// The quadrant number alone, laid out as in QuadAt, for palette indices and for finding where runs
// end.
int QuadIndex(int x, int y, int w, int h) { return (y >= h / 2) * 2 + (x >= w / 2); }

// P5 or P6; 16-bit samples store each byte alike, as stb_image reads them in host order.
std::vector<unsigned char> Pnm(int w, int h, bool grey, bool sixteen)
{
    // A comment line after the magic, which the reader has to skip.
    std::string head = std::string(grey ? "P5" : "P6") + "\n# a comment\n" + std::to_string(w) + " " +
                       std::to_string(h) + "\n" + (sixteen ? "65535" : "255") + "\n";
    // Each byte of a 16-bit sample is v, so the sample is v × 257 in either byte order and scales
    // back to v at 8 bits.
    std::vector<unsigned char> b(head.begin(), head.end());
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            const Rgb& q = QuadAt(x, y, w, h);
            int v[3] = {q.r, q.g, q.b};
            if (grey) v[0] = Grey(q).r;
            for (int c = 0; c < (grey ? 1 : 3); c++)
                for (int k = 0; k < (sixteen ? 2 : 1); k++) b.push_back((unsigned char)v[c]);
        }
    return b;
}

enum class Tga
{
    Raw,
    Rle,
    Grey,
    Mapped
};

// Top row first; run-length files in runs of one colour, up to 128 pixels.
std::vector<unsigned char> TgaFile(int w, int h, Tga kind)
{
    bool mapped = kind == Tga::Mapped, grey = kind == Tga::Grey;
    // An ID length of 0 and the colour-map flag, then the image type: 1 colour-mapped, 3 grey, 10
    // run-length truecolour, 2 raw truecolour.
    std::vector<unsigned char> b = {0, (unsigned char)mapped,
                                    (unsigned char)(mapped             ? 1
                                                    : grey             ? 3
                                                    : kind == Tga::Rle ? 10
                                                                       : 2)};
    // The colour-map specification: first entry 0, four entries of 24 bits. Unmapped files carry
    // zeros.
    Le16(b, 0), Le16(b, mapped ? 4 : 0), b.push_back(mapped ? 24 : 0);
    // An origin of 0, 0, then the width and height.
    Le16(b, 0), Le16(b, 0), Le16(b, w), Le16(b, h);
    // 8 bits per pixel for indices or grey, else 24. Descriptor bit 0x20 puts the first row at the
    // top.
    b.push_back(mapped || grey ? 8 : 24), b.push_back(0x20);
    // The colour map's entries in TGA's blue, green, red order, in quadrant order, so an index is
    // a quadrant.
    if (mapped)
        for (const Rgb& q : kQuad)
            b.push_back((unsigned char)q.b), b.push_back((unsigned char)q.g), b.push_back((unsigned char)q.r);
    // Writes one pixel as an index, a grey byte or blue, green, red.
    auto pixel = [&](int x, int y)
    {
        const Rgb& q = QuadAt(x, y, w, h);
        if (mapped)
            b.push_back((unsigned char)QuadIndex(x, y, w, h));
        else if (grey)
            b.push_back((unsigned char)Grey(q).r);
        else
            b.push_back((unsigned char)q.b), b.push_back((unsigned char)q.g), b.push_back((unsigned char)q.r);
    };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w;)
        {
            if (kind != Tga::Rle)
            {
                pixel(x++, y);
                continue;
            }
            // Counts pixels of the same quadrant, at most 128, the most one run packet holds. With
            // w = 64 each row becomes two runs of 32.
            int n = 1;
            while (x + n < w && n < 128 && QuadIndex(x + n, y, w, h) == QuadIndex(x, y, w, h)) n++;
            // The high bit marks a run packet and the low seven bits hold the count less one,
            // followed by one pixel.
            b.push_back((unsigned char)(0x80 | (n - 1)));
            pixel(x, y);
            x += n;
        }
    return b;
}

// stb_image_write's bottom-up BMP turned top-down: a negative height, the rows reversed.
std::vector<unsigned char> TopDownBmp(int w, int h)
{
    // stb_image_write's BMP has a 54-byte header, which is kept as it is.
    std::vector<unsigned char> b = Bmp(w, h), out(b.begin(), b.begin() + 54);
    // Rows are padded to four bytes: at w = 301, 903 bytes become 904.
    size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    // Copies the rows from the last stored to the first, turning bottom-up into top-down.
    for (int y = h - 1; y >= 0; y--)
        out.insert(out.end(), b.begin() + long(54 + y * stride), b.begin() + long(54 + (y + 1) * stride));
    uint32_t negative = uint32_t(-h);
    // The height field at byte 22, made negative to mark the file as top-down.
    memcpy(&out[22], &negative, 4);
    return out;
}

// A palette BMP, bottom-up, its entries the quadrants' colours in turn. A quadrant uses each of
// its colour's entries, or when the palette has none, every index the palette lacks.
std::vector<unsigned char> PaletteBmp(int w, int h, int bits = 8, int entries = 4, bool os2 = false)
{
    // Bits per row, rounded up to bytes and then to a multiple of four. At w = 64 and 4 bits, 256
    // bits make 32 bytes, already a multiple of four.
    size_t stride = ((size_t(w) * size_t(bits) + 7) / 8 + 3) & ~size_t(3);
    // The OS/2 core header is 12 bytes with 3-byte palette entries; the Windows one is 40 bytes
    // with 4-byte entries.
    uint32_t header = os2 ? 12 : 40, entryBytes = os2 ? 3 : 4;
    // The pixels start right after the file header, the info header and the palette.
    uint32_t offset = 14 + header + entryBytes * uint32_t(entries);
    std::vector<unsigned char> b = {'B', 'M'};
    // The file size, reserved zeros, the pixel offset and the header size.
    Le32(b, uint32_t(offset + stride * size_t(h))), Le32(b, 0), Le32(b, offset), Le32(b, header);
    // The OS/2 header stores the sides as 16 bits, the Windows header as 32.
    if (os2)
        Le16(b, w), Le16(b, h);
    else
        Le32(b, uint32_t(w)), Le32(b, uint32_t(h));
    Le16(b, 1), Le16(b, bits);
    // The Windows header's six remaining fields, from compression to important colours, all zero.
    for (int i = 0; !os2 && i < 6; i++) Le32(b, 0);
    for (int i = 0; i < entries; i++)
    {
        // Entry i repeats kQuad[i % 4], so quadrant q's colour sits at q, q + 4, q + 8 and so on.
        const Rgb& q = kQuad[i % 4];
        b.push_back((unsigned char)q.b), b.push_back((unsigned char)q.g), b.push_back((unsigned char)q.r);
        if (!os2) b.push_back(0);
    }
    for (int y = h - 1; y >= 0; y--)
    {
        std::vector<unsigned char> row(stride, 0);
        for (int x = 0; x < w; x++)
        {
            // turn varies with both x and y, so a quadrant's pixels cycle through its indices
            // rather than using one.
            int q = QuadIndex(x, y, w, h), turn = x * 7 + y * 3;
            // With q < entries, the quadrant's entries number (entries - q + 3) / 4: for 16
            // entries and q = 1 that is 4, giving indices 1, 5, 9 and 13. Otherwise the index
            // falls among entries..2^bits - 1, past the palette: with 8 bits and one entry,
            // quadrant 2 gets 1 + turn % 255.
            int index = q < entries ? q + 4 * (turn % ((entries - q + 3) / 4))
                                    : entries + turn % ((1 << bits) - entries);
            if (bits == 8)
                row[size_t(x)] = (unsigned char)index;
            else
                row[size_t(x) / 2] |= (unsigned char)(index << (x % 2 ? 0 : 4));
        }
        // Rows go out from the bottom up, each already padded to the stride.
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// RGB565 as many writers store it: a 40-byte header, its three masks after it, the pixels at 66.
std::vector<unsigned char> Rgb565Bmp(int w, int h)
{
    // 14 + 40 header bytes, then the three 4-byte masks, put the pixels at 66. Compression 3 means
    // the masks give the channels.
    const uint32_t offset = 66, bitFields = 3;
    // Two bytes per pixel, padded to four bytes per row.
    size_t stride = (size_t(w) * 2 + 3) & ~size_t(3);
    std::vector<unsigned char> b = {'B', 'M'};
    Le32(b, uint32_t(offset + stride * size_t(h))), Le32(b, 0), Le32(b, offset);
    Le32(b, 40), Le32(b, uint32_t(w)), Le32(b, uint32_t(h)), Le16(b, 1), Le16(b, 16), Le32(b, bitFields);
    // The five header fields after compression, all zero.
    for (int i = 0; i < 5; i++) Le32(b, 0);
    // Red in the top five bits, green in the middle six, blue in the low five.
    Le32(b, 0xF800), Le32(b, 0x07E0), Le32(b, 0x001F);
    for (int y = h - 1; y >= 0; y--)
    {
        for (int x = 0; x < w; x++)
        {
            const Rgb& q = QuadAt(x, y, w, h);
            // Each channel loses its low bits: red 230 >> 3 = 28, placed at bit 11.
            Le16(b, (q.r >> 3) << 11 | (q.g >> 2) << 5 | q.b >> 3);
        }
        // Zero padding up to the stride; none is needed when the width is even.
        b.resize(b.size() + stride - size_t(w) * 2);
    }
    return b;
}

// GIF of the four colours, its LZW codes kept at 3 bits by a clear code before every two pixels.
std::vector<unsigned char> Gif(int w, int h)
{
    std::vector<unsigned char> b = {'G', 'I', 'F', '8', '9', 'a'};
    // The screen size, then 0x81: a global table of 2^(1+1) = 4 entries. Background and aspect are
    // zero.
    Le16(b, w), Le16(b, h), b.push_back(0x81), b.push_back(0), b.push_back(0);
    // The global table in red, green, blue order and quadrant order, so a pixel's code is its
    // quadrant.
    for (const Rgb& q : kQuad)
        b.push_back((unsigned char)q.r), b.push_back((unsigned char)q.g), b.push_back((unsigned char)q.b);
    // An image descriptor at 0, 0 covering the screen with no local table. The minimum code size 2
    // puts clear at 4 and end at 5, with 3-bit codes.
    b.push_back(0x2C), Le16(b, 0), Le16(b, 0), Le16(b, w), Le16(b, h), b.push_back(0), b.push_back(2);
    const int clear = 4, end = 5;
    std::vector<unsigned char> codes;
    uint32_t bits = 0;
    int nbits = 0;
    auto put = [&](int code)
    {
        // GIF packs codes from the least significant bit up; whole bytes are emitted as they fill.
        bits |= uint32_t(code) << nbits, nbits += 3;
        for (; nbits >= 8; nbits -= 8, bits >>= 8) codes.push_back((unsigned char)bits);
    };
    for (int i = 0; i < w * h; i++)
    {
        // After a clear the first pixel adds no table entry and the second adds entry 6. The next
        // clear comes before entry 7 is added, the one that would fill the 3-bit table and widen
        // the codes.
        if (i % 2 == 0) put(clear);
        put(QuadIndex(i % w, i / w, w, h));
    }
    put(end);
    // Flushes the last partial byte.
    if (nbits > 0) codes.push_back((unsigned char)bits);
    // The data goes in sub-blocks of at most 255 bytes, each preceded by its length.
    for (size_t at = 0; at < codes.size(); at += 255)
    {
        size_t n = std::min<size_t>(255, codes.size() - at);
        b.push_back((unsigned char)n);
        b.insert(b.end(), codes.begin() + long(at), codes.begin() + long(at + n));
    }
    // A zero-length block ends the data, then the trailer: the two bytes StbCase counts as its
    // trailer.
    b.push_back(0), b.push_back(0x3B);
    return b;
}

// PackBits of one channel's row, as PSD stores it.
void PackBits(std::vector<unsigned char>& b, const unsigned char* row, int n)
{
    for (int x = 0; x < n;)
    {
        int run = 1;
        while (x + run < n && run < 128 && row[x + run] == row[x]) run++;
        // 257 - run, read as a signed byte, gives 1 - run. A run of 128 writes 129, that is -127,
        // repeating the next byte 128 times. A run of 1 wraps to 0, a literal of one byte.
        b.push_back((unsigned char)(257 - run)), b.push_back(row[x]);
        x += run;
    }
}

// layerBytes: a layer-and-mask section of that many bytes, which stb_image skips.
std::vector<unsigned char> Psd(int w, int h, bool packBits, uint32_t layerBytes = 0)
{
    // The signature, then version 1, six reserved bytes, 3 channels, height, width, 8 bits and
    // colour mode 3 for RGB.
    std::vector<unsigned char> b = {'8', 'B', 'P', 'S'};
    Be16(b, 1), b.insert(b.end(), 6, 0), Be16(b, 3), Be32(b, uint32_t(h)), Be32(b, uint32_t(w)), Be16(b, 8),
        Be16(b, 3);
    // Empty colour-mode data and image resources, the layer section's length and its zero bytes,
    // then the compression: 1 for PackBits, 0 for raw.
    Be32(b, 0), Be32(b, 0), Be32(b, layerBytes), b.resize(b.size() + layerBytes), Be16(b, packBits);
    if (packBits) b.insert(b.end(), size_t(h) * 3 * 2, 0);  // the row lengths, which stb_image skips
    // Planar order: every red row, then every green row, then every blue row.
    for (int c = 0; c < 3; c++)
        for (int y = 0; y < h; y++)
        {
            std::vector<unsigned char> row;
            for (int x = 0; x < w; x++)
            {
                const Rgb& q = QuadAt(x, y, w, h);
                row.push_back((unsigned char)(c == 0 ? q.r : c == 1 ? q.g : q.b));
            }
            if (packBits)
                PackBits(b, row.data(), w);
            else
                b.insert(b.end(), row.begin(), row.end());
        }
    return b;
}

// Softimage PIC, one packet of RGB: raw, or mixed runs of one colour.
std::vector<unsigned char> Pic(int w, int h, bool runs)
{
    // The format's magic. The header is padded with zeros up to the PICT tag at 88, and the width
    // and height follow at 92.
    std::vector<unsigned char> b = {0x53, 0x80, 0xF6, 0x34};
    b.resize(88), b.insert(b.end(), {'P', 'I', 'C', 'T'}), Be16(b, w), Be16(b, h);
    // Padded to 104, then a single channel packet: not chained, 8 bits, run-length or raw, its
    // channel field naming red, green and blue.
    b.resize(104), b.insert(b.end(), {0, 8, (unsigned char)(runs ? 2 : 0), 0xE0});
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w;)
        {
            int n = 1;
            if (runs)
            {
                while (x + n < w && n < 128 && QuadIndex(x + n, y, w, h) == QuadIndex(x, y, w, h)) n++;
                // A count of 0 is one raw pixel. n + 127 gives 129 to 255 for runs of 2 to 128,
                // and each count is followed by the run's colour.
                b.push_back(n == 1 ? 0 : (unsigned char)(n + 127));
            }
            const Rgb& q = QuadAt(x, y, w, h);
            b.push_back((unsigned char)q.r), b.push_back((unsigned char)q.g), b.push_back((unsigned char)q.b);
            x += n;
        }
    return b;
}

// Radiance pixels come back through stb_image's gamma of 2.2.
Rgb HdrShown(const Rgb& q)
{
    // Rounds to nearest. For example, 20 becomes 255 × (20/255)^(1/2.2) + 0.5 = 80.7, which is 80.
    auto f = [](int v) { return int(255 * std::pow(v / 255.0, 1 / 2.2) + 0.5); };
    return {f(q.r), f(q.g), f(q.b)};
}

// Radiance pixels stored flat, as stb_image reads rows that do not start a run-length row.
std::vector<unsigned char> FlatHdr(int w, int h)
{
    // -Y h +X w says that rows run top to bottom and each is w pixels wide.
    std::string head =
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(h) + " +X " + std::to_string(w) + "\n";
    std::vector<unsigned char> b(head.begin(), head.end());
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            const Rgb& q = QuadAt(x, y, w, h);
            // Rows start with the colour bytes rather than a 2, 2 run marker, so the reader takes
            // them as flat.
            b.insert(b.end(), {(unsigned char)q.r, (unsigned char)q.g, (unsigned char)q.b, 128});  // v / 256
        }
    return b;
}

struct StbCase
{
    const char* name;
    std::vector<unsigned char> bytes;
    enum
    {
        Colour,
        Grey,
        Radiance
    } shows;
    // Zero for every format but GIF, whose block terminator and trailer follow the pixels.
    size_t trailer;          // bytes after the last pixel's
    int shownQuadrants = 4;  // those after show black: their indices lie past the palette
};

// The same GIF with a graphic control and a comment before its image.
std::vector<unsigned char> GifWithExtensions(int w, int h)
{
    std::vector<unsigned char> b = Gif(w, h);
    // A graphic control extension with a 4-byte block of zeros and its terminator, then a comment
    // of one 5-byte block and its terminator.
    const unsigned char extensions[] = {0x21, 0xF9, 4,   0,   0,   0,   0,   0, 0x21,
                                        0xFE, 5,    'h', 'e', 'l', 'l', 'o', 0};
    // 13 bytes of signature and screen descriptor plus the 12-byte, four-entry table put the
    // insert just before the image descriptor.
    b.insert(b.begin() + 13 + 12, std::begin(extensions), std::end(extensions));
    return b;
}

// The same GIF with a comment of that many bytes before its image, in blocks of blockBytes.
std::vector<unsigned char> GifWithComment(int w, int h, size_t bytes, size_t blockBytes = 255)
{
    std::vector<unsigned char> b = Gif(w, h), comment = {0x21, 0xFE};
    // Whole blocks of blockBytes, then the remainder. 70,000 bytes in 255-byte blocks are 274 full
    // blocks and one of 130.
    for (size_t left = bytes; left > 0; left -= std::min<size_t>(left, blockBytes))
    {
        size_t n = std::min<size_t>(left, blockBytes);
        comment.push_back((unsigned char)n);
        comment.insert(comment.end(), n, 'c');
    }
    // The zero-length block that ends the extension.
    comment.push_back(0);
    b.insert(b.begin() + 13 + 12, comment.begin(), comment.end());
    return b;
}

std::vector<StbCase> StbFiles(int w, int h)
{
    return {
        {"PGM", Pnm(w, h, true, false), StbCase::Grey, 0},
        {"PGM 16-bit", Pnm(w, h, true, true), StbCase::Grey, 0},
        {"PPM", Pnm(w, h, false, false), StbCase::Colour, 0},
        {"PPM 16-bit", Pnm(w, h, false, true), StbCase::Colour, 0},
        {"TGA", TgaFile(w, h, Tga::Raw), StbCase::Colour, 0},
        {"TGA run-length", TgaFile(w, h, Tga::Rle), StbCase::Colour, 0},
        {"TGA grey", TgaFile(w, h, Tga::Grey), StbCase::Grey, 0},
        {"TGA colour-mapped", TgaFile(w, h, Tga::Mapped), StbCase::Colour, 0},
        {"BMP", Bmp(w, h), StbCase::Colour, 0},
        {"BMP top-down", TopDownBmp(w, h), StbCase::Colour, 0},
        {"BMP palette", PaletteBmp(w, h), StbCase::Colour, 0},
        {"BMP 8-bit, 1 palette entry, indices 0-255", PaletteBmp(w, h, 8, 1), StbCase::Colour, 0, 1},
        {"BMP 4-bit, 2 palette entries, indices 0-15", PaletteBmp(w, h, 4, 2), StbCase::Colour, 0, 2},
        {"BMP OS/2 header, 4-bit, 16 palette entries", PaletteBmp(w, h, 4, 16, true), StbCase::Colour, 0},
        {"BMP RGB565, masks after a 40-byte header", Rgb565Bmp(w, h), StbCase::Colour, 0},
        {"GIF", Gif(w, h), StbCase::Colour, 2},
        {"GIF with extensions", GifWithExtensions(w, h), StbCase::Colour, 2},
        {"GIF with a 70,000-byte comment", GifWithComment(w, h, 70000), StbCase::Colour, 2},
        {"PSD", Psd(w, h, false), StbCase::Colour, 0},
        {"PSD PackBits", Psd(w, h, true), StbCase::Colour, 0},
        {"PSD with a 70,000-byte layer section", Psd(w, h, false, 70000), StbCase::Colour, 0},
        {"PIC", Pic(w, h, false), StbCase::Colour, 0},
        {"PIC runs", Pic(w, h, true), StbCase::Colour, 0},
        {"HDR run-length", Hdr(w, h), StbCase::Radiance, 0},
        {"HDR flat", FlatHdr(w, h), StbCase::Radiance, 0},
    };
}

struct FormatCase
{
    const char* name;
    std::vector<unsigned char> bytes;
    ImagePlan::Kind kind;
    int scaleDenom;
    bool grey;
};

TEST(ImageDecode, EveryLayoutShrinksToTheThumbnailWithItsColours)
{
    // 600 × 120 / 1000 gives a thumbnail 72 high.
    const int w = 1000, h = 600, maxSide = 120;  // a JPEG comes at 1/8: 125 x 75 before shrinking
    std::vector<FormatCase> cases = {
        {"JPEG grey baseline", Jpeg(w, h, Ink::Grey, false), ImagePlan::Jpeg, 8, true},
        {"JPEG grey progressive", Jpeg(w, h, Ink::Grey, true), ImagePlan::Jpeg, 8, true},
        {"JPEG RGB baseline", Jpeg(w, h, Ink::Rgb, false), ImagePlan::Jpeg, 8, false},
        {"JPEG RGB progressive", Jpeg(w, h, Ink::Rgb, true), ImagePlan::Jpeg, 8, false},
        {"JPEG CMYK baseline", Jpeg(w, h, Ink::Cmyk, false), ImagePlan::Jpeg, 8, false},
        {"JPEG CMYK progressive", Jpeg(w, h, Ink::Cmyk, true), ImagePlan::Jpeg, 8, false},
        {"JPEG YCCK baseline", Jpeg(w, h, Ink::Ycck, false), ImagePlan::Jpeg, 8, false},
        {"JPEG YCCK progressive", Jpeg(w, h, Ink::Ycck, true), ImagePlan::Jpeg, 8, false},
        {"PNG RGBA 8-bit", Png(w, h, PngKind::Rgba8, false), ImagePlan::Png, 1, false},
        {"PNG RGB 16-bit", Png(w, h, PngKind::Rgb16, false), ImagePlan::Png, 1, false},
        {"PNG grey", Png(w, h, PngKind::Grey8, false), ImagePlan::Png, 1, true},
        {"PNG grey + alpha", Png(w, h, PngKind::GreyAlpha8, false), ImagePlan::Png, 1, true},
        {"PNG palette", Png(w, h, PngKind::Palette, false), ImagePlan::Png, 1, false},
        {"PNG palette + tRNS", Png(w, h, PngKind::PaletteTrns, false), ImagePlan::Png, 1, false},
        {"PNG RGBA interlaced", Png(w, h, PngKind::Rgba8, true), ImagePlan::Png, 1, false},
        {"PNG RGB 16-bit interlaced", Png(w, h, PngKind::Rgb16, true), ImagePlan::Png, 1, false},
        {"PNG palette interlaced", Png(w, h, PngKind::Palette, true), ImagePlan::Png, 1, false},
        {"BMP", Bmp(w, h), ImagePlan::Other, 1, false},
    };
    // The centres of the four quadrants as fractions, in kQuad order.
    const double at[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    for (const FormatCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImagePlan plan;
        UILib::UIImagePixels out;
        ASSERT_TRUE(Decode(c.bytes, maxSide, out, &plan));
        EXPECT_EQ(plan.kind, c.kind);
        EXPECT_EQ(plan.width, w);
        EXPECT_EQ(plan.height, h);
        EXPECT_EQ(plan.scaleDenom, c.scaleDenom);
        EXPECT_EQ(out.width, maxSide);
        EXPECT_EQ(out.height, h * maxSide / w);
        ASSERT_EQ(out.rgba.size(), size_t(out.width) * size_t(out.height) * 4);
        // Which alpha a case expects is read from its name: tRNS makes quadrant 0 transparent, and
        // alpha or RGBA makes quadrant 1 half transparent.
        bool trns = std::string(c.name).find("tRNS") != std::string::npos;
        bool alpha = std::string(c.name).find("alpha") != std::string::npos ||
                     std::string(c.name).find("RGBA") != std::string::npos;
        for (int q = 0; q < 4; q++)
        {
            int a = 0;
            Rgb got = Sample(out, at[q][0], at[q][1], &a);
            EXPECT_TRUE(Near(got, c.grey ? Grey(kQuad[q]) : kQuad[q], 12)) << "quadrant " << q;
            // JPEG, BMP and the PNGs without alpha expect 255 everywhere.
            int wantAlpha = trns && q == 0 ? 0 : alpha && q == 1 ? 128 : 255;
            EXPECT_NEAR(a, wantAlpha, 2) << "quadrant " << q;
        }
    }
}

TEST(ImageDecode, EveryStbFormatDecodesUprightWithItsColours)
{
    const int w = 64, h = 48;
    const double at[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    for (const StbCase& c : StbFiles(w, h))
        for (int32_t maxSide : {32, 64})
        {
            SCOPED_TRACE(std::string(c.name) + ", side " + std::to_string(maxSide));
            ImagePlan plan;
            UILib::UIImagePixels out;
            ASSERT_TRUE(Decode(c.bytes, maxSide, out, &plan));
            EXPECT_EQ(plan.kind, ImagePlan::Other);
            EXPECT_EQ(plan.width, w);
            EXPECT_EQ(plan.height, h);
            EXPECT_EQ(out.width, maxSide);
            EXPECT_EQ(out.height, h * maxSide / w);
            for (int q = 0; q < 4; q++)
            {
                int a = 0;
                // Quadrants past shownQuadrants use indices beyond the palette and are expected
                // black; the rest follow the format's grey, Radiance or colour rendering.
                Rgb want = q >= c.shownQuadrants          ? Rgb{0, 0, 0}
                           : c.shows == StbCase::Grey     ? Grey(kQuad[q])
                           : c.shows == StbCase::Radiance ? HdrShown(kQuad[q])
                                                          : kQuad[q];
                EXPECT_TRUE(Near(Sample(out, at[q][0], at[q][1], &a), want, 8)) << "quadrant " << q;
                EXPECT_EQ(a, 255) << "quadrant " << q;
            }
        }
}

// Cut anywhere in their pixels, files are refused: by their plan when the header's pixels
// cannot fit, else by the decode when it reads past the end.
TEST(ImageDecode, FilesCutShortAreRefusedInEveryFormat)
{
    for (const StbCase& c : StbFiles(64, 48))
    {
        // The trailer is left out, so every cut falls within the pixel bytes.
        size_t pixelsEnd = c.bytes.size() - c.trailer;
        // Half, nine tenths, and all but the last pixel byte.
        for (size_t keep : {pixelsEnd / 2, pixelsEnd * 9 / 10, pixelsEnd - 1})
        {
            std::vector<unsigned char> cut(c.bytes.begin(), c.bytes.begin() + long(keep));
            UILib::UIImagePixels out;
            EXPECT_FALSE(Decode(cut, 32, out))
                << c.name << ", " << keep << " of " << c.bytes.size() << " bytes";
            EXPECT_TRUE(out.rgba.empty());
        }
        // A plan made while the file was whole does not let the cut bytes through.
        ImagePlan plan;
        ASSERT_TRUE(Plan(c.bytes, 32, plan)) << c.name;
        UILib::UIImagePixels out;
        // Hands the whole file's plan a length one byte short of the pixels.
        EXPECT_FALSE(AppCore::DecodeImageThumb(c.bytes.data(), pixelsEnd - 1, plan, 32, out)) << c.name;
    }
}

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<unsigned char> TgaHeader(int w, int h, int type)
{
    // A 12-byte start: ID length 0, no colour map, the image type, then nine zero bytes of map
    // specification and origin.
    std::vector<unsigned char> b = {0, 0, (unsigned char)type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The sides, 24 bits per pixel and a descriptor of 0, and no pixel bytes after the header.
    Le16(b, w), Le16(b, h), b.push_back(24), b.push_back(0);
    return b;
}

std::vector<unsigned char> BmpHeader(int w, int h)
{
    std::vector<unsigned char> b = {'B', 'M'};
    // A zero file size, the pixel offset 54, the 40-byte header, the sides, one plane and 24 bits,
    // with no pixels following.
    Le32(b, 0), Le32(b, 0), Le32(b, 54), Le32(b, 40), Le32(b, uint32_t(w)), Le32(b, uint32_t(h)), Le16(b, 1),
        Le16(b, 24);
    for (int i = 0; i < 6; i++) Le32(b, 0);
    return b;
}

std::vector<unsigned char> GifHeader(int w, int h, bool withImage)
{
    std::vector<unsigned char> b = {'G', 'I', 'F', '8', '9', 'a'};
    // Flags 0x80 with a size field of 0 give a two-entry global table, black and white, after the
    // background and aspect bytes.
    Le16(b, w), Le16(b, h), b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    if (withImage)
        b.push_back(0x2C), Le16(b, 0), Le16(b, 0), Le16(b, w), Le16(b, h), b.push_back(0), b.push_back(8);
    return b;
}

// Headers whose pixels are not in the file are refused from the header alone, from memory and
// from a file, before any budget is asked for.
TEST(ImageDecode, HeadersClaimingMoreThanTheFileHoldsAreRefusedWhenPlanned)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<unsigned char> hdr = Bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2900 +X 3000\n");
    // The start of one run-length row: 2, 2, then the width 0x0BB8, which is 3000, and nothing
    // after it.
    hdr.insert(hdr.end(), {0x02, 0x02, 0x0B, 0xB8});
    // The writers' headers, cut before their pixels and their sides made 5000.
    std::vector<unsigned char> psd = Psd(1, 1, false), pic = Pic(1, 1, true), noChannel = Pic(1, 1, false);
    // The PSD keeps its 26-byte header and the 14 bytes up to its compression field; the PIC keeps
    // its header and its 4-byte packet.
    psd.resize(40), pic.resize(108);
    // The height at 14 and the width at 18, both big-endian 32-bit fields whose high bytes are
    // already zero.
    for (int i = 0; i < 2; i++) psd[14 + 4 * i + 2] = 5000 >> 8, psd[14 + 4 * i + 3] = 5000 & 0xFF;
    for (auto* p : {&pic, &noChannel})
        for (int i = 0; i < 2; i++) (*p)[92 + 2 * i] = 5000 >> 8, (*p)[92 + 2 * i + 1] = 5000 & 0xFF;
    // A packet of no channel holds no bytes, however many pixels it covers.
    noChannel[107] = 0, noChannel.resize(109);
    const std::vector<Case> cases = {
        {"16-bit PGM, no pixels", Bytes("P5\n2000 2000\n65535\n")},
        {"run-length HDR cut short", hdr},
        {"TGA 300 x 300, no pixels", TgaHeader(300, 300, 2)},
        {"PPM 300 x 300, no pixels", Bytes("P6\n300 300\n255\n")},
        {"BMP 5000 x 5000, no pixels", BmpHeader(5000, 5000)},
        {"GIF 5000 x 5000, no image", GifHeader(5000, 5000, false)},
        {"GIF 5000 x 5000, no image data", GifHeader(5000, 5000, true)},
        {"TGA 5000 x 5000, no pixels", TgaHeader(5000, 5000, 2)},
        {"TGA run-length 5000 x 5000, no pixels", TgaHeader(5000, 5000, 10)},
        {"PSD 5000 x 5000, no pixels", psd},
        {"PIC 5000 x 5000, no pixels", pic},
        {"PIC 5000 x 5000, its packet naming no channel", noChannel},
    };
    for (const Case& c : cases)
    {
        ImagePlan plan;
        // The same bytes are planned from memory and then from a temporary file, and both must
        // refuse.
        EXPECT_FALSE(Plan(c.bytes, 256, plan)) << c.name;
        FILE* f = tmpfile();
        ASSERT_TRUE(f);
        fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        EXPECT_FALSE(AppCore::PlanImageDecode(f, 256, plan)) << c.name;
        fclose(f);
    }
}

// A header is read byte by byte only as far as any header needs: a GIF whose comment comes in two
// million blocks of one byte, each length read on its own, is refused from memory and from a file,
// where a comment as long in full blocks is planned.
TEST(ImageDecode, HeadersThatTakeMoreSingleByteReadsThanAnyNeedsAreRefused)
{
    const std::vector<unsigned char> fullBlocks = GifWithComment(16, 16, 2000000),
                                     oneByteBlocks = GifWithComment(16, 16, 2000000, 1);
    for (const auto* bytes : {&fullBlocks, &oneByteBlocks})
    {
        // Only the comment in full 255-byte blocks is expected to plan.
        const bool planned = bytes == &fullBlocks;
        ImagePlan plan;
        EXPECT_EQ(Plan(*bytes, 256, plan), planned);
        FILE* f = tmpfile();
        ASSERT_TRUE(f);
        fwrite(bytes->data(), 1, bytes->size(), f);
        EXPECT_EQ(AppCore::PlanImageDecode(f, 256, plan), planned);
        fclose(f);
    }
}

// Uncompressed files are planned only with every pixel byte there (a BMP's last row may lack
// its padding); a byte fewer and they are refused.
TEST(ImageDecode, UncompressedFilesArePlannedOnlyWithAllTheirPixels)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        // Extra bytes the planner does not need. A BMP's final row may lack its padding: 301 × 3 =
        // 903 pads to 904, leaving 1, and 301 index bytes pad to 304, leaving 3.
        size_t spare;  // bytes past the least size
    };
    const std::vector<Case> cases = {
        {"PGM 16-bit", Pnm(200, 100, true, true), 0},
        {"PPM", Pnm(300, 300, false, false), 0},
        {"TGA", TgaFile(300, 300, Tga::Raw), 0},
        {"TGA colour-mapped", TgaFile(300, 300, Tga::Mapped), 0},
        {"BMP with padded rows", Bmp(301, 300), 1},
        {"BMP palette", PaletteBmp(301, 300), 3},
        {"PSD", Psd(50, 40, false), 0},
        {"PIC", Pic(50, 40, false), 0},
        {"HDR flat", FlatHdr(7, 20), 0},
    };
    for (const Case& c : cases)
    {
        ImagePlan plan;
        // Exactly the least size is planned, and one byte fewer is refused.
        std::vector<unsigned char> least(c.bytes.begin(), c.bytes.end() - long(c.spare));
        EXPECT_TRUE(Plan(least, 64, plan)) << c.name;
        least.pop_back();
        EXPECT_FALSE(Plan(least, 64, plan)) << c.name;
    }
}

TEST(ImageDecode, JpegScaleIsTheLargestThatKeepsTheThumbnailSide)
{
    std::vector<unsigned char> jpeg = Jpeg(1600, 900, Ink::Rgb, false);
    const struct
    {
        int maxSide, denom, width, height;
    } cases[] = {{200, 8, 200, 113}, {201, 4, 201, 113}, {400, 4, 400, 225},   {401, 2, 401, 225},
                 {800, 2, 800, 450}, {801, 1, 801, 450}, {1600, 1, 1600, 900}, {4000, 1, 1600, 900}};
    for (const auto& c : cases)
    {
        ImagePlan plan;
        UILib::UIImagePixels out;
        ASSERT_TRUE(Decode(jpeg, c.maxSide, out, &plan)) << c.maxSide;
        EXPECT_EQ(plan.scaleDenom, c.denom) << c.maxSide;
        EXPECT_EQ(out.width, c.width) << c.maxSide;
        EXPECT_EQ(out.height, c.height) << c.maxSide;
        EXPECT_TRUE(Near(Sample(out, 0.75, 0.75), kQuad[3], 12)) << c.maxSide;
    }
}

std::vector<unsigned char> ExifOrientationBlock(int orientation)
{
    // Exif and two zeros, then a big-endian TIFF header whose first IFD is at 8. That IFD holds
    // one entry, the orientation tag, a 16-bit value with a count of 1, and a zero offset to the
    // next IFD.
    std::vector<unsigned char> b = {'E',  'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01,
                                    0x12, 0,   3,   0,   0, 0, 1,   0,   0, 0,  0, 0, 0, 0, 0, 0, 0};
    // The short's low byte: a 16-bit value fills the first two bytes of its 4-byte field.
    b[25] = (unsigned char)orientation;
    return b;
}

TEST(ImageDecode, ExifOrientationTurnsTheThumbnailUpright)
{
    // Which source quadrant shows at the top-left and top-right corners once turned upright.
    enum
    {
        TL,
        TR,
        BL,
        BR
    };
    const struct
    {
        int orientation, topLeft, topRight;
    } cases[] = {{1, TL, TR}, {2, TR, TL}, {3, BR, BL}, {4, BL, BR},
                 {5, TL, BL}, {6, BL, TL}, {7, BR, TR}, {8, TR, BR}};
    for (const auto& c : cases)
    {
        for (bool progressive : {false, true})
        {
            SCOPED_TRACE("orientation " + std::to_string(c.orientation) +
                         (progressive ? " progressive" : ""));
            std::vector<unsigned char> jpeg =
                Jpeg(800, 400, Ink::Rgb, progressive, ExifOrientationBlock(c.orientation));
            ImagePlan plan;
            UILib::UIImagePixels out;
            ASSERT_TRUE(Decode(jpeg, 100, out, &plan));
            EXPECT_EQ(plan.orientation, c.orientation);
            // Orientations 5 to 8 swap the sides, so 800 × 400 shows as 50 × 100 instead of 100 ×
            // 50.
            bool swapped = c.orientation >= 5;
            EXPECT_EQ(out.width, swapped ? 50 : 100);
            EXPECT_EQ(out.height, swapped ? 100 : 50);
            EXPECT_TRUE(Near(Sample(out, 0.2, 0.2), kQuad[c.topLeft], 12));
            EXPECT_TRUE(Near(Sample(out, 0.8, 0.2), kQuad[c.topRight], 12));
        }
    }
}

TEST(ImageDecode, DamagedFilesFailWithoutEndingTheProgram)
{
    std::vector<unsigned char> jpeg = Jpeg(640, 480, Ink::Rgb, false),
                               progressive = Jpeg(640, 480, Ink::Rgb, true);
    std::vector<unsigned char> png = Png(640, 480, PngKind::Rgba8, false);
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    for (auto [name, whole] : {std::pair{"JPEG", &jpeg}, {"progressive JPEG", &progressive}, {"PNG", &png}})
    {
        for (double keep : {0.05, 0.5, 0.95})
        {
            // Cut to 5%, 50% and 95% of the file.
            std::vector<unsigned char> cut(whole->begin(), whole->begin() + long(whole->size() * keep));
            cases.push_back({name, cut});
        }
        std::vector<unsigned char> bad = *whole;
        // 64 bytes from the middle on are overwritten with a pattern made from their positions.
        for (size_t i = bad.size() / 2; i < bad.size() / 2 + 64; i++) bad[i] = (unsigned char)(i * 37 + 0xD1);
        bad[bad.size() / 2] = 0xFF;
        bad[bad.size() / 2 + 1] = 0xC4;  // a marker inside the image data
        cases.push_back({name, bad});
    }
    for (const Case& c : cases)
    {
        UILib::UIImagePixels out;
        EXPECT_FALSE(Decode(c.bytes, 64, out)) << c.name << ", " << c.bytes.size() << " bytes";
        EXPECT_TRUE(out.rgba.empty());
    }
}

// Adam7 passes of a one-row image: libspng gives the last row and the end of the image together.
TEST(ImageDecode, InterlacedPngsOneRowHighShow)
{
    // From a single pixel to 60000 pixels wide.
    for (int w : {1, 9, 1000, 60000})
    {
        SCOPED_TRACE(std::to_string(w) + " x 1");
        UILib::UIImagePixels out;
        ASSERT_TRUE(Decode(Png(w, 1, PngKind::Rgba8, true), 64, out));
        ASSERT_EQ(out.width, std::min(w, 64));
        ASSERT_EQ(out.height, 1);
        const unsigned char* first = &out.rgba[0];
        const unsigned char* last = &out.rgba[(size_t(out.width) - 1) * 4];
        // With h = 1 every pixel has y >= h/2 and lies in the bottom half. One pixel also has x >=
        // w/2, making it white; wider rows start blue and end white.
        EXPECT_TRUE(Near({first[0], first[1], first[2]}, w == 1 ? kQuad[3] : kQuad[2], 12));
        EXPECT_TRUE(Near({last[0], last[1], last[2]}, kQuad[3], 12));
        // Half transparency needs y < h/2 = 0, which never holds, so the row is opaque.
        EXPECT_EQ(last[3], 255);
    }
}

// Writes a big-endian 16-bit value at p.
void Put16(unsigned char* p, int v) { p[0] = (unsigned char)(v >> 8), p[1] = (unsigned char)v; }

// The SOF segment's height and width fields.
unsigned char* SofSize(std::vector<unsigned char>& jpeg)
{
    // Finds the first baseline (C0) or progressive (C2) start-of-frame marker. Past the marker,
    // the 2-byte length and the precision byte, the height lies at +5 and the width at +7. The
    // bound keeps both fields inside the vector.
    for (size_t i = 2; i + 9 < jpeg.size(); i++)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) return &jpeg[i + 5];
    return nullptr;
}

TEST(ImageDecode, HeadersPlanByWhatTheDecodeHoldsAndHostileOnesAreRefused)
{
    // A 50-Mpx baseline photo at 1/8 holds a few rows and the thumbnail.
    std::vector<unsigned char> big = Jpeg(64, 48, Ink::Rgb, false);
    unsigned char* sof = SofSize(big);
    ASSERT_TRUE(sof);
    // 6120 rows of 8160 pixels, about 50 Mpx, only in the header; the scan data stays that of 64 ×
    // 48.
    Put16(sof, 6120), Put16(sof + 2, 8160);
    ImagePlan plan;
    ASSERT_TRUE(Plan(big, 512, plan));
    // 8160 / 8 = 1020 is still above 512.
    EXPECT_EQ(plan.scaleDenom, 8);
    EXPECT_LT(plan.peakBytes, 8u << 20);
    // Progressive, it holds every coefficient of the image.
    std::vector<unsigned char> bigProgressive = Jpeg(64, 48, Ink::Rgb, true);
    sof = SofSize(bigProgressive);
    Put16(sof, 6120), Put16(sof + 2, 8160);
    ASSERT_TRUE(Plan(bigProgressive, 512, plan));
    // More than the 149,817,600 bytes of a full 8160 × 6120 × 3 image.
    EXPECT_GT(plan.peakBytes, uint64_t(8160) * 6120 * 3);

    std::vector<unsigned char> huge = Jpeg(64, 48, Ink::Rgb, false);
    sof = SofSize(huge);
    // 65000 × 65000, over 4 Gpx.
    Put16(sof, 65000), Put16(sof + 2, 65000);
    EXPECT_FALSE(Plan(huge, 512, plan)) << "4 Gpx";
    std::vector<unsigned char> zero = Jpeg(64, 48, Ink::Rgb, false);
    // sof + 2 is the width field.
    Put16(SofSize(zero) + 2, 0);
    EXPECT_FALSE(Plan(zero, 512, plan)) << "zero width";

    std::vector<unsigned char> png = Png(64, 48, PngKind::Rgba8, false);
    for (auto [w, h] : {std::pair{100000u, 10u}, {60000u, 60000u}, {0u, 10u}})
    {
        std::vector<unsigned char> hostile = png;
        // The IHDR chunk's data starts at 16, after the 8-byte signature, its length and its type.
        // The width and then the height follow as big-endian 32-bit values.
        unsigned char* ihdr = &hostile[16];
        for (int i = 0; i < 4; i++)
            ihdr[i] = (unsigned char)(w >> (24 - 8 * i)), ihdr[4 + i] = (unsigned char)(h >> (24 - 8 * i));
        EXPECT_FALSE(Plan(hostile, 512, plan)) << w << " x " << h;
    }
    std::vector<unsigned char> junk = {1, 2, 3};
    EXPECT_FALSE(Plan(junk, 512, plan));
}

// Progressive scans for a grey image: the DC, then every AC coefficient on its own, in
// refinements of `bits` bits; 1 + 63 x (bits + 1) scans.
std::vector<jpeg_scan_info> ManyScans(int bits)
{
    // One DC scan of component 0, with no successive approximation.
    std::vector<jpeg_scan_info> scans = {{1, {0}, 0, 0, 0, 0}};
    for (int k = 1; k < 64; k++)
    {
        // Each AC coefficient k alone, first sent without its low `bits` bits.
        scans.push_back({1, {0}, k, k, 0, bits});
        // Then one bit more per refinement scan, down to bit 0. With bits = 6 that makes 1 + 63 ×
        // 7 = 442 scans.
        for (int al = bits; al > 0; al--) scans.push_back({1, {0}, k, k, al, al - 1});
    }
    return scans;
}

// Print-ready files carry black ink: it shows black and opaque, never as transparency.
TEST(ImageDecode, BlackInkShowsBlack)
{
    for (Ink ink : {Ink::Cmyk, Ink::Ycck})
        for (bool progressive : {false, true})
        {
            SCOPED_TRACE(std::string(ink == Ink::Cmyk ? "CMYK" : "YCCK") +
                         (progressive ? " progressive" : ""));
            UILib::UIImagePixels out;
            // blackInk puts full black ink over the whole right half.
            ASSERT_TRUE(Decode(Jpeg(400, 300, ink, progressive, {}, {}, true), 100, out));
            int a = 0;
            EXPECT_TRUE(Near(Sample(out, 0.25, 0.25, &a), kQuad[0], 12));
            EXPECT_EQ(a, 255);
            for (double y : {0.25, 0.75})
            {
                // Both right quadrants, green above and white below, must show black.
                EXPECT_TRUE(Near(Sample(out, 0.75, y, &a), {0, 0, 0}, 8));
                EXPECT_EQ(a, 255);
            }
        }
}

// Restart markers lie inside a scan's data, and count as no scan.
TEST(ImageDecode, ProgressiveFilesWithEndlessScansAreRefused)
{
    for (int restartRows : {0, 1})
    {
        SCOPED_TRACE(restartRows ? "restart markers every row" : "no restart markers");
        // 442 scans are decoded, and 505 are refused.
        std::vector<unsigned char> some = Jpeg(64, 64, Ink::Grey, true, {}, ManyScans(6), false, restartRows);
        std::vector<unsigned char> many = Jpeg(64, 64, Ink::Grey, true, {}, ManyScans(7), false, restartRows);
        UILib::UIImagePixels out;
        EXPECT_TRUE(Decode(some, 32, out));  // 442 scans
        EXPECT_TRUE(Near(Sample(out, 0.25, 0.25), Grey(kQuad[0]), 12));
        EXPECT_FALSE(Decode(many, 32, out));  // 505 scans
    }
}

TEST(ImageDecode, PlansFromFileAndMemoryAgree)
{
    std::vector<std::vector<unsigned char>> files = {Jpeg(300, 200, Ink::Rgb, true, ExifOrientationBlock(6)),
                                                     Png(300, 200, PngKind::Rgb16, true)};
    // The stb formats' headers are read from the file's first bytes: some of these files are longer.
    for (const StbCase& c : StbFiles(300, 200)) files.push_back(c.bytes);
    for (const auto& bytes : files)
    {
        FILE* f = tmpfile();
        ASSERT_TRUE(f);
        fwrite(bytes.data(), 1, bytes.size(), f);
        // The file is left at byte 17, so a plan from a file must not depend on where it was left.
        fseek(f, 17, SEEK_SET);  // wherever the caller left it
        ImagePlan fromFile, fromMemory;
        EXPECT_TRUE(AppCore::PlanImageDecode(f, 100, fromFile));
        EXPECT_TRUE(Plan(bytes, 100, fromMemory));
        // Every field of the two plans must agree.
        EXPECT_EQ(fromFile, fromMemory);
        fclose(f);
    }
}

// What the process has read from files so far.
uint64_t BytesRead()
{
    FILE* io = fopen("/proc/self/io", "r");
    unsigned long long n = 0;
    // rchar is the first line of /proc/self/io. It counts bytes passed through read calls, whether
    // or not they came from disk. A failed parse or open gives 0.
    if (io && fscanf(io, "rchar: %llu", &n) != 1) n = 0;
    if (io) fclose(io);
    return n;
}

// From a file, sections are sought past, not read: a PSD whose layer section is a hole of
// 256 MiB is planned with a few KiB read.
TEST(ImageDecode, FilePlansSeekPastSections)
{
    const uint32_t section = 256u << 20;
    // The layer section's 4-byte big-endian length sits at byte 34 of the 26-byte header plus two
    // empty lengths, and the section begins right after it.
    const size_t lengthAt = 34, sectionAt = lengthAt + 4;
    std::vector<unsigned char> psd = Psd(64, 48, false);
    for (int i = 0; i < 4; i++) psd[lengthAt + size_t(i)] = (unsigned char)(section >> (24 - 8 * i));
    FILE* f = tmpfile();
    ASSERT_TRUE(f);
    fwrite(psd.data(), 1, sectionAt, f);
    // Seeking past the end and writing there leaves a 256 MiB hole, which reads as zeros, where
    // the layer section lies.
    fseeko(f, off_t(sectionAt + section), SEEK_SET);
    fwrite(psd.data() + sectionAt, 1, psd.size() - sectionAt, f);
    // Flushes the stream's buffered bytes to the file before the planner reads it.
    fflush(f);
    ImagePlan plan;
    uint64_t before = BytesRead();
    EXPECT_TRUE(AppCore::PlanImageDecode(f, 64, plan));
    // Reading the section would add 256 MiB to rchar; the plan must stay under 1 MiB.
    EXPECT_LT(BytesRead() - before, 1u << 20);
    EXPECT_EQ(plan.width, 64);
    fclose(f);
}

TEST(ImageDecode, APlanThatNoLongerMatchesTheBytesFails)
{
    // The same colours with the sides swapped, so only the header disagrees with the plan.
    std::vector<unsigned char> a = Jpeg(300, 200, Ink::Rgb, false), b = Jpeg(200, 300, Ink::Rgb, false);
    ImagePlan plan;
    ASSERT_TRUE(Plan(a, 100, plan));
    UILib::UIImagePixels out;
    EXPECT_FALSE(AppCore::DecodeImageThumb(b.data(), b.size(), plan, 100, out));
    std::vector<unsigned char> p = Png(300, 200, PngKind::Rgba8, false),
                               q = Png(200, 300, PngKind::Rgba8, false);
    ASSERT_TRUE(Plan(p, 100, plan));
    EXPECT_FALSE(AppCore::DecodeImageThumb(q.data(), q.size(), plan, 100, out));
}

#if DPV_COUNT_ALLOCS
// Scans are counted before any is decoded: a file of too many is refused before the decode
// holds the image's coefficients, which a progressive decode allocates before its first scan.
// Restart markers inside the scans' data end none of them.
TEST(ImageDecode, TooManyScansAreRefusedBeforeDecoding)
{
    const int side = 1024;
    for (int restartRows : {0, 1})
    {
        SCOPED_TRACE(restartRows ? "restart markers every row" : "no restart markers");
        std::vector<unsigned char> many =
            Jpeg(side, side, Ink::Grey, true, {}, ManyScans(7), false, restartRows);  // 505 scans
        ImagePlan plan;
        ASSERT_TRUE(Plan(many, 64, plan));
        UILib::UIImagePixels out;
        // gPeak is reset to the live count so that the difference afterwards is this decode's own
        // peak.
        int64_t before = gLive.load();
        gPeak.store(before);
        EXPECT_FALSE(AppCore::DecodeImageThumb(many.data(), many.size(), plan, 64, out));
        // The whole image's coefficients, 1024 × 1024 of them at JCOEF's size, which the decode
        // must stay well below: under a quarter of that.
        int64_t coefficients = int64_t(side) * side * int64_t(sizeof(JCOEF));
        EXPECT_LT(gPeak.load() - before, coefficients / 4);
    }
}

struct PeakCase
{
    std::string name;
    std::vector<unsigned char> bytes;
    int32_t maxSide;
};

// The decode's peak as counted by the allocator, against the plan's: never above it, and not far
// below it either, so that each part of the formula is needed.
TEST(ImageDecode, PeakBytesBoundWhatTheDecodeHolds)
{
    const int w = 2400, h = 1800;
    std::vector<PeakCase> cases;
    std::vector<unsigned char> baseline = Jpeg(w, h, Ink::Rgb, false),
                               progressive = Jpeg(w, h, Ink::Rgb, true);
    // From full size down to 128, which covers every JPEG scale from 1/1 to 1/8.
    for (int32_t side : {2400, 1200, 600, 300, 128})
    {
        cases.push_back({"JPEG baseline, side " + std::to_string(side), baseline, side});
        cases.push_back({"JPEG progressive, side " + std::to_string(side), progressive, side});
    }
    cases.push_back({"JPEG grey progressive", Jpeg(w, h, Ink::Grey, true), 300});
    cases.push_back({"JPEG CMYK baseline", Jpeg(w, h, Ink::Cmyk, false), 300});
    cases.push_back({"JPEG YCCK progressive", Jpeg(w, h, Ink::Ycck, true), 300});
    cases.push_back({"PNG 8-bit", Png(w, h, PngKind::Rgba8, false), 512});
    cases.push_back({"PNG 16-bit", Png(w, h, PngKind::Rgb16, false), 512});
    cases.push_back({"PNG interlaced", Png(w, h, PngKind::Rgba8, true), 512});
    cases.push_back({"PNG 16-bit, one large IDAT chunk", OneIdat(Png(w, h, PngKind::Rgb16, false)), 512});
    // 65535 × 16 at 16-bit RGBA, where a single row already takes 65535 × 8 bytes.
    cases.push_back({"PNG 16-bit, wide: the rows count", Png(65535, 16, PngKind::Rgba16, false), 512});
    cases.push_back({"PNG 16-bit interlaced", Png(w, h, PngKind::Rgb16, true), 512});
    cases.push_back({"HDR through stb_image", Hdr(w, h), 512});
    for (const PeakCase& c : cases)
    {
        ImagePlan plan;
        ASSERT_TRUE(Plan(c.bytes, c.maxSide, plan)) << c.name;
        UILib::UIImagePixels out;
        int64_t before = gLive.load();
        // The peak is measured from the live count at the start of the decode.
        gPeak.store(before);
        bool ok = AppCore::DecodeImageThumb(c.bytes.data(), c.bytes.size(), plan, c.maxSide, out);
        int64_t peak = gPeak.load() - before;
        ASSERT_TRUE(ok) << c.name;
        printf("%-36s %9zu bytes, peak %9lld  planned %9llu\n", c.name.c_str(), c.bytes.size(),
               (long long)peak, (unsigned long long)plan.peakBytes);
        EXPECT_LE(uint64_t(peak), plan.peakBytes) << c.name;
        // The plan may be at most twice the measured peak plus 3 MiB, so a formula that overstates
        // its parts fails.
        EXPECT_LE(plan.peakBytes, uint64_t(peak) * 2 + (3u << 20)) << c.name;
    }
}
#endif

// Through the decoder program, limited and confined as every decode is, each format comes out as
// it does in this process: what the decoders call is what the filter allows, large decodes
// within their address-space limit included.
TEST(ImageDecode, EveryFormatDecodesTheSameInTheConfinedDecoder)
{
    const int w = 1000, h = 600;
    std::vector<std::pair<std::string, std::vector<unsigned char>>> files = {
        {"JPEG baseline", Jpeg(w, h, Ink::Rgb, false)},
        {"JPEG progressive", Jpeg(w, h, Ink::Rgb, true)},
        {"JPEG CMYK", Jpeg(w, h, Ink::Cmyk, false)},
        {"JPEG large progressive", Jpeg(2400, 1800, Ink::Ycck, true)},
        {"PNG RGBA", Png(w, h, PngKind::Rgba8, false)},
        {"PNG 16-bit interlaced", Png(w, h, PngKind::Rgb16, true)},
        {"PNG palette + tRNS", Png(w, h, PngKind::PaletteTrns, false)},
        {"PNG large 16-bit", Png(2400, 1800, PngKind::Rgb16, false)},
        {"HDR large", Hdr(2400, 1800)},
    };
    for (StbCase& c : StbFiles(64, 48)) files.push_back({c.name, std::move(c.bytes)});
    // A directory of this process's own, named by its pid, holding one file per format.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dpv_image_decode_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    AppCore::ThumbnailLimits limits;
    // 120, so that the process decode and the limits used for opening the file agree.
    limits.maxSide = 120;
    for (size_t i = 0; i < files.size(); i++)
    {
        SCOPED_TRACE(files[i].first);
        const std::string path = (dir / std::to_string(i)).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(files[i].second.data()),
                   std::streamsize(files[i].second.size()));
        UILib::UIImagePixels here, there;
        // The decode in this process, which the other must match.
        ASSERT_TRUE(Decode(files[i].second, limits.maxSide, here));
        AppCore::ImageFile file;
        ASSERT_TRUE(AppCore::OpenImageFile(path, limits, file));
        // The decoder program's path, a 30-second limit and the same thumbnail side.
        AppCore::DecodeRun run{DPV_THUMBNAIL_DECODER, std::chrono::seconds(30), limits.maxSide};
        ASSERT_EQ(AppCore::DecodeInOwnProcess(file.fd, file.size, file.plan, run, there),
                  AppCore::DecodeOutcome::Decoded);
        EXPECT_EQ(there.width, here.width);
        EXPECT_EQ(there.height, here.height);
        // Every byte of the two images must be equal, not just their sizes.
        EXPECT_TRUE(there.rgba == here.rgba);
    }
    // The directory and its files are removed once every case has run.
    std::filesystem::remove_all(dir);
}

}  // namespace
