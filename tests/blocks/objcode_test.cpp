// Object codes: three-part, image and file codes read and written.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "blocks/ObjectCodes.h"

using Blocks::FileCodeData;
using Blocks::ImageCodeData;

namespace
{

// A one-character string holding the separator, so the tests can splice it into codes with +.
const std::string S(1, Blocks::ObjCodeSeparator);

// Write returns the whole buffer even when writing is refused. The test can then check whether any
// byte changed.
std::string Write(const ImageCodeData& d, bool* ok = nullptr)
{
    // The buffer holds the fixed header, the path and one trailing separator. It is filled with
    // '#' so that bytes left untouched stay visible.
    std::string out(Blocks::ImageCodeHeaderSize + d.path.size() + 1, '#');
    // Because of &&, WritePath runs only after WriteMetadata has accepted every header field.
    bool written = d.WriteMetadata(out.data()) && d.WritePath(out.data());
    if (ok) *ok = written;
    return out;
}

ImageCodeData Image(int id, float x0, float y0, float x1, float y1, int w, int h, std::string path)
{
    ImageCodeData d;
    d.id = id;
    d.x0 = x0, d.y0 = y0, d.x1 = x1, d.y1 = y1;
    d.width = w, d.height = h;
    d.path = std::move(path);
    return d;
}

}  // namespace

TEST(ObjCode, ThreePartsRoundTrip)
{
    struct Case
    {
        std::string a, b, c;
    } cases[] = {{"x", "y", "z"}, {"", "", ""}, {"mesh.obj", "", "thumb" + S + "more" + S}, {"a b", "c", ""}};
    for (const Case& k : cases)
    {
        std::string a, b, c;
        Blocks::ParseObjCode(Blocks::MakeObjCode(k.a, k.b, k.c), a, b, c);
        EXPECT_EQ(a, k.a);
        EXPECT_EQ(b, k.b);
        EXPECT_EQ(c, k.c);
    }
}

TEST(ObjCode, ThreePartsThatWouldNotReadBackAreRefused)
{
    // A separator in the first or second part, or a NUL in the third, would parse back
    // differently. MakeObjCode returns an empty string for these instead of a code.
    EXPECT_EQ(Blocks::MakeObjCode("a" + S, "b", "c"), "");
    EXPECT_EQ(Blocks::MakeObjCode("a", S, "c"), "");
    EXPECT_EQ(Blocks::MakeObjCode("a", "b", std::string("c\0d", 3)), "");
}

TEST(ObjCode, ParsingSplitsAtTheFirstTwoSeparatorsAndStopsAtNul)
{
    // The outputs start as "?" so that each call is seen to overwrite all three, even parts the
    // input lacks.
    std::string a = "?", b = "?", c = "?";
    Blocks::ParseObjCode("plain", a, b, c);
    EXPECT_EQ(a, "plain");
    EXPECT_EQ(b + c, "");
    Blocks::ParseObjCode("one" + S + "two", a, b, c);
    EXPECT_EQ(a, "one");
    EXPECT_EQ(b, "two");
    EXPECT_EQ(c, "");
    // The NUL ends the input before the separator, so "y" never reaches b.
    Blocks::ParseObjCode(std::string("x\0", 2) + S + "y", a, b, c);
    EXPECT_EQ(a, "x");
    EXPECT_EQ(b, "");
    Blocks::ParseObjCode("", a, b, c);
    EXPECT_EQ(a + b + c, "");
}

TEST(ImageCode, WrittenHeaderHasFixedFieldsAndReadsBack)
{
    bool ok = false;
    std::string code = Write(Image(7, 0, 0, 64, 32, 64, 32, "img/a.png"), &ok);
    ASSERT_TRUE(ok);
    // Every numeric field is six characters wide: ids and sizes are zero-padded, and floats keep
    // as many decimals as fit (64 becomes "64.000", 0 becomes "0.0000"). Each field, the path
    // included, ends in a separator.
    EXPECT_EQ(code, "000007" + S + "0.0000" + S + "0.0000" + S + "64.000" + S + "32.000" + S + "000064" + S +
                        "000032" + S + "img/a.png" + S);
    ImageCodeData d;
    d.Set(code);
    EXPECT_EQ(d.id, 7);
    EXPECT_EQ(d.x1, 64.0f);
    EXPECT_EQ(d.y1, 32.0f);
    EXPECT_EQ(d.width, 64);
    EXPECT_EQ(d.height, 32);
    EXPECT_EQ(d.path, "img/a.png");
    EXPECT_TRUE(d.Drawable());

    // These two parsers hand back the raw field text, padding and all, rather than converted
    // numbers.
    std::string path, id, x0, y0, x1, y1, w, h;
    Blocks::ParseImgCodeForPath(code, path);
    EXPECT_EQ(path, "img/a.png");
    Blocks::ParseImgCodeForSprite(code, id, x0, y0, x1, y1, w, h);
    EXPECT_EQ(id + "," + x0 + "," + y0 + "," + x1 + "," + y1 + "," + w + "," + h,
              "000007,0.0000,0.0000,64.000,32.000,000064,000032");
}

// Worked widths: 12.3456 becomes "12.345" and reads back as 12.345; 123456.7 keeps only "123456";
// 1234567 needs seven integer digits; -123456 needs seven characters with its sign. The last two
// do not fit a six-character field and are refused.
TEST(ImageCode, RoundTripTable)
{
    // inf is used both as a coordinate that cannot be written and as the direction nextafter steps
    // in from 1e27f.
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        ImageCodeData in;
        bool fits;
        float x0Back;  // what x0 reads back as, when it fits
    } cases[] = {
        {Image(0, 0.25f, 0, 1, 1, 1, 1, "a"), true, 0.25f},
        {Image(999999, 12.3456f, 0, 1, 1, 999999, 999999, ""), true, 12.345f},  // decimals may go
        {Image(1, -1.5f, 0, 1, 1, 1, 1, "p"), true, -1.5f},
        {Image(1, 123456.7f, 0, 1e6f - 1, 1, 1, 1, "p"), true, 123456.0f},
        {Image(-1, 0, 0, 1, 1, 1, 1, "p"), false, 0},  // an unset id has no written form
        {Image(1000000, 0, 0, 1, 1, 1, 1, "p"), false, 0},
        {Image(1, 0, 0, 1, 1, -2, 1, "p"), false, 0},
        {Image(1, 0, 0, 1, 1, 1, 1234567, "p"), false, 0},
        {Image(1, 1234567.0f, 0, 1, 1, 1, 1, "p"), false, 0},  // integer digits would be cut
        {Image(1, -123456.0f, 0, 1, 1, 1, 1, "p"), false, 0},
        {Image(1, 1e27f, 0, 1, 1, 1, 1, "p"), false, 0},  // the float just below 1e27: 27 integer digits
        // From 1e27 on the number text takes an exponent ("1.0000e+27").
        {Image(1, std::nextafter(1e27f, inf), 0, 1, 1, 1, 1, "p"), false, 0},
        {Image(1, 0, -1e30f, 1, 1, 1, 1, "p"), false, 0},
        {Image(1, 0, 0, 3.4e38f, 1, 1, 1, "p"), false, 0},
        {Image(1, 0, 0, 1, std::numeric_limits<float>::max(), 1, 1, "p"), false, 0},
        {Image(1, 0, 0, inf, 1, 1, 1, "p"), false, 0},
        {Image(1, 0, std::nanf(""), 1, 1, 1, 1, "p"), false, 0},
        {Image(1, 0, 0, 1, 1, 1, 1, "a" + S + "b"), false, 0},
        {Image(1, 0, 0, 1, 1, 1, 1, std::string("a\0b", 3)), false, 0},
    };
    for (const Case& k : cases)
    {
        // Cases differ mostly in id and x0, so a failure is labelled by both.
        SCOPED_TRACE(k.in.id);
        SCOPED_TRACE(k.in.x0);
        bool ok = false;
        std::string code = Write(k.in, &ok);
        EXPECT_EQ(ok, k.fits);
        if (!ok)
        {
            // Nothing of the refused code is written.
            EXPECT_EQ(code.substr(Blocks::ImageCodeHeaderSize), std::string(k.in.path.size() + 1, '#'));
            continue;
        }
        EXPECT_EQ(code.size(), Blocks::ImageCodeHeaderSize + k.in.path.size() + 1);
        ImageCodeData back;
        back.Set(code);
        EXPECT_EQ(back.id, k.in.id);
        // The value read back is the truncated text, so it is compared within float tolerance, not
        // exactly.
        EXPECT_FLOAT_EQ(back.x0, k.x0Back);
        EXPECT_EQ(back.width, k.in.width);
        EXPECT_EQ(back.height, k.in.height);
        EXPECT_EQ(back.path, k.in.path);
    }
}

// Set converts a field only when a separator ends it. So "12" alone leaves id at -1, while "12"+S
// gives 12.
TEST(ImageCode, ReaderAcceptsAnyFieldWidthAndConvertsOnlyEndedTokens)
{
    ImageCodeData d;
    d.Set("12");
    EXPECT_EQ(d.id, -1);
    d.Set("12" + S);
    EXPECT_EQ(d.id, 12);
    // Fields may be any width and "1e1" parses as 10. The text "x" gives 0. The final path needs
    // no trailing separator.
    d.Set("3" + S + "1e1" + S + "x" + S + "20.5" + S + "7" + S + "640" + S + "480" + S + "p.png");
    EXPECT_EQ(d.id, 3);
    EXPECT_EQ(d.x0, 10.0f);
    EXPECT_EQ(d.y0, 0.0f);  // not a number
    EXPECT_EQ(d.x1, 20.5f);
    EXPECT_EQ(d.width, 640);
    EXPECT_EQ(d.height, 480);
    EXPECT_EQ(d.path, "p.png");
    EXPECT_TRUE(d.Drawable());
    // x0 and x1 are both 5, so the rectangle has no width.
    d.Set("3" + S + "5" + S + "0" + S + "5" + S + "7" + S + "640" + S + "480" + S + "p.png");
    EXPECT_FALSE(d.Drawable());  // an empty rectangle
    // An empty code resets the fields to their defaults: id -1 and an empty path.
    d.Set("");
    EXPECT_EQ(d.id, -1);
    EXPECT_EQ(d.path, "");
}

TEST(FileCode, PathsTurnBackslashesAndTagsAreRead)
{
    FileCodeData d;
    // Segments are split at '|'. The leading one is the file path and "P:" gives the preview path;
    // backslashes become slashes in both.
    d.Set("C:\\data\\x.csv|P:C:\\prev\\x.png");
    EXPECT_EQ(d.path, "C:/data/x.csv");
    EXPECT_EQ(d.previewPath, "C:/prev/x.png");
    EXPECT_EQ(d.thumbId, -1);
    EXPECT_FALSE(d.HasThumb());

    // The "T:" segment has no inner separators: six-character fields run together. The unknown
    // "Q:" segment is skipped, and repeated "P:" segments join into "ab".
    d.Set(
        "f.bin|Q:skip|T:000004"
        "0.0000"
        "0.0000"
        "10.000"
        "5.0000"
        "000010"
        "000005|P:a|P:b");
    EXPECT_EQ(d.path, "f.bin");
    EXPECT_EQ(d.thumbId, 4);
    EXPECT_EQ(d.x1, 10.0f);
    EXPECT_EQ(d.y1, 5.0f);
    EXPECT_EQ(d.width, 10);
    EXPECT_EQ(d.height, 5);
    EXPECT_EQ(d.previewPath, "ab");
    EXPECT_TRUE(d.HasThumb());

    d.Set("");
    EXPECT_EQ(d.path + d.previewPath, "");
    EXPECT_EQ(d.thumbId, -1);
}

TEST(FileCode, ShortThumbSegmentLeavesTheRestAtZero)
{
    FileCodeData d;
    // The thumb segment ends after the id and one float, before the width and height fields.
    std::string code = "f|T:000009001.5000|P:p.png";
    // Offset 1 skips "f", so thumb starts at "|T:".
    const char* thumb = code.c_str() + 1;
    // SetThumb returns a pointer to the '|' that ended the segment. Fields it did not reach stay
    // 0.
    const char* after = d.SetThumb(thumb);
    EXPECT_EQ(*after, '|');
    EXPECT_EQ(d.thumbId, 9);
    EXPECT_EQ(d.x0, 1.5f);
    EXPECT_EQ(d.width, 0);
    // Text that does not start with "|T:" is left alone, and the same pointer comes back.
    EXPECT_EQ(d.SetThumb(after), after);  // not a "|T:"
    d.Set(code);
    EXPECT_EQ(d.thumbId, 9);
    EXPECT_EQ(d.previewPath, "p.png");
    d.Set("f|T:00x");
    // A "T:" segment is present but its id is cut short, so thumbId reads 0, not the -1 default.
    EXPECT_EQ(d.thumbId, 0);
}
