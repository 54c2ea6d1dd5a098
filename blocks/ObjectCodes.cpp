/*
 * Reads and writes three kinds of object code, each reader first cutting the text at its first
 * NUL. Image codes are split by SplitImageCode and parsed into ImageCodeData, or written back as a
 * 49-byte header of seven zero-padded 6-character fields followed by a separator-ended path. File
 * codes are scanned by hand for a leading path and "|T:" and "|P:" segments. Three-part codes
 * split on their first two separators.
 */
#include "blocks/ObjectCodes.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "foundation/Conversion.h"
#include "foundation/MathLib.h"

namespace Blocks
{

namespace
{

constexpr int kImageFields = 7;           // id, x0, y0, x1, y1, width, height; the path follows
// 3 + 7 x 6 = 45; thumbnail fields have no separators between them.
constexpr size_t kThumbSegmentSize = 45;  // "|T:" and seven 6-character fields

std::string_view UpToNul(const std::string& code) { return std::string_view(code.c_str()); }

void ReadInt(std::string_view text, int& out) { MLib::MConvertCharsToINT(&out, text.data(), text.size()); }

void ReadFloat(std::string_view text, float& out)
{
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // A failed or empty parse leaves out unchanged, so a bad field keeps its Clear value.
    if (ec == std::errc() && end != text.data()) out = v;
}

// Fields of an image code: field k is the text between the k-th and (k+1)-th separator; the
// last field found may be unended. `separators` counts the separators that ended a field.
struct ImageCodeFields
{
    std::string_view field[kImageFields + 1];
    int separators = 0;
};

// Stops at the eighth separator, so the path (field 7) ends there and any later text is ignored.
// Example: "4", sep, "2.5" gives separators 1, field[0] "4", and field[1] "2.5" unended.
ImageCodeFields SplitImageCode(std::string_view code)
{
    ImageCodeFields out;
    size_t start = 0;
    for (size_t i = 0; i < code.size() && out.separators <= kImageFields; i++)
    {
        if (code[i] != ObjCodeSeparator) continue;
        out.field[out.separators++] = code.substr(start, i - start);
        start = i + 1;
    }
    if (out.separators <= kImageFields) out.field[out.separators] = code.substr(start);
    return out;
}

bool IntField(int value, std::string& text)
{
    // Example: 42 becomes "000042"; the range is what six digits can hold.
    if (value < 0 || value > 999999) return false;
    text = SLib::STR_PadZeros(SLib::STR_FromNum(int32_t(value)), ImageCodeFieldWidth);
    return true;
}

// Four decimals cut to six characters: decimals may go, the sign and integer digits may not.
bool FloatField(float value, std::string& text)
{
    if (!std::isfinite(value)) return false;
    text = SLib::STR_FromNum(value, 4);
    // From 1e27 on the text takes an exponent; its mantissa alone would read back as another value.
    size_t point = text.find('.');
    if (point == std::string::npos || point > size_t(ImageCodeFieldWidth) ||
        text.find('e') != std::string::npos)
        return false;
    text.resize(ImageCodeFieldWidth, '0');
    return true;
}

void AppendSlashed(std::string& out, std::string_view text)
{
    for (char c : text) out += c == '\\' ? '/' : c;
}

}  // namespace

void ImageCodeData::Clear()
{
    id = -1;
    x0 = y0 = x1 = y1 = 0;
    width = height = 0;
    path.clear();
}

void ImageCodeData::Set(const std::string& code)
{
    Clear();
    ImageCodeFields f = SplitImageCode(UpToNul(code));
    float* floats[4] = {&x0, &y0, &x1, &y1};
    // Only fields ended by a separator are read; a trailing unended field is ignored, and missing
    // fields keep their Clear values.
    for (int k = 0; k < f.separators && k < kImageFields; k++)
    {
        if (k == 0)
            ReadInt(f.field[k], id);
        else if (k <= 4)
            ReadFloat(f.field[k], *floats[k - 1]);
        else
            ReadInt(f.field[k], k == 5 ? width : height);
    }
    // The path needs all seven header separators and may itself be unended.
    if (f.separators >= kImageFields) path = f.field[kImageFields];
}

bool ImageCodeData::WriteMetadata(char* out) const
{
    std::string text[kImageFields];
    // All seven fields are validated before any byte is written, so out is untouched on failure.
    if (!IntField(id, text[0]) || !FloatField(x0, text[1]) || !FloatField(y0, text[2]) ||
        !FloatField(x1, text[3]) || !FloatField(y1, text[4]) || !IntField(width, text[5]) ||
        !IntField(height, text[6]))
        return false;
    for (int k = 0; k < kImageFields; k++)
    {
        // Field k occupies out[k*7..k*7+5] with its separator at k*7+6, filling out[0..48]; the
        // caller must supply these 49 bytes.
        memcpy(out + k * (ImageCodeFieldWidth + 1), text[k].data(), ImageCodeFieldWidth);
        out[k * (ImageCodeFieldWidth + 1) + ImageCodeFieldWidth] = ObjCodeSeparator;
    }
    return true;
}

bool ImageCodeData::WritePath(char* out) const
{
    // A separator in the path would split it on reading, and a NUL would end the code early. On
    // success, path.size()+1 bytes are written from out[49], with no NUL.
    if (path.find(ObjCodeSeparator) != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    memcpy(out + ImageCodeHeaderSize, path.data(), path.size());
    out[ImageCodeHeaderSize + path.size()] = ObjCodeSeparator;
    return true;
}

void FileCodeData::Clear()
{
    path.clear();
    previewPath.clear();
    thumbId = -1;
    x0 = y0 = x1 = y1 = 0;
    width = height = 0;
}

void FileCodeData::Set(const std::string& code)
{
    Clear();
    const char* p = code.c_str();
    const char* bar = p + strcspn(p, "|");
    // The path is everything before the first '|', with backslashes turned into slashes.
    AppendSlashed(path, std::string_view(p, size_t(bar - p)));
    p = bar;
    // Each tag handler returns a pointer past its "|X:", so every pass advances. Other characters
    // are skipped one at a time, and a later "|T:" overwrites an earlier one.
    while (*p)
    {
        if (p[0] != '|')
            p++;
        else if (p[1] == 'T' && p[2] == ':')
            p = SetThumb(p);
        else if (p[1] == 'P' && p[2] == ':')
            p = SetPreviewPath(p);
        else
            p++;
    }
}

const char* FileCodeData::SetThumb(const char* p)
{
    if (strncmp(p, "|T:", 3) != 0) return p;
    thumbId = 0;
    x0 = y0 = x1 = y1 = 0;
    width = height = 0;
    float* floats[4] = {&x0, &y0, &x1, &y1};
    const char* q = p + 3;
    for (int k = 0; k < kImageFields; k++, q += ImageCodeFieldWidth)
    {
        for (int j = 0; j < ImageCodeFieldWidth; j++)
            if (q[j] == '\0' || q[j] == '|') return q + j;
        std::string_view field(q, ImageCodeFieldWidth);
        if (k == 0)
            ReadInt(field, thumbId);
        else if (k <= 4)
            ReadFloat(field, *floats[k - 1]);
        else
            ReadInt(field, k == 5 ? width : height);
    }
    return p + kThumbSegmentSize;
}

const char* FileCodeData::SetPreviewPath(const char* p)
{
    if (strncmp(p, "|P:", 3) != 0) return p;
    const char* start = p + 3;
    const char* end = start + strcspn(start, "|");
    AppendSlashed(previewPath, std::string_view(start, size_t(end - start)));
    return end;
}

void ParseObjCode(const std::string& code, std::string& first, std::string& second, std::string& third)
{
    first.clear();
    second.clear();
    third.clear();
    std::string* part[3] = {&first, &second, &third};
    int seen = 0;
    // After two separators every further one stays in third: "a" sep "b" sep "c" sep "d" gives
    // "a", "b" and "c" sep "d". Text with no separator goes entirely into first.
    for (char c : UpToNul(code))
    {
        if (c == ObjCodeSeparator && seen < 2)
            seen++;
        else
            *part[seen] += c;
    }
}

std::string MakeObjCode(const std::string& first, const std::string& second, const std::string& third)
{
    if (first.find(ObjCodeSeparator) != std::string::npos ||
        second.find(ObjCodeSeparator) != std::string::npos)
        return {};
    // third may hold separators because ParseObjCode keeps them there.
    for (const std::string* s : {&first, &second, &third})
        if (s->find('\0') != std::string::npos) return {};
    return first + ObjCodeSeparator + second + ObjCodeSeparator + third;
}

void ParseImgCodeForSprite(const std::string& code, std::string& id, std::string& x0, std::string& y0,
                           std::string& x1, std::string& y1, std::string& width, std::string& height)
{
    std::string* out[kImageFields] = {&id, &x0, &y0, &x1, &y1, &width, &height};
    ImageCodeFields f = SplitImageCode(UpToNul(code));
    for (int k = 0; k < kImageFields; k++)
    {
        // Unlike ImageCodeData::Set, this also returns the unended field after the last separator:
        // "5" sep "1.0" gives id "5", x0 "1.0" and the rest empty.
        if (k <= f.separators)
            *out[k] = f.field[k];
        else
            out[k]->clear();
    }
}

void ParseImgCodeForPath(const std::string& code, std::string& path)
{
    ImageCodeFields f = SplitImageCode(UpToNul(code));
    if (f.separators >= kImageFields)
        path = f.field[kImageFields];
    else
        path.clear();
}

}  // namespace Blocks
