// Image, 3-D object and file cells drawn headless: thumbnails come from the workers, anything
// unreadable draws the placeholder, and a file cell's tooltip follows the mouse.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/TUI_DataSheet.h"
#include "blocks/FontManager.h"
#include "blocks/SpriteSheet.h"
#include "foundation/StringLib.h"
#include "foundation/ch_ThreadPool.h"
#include "support/AppFixture.h"
#include "uilib/UIInputState.h"
#include "uilib/UILibImages.h"

#include <stb_image_write.h>

namespace
{

const std::string S(1, Blocks::ObjCodeSeparator);

void WritePng(const std::string& path, int w, int h)
{
    std::vector<uint32_t> px(size_t(w * h), 0xFF0000FF);
    ASSERT_TRUE(stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4));
}

// The rectangle of centre c and size (w, h) matches r to a thousandth of a pixel.
::testing::AssertionResult Centred(const ImRect& r, ImVec2 c, float w, float h)
{
    const ImVec2 rc = r.GetCenter();
    if (std::fabs(rc.x - c.x) < 1e-3f && std::fabs(rc.y - c.y) < 1e-3f &&
        std::fabs(r.GetWidth() - w) < 1e-3f && std::fabs(r.GetHeight() - h) < 1e-3f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << r.Min.x << ", " << r.Min.y << ")-(" << r.Max.x << ", " << r.Max.y << "), want centre ("
           << c.x << ", " << c.y << ") size " << w << " x " << h;
}

struct MediaApp : DrawApp
{
    AppCore::DataSheet* sheet = nullptr;

    // rows of {image code, file code, 3-D object code, text}
    explicit MediaApp(const std::vector<std::vector<std::string>>& cells)
    {
        pool.AddThreads(1);  // decodes beside the main-thread jobs
        sheet = OpenTable("t.dp", MiniFrad::GenMiniFrad("T", {ck_Image, ck_File, ck_3DObject, ck_Text}, cells,
                                                        {"i", "f", "o", "t"}));
    }
    void Frame(ImVec2 mouse = ImVec2(-100, -100))
    {
        UILib::UIClearFrame();  // the images requested by the frame before
        DrawApp::Frame(mouse);
    }
    // Frames until the decodes are done.
    void Settle()
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Frame();
        } while (sheet->thumbnails.JobCount() > 0 && std::chrono::steady_clock::now() < end);
        Frame();
    }
    ImVec2 CellAt(int col, int row)
    {
        const float h = float(sheet->rowHeight);
        return ImVec2(35 + 150.0f * col + 75, 25 + 30 + 26 + h * row + h / 2);
    }
    // The quads drawn this frame with an image index, the first corner at texture coordinate uv.
    std::vector<ImRect> Quads(int32_t index, ImVec2 uv)
    {
        std::vector<ImRect> out;
        const ImVector<ImDrawVert>& v = ImGui::FindWindowByName("DF1")->DrawList->VtxBuffer;
        for (int i = 0; i + 3 < v.Size; i++)
            if (v[i].col == 0 && v[i].imageIndex == index && v[i].uv.x == uv.x && v[i].uv.y == uv.y)
                out.push_back(ImRect(v[i].pos, v[i + 2].pos));
        return out;
    }
    std::vector<ImRect> SpriteQuads(const Blocks::SpriteRect& r)
    {
        const ImVec2 sheetSize = appData.spriteSheetSize;
        ImRect uv = UILib::GetUV(r.x, r.y, r.w, r.h, glm::vec2(sheetSize.x, sheetSize.y));
        return Quads(appData.spriteImage, uv.Min);
    }
    std::vector<ImRect> ImageQuads(const std::string& path)
    {
        // The image's tile in its atlas page, whose slot the frame's image list names.
        const UILib::UILibContext* ctx = UILib::UIGetCurrentContext();
        for (const auto& [key, e] : ctx->Atlas.Entries)
        {
            if (e.name != path) continue;
            const std::string page = "#atlas" + std::to_string(e.page);
            for (size_t i = 0; i < ctx->FrameImages.size(); i++)
                if (ctx->FrameImages[i] == page) return Quads(ctx->FirstImageIndex + int32_t(i), e.uv.Min);
        }
        return {};
    }
    // The shape filled in colour rgb: the anti-aliased fill puts its opaque vertices half a
    // pixel inside it.
    ImRect ColourBox(unsigned int rgb)
    {
        ImRect box(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        ImU32 want = IM_COL32((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255);
        for (const ImDrawVert& v : ImGui::FindWindowByName("DF1")->DrawList->VtxBuffer)
            if (v.col == want) box.Add(v.pos);
        box.Expand(0.5f);
        return box;
    }
    // Thumbnails of path that the frame just drawn took from the atlas (Frame ends frames first).
    int Images(const std::string& path)
    {
        int n = 0;
        const UILib::UIImageAtlas& atlas = UILib::UIGetCurrentContext()->Atlas;
        for (const auto& [key, entry] : atlas.Entries) n += entry.name == path && entry.frame == atlas.Frame;
        return n;
    }
    bool DrawsColour(unsigned int rgb) { return ::DrawsColour("DF1", rgb); }
};

}  // namespace

TEST(SheetMedia, ImagesAreDecodedOnceAndUnreadablePathsDrawThePlaceholder)
{
    TempDir files;
    std::string red = files.File("red.png");
    {
        std::vector<uint32_t> px(8 * 4, 0xFF0000FF);
        ASSERT_TRUE(stbi_write_png(red.c_str(), 8, 4, 4, px.data(), 8 * 4));
    }
    std::string fifo = files.File("pipe.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    MediaApp app({{ImageCode(red), "", "", "a"},
                  {ImageCode(fifo), "", "", "b"},
                  {ImageCode(files.path.string()), "", "", "c"},
                  {ImageCode(files.File("missing.png")), "", "", "d"}});
    EXPECT_DOUBLE_EQ(app.sheet->rowHeight, 60.0);
    auto start = std::chrono::steady_clock::now();
    app.Frame();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));  // nothing waits
    EXPECT_TRUE(app.DrawsColour(0xE8E8E8));                                        // placeholders
    app.Settle();
    EXPECT_EQ(app.Images(red), 1);
    EXPECT_EQ(app.Images(fifo) + app.Images(files.path.string()), 0);
    EXPECT_TRUE(app.DrawsColour(0xE8E8E8));  // the three unreadable ones
    for (int i = 0; i < 20; i++) app.Frame();
    EXPECT_EQ(app.sheet->thumbnails.DecodesStarted(), 1u);
}

TEST(SheetMedia, FileCellsShowBadgesAndTheirPathAsATip)
{
    MediaApp app({{"", "/data/v1.2/report.pdf", "", "x"}, {"", "C:\\dir.v2\\README", "", "y"}});
    app.Frame(app.CellAt(1, 0));
    EXPECT_TRUE(app.DrawsColour(0xF11921));  // PDF badge
    EXPECT_EQ(app.appData.tipManager.key, "_1_0");
    EXPECT_EQ(app.appData.tipManager.text, "/data/v1.2/report.pdf");
    app.Frame(app.CellAt(1, 1));
    EXPECT_EQ(app.appData.tipManager.key, "_1_1");
    EXPECT_EQ(app.appData.tipManager.text, "C:/dir.v2/README");
    app.Frame(app.CellAt(3, 1));  // a text cell: the tip goes
    EXPECT_EQ(app.appData.tipManager.kind, -1);
    EXPECT_EQ(app.sheet->tipKey, "");
}

TEST(SheetMedia, ExtensionsComeFromTheFileName)
{
    struct Case
    {
        const char* path;
        const char* extension;
        int colour;
    } cases[] = {
        {"report.pdf", "pdf", 0xF11921},
        {"data.Json", "Json", 0x019E5C},
        {"dir.v2/README", "README", 0x565656},
        {"/a/b.c/clip.MOV", "MOV", 0x0051CD},
        {"noext", "noext", 0x565656},
        {"x.", "", 0x565656},
        {"a.doc", "doc", 0x0974B4},
        {"a.DOCX", "DOCX", 0x0974B4},
        {"a.dwg", "dwg", 0x0E7875},
        {"a.dxf", "dxf", 0x0E7875},
        {"a.glb", "glb", 0x000000},
        {"a.gltf", "gltf", 0x000000},
        {"a.obj", "obj", 0x000000},
        {"a.ai", "ai", 0xF11921},
        {"a.svg", "svg", 0xF11921},
        {"a.csv", "csv", 0x019E5C},
        {"a.sql", "sql", 0x019E5C},
        {"a.xls", "xls", 0x019E5C},
        {"a.xml", "xml", 0x019E5C},
        {"a.xlsx", "xlsx", 0x019E5C},
        {"a.avi", "avi", 0x0051CD},
        {"a.mpg", "mpg", 0x0051CD},
        {"a.m4v", "m4v", 0x0051CD},
        {"a.mp4", "mp4", 0x0051CD},
        {"a.wmv", "wmv", 0x0051CD},
        {"a.docm", "docm", 0x565656},
    };
    for (const Case& c : cases)
    {
        std::string e = AppCore::DataSheet::FileExtension(c.path);
        EXPECT_EQ(e, c.extension) << c.path;
        SLib::STR_ToUpper(e);
        EXPECT_EQ(AppCore::DataSheet::BadgeColour(e), c.colour) << c.path;
    }
}

TEST(SheetMedia, ScrollingALongImageColumnKeepsTheImagesBounded)
{
    TempDir files;
    std::vector<std::string> paths;
    for (int i = 0; i < 40; i++)
    {
        std::string p = files.File("img" + std::to_string(i) + ".png");
        std::vector<uint32_t> px(16, 0xFF000000u | uint32_t(i * 6));
        ASSERT_TRUE(stbi_write_png(p.c_str(), 4, 4, 4, px.data(), 16));
        paths.push_back(p);
    }
    std::vector<std::vector<std::string>> cells;
    for (int r = 0; r < 5000; r++) cells.push_back({ImageCode(paths[size_t(r) % paths.size()]), "", "", ""});
    MediaApp app(cells);
    app.sheet->thumbnails.limits.keptEntries = 16;
    size_t most = 0;
    for (int step = 0; step <= 50; step++)
    {
        app.sheet->scrollFractionY = step / 50.0;
        app.Settle();
        const UILib::UILibContext* ctx = UILib::UIGetCurrentContext();
        size_t visible = size_t(app.sheet->endVisibleRow - app.sheet->firstVisibleRow);
        EXPECT_LE(ctx->Atlas.Entries.size(), visible);
        most = std::max(most, app.sheet->thumbnails.EntryCount());
    }
    EXPECT_LE(most, 16u + 12u);  // the cap, plus what one frame shows
}

// Pictures are fitted into the cell, 1.5 px inside it on every side and centred; a 3-D object
// with a picture shows it, one without shows the icon; a file with a thumbnail shows only that.
TEST(SheetMedia, PicturesIconsAndBadgesTakeTheirPlaceInTheCell)
{
    TempDir files;
    const std::string wide = files.File("wide.png"), tall = files.File("tall.png"),
                      thumb = files.File("t.png");
    WritePng(wide, 16, 2);
    WritePng(tall, 2, 16);
    WritePng(thumb, 4, 4);
    const std::string withThumb = "/d/report.pdf|T:0000010.00000.00001.00001.0000000004000004|P:" + thumb;
    MediaApp app({{ImageCode(wide), withThumb, Blocks::MakeObjCode("a", "b", ImageCode(tall)), "a"},
                  {"", "/d/plan.doc", Blocks::MakeObjCode("a", "b", ""), "b"}});
    app.Settle();
    ASSERT_EQ(app.ImageQuads(wide).size(), 1u);
    EXPECT_TRUE(Centred(app.ImageQuads(wide)[0], app.CellAt(0, 0), 150 - 3, 150 / 8.0f - 3));
    ASSERT_EQ(app.ImageQuads(tall).size(), 1u);
    EXPECT_TRUE(Centred(app.ImageQuads(tall)[0], app.CellAt(2, 0), 60 / 8.0f - 3, 60 - 3));
    ASSERT_EQ(app.ImageQuads(thumb).size(), 1u);
    EXPECT_TRUE(Centred(app.ImageQuads(thumb)[0], app.CellAt(1, 0), 60 - 3, 60 - 3));
    EXPECT_FALSE(app.DrawsColour(0xF11921));  // no PDF badge beside the thumbnail

    // The 3-D icon: 73 px at half scale, shrunk to the cell's side in a low cell.
    ASSERT_EQ(app.SpriteQuads(Blocks::Sprite3DObject).size(), 1u);
    EXPECT_TRUE(Centred(app.SpriteQuads(Blocks::Sprite3DObject)[0], app.CellAt(2, 1), 36.5f, 36.5f));

    // The file icon, scaled to fit the 150 x 60 cell less 10 px, and its badge.
    const float f = 50 / 77.0f, s = 0.5f * f, iw = 73.53f * f, ih = 77 * f;
    ImVec2 c = app.CellAt(1, 1);
    ASSERT_EQ(app.SpriteQuads(Blocks::SpriteFile).size(), 1u);
    EXPECT_TRUE(
        Centred(app.SpriteQuads(Blocks::SpriteFile)[0], ImVec2(c.x + 0.11f * iw, c.y), 114 * s, 154 * s));
    ImRect badge = app.ColourBox(0x0974B4);
    EXPECT_NEAR(badge.GetCenter().x, c.x - 0.5f * iw + 0.5f * 122 * s, 1e-3);
    EXPECT_NEAR(badge.Min.y, c.y - 0.12f * ih, 1e-3);
    EXPECT_NEAR(badge.GetHeight(), 55.5f * s, 1e-3);

    // Rows tall enough for the whole icon draw it at half scale.
    app.sheet->rowHeight = 100;
    app.Frame();
    c = app.CellAt(1, 1);
    ASSERT_EQ(app.SpriteQuads(Blocks::SpriteFile).size(), 1u);
    EXPECT_TRUE(Centred(app.SpriteQuads(Blocks::SpriteFile)[0], ImVec2(c.x + 0.11f * 73.53f, c.y), 57, 77));
    badge = app.ColourBox(0x0974B4);
    EXPECT_NEAR(badge.GetCenter().x, c.x - 0.5f * 73.53f + 30.5f, 1e-3);
    EXPECT_NEAR(badge.Min.y, c.y - 0.12f * 77, 1e-3);
    EXPECT_NEAR(badge.GetHeight(), 27.75f, 1e-3);
    app.sheet->rowHeight = 20;
    app.Frame();
    ASSERT_EQ(app.SpriteQuads(Blocks::Sprite3DObject).size(), 1u);
    EXPECT_TRUE(Centred(app.SpriteQuads(Blocks::Sprite3DObject)[0], app.CellAt(2, 1), 20, 20));
}

// A double-click over an image cell is the cell's: nothing else sees it.
TEST(SheetMedia, ImageCellsConsumeTheDoubleClick)
{
    TempDir files;
    MediaApp app({{ImageCode(files.File("missing.png")), "", "", "a"}, {"", "", "", "b"}});
    UILib::InputStateData& in = *app.pipelineManager.GetInputState();
    const struct
    {
        int col, row;
        bool consumed;
    } cases[] = {{0, 0, true}, {0, 1, false}, {3, 1, false}};
    for (const auto& c : cases)
    {
        app.Frame(app.CellAt(c.col, c.row));
        in.DoubleClick = true;
        app.Frame(app.CellAt(c.col, c.row));
        EXPECT_EQ(in.DoubleClick, !c.consumed) << c.col << "," << c.row;
        in.DoubleClick = false;
    }
}
