// Writes the seed corpus of fuzz_app_image into the folder given as the first argument: a small
// valid file of each format the thumbnail decoders take, and some of their variants.

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <stb_image_write.h>

using Bytes = std::vector<unsigned char>;

// Every generated image is 12 by 8 pixels, except the fixed GIF and PSD.
static const int kW = 12, kH = 8;

// A path that cannot be opened is skipped silently.
static void Write(const std::string& dir, const std::string& name, const Bytes& bytes)
{
    std::string path = dir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Sink for the stbi_write_*_to_func writers: ctx is the Bytes to append to.
static void Append(void* ctx, void* data, int size)
{
    auto* out = static_cast<Bytes*>(ctx);
    out->insert(out->end(), (unsigned char*)data, (unsigned char*)data + size);
}

// Two colours left and right, a third below.
static Bytes Pixels(int channels)
{
    // Each channel c is 40 + 60c in the lower half, 220 - 50c on the upper left and 30c on the
    // upper right. For 3 channels that gives 40,100,160, then 220,170,120, then 0,30,60.
    Bytes px;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            for (int c = 0; c < channels; c++)
                px.push_back((unsigned char)(y >= kH / 2 ? 40 + 60 * c : x < kW / 2 ? 220 - 50 * c : 30 * c));
    return px;
}

// Compresses Pixels into memory with libjpeg. One component is greyscale, three are RGB and
// anything else is CMYK.
static Bytes Jpeg(int components, bool progressive)
{
    jpeg_compress_struct c = {};
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates mem; it is copied out and freed with free below.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = kW;
    c.image_height = kH;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&c);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    Bytes px = Pixels(components);
    for (int y = 0; y < kH; y++)
    {
        // Row y starts at y * kW * components bytes into the pixel buffer.
        JSAMPROW row = &px[size_t(y) * kW * size_t(components)];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(mem, mem + size);
    free(mem);
    return out;
}

static Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

static Bytes Pnm(bool grey, bool sixteen)
{
    // Binary PGM ("P5") or PPM ("P6") header with maxval 255, or 65535 for 16 bits.
    Bytes b = Text(std::string(grey ? "P5" : "P6") + "\n" + std::to_string(kW) + " " + std::to_string(kH) +
                   "\n" + (sixteen ? "65535" : "255") + "\n");
    for (unsigned char v : Pixels(grey ? 1 : 3))
        for (int k = 0; k < (sixteen ? 2 : 1); k++) b.push_back(v);
    return b;
}

static Bytes Hdr()
{
    Bytes px = Pixels(3), b;
    std::vector<float> f(px.begin(), px.end());
    // Scales the samples to 0..1 for the floating-point HDR writer.
    for (float& v : f) v /= 255;
    stbi_write_hdr_to_func(Append, &b, kW, kH, 3, f.data());
    return b;
}

// 2 x 2, four colours, 3-bit codes with a clear code before every two pixels.
static const Bytes kGif = {'G',  'I', 'F', '8', '9', 'a', 2,    0,    2,    0,   0x81, 0,   0,
                           255,  0,   0,   0,   255, 0,   0,    0,    255,  255, 255,  255, 0x21,
                           0xF9, 4,   0,   0,   0,   0,   0,    0x2C, 0,    0,   0,    0,   2,
                           0,    2,   0,   0,   2,   3,   0x44, 0xA8, 0x15, 0,   0x3B};

// The same GIF with a comment of two sub-blocks before its image.
static Bytes GifWithComment()
{
    // A sub-block of 255 'c' bytes, then one of 3 bytes, "end", then the zero terminator.
    Bytes b = kGif, comment = {0x21, 0xFE, 255};
    comment.resize(comment.size() + 255, 'c');
    comment.insert(comment.end(), {3, 'e', 'n', 'd', 0});
    // Inserted at byte 25 of kGif, so that the comment comes before the image.
    b.insert(b.begin() + 25, comment.begin(), comment.end());
    return b;
}

// Writes v as two little-endian bytes.
static void Le16(Bytes& b, unsigned v) { b.insert(b.end(), {(unsigned char)v, (unsigned char)(v >> 8)}); }
static void Le32(Bytes& b, unsigned v) { Le16(b, v & 0xFFFF), Le16(b, v >> 16); }

// A 40-byte header; bit fields (compression 3) put their three masks after it.
static Bytes BmpHeader(unsigned bits, unsigned compression, unsigned offset)
{
    Bytes b = {'B', 'M'};
    // The two zero fields are left unset; then come the pixel offset, the 40-byte header size,
    // width, height, one plane and the bit depth.
    Le32(b, 0), Le32(b, 0), Le32(b, offset), Le32(b, 40), Le32(b, kW), Le32(b, kH), Le16(b, 1), Le16(b, bits);
    Le32(b, compression);
    // Pads with zeros to 54 bytes, the 14-byte file header plus the 40-byte info header.
    b.resize(54);
    return b;
}

// 4-bit pixels using every index, with a palette of two entries.
static Bytes ShortPaletteBmp()
{
    // Pixels start after the header and two 4-byte palette entries.
    Bytes b = BmpHeader(4, 0, 54 + 8);
    b.insert(b.end(), {0, 0, 255, 0, 255, 0, 0, 0});
    // Twelve 4-bit pixels fill 6 bytes, padded to 8 per row. The i * 0x23 pattern spreads the
    // nibbles over all sixteen indexes.
    for (int i = 0; i < kH * 8; i++) b.push_back((unsigned char)(i * 0x23));
    return b;
}

static Bytes Rgb565Bmp()
{
    // Pixel offset 66 is the 54-byte header plus three 4-byte masks.
    Bytes b = BmpHeader(16, 3, 66);
    Le32(b, 0xF800), Le32(b, 0x07E0), Le32(b, 0x001F);
    // Twelve 16-bit pixels make 24 bytes per row, a multiple of 4, so no padding is needed.
    for (int i = 0; i < kW * kH; i++) Le16(b, unsigned(i * 0x1357));
    return b;
}

// 2 x 2 RGB, raw planes; layerBytes: a layer-and-mask section of that many bytes.
static Bytes Psd(unsigned char layerBytes = 0)
{
    Bytes b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 8, 0, 3};
    b.resize(34);
    b.insert(b.end(), {0, 0, 0, layerBytes});
    // layerBytes zero bytes of section, then two zero bytes more, before the pixel data.
    b.resize(b.size() + layerBytes + 2);
    // Twelve bytes: three planes of four samples each.
    b.insert(b.end(), {255, 0, 9, 80, 0, 255, 200, 0, 40, 0, 255, 90});
    return b;
}

static Bytes Pic(bool runs)
{
    Bytes b = {0x53, 0x80, 0xF6, 0x34};
    b.resize(88);
    // 'PICT', then width and height as byte pairs.
    b.insert(b.end(), {'P', 'I', 'C', 'T', 0, kW, 0, kH});
    b.resize(104);
    b.insert(b.end(), {0, 8, (unsigned char)(runs ? 2 : 0), 0xF0});
    Bytes px = Pixels(4);
    for (int y = 0; y < kH; y++)
    {
        // With runs, each row's 48 RGBA bytes are preceded by one byte holding kW - 1.
        if (runs) b.push_back(kW - 1);
        b.insert(b.end(), px.begin() + y * kW * 4, px.begin() + (y + 1) * kW * 4);
    }
    return b;
}

int main(int argc, char** argv)
{
    // Returns 1 when no output folder is given.
    if (argc < 2) return 1;
    std::string dir = argv[1];
    Write(dir, "baseline.jpg", Jpeg(3, false));
    Write(dir, "progressive-grey.jpg", Jpeg(1, true));
    Write(dir, "cmyk.jpg", Jpeg(4, false));
    for (int channels : {1, 2, 3, 4})
    {
        Bytes png, bmp, tga, px = Pixels(channels);
        stbi_write_png_to_func(Append, &png, kW, kH, channels, px.data(), 0);
        stbi_write_bmp_to_func(Append, &bmp, kW, kH, channels, px.data());
        stbi_write_tga_to_func(Append, &tga, kW, kH, channels, px.data());
        std::string n = std::to_string(channels);
        Write(dir, n + ".png", png);
        Write(dir, n + ".bmp", bmp);
        Write(dir, n + "-rle.tga", tga);
    }
    // stb's TGA writer uses run-length encoding by default; turning this global off makes the next
    // TGA raw.
    stbi_write_tga_with_rle = 0;
    Bytes tga, px = Pixels(3);
    stbi_write_tga_to_func(Append, &tga, kW, kH, 3, px.data());
    Write(dir, "raw.tga", tga);
    Write(dir, "grey.pgm", Pnm(true, false));
    Write(dir, "16-bit.pgm", Pnm(true, true));
    Write(dir, "colour.ppm", Pnm(false, false));
    Write(dir, "rle.hdr", Hdr());
    Write(dir, "four.gif", kGif);
    Write(dir, "comment.gif", GifWithComment());
    Write(dir, "short-palette.bmp", ShortPaletteBmp());
    Write(dir, "rgb565.bmp", Rgb565Bmp());
    Write(dir, "raw.psd", Psd());
    Write(dir, "layers.psd", Psd(200));
    Write(dir, "raw.pic", Pic(false));
    Write(dir, "runs.pic", Pic(true));
    return 0;
}
