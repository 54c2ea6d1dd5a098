// The pictures drawn at build time into the Data folder beside the executable.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "blocks/SpriteSheet.h"

namespace fs = std::filesystem;

namespace
{

// Decoded picture held as tightly packed RGBA bytes, four per pixel, row after row from the top; w
// and h stay 0 when nothing was loaded.
struct Image
{
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    // Byte offset is the pixel's index times 4 plus 3 for the alpha channel; e.g. pixel (2, 1) of
    // an 18-wide image reads byte (1 * 18 + 2) * 4 + 3 = 83. There is no bounds check, so x must
    // lie in [0, w) and y in [0, h).
    unsigned char Alpha(int x, int y) const { return rgba[(size_t(y) * w + x) * 4 + 3]; }
};

// Asks for 4 channels so the buffer is RGBA whatever the file stores (n gets the file's own
// count); when loading fails, rgba stays empty.
Image Load(const fs::path& path)
{
    Image img;
    int n = 0;
    unsigned char* p = stbi_load(path.string().c_str(), &img.w, &img.h, &n, 4);
    if (p) img.rgba.assign(p, p + size_t(img.w) * img.h * 4);
    stbi_image_free(p);
    return img;
}

// DPV_RUNTIME_DIR must be defined as a macro when this file is compiled.
const fs::path kData = fs::path(DPV_RUNTIME_DIR) / "Data";

struct Named
{
    const char* name;
    Blocks::SpriteRect r;
};
// Every region of the sheet that the test checks for bounds, mutual overlap, coverage of drawn
// pixels and enough strong pixels.
const Named kRegions[] = {{"help", Blocks::SpriteHelp},          {"back", Blocks::SpriteBack},
                          {"close", Blocks::SpriteClose},        {"pinned", Blocks::SpritePinned},
                          {"unpinned", Blocks::SpriteUnpinned},  {"colour picker", Blocks::SpriteColorPicker},
                          {"3D object", Blocks::Sprite3DObject}, {"file", Blocks::SpriteFile}};

// Half-open test: x + 1 > r.x is x >= r.x for ints, so with r.x = 10 and r.w = 4 the columns 10 to
// 13 are inside and 14 is not.
bool Inside(int x, int y, const Blocks::SpriteRect& r)
{
    return x + 1 > r.x && x < r.x + r.w && y + 1 > r.y && y < r.y + r.h;
}

TEST(SpriteSheet, EveryRegionHoldsAPictureAndNothingElseIsDrawn)
{
    Image sheet = Load(kData / "BaseSprites.png");
    ASSERT_EQ(int(Blocks::SpriteSheetWidth), sheet.w);
    ASSERT_EQ(int(Blocks::SpriteSheetHeight), sheet.h);
    for (const Named& a : kRegions)
    {
        EXPECT_GE(a.r.x, 0) << a.name;
        EXPECT_GE(a.r.y, 0) << a.name;
        EXPECT_LE(a.r.x + a.r.w, Blocks::SpriteSheetWidth) << a.name;
        EXPECT_LE(a.r.y + a.r.h, Blocks::SpriteSheetHeight) << a.name;
        // Strict comparisons let rectangles share an edge without overlapping; each pair is
        // checked in both orders.
        for (const Named& b : kRegions)
            if (&a != &b)
                EXPECT_FALSE(a.r.x < b.r.x + b.r.w && b.r.x < a.r.x + a.r.w && a.r.y < b.r.y + b.r.h &&
                             b.r.y < a.r.y + a.r.h)
                    << a.name << " overlaps " << b.name;
    }
    // Per region, the count of strongly opaque pixels (alpha above 200).
    std::vector<int> opaque(std::size(kRegions), 0);
    int stray = 0;
    for (int y = 0; y < sheet.h; y++)
        for (int x = 0; x < sheet.w; x++)
        {
            // Only fully transparent pixels may lie outside every region; any other alpha makes
            // the pixel count as drawn.
            if (sheet.Alpha(x, y) == 0) continue;
            bool owned = false;
            for (size_t i = 0; i < std::size(kRegions); i++)
                if (Inside(x, y, kRegions[i].r))
                {
                    owned = true;
                    opaque[i] += sheet.Alpha(x, y) > 200;
                }
            // A drawn pixel that no region contains is stray.
            stray += !owned;
        }
    EXPECT_EQ(0, stray);
    // A region needs more than a twentieth of its area strongly opaque; a 32 by 32 region, say,
    // needs more than 1024 / 20 = 51 such pixels.
    for (size_t i = 0; i < std::size(kRegions); i++)
        EXPECT_GT(opaque[i], kRegions[i].r.w * kRegions[i].r.h / 20) << kRegions[i].name;
}

TEST(Cursors, SizesAndHotSpots)
{
    struct Case
    {
        const char* file;
        int x, y;
    };
    // Hot spot per cursor: the dropper's lies near its bottom-left corner, the others at the
    // centre of the 18 px square.
    const Case cases[] = {{"cursor_dropper_18px.png", 1, 16},
                          {"resizer_tlbr_18px.png", 9, 9},
                          {"resizer_bltr_18px.png", 9, 9},
                          {"hand_grabber_18px.png", 9, 9},
                          {"plus_drag_18px.png", 9, 9}};
    for (const Case& c : cases)
    {
        Image img = Load(kData / "Icons" / c.file);
        ASSERT_EQ(18, img.w) << c.file;
        ASSERT_EQ(18, img.h) << c.file;
        // The hot spot pixel must be more than half opaque.
        EXPECT_GT(img.Alpha(c.x, c.y), 128) << c.file << ": the hot spot lies on the picture";
    }
}

TEST(WindowIcons, SquareAndDecodable)
{
    int count = 0;
    for (const auto& e : fs::directory_iterator(kData / "Icons"))
    {
        // rfind with position 0 is a starts-with test; other files in the folder are skipped.
        if (e.path().stem().string().rfind("dpviewer_icon", 0) != 0) continue;
        Image img = Load(e.path());
        EXPECT_GT(img.w, 0) << e.path();
        EXPECT_EQ(img.w, img.h) << e.path();
        count++;
    }
    // At least three window icons must be present.
    EXPECT_GE(count, 3);
}

}  // namespace
