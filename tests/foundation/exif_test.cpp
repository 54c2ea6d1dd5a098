// The camera's orientation read from EXIF bytes of unknown origin.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ExifOrientation.h"

namespace
{

struct Entry
{
    uint16_t tag, type;
    uint32_t count;
    uint16_t value;
};

// Appends the low `bytes` bytes of v in the chosen order; for v = 42 and bytes = 2, little gives
// 2A 00 and big gives 00 2A.
void Put(std::vector<unsigned char>& b, uint32_t v, int bytes, bool little)
{
    for (int i = 0; i < bytes; i++) b.push_back((unsigned char)(v >> (little ? 8 * i : 8 * (bytes - 1 - i))));
}

// "Exif\0\0", a TIFF header and IFD0 at ifdOffset holding the entries.
std::vector<unsigned char> Exif(bool little, const std::vector<Entry>& entries, uint32_t ifdOffset = 8)
{
    std::vector<unsigned char> b = {'E', 'x', 'i', 'f', 0, 0};
    b.push_back(little ? 'I' : 'M');
    b.push_back(little ? 'I' : 'M');
    Put(b, 42, 2, little);
    // TIFF offsets count from the byte-order bytes at index 6, so the default offset 8 puts the
    // entry count at index 14, right after the header; a larger offset is reached through the zero
    // padding that follows.
    Put(b, ifdOffset, 4, little);
    while (b.size() < 6 + size_t(ifdOffset)) b.push_back(0);
    Put(b, uint32_t(entries.size()), 2, little);
    for (const Entry& e : entries)
    {
        Put(b, e.tag, 2, little);
        Put(b, e.type, 2, little);
        Put(b, e.count, 4, little);
        // A SHORT value sits left-justified in the entry's 4-byte value field, which is where a
        // reader finds it in either byte order; the next line zeroes the other two bytes.
        Put(b, e.value, 2, little);
        Put(b, 0, 2, little);
    }
    Put(b, 0, 4, little);  // no next IFD
    return b;
}

struct Case
{
    const char* name;
    std::vector<unsigned char> bytes;
    int expected;
};

// Each case is checked on its whole bytes and then on every shorter prefix, where only the default
// 1 or the case's own value may come back.
TEST(ExifOrientation, TableOfCases)
{
    const Entry width = {0x0100, 3, 1, 640};
    std::vector<Case> cases;
    // All eight valid orientations in both byte orders; the big-endian ones come after a width
    // entry, so the tag must be found past another entry.
    for (int v = 1; v <= 8; v++)
    {
        cases.push_back({"little endian", Exif(true, {{0x0112, 3, 1, uint16_t(v)}}), v});
        cases.push_back({"big endian", Exif(false, {width, {0x0112, 3, 1, uint16_t(v)}}), v});
    }
    // Offset 20 leaves 12 zero bytes between the header and the IFD, and the orientation is the
    // third entry.
    cases.push_back(
        {"after other tags, IFD further on", Exif(true, {width, width, {0x0112, 3, 1, 6}}, 20), 6});
    cases.push_back({"no orientation tag", Exif(true, {width}), 1});
    // A value outside 1..8, a type other than SHORT, or a count other than 1 each falls back to 1.
    cases.push_back({"value 0", Exif(true, {{0x0112, 3, 1, 0}}), 1});
    cases.push_back({"value 9", Exif(false, {{0x0112, 3, 1, 9}}), 1});
    cases.push_back({"wrong type (LONG)", Exif(true, {{0x0112, 4, 1, 6}}), 1});
    cases.push_back({"count 2", Exif(true, {{0x0112, 3, 2, 6}}), 1});
    cases.push_back({"empty", {}, 1});
    cases.push_back({"not EXIF", {'J', 'F', 'I', 'F', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0}, 1});
    std::vector<unsigned char> badOrder = Exif(true, {{0x0112, 3, 1, 6}});
    // Index 6 is the first of the two byte-order bytes.
    badOrder[6] = 'X';
    cases.push_back({"unknown byte order", badOrder, 1});
    std::vector<unsigned char> badMagic = Exif(true, {{0x0112, 3, 1, 6}});
    // Index 8 is the low byte of the little-endian 42.
    badMagic[8] = 43;
    cases.push_back({"bad TIFF magic", badMagic, 1});
    std::vector<unsigned char> farIfd = Exif(true, {{0x0112, 3, 1, 6}});
    // Bytes 10 to 13 hold the little-endian IFD offset, now 0xFFFFFFF0, far beyond the buffer.
    farIfd[10] = 0xF0, farIfd[11] = 0xFF, farIfd[12] = 0xFF, farIfd[13] = 0xFF;
    cases.push_back({"IFD offset past the end", farIfd, 1});
    // In big endian, bytes 14 and 15 are the high and low byte of the entry count.
    std::vector<unsigned char> manyEntries = Exif(false, {{0x0112, 3, 1, 6}});
    manyEntries[14] = 0xFF, manyEntries[15] = 0xFF;  // 65535 entries claimed, the first still read
    cases.push_back({"entry count beyond the bytes, tag first", manyEntries, 6});
    std::vector<unsigned char> manyOthers = Exif(false, {width});
    manyOthers[14] = 0xFF, manyOthers[15] = 0xFF;
    // The only entry that fits is the width, so nothing is found and the default holds.
    cases.push_back({"entry count beyond the bytes", manyOthers, 1});
    for (Case& c : cases)
    {
        EXPECT_EQ(FLib::ExifOrientation(c.bytes.data(), c.bytes.size()), c.expected) << c.name;
        // Every cut of the bytes is read within them (the sanitizer build checks the reads).
        for (size_t n = 0; n < c.bytes.size(); n++)
        {
            std::vector<unsigned char> cut(c.bytes.begin(), c.bytes.begin() + n);
            int v = FLib::ExifOrientation(cut.data(), cut.size());
            EXPECT_TRUE(v == 1 || v == c.expected) << c.name << " cut at " << n;
        }
    }
    std::vector<unsigned char> cut = Exif(true, {{0x0112, 3, 1, 6}});
    // The 7 bytes are the 4-byte next-IFD link, the value field's two zero bytes and the high byte
    // of the value 6, so the entry's value field ends past the data.
    cut.resize(cut.size() - 7);  // the value's own bytes missing
    EXPECT_EQ(FLib::ExifOrientation(cut.data(), cut.size()), 1);
    // A null pointer with a nonzero size still gives the default.
    EXPECT_EQ(FLib::ExifOrientation(nullptr, 100), 1);
}

}  // namespace
