// Headers of the formats stb_image decodes, read here rather than by stb_image, which is not
// made for hostile files. Each reader takes what stb_image 2.27 takes, reads the size as it does,
// and gives the least file size the pixels need, so that a header's claim costs nothing until
// its data is there.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/types.h>

#include "thumbnails/c_ImageDecodeFormats.h"

namespace AppCore
{

namespace
{

// Reads a file as stb_image's context does, from memory or through a FILE: sections are skipped
// by their lengths without being read, through the whole file. A read or skip past its end marks
// the header unreadable, as do more bytes read than any header needs.
constexpr uint64_t kMaxHeaderReads = 64 << 10;

struct Reader
{
    const unsigned char* data;  // null when reading through file
    FILE* file;
    uint64_t fileSize;
    uint64_t at = 0;
    uint64_t reads = 0;
    bool over = false;

    bool AtEnd() { return at >= fileSize; }
    unsigned U8()
    {
        int c = at >= fileSize || ++reads > kMaxHeaderReads ? EOF : data ? data[at] : getc(file);
        if (c == EOF)
        {
            over = true;
            return 0;
        }
        at++;
        return unsigned(c);
    }
    // Each byte read in turn: the operands of | are not sequenced.
    unsigned Le16()
    {
        unsigned lo = U8();
        return lo | U8() << 8;
    }
    unsigned Be16()
    {
        unsigned hi = U8();
        return hi << 8 | U8();
    }
    uint32_t Le32()
    {
        uint32_t lo = Le16();
        return lo | uint32_t(Le16()) << 16;
    }
    uint32_t Be32()
    {
        uint32_t hi = Be16();
        return hi << 16 | Be16();
    }
    void Skip(uint64_t k)
    {
        if (k > fileSize - at)
        {
            over = true;
            k = fileSize - at;
        }
        at += k;
        if (file && k != 0 && fseeko(file, off_t(at), SEEK_SET) != 0) over = true;
    }
};

uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// --- BMP: uncompressed and bit-field files; stb_image refuses the run-length ones.
constexpr uint32_t kBmpFileHeader = 14;
constexpr int kBmpBitFields = 3;  // 1 and 2 are run-length, refused
constexpr int64_t kBmpMaxPalette = 256;
constexpr uint32_t kBmpStdRed = 0xff0000, kBmpStdGreen = 0xff00, kBmpStdBlue = 0xff,
                   kBmpStdAlpha = 0xff000000;

struct BmpMasks
{
    uint32_t r = 0, g = 0, b = 0, a = 0;
};

BmpMasks BmpDefaultMasks(int bpp)
{
    if (bpp == 16) return {31u << 10, 31u << 5, 31u, 0};
    if (bpp == 32) return {kBmpStdRed, kBmpStdGreen, kBmpStdBlue, kBmpStdAlpha};
    return {};
}

int BitCount(uint32_t v) { return __builtin_popcount(v); }

// The compression and colour masks of the longer headers; the masks' bytes move the pixels on.
bool ReadBmpInfo(Reader& r, uint32_t hsz, int bpp, BmpMasks& m, uint32_t& headerEnd)
{
    int32_t compress = int32_t(r.Le32());
    if (compress != 0 && compress != kBmpBitFields) return false;
    if (compress == kBmpBitFields && bpp != 16 && bpp != 32) return false;
    r.Skip(20);
    if (hsz == 40 || hsz == 56)
    {
        if (hsz == 56) r.Skip(16);
        if (bpp != 16 && bpp != 32) return true;
        if (compress == 0)
        {
            m = BmpDefaultMasks(bpp);
            return true;
        }
        m.r = r.Le32(), m.g = r.Le32(), m.b = r.Le32();
        headerEnd += 12;
        return !(m.r == m.g && m.g == m.b);
    }
    m.r = r.Le32(), m.g = r.Le32(), m.b = r.Le32(), m.a = r.Le32();
    if (compress != kBmpBitFields) m = BmpDefaultMasks(bpp);
    return true;
}

// 0 for a depth stb_image does not read.
uint64_t BmpRowBytes(int bpp, int64_t w)
{
    switch (bpp)
    {
        case 1:
            return CeilDiv(uint64_t(w), 8);
        case 4:
            return CeilDiv(uint64_t(w), 2);
        case 8:
        case 16:
        case 24:
        case 32:
            return uint64_t(w) * uint64_t(bpp / 8);
        default:
            return 0;
    }
}

// Masks other than the usual ones are shifted into place, 8 bits at most each.
bool BmpMasksUsable(int bpp, const BmpMasks& m)
{
    bool usual = bpp == 24 || (bpp == 32 && m.r == kBmpStdRed && m.g == kBmpStdGreen && m.b == kBmpStdBlue &&
                               m.a == kBmpStdAlpha);
    return bpp < 16 || usual ||
           (m.r && m.g && m.b && BitCount(m.r) <= 8 && BitCount(m.g) <= 8 && BitCount(m.b) <= 8 &&
            BitCount(m.a) <= 8);
}

bool ReadBmp(Reader& r, StbHeader& out)
{
    r.Skip(2 + 8);
    uint32_t offset = r.Le32(), hsz = r.Le32();
    if (offset > uint32_t(INT_MAX) || (hsz != 12 && hsz != 40 && hsz != 56 && hsz != 108 && hsz != 124))
        return false;
    int64_t w, h;
    if (hsz == 12)
        w = r.Le16(), h = r.Le16();
    else
        w = r.Le32(), h = int32_t(r.Le32());  // a negative height stores the rows top-down
    if (r.Le16() != 1) return false;
    int bpp = int(r.Le16());
    uint32_t headerEnd = kBmpFileHeader + hsz;
    BmpMasks m;
    if (hsz != 12 && !ReadBmpInfo(r, hsz, bpp, m, headerEnd)) return false;
    uint64_t rowBytes = BmpRowBytes(bpp, w);
    if (r.over || h == INT32_MIN || rowBytes == 0 || !BmpMasksUsable(bpp, m)) return false;
    h = std::abs(h);
    if (bpp < 16)
    {
        // The palette lies between the header and the pixels; stb_image counts an OS/2 one four
        // entries short. The entries it lacks are given after those the file holds.
        int64_t entries = hsz == 12 ? (int64_t(offset) - int64_t(headerEnd) - 12) / 3
                                    : (int64_t(offset) - int64_t(headerEnd)) / 4;
        if (entries < 1 || entries > kBmpMaxPalette) return false;
        uint32_t entryBytes = hsz == 12 ? 3 : 4, used = 1u << bpp;
        out.paletteEnd = headerEnd + (offset - headerEnd) / entryBytes * entryBytes;
        if (entries < used) out.missingPaletteBytes = (used - uint32_t(entries)) * entryBytes;
    }
    else if (offset != headerEnd)
        return false;
    if (!ImageSizeSane(w, h)) return false;
    out.width = int32_t(w);
    out.height = int32_t(h);
    out.channels = (bpp == 24 && m.a == kBmpStdAlpha) ? 3 : m.a ? 4 : 3;
    // The last row's padding may be missing.
    uint64_t stride = (rowBytes + 3) & ~uint64_t(3);
    out.leastBytes = offset + stride * uint64_t(h - 1) + rowBytes;
    return true;
}

// --- GIF: the first image; the file must reach its first image descriptor.
constexpr unsigned kGifImage = 0x2C, kGifExtension = 0x21, kGifControl = 0xF9;
constexpr unsigned kGifControlBytes = 4, kGifMaxCodeSize = 12;
constexpr unsigned kGifColourTable = 0x80, kGifTableSize = 7;
// A code stands for at most 4096 pixels, and takes at least a byte's worth of bits once the
// table has grown that long.
constexpr uint64_t kGifPixelsPerByte = 4096;

bool ReadGif(Reader& r, StbHeader& out)
{
    r.Skip(6);
    int64_t w = r.Le16(), h = r.Le16();
    unsigned flags = r.U8();
    r.Skip(2);
    if (flags & kGifColourTable) r.Skip(3u * (2u << (flags & kGifTableSize)));
    while (!r.over)
    {
        unsigned tag = r.U8();
        if (tag == kGifExtension)
        {
            unsigned label = r.U8(), len = r.U8();
            if (label == kGifControl && len != kGifControlBytes) return false;
            for (; len != 0 && !r.over; len = r.U8()) r.Skip(len);
            continue;
        }
        if (tag != kGifImage) return false;
        int64_t x = r.Le16(), y = r.Le16(), fw = r.Le16(), fh = r.Le16();
        unsigned local = r.U8();
        if (x + fw > w || y + fh > h) return false;
        if (local & kGifColourTable)
            r.Skip(3u * (2u << (local & kGifTableSize)));
        else if (!(flags & kGifColourTable))
            return false;
        if (r.U8() > kGifMaxCodeSize || r.over || !ImageSizeSane(w, h)) return false;
        out.width = int32_t(w);
        out.height = int32_t(h);
        out.channels = 4;
        out.leastBytes = r.at + CeilDiv(uint64_t(w) * uint64_t(h), kGifPixelsPerByte);
        return true;
    }
    return false;
}

// --- PSD: RGB, 8 or 16 bits, raw or PackBits.
constexpr uint32_t kPsdMagic = 0x38425053;
constexpr unsigned kPsdMaxChannels = 16, kPsdRgb = 3, kPsdRaw = 0, kPsdPackBits = 1;
// stb_image reads at most four channels; a PackBits run repeats a byte at most 128 times in two.
constexpr unsigned kPsdReadChannels = 4;
constexpr uint64_t kPackBitsRun = 128;

bool ReadPsd(Reader& r, StbHeader& out)
{
    if (r.Be32() != kPsdMagic || r.Be16() != 1) return false;
    r.Skip(6);
    unsigned channels = r.Be16();
    int64_t h = int32_t(r.Be32()), w = int32_t(r.Be32());
    unsigned depth = r.Be16();
    if (channels > kPsdMaxChannels || (depth != 8 && depth != 16) || r.Be16() != kPsdRgb) return false;
    for (int section = 0; section < 3; section++)  // mode data, image resources, layers
    {
        uint32_t len = r.Be32();
        if (len > uint32_t(INT_MAX)) return false;
        r.Skip(len);
    }
    unsigned compression = r.Be16();
    if (r.over || compression > kPsdPackBits || !ImageSizeSane(w, h)) return false;
    uint64_t pixels = uint64_t(w) * uint64_t(h), read = std::min(channels, kPsdReadChannels);
    out.width = int32_t(w);
    out.height = int32_t(h);
    out.channels = 4;
    out.bytesPerChannel = depth / 8;
    if (compression == kPsdRaw)
        out.leastBytes = r.at + read * pixels * (depth / 8);
    else  // the table of row lengths, then each channel's runs
        out.leastBytes = r.at + uint64_t(h) * channels * 2 + read * 2 * CeilDiv(pixels, kPackBitsRun);
    return true;
}

// --- PIC (Softimage): a chain of channel packets, each row stored packet by packet.
constexpr unsigned kPicMaxPackets = 10, kPicBits = 8;
constexpr unsigned kPicRaw = 0, kPicRle = 1, kPicMixed = 2, kPicAlpha = 0x10, kPicChannels = 0xF0;
constexpr size_t kPicHeader = 104;
// The longest run: a count byte, for the mixed kind followed by a 16-bit count.
constexpr uint64_t kPicRleRun = 255, kPicMixedRun = 65535;

bool ReadPic(Reader& r, StbHeader& out)
{
    r.Skip(92);
    int64_t w = r.Be16(), h = r.Be16();
    r.Skip(kPicHeader - r.at);
    if (!ImageSizeSane(w, h)) return false;
    uint64_t rowBytes = 0;
    unsigned all = 0, packets = 0, chained;
    do
    {
        if (packets++ == kPicMaxPackets) return false;
        chained = r.U8();
        unsigned size = r.U8(), type = r.U8(), channel = r.U8();
        uint64_t n = uint64_t(BitCount(channel & kPicChannels));
        all |= channel;
        // A packet of no channel holds no data: its rows would cost nothing.
        if (r.AtEnd() || size != kPicBits || n == 0) return false;
        switch (type)
        {
            case kPicRaw:
                rowBytes += uint64_t(w) * n;
                break;
            case kPicRle:
                rowBytes += CeilDiv(uint64_t(w), kPicRleRun) * (1 + n);
                break;
            case kPicMixed:
                rowBytes += CeilDiv(uint64_t(w), kPicMixedRun) * (3 + n);
                break;
            default:
                return false;
        }
    } while (chained);
    if (r.over) return false;
    out.width = int32_t(w);
    out.height = int32_t(h);
    out.channels = all & kPicAlpha ? 4 : 3;
    out.leastBytes = r.at + rowBytes * uint64_t(h);
    return true;
}

// --- PNM: binary greymaps (P5) and pixmaps (P6), 8 or 16 bits; comments allowed.
constexpr int64_t kPnmMaxValue = 65535, kPnm8BitMax = 255;

bool PnmSpace(unsigned c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void PnmSkipSpace(Reader& r, unsigned& c)
{
    for (;;)
    {
        while (!r.AtEnd() && PnmSpace(c)) c = r.U8();
        if (r.AtEnd() || c != '#') return;
        while (!r.AtEnd() && c != '\n' && c != '\r') c = r.U8();
    }
}

int64_t PnmInteger(Reader& r, unsigned& c)
{
    int64_t v = 0;
    while (!r.AtEnd() && c >= '0' && c <= '9')
    {
        v = std::min<int64_t>(v * 10 + (c - '0'), INT_MAX);
        c = r.U8();
    }
    return v;
}

bool ReadPnm(Reader& r, StbHeader& out)
{
    r.U8();
    int channels = r.U8() == '6' ? 3 : 1;
    unsigned c = r.U8();
    PnmSkipSpace(r, c);
    int64_t w = PnmInteger(r, c);
    PnmSkipSpace(r, c);
    int64_t h = PnmInteger(r, c);
    PnmSkipSpace(r, c);
    int64_t maxValue = PnmInteger(r, c);
    if (r.over || maxValue > kPnmMaxValue || !ImageSizeSane(w, h)) return false;
    out.width = int32_t(w);
    out.height = int32_t(h);
    out.channels = channels;
    out.decodeChannels = channels;
    out.bytesPerChannel = maxValue > kPnm8BitMax ? 2 : 1;
    out.leastBytes = r.at + uint64_t(w) * uint64_t(h) * uint64_t(channels) * uint64_t(out.bytesPerChannel);
    return true;
}

// --- HDR (Radiance): flat RGBE pixels, or run-length rows for widths 8 to 32767.
constexpr size_t kHdrLine = 1024;
constexpr int64_t kHdrRleMinWidth = 8, kHdrRleEndWidth = 32768;
// A run-length row: its 4-byte start, then per channel runs of at most 127 in 2 bytes.
constexpr uint64_t kHdrRun = 127;

void HdrLine(Reader& r, char (&line)[kHdrLine])
{
    size_t len = 0;
    char c = char(r.U8());
    while (!r.AtEnd() && c != '\n')
    {
        line[len++] = c;
        if (len == kHdrLine - 1)
        {
            while (!r.AtEnd() && r.U8() != '\n')
            {
            }
            break;
        }
        c = char(r.U8());
    }
    line[len] = 0;
}

bool ReadHdr(Reader& r, StbHeader& out)
{
    char line[kHdrLine];
    HdrLine(r, line);
    bool valid = false;
    for (HdrLine(r, line); line[0] && !r.over; HdrLine(r, line))
        valid |= strcmp(line, "FORMAT=32-bit_rle_rgbe") == 0;
    HdrLine(r, line);
    if (!valid || r.over || strncmp(line, "-Y ", 3) != 0) return false;
    char* at = line + 3;
    int64_t h = strtol(at, &at, 10);
    while (*at == ' ') at++;
    if (strncmp(at, "+X ", 3) != 0) return false;
    int64_t w = strtol(at + 3, nullptr, 10);
    if (!ImageSizeSane(w, h)) return false;
    out.width = int32_t(w);
    out.height = int32_t(h);
    out.channels = 3;
    out.bytesPerChannel = 4;  // decoded to floats first
    uint64_t row = w < kHdrRleMinWidth || w >= kHdrRleEndWidth ? uint64_t(w) * 4
                                                               : 4 + 4 * 2 * CeilDiv(uint64_t(w), kHdrRun);
    out.leastBytes = r.at + row * uint64_t(h);
    return true;
}

// --- TGA: true-colour, grey and colour-mapped, raw or run-length.
constexpr unsigned kTgaMapped = 1, kTgaRgb = 2, kTgaGrey = 3, kTgaRle = 8;
constexpr size_t kTgaHeader = 18;
constexpr uint64_t kTgaRun = 128;

// stb_image's channels for a pixel or palette entry of that many bits; 0 when it takes none.
int TgaChannels(unsigned bits, bool grey)
{
    switch (bits)
    {
        case 8:
            return 1;
        case 16:
            return grey ? 2 : 3;
        case 15:
            return 3;
        case 24:
        case 32:
            return int(bits / 8);
        default:
            return 0;
    }
}

bool ReadTga(Reader& r, StbHeader& out)
{
    unsigned idBytes = r.U8(), mapped = r.U8(), type = r.U8();
    unsigned paletteStart = r.Le16(), paletteLen = r.Le16(), paletteBits = r.U8();
    r.Skip(4);
    int64_t w = r.Le16(), h = r.Le16();
    unsigned bits = r.U8();
    if (r.over || mapped > 1) return false;
    unsigned base = type & ~kTgaRle;
    int channels;
    uint64_t palette = 0;
    if (mapped)
    {
        if (base != kTgaMapped || (bits != 8 && bits != 16) || paletteLen == 0) return false;
        channels = TgaChannels(paletteBits, false);
        palette = uint64_t(paletteStart) + uint64_t(paletteLen) * ((paletteBits + 7) / 8);
    }
    else
    {
        if (base != kTgaRgb && base != kTgaGrey) return false;
        channels = TgaChannels(bits, base == kTgaGrey);
    }
    if (channels == 0 || TgaChannels(bits, false) == 0 || !ImageSizeSane(w, h)) return false;
    uint64_t pixels = uint64_t(w) * uint64_t(h), pixelBytes = (bits + 7) / 8;
    uint64_t data = kTgaHeader + idBytes + palette;
    out.width = int32_t(w);
    out.height = int32_t(h);
    out.channels = channels;
    out.leastBytes =
        type & kTgaRle ? data + CeilDiv(pixels, kTgaRun) * (1 + pixelBytes) : data + pixels * pixelBytes;
    return true;
}

const unsigned char kPicMagic[4] = {0x53, 0x80, 0xF6, 0x34};
// The longest signature: PIC's, whose second part ends at byte 92.
constexpr size_t kSignatureBytes = 92;

bool Starts(const unsigned char* p, size_t n, const char* s, size_t len)
{
    return n >= len && memcmp(p, s, len) == 0;
}

// Told apart in the order stb_image tries them, TGA last as it has no signature.
bool ReadFormat(Reader& r, const unsigned char* head, size_t n, StbHeader& out)
{
    out = StbHeader();
    bool ok;
    if (Starts(head, n, "BM", 2))
        ok = ReadBmp(r, out);
    else if (Starts(head, n, "GIF87a", 6) || Starts(head, n, "GIF89a", 6))
        ok = ReadGif(r, out);
    else if (Starts(head, n, "8BPS", 4))
        ok = ReadPsd(r, out);
    else if (Starts(head, n, (const char*)kPicMagic, 4) && n >= kSignatureBytes &&
             memcmp(head + 88, "PICT", 4) == 0)
        ok = ReadPic(r, out);
    else if (Starts(head, n, "P5", 2) || Starts(head, n, "P6", 2))
        ok = ReadPnm(r, out);
    else if (Starts(head, n, "#?RADIANCE\n", 11) || Starts(head, n, "#?RGBE\n", 7))
        ok = ReadHdr(r, out);
    else
        ok = ReadTga(r, out);
    return ok && !r.over;
}

}  // namespace

bool ReadStbHeader(const unsigned char* data, size_t size, StbHeader& out)
{
    Reader r{data, nullptr, size};
    return ReadFormat(r, data, size, out);
}

bool ReadStbHeader(FILE* f, uint64_t fileSize, StbHeader& out)
{
    unsigned char head[kSignatureBytes];
    if (fseek(f, 0, SEEK_SET) != 0) return false;
    size_t n = fread(head, 1, sizeof head, f);
    Reader r{nullptr, f, fileSize};
    return fseek(f, 0, SEEK_SET) == 0 && ReadFormat(r, head, n, out);
}

}  // namespace AppCore
