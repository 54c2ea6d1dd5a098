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

    std::vector<unsigned char> row(1 + size_t(w) * size_t(channels) * 2), out(1 << 16);
    for (size_t i = 1; i < row.size(); i += 2)
        row[i] = (unsigned char)(value >> 8), row[i + 1] = (unsigned char)value;
    z_stream z = {};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    for (int y = 0; y <= h; y++)
    {
        z.next_in = row.data();
        z.avail_in = y < h ? uInt(row.size()) : 0;
        int flush = y < h ? Z_NO_FLUSH : Z_FINISH;
        do
        {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            idat.insert(idat.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    PngChunk(file, "IDAT", idat);
    PngChunk(file, "IEND", {});
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(file.data(), 1, file.size(), f) == file.size();
    return fclose(f) == 0 && ok;
}
