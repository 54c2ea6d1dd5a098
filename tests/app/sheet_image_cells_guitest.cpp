// Image cells through the real pipeline on lavapipe, read back from the screen: a 1600 x 1000
// window of distinct images in the smallest rows and columns shows every picture, a cell the
// atlas has no room for shows the placeholder, and atlas pages no image holds give their GPU
// memory back.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/TUI_DataSheet.h"
#include "app/c_LayoutManager.h"
#include "app/user_AppDataIO.h"
#include "engine/c_PipelineManager.h"
#include "engine/c_Window.h"
#include "foundation/ch_ThreadPool.h"
#include "support/AppFixture.h"
#include "tests/engine/pipeline_capture.h"
#include "tests/engine/pipeline_test_layout.h"
#include "tests/engine/vulkan_validation.h"
#include "uilib/UILibContext.h"

#include <stb_image_write.h>

namespace
{

// 0xRRGGBB, every channel below the white background and no grey: the placeholder is grey.
std::vector<uint32_t> Colours()
{
    std::vector<uint32_t> out;
    for (uint32_t r = 0; r < 15; r++)
        for (uint32_t g = 0; g < 15; g++)
            for (uint32_t b = 0; b < 15; b++)
                if (r != g || g != b) out.push_back((8 + 16 * r) << 16 | (8 + 16 * g) << 8 | (8 + 16 * b));
    return out;
}

struct PoolInstalled
{
    explicit PoolInstalled(ch_ThreadPool* pool) { SetTPOOL(pool); }
};

// The viewer in this process, in a 1600 x 1000 window that fills the test's screen.
struct LiveViewer
{
    ch_ThreadPool pool{ch_ThreadPool::DefaultWorkerCount()};
    PoolInstalled installed{&pool};
    AppCore::AppDataIO appData{"dpviewer"};
    AppCore::Window window;
    PipelineTest::Manager pm{"Tallix Datapack Viewer", appData.engine};
    AppCore::LayoutManager layout{&pm};
    TempDir dir;
    std::vector<uint32_t> colours = Colours();
    int columns = 0;

    LiveViewer()
    {
        PipelineTest::SwitchValidationOn();
        appData.exeDir = DPV_RUNTIME_DIR;  // the shaders, sprite sheet and icons
        pm.SetLayoutManager(&layout);
        window.Create("Tallix", 1600, 1000);
        pm.InitPipelines(window.GetParameters());
    }
    ~LiveViewer()
    {
        if (pm.GetDevice()) pm.GetDevice().waitIdle();
        pm.SetLayoutManager(nullptr);
        pool.JoinThreads();
    }
    void Frame()
    {
        glfwPollEvents();
        pm.RenderPipelines();
    }
    uint32_t ColourOf(int64_t col, int64_t row) const
    {
        return colours[size_t(row * columns + col) % colours.size()];
    }
    // A table of cols x rows image cells, each image its own 4 x 4 file in the colour of its
    // cell, shown in cells of side pixels; its sheet, with every thumbnail decoded and shown.
    AppCore::DataSheet* ShowImages(int cols, int rows, double side)
    {
        columns = cols;
        std::vector<std::vector<std::string>> cells(static_cast<size_t>(rows));
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < cols; c++)
            {
                std::string path = dir.File("i" + std::to_string(r * cols + c) + ".png");
                uint32_t rgb = ColourOf(c, r);
                std::vector<uint32_t> px(16, 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16);
                EXPECT_TRUE(stbi_write_png(path.c_str(), 4, 4, 4, px.data(), 16));
                cells[size_t(r)].push_back(ImageCode(path));
            }
        std::vector<std::string> names;
        for (int c = 0; c < cols; c++) names.push_back("c" + std::to_string(c));
        Datapack dp(false);
        EXPECT_TRUE(MiniFrad::GenMiniFrad("T", std::vector<int32_t>(size_t(cols), ck_Image), cells, names)
                        .AddToDatapack(dp));
        EXPECT_TRUE(dp.Save(dir.File("images.dp")));
        EXPECT_TRUE(appData.OpenDP(dir.File("images.dp")));
        auto* sheet = dynamic_cast<AppCore::DataSheet*>(
            layout.GetPTM()->GetTUI("DF" + std::to_string(appData.files.back()->id)));
        if (!sheet) return nullptr;
        sheet->thumbnails.limits.maxJobs = 1 << 20;
        sheet->thumbnails.limits.keptEntries = 1 << 20;
        Frame();  // loads the table, which makes its rows 60 pixels high
        sheet->rowHeight = side;
        for (double& w : sheet->columnWidths) w = side;
        sheet->SD_UpdateColumnLengths();
        sheet->rowRangeDirty = sheet->columnRangeDirty = true;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        do
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Frame();
        } while (sheet->thumbnails.JobCount() > 0 && std::chrono::steady_clock::now() < end);
        Frame();
        Frame();
        pm.GetDevice().waitIdle();
        return sheet;
    }
};

struct CellCount
{
    int cells = 0, pictures = 0, placeholders = 0;
};

// The image cells whose centre is in view, and what their centre pixel shows on the screen.
CellCount CountCells(const LiveViewer& v, const AppCore::DataSheet& sheet)
{
    CellCount n;
    PipelineTest::Screen s = PipelineTest::CaptureScreen();
    EXPECT_TRUE(s.Valid()) << "could not capture the X screen";
    if (!s.Valid()) return n;
    int wx = 0, wy = 0;
    glfwGetWindowPos(v.window.GetParameters().window, &wx, &wy);
    const ImRect& view = sheet.cellsRect;
    const float right = view.Max.x - sheet.scrollBarSize, bottom = view.Max.y - sheet.scrollBarSize;
    for (int64_t row = sheet.firstVisibleRow; row < sheet.endVisibleRow; row++)
        for (int64_t col = sheet.firstVisibleColumn; col < sheet.endVisibleColumn; col++)
        {
            double x = view.Min.x + sheet.columnStarts[size_t(col)] - sheet.scrollX;
            double y = view.Min.y + double(row) * sheet.rowHeight - sheet.scrollY;
            int cx = int(x + sheet.columnWidths[size_t(col)] / 2), cy = int(y + sheet.rowHeight / 2);
            if (cx < view.Min.x || cy < view.Min.y || cx >= right || cy >= bottom) continue;
            n.cells++;
            const unsigned char* p = s.At(wx + cx, wy + cy);
            uint32_t c = v.ColourOf(col, row);
            if (PipelineTest::Near(p, int(c >> 16), int(c >> 8 & 255), int(c & 255), 6))
                n.pictures++;
            else if (PipelineTest::Near(p, 0xE8, 0xE8, 0xE8, 3))
                n.placeholders++;
        }
    return n;
}

// The atlas pages that have GPU memory, and how much.
struct GpuPages
{
    size_t pages = 0, bytes = 0;
};

GpuPages AtlasGpuPages(LiveViewer& v)
{
    GpuPages out;
    for (const AppCore::ch_Image& page : v.layout.GetTUIPipeline()->atlasPages)
        if (page.image)
        {
            out.pages++;
            out.bytes += v.pm.GetDevice().getImageMemoryRequirements(page.image.get()).size;
        }
    return out;
}

}  // namespace

TEST(SheetImageCells, AWindowOfDistinctImagesInTheSmallestCellsIsDrawnWhole)
{
#ifdef DPV_NO_ADDRESS_LIMIT
    // 66,000 decodes, each in a process of its own there, drawn by lavapipe under the sanitizer:
    // past any test's time. The two cases below draw the same path at a size it can.
    GTEST_SKIP() << "sanitizer builds decode and draw too slowly for a window of distinct images";
#endif
    LiveViewer v;
    AppCore::DataSheet* sheet = v.ShowImages(330, 200, 5.0);
    ASSERT_NE(sheet, nullptr);
    CellCount n = CountCells(v, *sheet);
    GpuPages gpu = AtlasGpuPages(v);
    printf("image cells in view %d, pictures drawn %d, placeholders %d; atlas pages %zu, %zu bytes\n",
           n.cells, n.pictures, n.placeholders, gpu.pages, gpu.bytes);
    EXPECT_GT(n.cells, 50000);
    EXPECT_EQ(n.pictures, n.cells);
    EXPECT_EQ(AppCore::DebugErrorCount(), 0);
}

TEST(SheetImageCells, ACellTheAtlasHasNoRoomForShowsThePlaceholder)
{
    LiveViewer v;
    UILib::UIImageAtlas& atlas = UILib::UIGetCurrentContext()->Atlas;
    atlas.PageSize = 16;  // four tiles of 8 pixels
    atlas.MaxPages = 1;
    AppCore::DataSheet* sheet = v.ShowImages(10, 10, 20.0);
    ASSERT_NE(sheet, nullptr);
    CellCount n = CountCells(v, *sheet);
    EXPECT_EQ(n.cells, 100);
    EXPECT_EQ(n.pictures, 4);
    EXPECT_EQ(n.placeholders, 96);
    EXPECT_EQ(AppCore::DebugErrorCount(), 0);
}

// Once no image in view holds a tile of a page, its GPU memory goes, also when nothing on screen
// changes afterwards; images shown again get pages anew.
TEST(SheetImageCells, AtlasPagesNoImageHoldsAreFreed)
{
    LiveViewer v;
    AppCore::DataSheet* sheet = v.ShowImages(40, 30, 20.0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_GT(AtlasGpuPages(v).pages, 0u);
    // Frames that show nothing new are not presented from here on, as after start-up.
    v.pm.EndTimedPoll();
    v.appData.CloseDP(0);
    for (int i = 0; i < 5; i++) v.Frame();
    v.pm.GetDevice().waitIdle();
    EXPECT_EQ(AtlasGpuPages(v).pages, 0u);
    EXPECT_EQ(AtlasGpuPages(v).bytes, 0u);

    sheet = v.ShowImages(12, 8, 40.0);
    ASSERT_NE(sheet, nullptr);
    CellCount n = CountCells(v, *sheet);
    EXPECT_EQ(n.cells, 96);
    EXPECT_EQ(n.pictures, n.cells);
    EXPECT_GT(AtlasGpuPages(v).pages, 0u);
    EXPECT_EQ(AppCore::DebugErrorCount(), 0);
}
