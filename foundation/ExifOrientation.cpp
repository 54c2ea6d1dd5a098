/*
 * Reads the orientation value from the EXIF payload of a JPEG APP1 segment. It checks the
 * signature and TIFF header, takes the byte order from the header's first two bytes, follows the
 * offset to the first IFD and scans its 12-byte entries for the orientation tag. Tiff performs
 * each read with bounds checks in the chosen byte order.
 */
#include "foundation/ExifOrientation.h"

#include <cstring>

namespace FLib
{

namespace
{

const unsigned char kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr uint16_t kTiffMagic = 42;
constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr size_t kEntryBytes = 12;

struct Tiff
{
    const unsigned char* p;
    size_t size;
    bool little;

    bool U16(size_t at, uint16_t& v) const
    {
        // Written as size - at < 2 rather than at + 2 > size, so a huge offset read from the file
        // cannot wrap.
        if (at > size || size - at < 2) return false;
        v = little ? uint16_t(p[at] | p[at + 1] << 8) : uint16_t(p[at] << 8 | p[at + 1]);
        return true;
    }
    bool U32(size_t at, uint32_t& v) const
    {
        uint16_t a, b;
        if (!U16(at, a) || !U16(at + 2, b)) return false;
        v = little ? uint32_t(b) << 16 | a : uint32_t(a) << 16 | b;
        return true;
    }
};

}  // namespace

int ExifOrientation(const unsigned char* app1, size_t size)
{
    if (!app1 || size < sizeof kExifHeader || memcmp(app1, kExifHeader, sizeof kExifHeader) != 0) return 1;
    // TIFF offsets count from the TIFF header, so t starts just after the six signature bytes.
    Tiff t{app1 + sizeof kExifHeader, size - sizeof kExifHeader, false};
    if (t.size < 8) return 1;
    if (t.p[0] == 'I' && t.p[1] == 'I')
        t.little = true;
    else if (!(t.p[0] == 'M' && t.p[1] == 'M'))
        return 1;
    uint16_t magic, count;
    uint32_t ifd;
    if (!t.U16(2, magic) || magic != kTiffMagic || !t.U32(4, ifd) || !t.U16(ifd, count)) return 1;
    for (size_t i = 0; i < count; i++)
    {
        size_t entry = size_t(ifd) + 2 + i * kEntryBytes;
        uint16_t tag, type, value;
        uint32_t n;
        if (!t.U16(entry, tag) || !t.U16(entry + 2, type) || !t.U32(entry + 4, n)) return 1;
        if (tag != kTagOrientation) continue;
        // A malformed orientation entry ends the search with 1 instead of trying later entries.
        if (type != kTypeShort || n != 1 || !t.U16(entry + 8, value)) return 1;
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

}  // namespace FLib
