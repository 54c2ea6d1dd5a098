/*
 * Exercises per-frame image indices, the tile atlas, image quads, sprites and image file probing
 * through a headless UI context. Indices restart at ctx->FirstImageIndex each frame and are handed
 * out by exact name text, while caller-decoded pixels get indices of their own, recorded in
 * FramePixels until EndFrame empties it. The atlas tests make PageSize and MaxPages small so pages
 * fill quickly. They show that entries and pending uploads survive only while a frame draws them,
 * and that a page keeps one tile size until it empties. The file tests write temporary files and
 * remove them at the end.
 */
#include "support/UITestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace UILib;

// The same name gets the same index within a frame, but numbering starts over each frame: "b.png"
// is 3 in the first frame and 2 in the second, where nothing is named before it.
TEST(UIImages, PerFrameIndices)
{
    UITest::UIHeadless ui;
    ui.ctx->FirstImageIndex = 2;
    ui.BeginFrame();
    EXPECT_EQ(UIGetImageIndex("a.png"), 2);
    EXPECT_EQ(UIGetImageIndex("b.png"), 3);
    EXPECT_EQ(UIGetImageIndex("a.png"), 2);
    EXPECT_EQ(UIGetImageIndex("./a.png"), 4);  // exact text, no normalisation
    // An empty name is handed an index like any other text.
    EXPECT_EQ(UIGetImageIndex(""), 5);
    ui.EndFrame();
    ui.BeginFrame();
    EXPECT_EQ(UIGetImageIndex("b.png"), 2);
    // UIAddImage returns the index it drew with, and stamps it on the quad's vertices; vertex 0 is
    // that quad's first vertex because nothing else was drawn in this frame.
    EXPECT_EQ(UIAddImage(ImRect(0, 0, 1, 1), "c.png", ImRect(0, 0, 1, 1)), 3);
    EXPECT_EQ(ui.Vtx(0).imageIndex, 3);
    ui.EndFrame();
}

TEST(UIImages, DecodedPixelsGetTheirOwnIndex)
{
    UITest::UIHeadless ui;
    ui.ctx->FirstImageIndex = 2;
    auto a = std::make_shared<const UIImagePixels>();
    auto b = std::make_shared<const UIImagePixels>();
    ui.BeginFrame();
    EXPECT_EQ(UIGetImageIndex("p.png"), 2);
    EXPECT_EQ(UIGetImageIndex("p.png", a), 3);  // the same name, decoded by the caller
    EXPECT_EQ(UIGetImageIndex("p.png", b), 4);
    // Drawing with the same pixel pointer reuses index 3 instead of handing out a new one.
    EXPECT_EQ(UIAddImagePixels(ImRect(0, 0, 1, 1), "p.png", a, ImRect(0, 0, 1, 1)), 3);
    // The plain name keeps its own index, separate from the decoded copies.
    EXPECT_EQ(UIGetImageIndex("p.png"), 2);
    // FramePixels holds one entry per index handed out this frame, in order, so index 3 sits at
    // position 1.
    ASSERT_EQ(ui.ctx->FramePixels.size(), 3u);
    EXPECT_EQ(ui.ctx->FramePixels[1], a);
    ui.EndFrame();
    // EndFrame drops the frame's references to the pixels.
    EXPECT_TRUE(ui.ctx->FramePixels.empty());
}

namespace
{

// Builds a w x h image of opaque white RGBA whose byte count matches its size; the size_t casts
// keep w * h * 4 from overflowing int.
std::shared_ptr<const UIImagePixels> Pixels(int32_t w, int32_t h)
{
    auto p = std::make_shared<UIImagePixels>();
    p->width = w;
    p->height = h;
    p->rgba.assign(size_t(w) * size_t(h) * 4, 255);
    return p;
}

}  // namespace

// Each row's tile is the drawn size rounded up to a power of two, capped by the image's larger
// side rounded the same way, raised to at least 8, then capped by the page. For example, 512 x 384
// at 65 rounds up to 128, and 100 x 50 at 300 stops at 128.
TEST(UIImageAtlas, TileSizeFollowsTheDrawnSize)
{
    struct Case
    {
        int32_t w, h;
        float drawn;
        int32_t pageSize, tile;
    } cases[] = {
        {4, 4, 2, 2048, 8},            // smallest tile
        {512, 384, 57, 2048, 64},      // a thumbnail in a 60-pixel row
        {512, 384, 64, 2048, 64},      //
        {512, 384, 65, 2048, 128},     //
        {100, 50, 300, 2048, 128},     // enlarged: no more than the image has
        {3000, 10, 5000, 2048, 2048},  // never more than a page
        {4, 4, 2, 4, 4},               // a page smaller than the smallest tile
    };
    // The streamed text names the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(UIAtlasTileSize(c.w, c.h, c.drawn, c.pageSize), c.tile)
            << c.w << "x" << c.h << " at " << c.drawn;
}

// PageSize 16 with tiles of 8 gives a page of 2 x 2 tiles, and MaxPages 1 leaves room for just
// four images.
TEST(UIImageAtlas, TilesLiveWhileDrawnAndPagesHoldOneSize)
{
    UITest::UIHeadless ui;
    UIImageAtlas& atlas = ui.ctx->Atlas;
    atlas.PageSize = 16;  // four tiles of 8
    atlas.MaxPages = 1;
    std::vector<std::shared_ptr<const UIImagePixels>> images;
    for (int i = 0; i < 6; i++) images.push_back(Pixels(4, 4));

    ui.BeginFrame();
    std::vector<int32_t> tiles;
    for (int i = 0; i < 4; i++)
    {
        // Every image shares the name "i", yet each gets its own tile, so entries are told apart
        // by their pixels.
        const UIAtlasEntry* e = UIAtlasPlace(atlas, "i", images[size_t(i)], 8);
        ASSERT_NE(e, nullptr);
        tiles.push_back(e->tile);
    }
    EXPECT_EQ(tiles, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(UIAtlasPlace(atlas, "i", images[4], 8), nullptr);  // full
    EXPECT_EQ(UIAtlasPlace(atlas, "i", images[0], 8)->tile, 0);  // drawn twice, one tile
    // One upload is queued per new tile; the repeated draw adds none.
    EXPECT_EQ(atlas.Uploads.size(), 4u);
    ui.EndFrame();

    // This frame draws only images 0 and 1.
    ui.BeginFrame();
    UIAtlasPlace(atlas, "i", images[0], 8);
    UIAtlasPlace(atlas, "i", images[1], 8);
    ui.EndFrame();  // 2 and 3 go, and so do their uploads, which never reached a pipeline
    // Both survivors keep their entries.
    EXPECT_EQ(atlas.Entries.size(), 2u);
    EXPECT_EQ(atlas.Uploads.size(), 2u);

    ui.BeginFrame();
    // Image 4 fits into a tile freed at the end of the last frame.
    EXPECT_NE(UIAtlasPlace(atlas, "i", images[4], 8), nullptr);
    EXPECT_EQ(UIAtlasPlace(atlas, "i", images[5], 16), nullptr);  // the page holds tiles of 8
    ui.EndFrame();
    // A frame that draws nothing leaves the atlas empty.
    ui.BeginFrame();
    ui.EndFrame();
    EXPECT_TRUE(atlas.Entries.empty());
    EXPECT_TRUE(atlas.Uploads.empty());

    ui.BeginFrame();
    const UIAtlasEntry* big = UIAtlasPlace(atlas, "i", images[5], 16);  // an empty page takes any size
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(atlas.Pages[0].tileSize, 16);
    // A zero-width image gets no tile.
    EXPECT_EQ(UIAtlasPlace(atlas, "i", Pixels(0, 4), 8), nullptr);
    // A copy of image 0 whose byte count is one short.
    auto torn = std::make_shared<UIImagePixels>(*images[0]);
    torn->rgba.pop_back();  // fewer bytes than its size says: never read past them
    EXPECT_EQ(UIAtlasPlace(atlas, "i", torn, 8), nullptr);
    ui.EndFrame();
}

// A page is held while the frame draws one of its tiles; one the frame draws nothing from is
// empty once the frame ends, so the pipeline may free its memory before then.
TEST(UIImageAtlas, APageIsHeldOnlyByTheFrameThatDrawsFromIt)
{
    // The first placement below gets page 0 and the second gets page 1.
    UITest::UIHeadless ui;
    UIImageAtlas& atlas = ui.ctx->Atlas;
    atlas.PageSize = 16;  // four tiles of 8, or one of 16
    atlas.MaxPages = 2;
    auto small = Pixels(4, 4), big = Pixels(16, 16);

    ui.BeginFrame();
    // No page exists yet, so none is held.
    EXPECT_FALSE(UIAtlasPageHeld(atlas, 0));  // no page yet
    ASSERT_EQ(UIAtlasPlace(atlas, "s", small, 8)->page, 0);
    // Page 0 holds tiles of 8, so the 16 tile needs a page of its own.
    ASSERT_EQ(UIAtlasPlace(atlas, "b", big, 16)->page, 1);
    EXPECT_TRUE(UIAtlasPageHeld(atlas, 0));
    EXPECT_TRUE(UIAtlasPageHeld(atlas, 1));
    ui.EndFrame();

    ui.BeginFrame();
    UIAtlasPlace(atlas, "b", big, 16);  // drawn again: the small image's page holds a tile no more
    EXPECT_FALSE(UIAtlasPageHeld(atlas, 0));
    EXPECT_TRUE(UIAtlasPageHeld(atlas, 1));
    // Indices past the last page, and negative ones, report not held.
    EXPECT_FALSE(UIAtlasPageHeld(atlas, 2));
    EXPECT_FALSE(UIAtlasPageHeld(atlas, -1));
    ui.EndFrame();
    // Once nothing is drawn from it, page 0 is reset: its count and tile size are zero.
    EXPECT_EQ(atlas.Pages[0].used, 0);
    EXPECT_EQ(atlas.Pages[0].tileSize, 0);
    EXPECT_EQ(atlas.Pages[0].freeTiles.capacity(), 0u);  // its free list is given back
    EXPECT_EQ(atlas.Pages[1].used, 1);

    ui.BeginFrame();
    EXPECT_EQ(UIAtlasPlace(atlas, "b2", Pixels(16, 16), 16)->page, 0);  // the empty page takes a size anew
    EXPECT_TRUE(UIAtlasPageHeld(atlas, 0));
    EXPECT_FALSE(UIAtlasPageHeld(atlas, 1));
    ui.EndFrame();
}

// A page joins the frame's images like a decoded image, and each quad samples only inside its own
// tile.
TEST(UIImageAtlas, ImagesAreDrawnFromTheirPageOrNotAtAll)
{
    UITest::UIHeadless ui;
    ui.ctx->FirstImageIndex = 2;
    UIImageAtlas& atlas = ui.ctx->Atlas;
    atlas.PageSize = 64;
    auto image = Pixels(8, 4);

    ui.BeginFrame();
    EXPECT_EQ(UIGetImageIndex("a.png"), 2);
    // The page takes index 3, the next one after "a.png".
    EXPECT_EQ(UIAddAtlasImage(ImRect(0, 0, 16, 8), "p.png", image, ImRect(0, 0, 1, 1)), 3);
    ASSERT_EQ(ui.VtxCount(), 4);
    EXPECT_EQ(ui.Vtx(0).imageIndex, 3);
    EXPECT_EQ(ui.ctx->FramePixels[1], atlas.Pages[0].marker);  // the page is the frame's image 1
    // Tile 0 of 8 x 8, the image's 8 x 4 texels, half a texel in.
    EXPECT_FLOAT_EQ(ui.Vtx(0).uv.x, 0.5f / 64);
    // Texel 0's centre on a 64-texel page is 0.5 / 64.
    EXPECT_FLOAT_EQ(ui.Vtx(0).uv.y, 0.5f / 64);
    // The opposite corner is the centre of the last texel the image fills, column 7, not the
    // tile's edge.
    EXPECT_FLOAT_EQ(ui.Vtx(2).uv.x, 7.5f / 64);
    // The image is 4 texels tall, so its last row is 3, although the tile is 8.
    EXPECT_FLOAT_EQ(ui.Vtx(2).uv.y, 3.5f / 64);
    ASSERT_EQ(atlas.Uploads.size(), 1u);
    // The upload has the image's size, not the tile's.
    EXPECT_EQ(atlas.Uploads[0].width, 8);
    EXPECT_EQ(atlas.Uploads[0].height, 4);

    // Drawn at half size, a thumbnail takes a smaller tile, scaled down.
    auto thumb = Pixels(512, 256);
    // Drawn 40 wide, the 512 x 256 image gets a 64 tile. That cannot share the page of 8 tiles, so
    // a second page takes index 4, and the image is scaled to 64 x 32, keeping its aspect.
    EXPECT_EQ(UIAddAtlasImage(ImRect(0, 0, 40, 20), "t.png", thumb, ImRect(0, 0, 1, 1)), 4);
    EXPECT_EQ(atlas.Uploads.back().width, 64);
    EXPECT_EQ(atlas.Uploads.back().height, 32);

    ui.ctx->ImageSlotCount = 4;  // the second page has no texture slot
    // An image that fits the first page's tiles still draws, with index 3.
    EXPECT_EQ(UIAddAtlasImage(ImRect(0, 0, 16, 8), "q.png", Pixels(8, 4), ImRect(0, 0, 1, 1)), 3);
    const int drawn = ui.VtxCount();
    // This image would need the second page, whose index 4 has no slot, so the call returns -1 and
    // draws nothing.
    EXPECT_EQ(UIAddAtlasImage(ImRect(0, 0, 40, 20), "u.png", Pixels(512, 256), ImRect(0, 0, 1, 1)), -1);
    // No vertices were added for the refused image.
    EXPECT_EQ(ui.VtxCount(), drawn);
    ui.EndFrame();
}

// An image quad's vertices and indices, placed between ordinary ImGui drawing.
TEST(UIImages, QuadLayout)
{
    UITest::UIHeadless ui;
    ui.BeginFrame();
    // Filled rectangles before and after the image show that ImGui's own vertices keep an image
    // index of -1.
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(5, 5), 0xFFFFFFFF);
    const int base = ui.VtxCount(), ibase = ui.IdxCount();
    UIImage(ImRect(0, 0, 10, 20), 4, ImRect(0, 0, 1, 1));
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(5, 5), 0xFFFFFFFF);
    struct V
    {
        float x, y, u, v;
    };
    // Corners go clockwise from the top left, with uv from the 0..1 rect.
    const V want[4] = {{0, 0, 0, 0}, {10, 0, 1, 0}, {10, 20, 1, 1}, {0, 20, 0, 1}};
    for (int i = 0; i < 4; i++)
    {
        const ImDrawVert& v = ui.Vtx(base + i);
        EXPECT_EQ(v.pos.x, want[i].x);
        EXPECT_EQ(v.pos.y, want[i].y);
        EXPECT_EQ(v.uv.x, want[i].u);
        EXPECT_EQ(v.uv.y, want[i].v);
        // The colour is 0 on image vertices.
        EXPECT_EQ(v.col, 0u);
        EXPECT_EQ(v.imageIndex, 4);
    }
    // Two triangles that share the 0-2 diagonal.
    const unsigned order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; i++) EXPECT_EQ(ui.Idx(ibase + i), base + order[i]);
    for (int i = base + 4; i < ui.VtxCount(); i++)
        EXPECT_EQ(ui.Vtx(i).imageIndex, -1) << "Dear ImGui's own drawing after an image";
    for (int i = 0; i < base; i++) EXPECT_EQ(ui.Vtx(i).imageIndex, -1);
    ui.EndFrame();
}

// Sprite rect {16, 0, 16, 16} in a 64 x 32 sheet, at scale 2. The uv runs from 16 / 64 = 0.25 to
// 32 / 64 = 0.5 across, and from 0 to 16 / 32 = 0.5 down. The quad runs from (100, 50) to 100 + 16
// * 2 = 132 and 82.
TEST(UIImages, Sprites)
{
    UITest::UIHeadless ui;
    ui.BeginFrame();
    const std::vector<float> sprite = {16, 0, 16, 16};
    UISprite(1, glm::vec2(100, 50), sprite, glm::vec2(64, 32), 2);
    UICenteredSprite(1, glm::vec2(100, 50), sprite, glm::vec2(64, 32), 2);
    EXPECT_EQ(ui.Vtx(0).pos.x, 100);
    EXPECT_EQ(ui.Vtx(0).pos.y, 50);
    EXPECT_EQ(ui.Vtx(2).pos.x, 132);
    EXPECT_EQ(ui.Vtx(2).pos.y, 82);
    EXPECT_EQ(ui.Vtx(0).uv.x, 0.25f);
    EXPECT_EQ(ui.Vtx(0).uv.y, 0.0f);
    EXPECT_EQ(ui.Vtx(2).uv.x, 0.5f);
    EXPECT_EQ(ui.Vtx(2).uv.y, 0.5f);
    // The centred sprite is shifted back by half its 32-pixel size: 100 - 16 = 84 and 50 - 16 =
    // 34.
    EXPECT_EQ(ui.Vtx(4).pos.x, 84);
    EXPECT_EQ(ui.Vtx(4).pos.y, 34);
    EXPECT_EQ(ui.Vtx(6).pos.x, 116);
    EXPECT_EQ(ui.Vtx(6).pos.y, 66);
    ImRect uv = GetUV(16, 0, 16, 16, glm::vec2(64, 32));
    EXPECT_EQ(uv.Max.x, 0.5f);
    ui.EndFrame();
}

// A valid 1 x 1 RGBA PNG.
static const unsigned char OnePixelPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
    0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Writes the bytes to the named file in the system temp directory and returns its full path.
static std::string WriteFile(const std::string& name, const void* data, size_t size)
{
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

TEST(UIImages, FileSizes)
{
    // Negative starting values show that a failed probe leaves the outputs as they were.
    int w = -3, h = -4;
    EXPECT_FALSE(GetImageSize("/nonexistent/image.png", w, h));
    EXPECT_EQ(w, -3);
    EXPECT_EQ(h, -4);
    std::string png = WriteFile("dpv_uilib_1x1.png", OnePixelPng, sizeof(OnePixelPng));
    EXPECT_TRUE(GetImageSize(png, w, h));
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    std::vector<unsigned char> pixels;
    // The 1 x 1 image decodes to four RGBA bytes.
    EXPECT_TRUE(UILoadImageRGBA(png, pixels, w, h));
    EXPECT_EQ(pixels.size(), 4u);

    const char junk[] = "not an image at all, just text";
    std::string bad = WriteFile("dpv_uilib_junk.png", junk, sizeof(junk));
    w = h = -1;
    EXPECT_FALSE(GetImageSize(bad, w, h));
    EXPECT_EQ(w, -1);
    EXPECT_FALSE(UILoadImageRGBA(bad, pixels, w, h));

    // Only 24 bytes: the start of the signature and the two size fields, so GetPngSize reads the
    // header alone.
    unsigned char header[24] = {0x89, 'P', 'N', 'G'};
    // The size fields are 4-byte big-endian values at offsets 16 and 20, so a 1 in byte 18 gives
    // 0x100.
    header[16 + 2] = 0x01;  // width 256
    header[20 + 3] = 0x07;  // height 7
    std::string wide = WriteFile("dpv_uilib_wide.png", header, sizeof(header));
    EXPECT_TRUE(GetPngSize(wide, w, h));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 7);
    w = h = 9;
    // At 20 bytes the height field is cut off, so the probe fails and w and h stay 9.
    std::string shortFile = WriteFile("dpv_uilib_short.png", header, 20);
    EXPECT_FALSE(GetPngSize(shortFile, w, h));
    EXPECT_FALSE(GetPngSize("/nonexistent/x.png", w, h));
    EXPECT_EQ(w, 9);
    for (const std::string& p : {png, bad, wide, shortFile}) std::remove(p.c_str());
}
