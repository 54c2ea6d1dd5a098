#pragma once
// PNG files of one colour at 16 bits per channel (stb_image_write writes 8 bits only), deflated
// row by row so that a large image costs a few rows of memory to make.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline void PngPut32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((unsigned char)(v >> shift));
}

inline void PngChunk(std::vector<unsigned char>& file, const char* type,
                     const std::vector<unsigned char>& data)
{
    PngPut32(file, uint32_t(data.size()));
    size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    PngPut32(file, uint32_t(crc32(0, file.data() + start, uInt(file.size() - start))));
}

// channels 1 (grey), 3 (RGB) or 4 (RGBA); value is every sample.
inline bool WritePng16(const std::string& path, int w, int h, int channels, uint16_t value)
{
    static const unsigned char colourTypes[5] = {0, 0, 4, 2, 6};
    std::vector<unsigned char> file = {137, 80, 78, 71, 13, 10, 26, 10}, header, idat;
    PngPut32(header, uint32_t(w));
    PngPut32(header, uint32_t(h));
    header.insert(header.end(), {16, colourTypes[channels], 0, 0, 0});
    PngChunk(file, "IHDR", header);

    // Every row is the same: deflated once with the compressor's state reset after it, its
    // bytes stand for every row, so that an image of gigabytes takes milliseconds to write.
    std::vector<unsigned char> row(1 + size_t(w) * size_t(channels) * 2);
    for (size_t i = 1; i < row.size(); i += 2)
        row[i] = (unsigned char)(value >> 8), row[i + 1] = (unsigned char)value;
    std::vector<unsigned char> rowBytes;
    z_stream z = {};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    auto run = [&](const unsigned char* in, size_t n, int flush, std::vector<unsigned char>& to)
    {
        unsigned char out[1 << 16];
        z.next_in = const_cast<unsigned char*>(in);
        z.avail_in = uInt(n);
        do
        {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, flush);
            to.insert(to.end(), out, out + (sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    };
    run(nullptr, 0, Z_FULL_FLUSH, idat);  // the stream's header
    run(row.data(), row.size(), Z_FULL_FLUSH, rowBytes);
    uLong adler = adler32(0, nullptr, 0), rowAdler = adler32(adler, row.data(), uInt(row.size()));
    for (int y = 0; y < h; y++)
    {
        idat.insert(idat.end(), rowBytes.begin(), rowBytes.end());
        adler = adler32_combine(adler, rowAdler, z_off_t(row.size()));
    }
    // The end: an empty last block and the checksum of every row.
    std::vector<unsigned char> tail;
    run(nullptr, 0, Z_FINISH, tail);
    deflateEnd(&z);
    tail.resize(tail.size() - 4);
    idat.insert(idat.end(), tail.begin(), tail.end());
    PngPut32(idat, uint32_t(adler));
    PngChunk(file, "IDAT", idat);
    PngChunk(file, "IEND", {});
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(file.data(), 1, file.size(), f) == file.size();
    return fclose(f) == 0 && ok;
}
