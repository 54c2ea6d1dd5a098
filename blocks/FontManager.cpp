/*
 * Loads eight embedded faces into the Dear ImGui font atlas in a fixed order: two families with
 * four styles each. It then maps family, style and pixel size, or a role name, to atlas indices.
 * An atlas index is the position in the add order, so InitFonts must keep the order that
 * GetFontInd and the fixed role indices assume.
 */
#include "blocks/FontManager.h"

#include "imgui.h"
#include "uilib/UILibContext.h"

// Generated at build time from the installed font files (see blocks/CMakeLists.txt).
#define DPV_FACE(name)                                   \
    extern const unsigned char name##_compressed_data[]; \
    extern const unsigned int name##_compressed_size;
DPV_FACE(OsRegular)
DPV_FACE(OsBold)
DPV_FACE(OsItalic)
DPV_FACE(OsBoldItalic)
DPV_FACE(CodeRegular)
DPV_FACE(CodeBold)
DPV_FACE(CodeItalic)
DPV_FACE(CodeBoldItalic)
#undef DPV_FACE

namespace Blocks
{

const EmbeddedFace* GetEmbeddedFaces()
{
    static const EmbeddedFace faces[8] = {
        {OsRegular_compressed_data, OsRegular_compressed_size},
        {OsBold_compressed_data, OsBold_compressed_size},
        {OsItalic_compressed_data, OsItalic_compressed_size},
        {OsBoldItalic_compressed_data, OsBoldItalic_compressed_size},
        {CodeRegular_compressed_data, CodeRegular_compressed_size},
        {CodeBold_compressed_data, CodeBold_compressed_size},
        {CodeItalic_compressed_data, CodeItalic_compressed_size},
        {CodeBoldItalic_compressed_data, CodeBoldItalic_compressed_size},
    };
    return faces;
}

static void AddFace(int family, int style, float sizePx)
{
    // family must be 0 or 1 and style 0..3; for example, code bold italic is 1*4+3 = 7.
    const EmbeddedFace& face = GetEmbeddedFaces()[family * 4 + style];
    ImGui::GetIO().Fonts->AddFontFromMemoryCompressedTTF(face.data, (int)face.size, sizePx);
}

void InitFonts()
{
    AddFace(0, 0, 17.0f);
    // Two families times eight buckets times four styles adds 64 fonts at indices 1..64, ordered
    // by family, then bucket, then style, as GetFontInd computes.
    for (int family = 0; family < 2; family++)
        for (float size : FontBucketSizes)
            for (int style = 0; style < 4; style++) AddFace(family, style, size);
    AddFace(0, 0, 18.0f);
    AddFace(0, 1, 22.0f);
    AddFace(0, 1, 34.0f);
    AddFace(0, 1, 17.5f);
    // Slots 9..12 are the UI family at bucket 2 (17 px), styles 0..3.
    UILib::UISetDefaultFonts(9, 10, 11, 12);
}

void GetFontIndAndScale(int family, float sizePx, int style, int& index, float& scale)
{
    // The smallest bucket not smaller than the size; above the last, the last is scaled up.
    int bucket = 0;
    while (bucket < 7 && sizePx > FontBucketSizes[bucket]) bucket++;
    index = GetFontInd(family, style, bucket);
    scale = sizePx / FontBucketSizes[bucket];
}

void GetFontIndAndScale(int family, float sizePx, bool bold, bool italic, int& index, float& scale)
{
    int style = bold ? (italic ? 3 : 1) : (italic ? 2 : 0);
    GetFontIndAndScale(family, sizePx, style, index, scale);
}

int GetFontInd(int family, int style, int bucket) { return (family == 1 ? 33 : 1) + 4 * bucket + style; }

// Converts points to pixels at 96/72, so 12 pt becomes 16 px.
float ConvertStandardFontSize(float points) { return points * 1.333333f; }

int GetCodeFont(const std::string& style) { return style == "B" ? 42 : 41; }

int BaseFont() { return 9; }

int BaseFontB() { return 10; }

int GetGeneralFont(const std::string& role)
{
    static const struct
    {
        const char* role;
        int index;
    } roles[] = {{"tab", 68},     {"code", 41},    {"bigTab", 13}, {"formula", 65},
                 {"headerS", 66}, {"headerL", 67}, {"default", 9}, {"tabLabel", 14}};
    for (const auto& r : roles)
        if (role == r.role) return r.index;
    // An unknown role falls back to index 0, UI regular 17 px.
    return 0;
}

}  // namespace Blocks
