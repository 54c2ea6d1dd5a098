#pragma once
// Object codes: texts in table cells that describe an image, a file or a 3-D object instead of
// a plain value. Image and three-part codes separate their fields with 0x13; file codes use '|'
// and two-letter tags. Reading stops at the first NUL or the end of the text.
#include <string>

namespace Blocks
{

inline constexpr char ObjCodeSeparator = 0x13;
// The image header: seven 6-character fields, each followed by the separator.
inline constexpr int ImageCodeFieldWidth = 6;
inline constexpr int ImageCodeHeaderSize = 49;

struct ImageCodeData
{
    int id = -1;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width = 0, height = 0;
    std::string path;

    void Set(const std::string& code);
    // Both write nothing and return false when a value does not fit its field: a negative or
    // 7-digit int, a float whose sign and integer digits need more than 6 characters, a float
    // that is not finite, or a path holding a separator or a NUL.
    bool WriteMetadata(char* out) const;
    bool WritePath(char* out) const;  // at out[49]: the path and a closing separator
    void Clear();
    // Whether the sheet draws it: a set id, a size and a non-empty rectangle.
    bool Drawable() const { return id >= 0 && width > 0 && height > 0 && x1 > x0 && y1 > y0; }
};

struct FileCodeData
{
    std::string path;
    std::string previewPath;
    int thumbId = -1;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width = 0, height = 0;

    void Set(const std::string& code);
    const char* SetThumb(const char* p);
    const char* SetPreviewPath(const char* p);
    void Clear();
    bool HasThumb() const { return thumbId >= 0 && width > 0 && height > 0 && x1 > x0 && y1 > y0; }
};

void ParseObjCode(const std::string& code, std::string& first, std::string& second, std::string& third);
// Empty when a part would not read back: a separator in the first two parts, or a NUL anywhere.
std::string MakeObjCode(const std::string& first, const std::string& second, const std::string& third);
void ParseImgCodeForSprite(const std::string& code, std::string& id, std::string& x0, std::string& y0,
                           std::string& x1, std::string& y1, std::string& width, std::string& height);
void ParseImgCodeForPath(const std::string& code, std::string& path);

}  // namespace Blocks
