// Image, 3-D object and file cells drawn headless: thumbnails come from the workers, anything
// unreadable draws the placeholder, and a file cell's tooltip follows the mouse.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/TUI_DataSheet.h"
#include "blocks/FontManager.h"
#include "foundation/StringLib.h"
#include "foundation/ch_ThreadPool.h"
#include "support/AppFixture.h"
#include "uilib/UIInputState.h"

#include <stb_image_write.h>

namespace
{

const std::string S(1, Blocks::ObjCodeSeparator);

struct MediaApp : DrawApp
{
    AppCore::DataSheet* sheet = nullptr;

    // rows of {image code, file code, 3-D object code, text}
    explicit MediaApp(const std::vector<std::vector<std::string>>& cells)
    {
        pool.AddThreads(1);  // decodes beside the main-thread jobs
        sheet = OpenTable("t.dp", MiniFrad::GenMiniFrad("T", {ck_Image, ck_File, ck_3DObject, ck_Text}, cells,
                                                        {"i", "f", "o", "t"}));
        sheet->thumbnails.setPoll = [](const std::string&, bool) {};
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
        return ImVec2(35 + 150.0f * col + 75, 25 + 30 + 26 + 60.0f * row + 30);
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
        {"report.pdf", "pdf", 0xF11921},       {"data.Json", "Json", 0x019E5C},
        {"dir.v2/README", "README", 0x565656}, {"/a/b.c/clip.MOV", "MOV", 0x0051CD},
        {"noext", "noext", 0x565656},          {"x.", "", 0x565656},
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
        EXPECT_LE(ctx->FrameImages.size(), visible);
        most = std::max(most, app.sheet->thumbnails.EntryCount());
    }
    EXPECT_LE(most, 16u + 12u);  // the cap, plus what one frame shows
}
