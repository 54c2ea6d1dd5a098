/*
 * Tests font lookup and the embedded font faces. The lookup functions map family, size and style
 * to an atlas slot and a scale. The embedded faces are checked against the installed font files by
 * decompressing them through Dear ImGui's own atlas loader. StbCompress is round-tripped through
 * that same decompressor on synthetic inputs. Be32 reads the big-endian fields checked in every
 * blob: the original length at byte 8 and an Adler-32 of the data in the last four bytes.
 */
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "blocks/FontManager.h"
#include "imgui.h"
#include "scripts/tools/StbCompress.h"
#include "uilib/UILibContext.h"

namespace
{

using Bytes = std::vector<unsigned char>;

// Reads the whole file as bytes; a missing file gives an empty vector, which the caller asserts
// against.
Bytes ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Decompressed by Dear ImGui's own stb decompressor, as the atlas does it.
Bytes AtlasDecompress(const unsigned char* packed, size_t size)
{
    // The atlas owns the decompressed data, so it is copied out before the atlas goes out of scope
    // at return.
    ImFontAtlas atlas;
    atlas.AddFontFromMemoryCompressedTTF(packed, (int)size, 13.0f);
    const ImFontConfig& cfg = atlas.ConfigData.back();
    const unsigned char* p = (const unsigned char*)cfg.FontData;
    return Bytes(p, p + cfg.FontDataSize);
}

// Big-endian unsigned 32-bit read; each byte is promoted to int before shifting.
uint32_t Be32(const unsigned char* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

TEST(FontLookup, IndexAndScale)
{
    struct Case
    {
        int family;
        float size;
        int style;
        int index;
        float scale;
    };
    // Rows give family, size, style, index and scale. Size 10.5 takes slot 5 at 0.7 (10.5/15).
    // Size 61 takes slot 29 at 61/60. Size 24.01 takes slot 23 at 24.01/30, and sizes 0 and -5
    // give slot 1 with scale size/10.
    const Case cases[] = {
        {0, 10.0f, 0, 1, 1.0f},          {0, 10.5f, 0, 5, 0.7f},  {0, 17.5f, 1, 14, 0.875f},
        {0, 61.0f, 0, 29, 61.0f / 60},   {0, 0.0f, 0, 1, 0.0f},   {1, 17.0f, 0, 41, 1.0f},
        {1, 60.0f, 3, 64, 1.0f},         {2, 17.0f, 0, 9, 1.0f},  {0, 24.0f, 2, 19, 1.0f},
        {0, 24.01f, 2, 23, 24.01f / 30}, {0, -5.0f, 0, 1, -0.5f},
    };
    for (const Case& c : cases)
    {
        int index = -1;
        float scale = -1;
        Blocks::GetFontIndAndScale(c.family, c.size, c.style, index, scale);
        EXPECT_EQ(c.index, index) << c.family << " " << c.size << " " << c.style;
        EXPECT_FLOAT_EQ(c.scale, scale) << c.family << " " << c.size << " " << c.style;
    }
    int index;
    float scale;
    // The overload taking two flags per style maps the four combinations to slots 13 to 16 at size
    // 20.
    const bool flags[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (int style = 0; style < 4; style++)
    {
        Blocks::GetFontIndAndScale(0, 20.0f, flags[style][0], flags[style][1], index, scale);
        EXPECT_EQ(13 + style, index);
    }
    EXPECT_EQ(41, Blocks::GetFontInd(1, 0, 2));
    EXPECT_EQ(32, Blocks::GetFontInd(0, 3, 7));
    // 12 converts to about 16; the test compares within float tolerance.
    EXPECT_FLOAT_EQ(16.0f, Blocks::ConvertStandardFontSize(12.0f) + 4e-6f);
}

TEST(FontLookup, NamedFonts)
{
    EXPECT_EQ(42, Blocks::GetCodeFont("B"));
    // Only exactly "B" selects 42; lower case, longer strings and the empty string give 41.
    for (const char* s : {"b", "Bold", "", "BB"}) EXPECT_EQ(41, Blocks::GetCodeFont(s)) << s;
    EXPECT_EQ(9, Blocks::BaseFont());
    EXPECT_EQ(10, Blocks::BaseFontB());
    // Role names match exactly; a different case or a trailing space gives 0.
    const std::pair<const char*, int> roles[] = {
        {"tab", 68},    {"code", 41},     {"bigTab", 13}, {"formula", 65}, {"headerS", 66}, {"headerL", 67},
        {"default", 9}, {"tabLabel", 14}, {"Tab", 0},     {"", 0},         {"tab ", 0}};
    for (auto [role, index] : roles) EXPECT_EQ(index, Blocks::GetGeneralFont(role)) << role;
}

TEST(EmbeddedFonts, DecompressToTheInstalledFiles)
{
    // The installed file paths, listed family by family and style by style in the same order as
    // GetEmbeddedFaces.
    const char* files[8] = {DPV_FONT_OsRegular,    DPV_FONT_OsBold,        DPV_FONT_OsItalic,
                            DPV_FONT_OsBoldItalic, DPV_FONT_CodeRegular,   DPV_FONT_CodeBold,
                            DPV_FONT_CodeItalic,   DPV_FONT_CodeBoldItalic};
    const Blocks::EmbeddedFace* faces = Blocks::GetEmbeddedFaces();
    for (int i = 0; i < 8; i++)
    {
        Bytes original = ReadFile(files[i]);
        ASSERT_FALSE(original.empty()) << files[i];
        const unsigned char* p = faces[i].data;
        const unsigned char magic[8] = {0x57, 0xBC, 0, 0, 0, 0, 0, 0};
        ASSERT_EQ(0, memcmp(p, magic, 8)) << files[i];
        EXPECT_EQ(original.size(), Be32(p + 8));
        // The embedded blob is smaller than the file, and its trailing checksum equals the file's
        // Adler-32.
        EXPECT_LT(faces[i].size, original.size()) << files[i];
        EXPECT_EQ(adler32(1, original.data(), (uInt)original.size()), Be32(p + faces[i].size - 4))
            << files[i];
        EXPECT_TRUE(AtlasDecompress(p, faces[i].size) == original) << files[i];
    }
}

TEST(EmbeddedFonts, AtlasLayout)
{
    // InitFonts needs both UILib's and ImGui's current context set.
    UILib::UILibContext* ctx = UILib::UICreateContext();
    UILib::UISetCurrentContext(ctx);
    ImGui::SetCurrentContext(ctx->GuiContext);
    Blocks::InitFonts();
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ASSERT_EQ(Blocks::FontCount, atlas->Fonts.Size);
    EXPECT_EQ(9, ctx->DefaultFonts[0]);
    EXPECT_EQ(12, ctx->DefaultFonts[3]);
    // Checks a slot's pixel size and identifies its face by decompressed length, which works
    // because the eight lengths differ.
    auto expect = [&](int index, int family, int style, float size)
    {
        const ImFontConfig& cfg = atlas->ConfigData[index];
        EXPECT_EQ(size, cfg.SizePixels) << "font " << index;
        // The eight faces all differ in length.
        EXPECT_EQ(Be32(Blocks::GetEmbeddedFaces()[family * 4 + style].data + 8), (uint32_t)cfg.FontDataSize)
            << "font " << index;
    };
    expect(0, 0, 0, 17.0f);
    expect(1, 0, 0, 10.0f);
    expect(14, 0, 1, 20.0f);
    expect(32, 0, 3, 60.0f);
    expect(41, 1, 0, 17.0f);
    expect(42, 1, 1, 17.0f);
    expect(64, 1, 3, 60.0f);
    expect(65, 0, 0, 18.0f);
    expect(66, 0, 1, 22.0f);
    expect(67, 0, 1, 34.0f);
    expect(68, 0, 1, 17.5f);

    // Rasterised once on the CPU; the size is what the renderer uploads (its build time is
    // measured by bench_blocks_fonts).
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Building the RGBA texture rasterises every font, and each side must stay within 16384.
    atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
    ASSERT_NE(nullptr, pixels);
    EXPECT_LE(w, 16384);
    EXPECT_LE(h, 16384);
    UILib::UIDestroyContext(ctx);
}

TEST(StbCompress, RoundTripsThroughTheAtlasDecompressor)
{
    // A fixed seed makes the random inputs the same on every run.
    std::mt19937 rng(7);
    auto random = [&](size_t n)
    {
        Bytes b(n);
        for (auto& c : b) c = (unsigned char)rng();
        return b;
    };
    std::vector<std::pair<const char*, Bytes>> cases;
    cases.push_back({"one byte", Bytes{42}});
    cases.push_back({"short text", Bytes{'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'd'}});
    cases.push_back({"incompressible", random(70000)});
    cases.push_back({"long run", Bytes(300000, 0)});
    Bytes far = random(600000);  // repeats at distances above 512 KiB, with long and short matches
    Bytes tail(far.begin(), far.begin() + 70000);
    // Appends the first 70000 bytes again, 600000 bytes after their first copy, then 95 bytes
    // taken from offset 5.
    far.insert(far.end(), tail.begin(), tail.end());
    far.insert(far.end(), far.begin() + 5, far.begin() + 100);
    cases.push_back({"far repeats", far});
    Bytes mixed;  // every distance band with short matches
    for (size_t d : {1u, 200u, 300u, 16000u, 17000u, 500000u})
        for (int k = 0; k < 3; k++)
        {
            Bytes r = random(d);
            mixed.insert(mixed.end(), r.begin(), r.end());
            // Follows each block of d random bytes with a copy of its first min(d, 40) bytes, a
            // match at distance d.
            mixed.insert(mixed.end(), mixed.end() - d, mixed.end() - d + std::min<size_t>(d, 40));
        }
    cases.push_back({"mixed", mixed});
    for (auto& [name, data] : cases)
    {
        Bytes packed = StbCompress(data.data(), data.size());
        EXPECT_EQ(data.size(), Be32(packed.data() + 8)) << name;
        EXPECT_EQ(adler32(1, data.data(), (uInt)data.size()), Be32(packed.data() + packed.size() - 4))
            << name;
        EXPECT_TRUE(AtlasDecompress(packed.data(), packed.size()) == data) << name;
    }
    // 300000 zero bytes must pack below 100 bytes.
    EXPECT_LT(StbCompress(cases[3].second.data(), cases[3].second.size()).size(), 100u);
    Bytes empty = StbCompress(nullptr, 0);
    // Empty input gives a 22-byte blob whose checksum is Adler-32's starting value 1.
    EXPECT_EQ(22u, empty.size());
    EXPECT_EQ(1u, Be32(empty.data() + 18));
}

}  // namespace
