// The data sheet on a table of ten million rows: frame time at the top, the middle and the end
// of the table (the same: a frame costs what the visible cells cost), the time from dropping
// the file to the grid's first frame beside the same for one million rows (the cost should not
// grow with the rows), with the memory the open file added, and the model's per-frame work
// without drawing; and the peak memory of a table of large 16-bit images while their thumbnails
// are decoded, beside the same table whose images are missing.
// The GUI cases need a display: run under scripts/with-xvfb.sh (lavapipe).
#include <benchmark/benchmark.h>

#include <GLFW/glfw3.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include <unistd.h>

#include "app/TUI_DataSheet.h"
#include "app/c_LayoutManager.h"
#include "app/user_AppDataIO.h"
#include "bench/ProcessMemory.h"
#include "engine/c_PipelineManager.h"
#include "engine/c_Window.h"
#include "foundation/ch_ThreadPool.h"
#include "tests/support/Png16.h"
#include "uilib/UIInputState.h"

namespace fs = std::filesystem;

namespace
{

constexpr int64_t kRows = 10'000'000;

// id INT, name TEXT, ratio FLOAT, big BIG INT, when DATETIME, filled directly in the cell block;
// the text cells point into a small heap of 1000 names.
MiniFrad BigTable(int64_t rows = kRows)
{
    MiniFrad t;
    t.Set(rows, {"id", "name", "ratio", "big", "when"}, {ck_Int, ck_Text, ck_Float, ck_BigInt, ck_DateTime},
          {4, 12, 4, 8, 8});
    std::string heap;
    for (int i = 0; i < 1000; i++)
    {
        char name[16];
        snprintf(name, sizeof name, "name%06d", i);
        heap += name;
    }
    t.ResizeCMint(heap.size());
    memcpy(t.cMint, heap.data(), heap.size());
    for (int64_t r = 0; r < rows; r++)
    {
        int32_t id = int32_t(r);
        memcpy(t.GetCTilePtr(r, 0), &id, 4);
        uint64_t offset = uint64_t(r % 1000) * 10;
        uint16_t length = 10;
        memcpy(t.GetCTilePtr(r, 1, 0), &offset, 8);
        memcpy(t.GetCTilePtr(r, 1, 1), &length, 2);
        float ratio = float(r) * 0.25f;
        memcpy(t.GetCTilePtr(r, 2), &ratio, 4);
        int64_t big = r * 1000003;
        memcpy(t.GetCTilePtr(r, 3), &big, 8);
        int64_t when = 1'700'000'000'000'000'000 + r * 1'000'000'000;
        memcpy(t.GetCTilePtr(r, 4), &when, 8);
    }
    t.ColSizes[1] = 10;
    return t;
}

fs::path TableFilePath(int64_t rows)
{
    return fs::temp_directory_path() /
           ("dpv-bench-sheet-" + std::to_string(getpid()) + "-" + std::to_string(rows) + ".dp");
}

const std::string& BigFile(int64_t rows = kRows)
{
    static std::map<int64_t, std::string> made;
    auto it = made.find(rows);
    if (it != made.end()) return it->second;
    fs::path p = TableFilePath(rows);
    {
        Datapack dp(false);
        dp.AddString("title", "a large table");
        BigTable(rows).AddToDatapack(dp);
        dp.Save(p.string());
    }
    if (made.empty())
        std::atexit(
            []
            {
                std::error_code ec;
                for (int64_t rows : {kRows / 10, kRows}) fs::remove(TableFilePath(rows), ec);
            });
    return made[rows] = p.string();
}

struct App
{
    AppCore::AppDataIO appData{"bench"};
    AppCore::Window window;
    std::unique_ptr<AppCore::PipelineManager> pm;
    std::unique_ptr<AppCore::LayoutManager> layout;

    App()
    {
        appData.exeDir = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
        if (const char* dir = getenv("DPV_RUNTIME_DIR")) appData.exeDir = dir;
        pm = std::make_unique<AppCore::PipelineManager>("Tallix Datapack Viewer", appData.engine);
        layout = std::make_unique<AppCore::LayoutManager>(pm.get());
        pm->SetLayoutManager(layout.get());
        window.Create("Tallix", 1280, 900);
        pm->InitPipelines(window.GetParameters());
        for (int i = 0; i < 3; i++) Frame();
    }
    ~App()
    {
        while (!appData.files.empty()) appData.CloseDP(0);
        pm->GetDevice().waitIdle();
        pm->SetLayoutManager(nullptr);
        layout.reset();
    }
    void Frame()
    {
        glfwPollEvents();
        pm->RenderPipelines();
    }
    // Drops the file the way the window layer does and draws until the grid has drawn.
    AppCore::DataSheet* Drop(const std::string& path)
    {
        UILib::UILibIS->DroppedPath = path;
        Frame();  // the overlay opens the file; its panes draw from the next frame
        Frame();
        if (appData.files.empty()) return nullptr;
        return dynamic_cast<AppCore::DataSheet*>(
            layout->GetPTM()->GetTUI("DF" + std::to_string(appData.files.back()->id)));
    }
};

App& GetApp()
{
    static App app;
    return app;
}

void BM_DropToFirstFrame(benchmark::State& state)
{
    const int64_t rows = state.range(0);
    const std::string& path = BigFile(rows);
    App& app = GetApp();
    double grown = 0;
    for (auto _ : state)
    {
        double before = ResidentBytes();
        auto t0 = std::chrono::steady_clock::now();
        AppCore::DataSheet* sheet = app.Drop(path);
        app.pm->GetDevice().waitIdle();
        auto t1 = std::chrono::steady_clock::now();
        grown = ResidentBytes() - before;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (!sheet || sheet->rowCount != rows) state.SkipWithError("the grid did not open");
        app.appData.CloseDP(0);
        app.Frame();
    }
    state.counters["file_MB"] = double(fs::file_size(path)) / 1e6;
    state.counters["memory_added_MB"] = grown / 1e6;
}
BENCHMARK(BM_DropToFirstFrame)
    ->Arg(kRows / 10)
    ->Arg(kRows)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// Frames while the view moves by a few rows each frame around a place in the table, with the
// whole table selected (so selection drawing is measured too).
void BM_ScrollFrame(benchmark::State& state)
{
    App& app = GetApp();
    AppCore::DataSheet* sheet = app.Drop(BigFile());
    if (!sheet) return state.SkipWithError("the grid did not open");
    sheet->SD_SetActiveCell({0, 0});
    sheet->cellRects = {{0, 0, sheet->columnCount - 1, sheet->rowCount - 1}};
    sheet->selectAll = true;
    double place = double(state.range(0)) / 100.0;
    double step = 3.0 * 20 / sheet->overflowY;
    int k = 0;
    for (auto _ : state)
    {
        sheet->scrollFractionY = std::clamp(place + (k++ % 8 - 4) * step, 0.0, 1.0);
        app.Frame();
    }
    app.pm->GetDevice().waitIdle();
    state.counters["row"] = double(sheet->firstVisibleRow);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    app.appData.CloseDP(0);
    app.Frame();
}
BENCHMARK(BM_ScrollFrame)
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The model and cell-text work of one frame (no drawing) at a place in the table.
void BM_SheetModelFrame(benchmark::State& state)
{
    static MiniFrad table = BigTable();
    struct Sheet : AppCore::DataSheet
    {
        Sheet() : TUI_PaneBase(nullptr), SheetStateBase(nullptr, 1), DataSheet(nullptr) {}
    } sheet;
    sheet.table = std::move(table);
    sheet.table.Loaded = true;
    sheet.rowCount = sheet.table.NbRows;
    sheet.columnCount = sheet.table.NbCols;
    sheet.columnWidths.assign(size_t(sheet.columnCount), 150.0);
    sheet.SD_UpdateColumnLengths();
    sheet.viewWidth = 1245;
    sheet.viewHeight = 820;
    sheet.cellsRect = ImRect(35, 81, 1280, 901);
    double place = double(state.range(0)) / 100.0;
    std::string text;
    int colour = 0, k = 0;
    size_t chars = 0;
    for (auto _ : state)
    {
        sheet.scrollFractionY = std::clamp(place + (k++ % 8 - 4) * 1e-7, 0.0, 1.0);
        sheet.UpdateViewDim();
        for (int64_t r = sheet.firstVisibleRow; r < sheet.endVisibleRow; r++)
            for (int64_t c = sheet.firstVisibleColumn; c < sheet.endVisibleColumn; c++)
            {
                sheet.GetCellData(c, r, text, colour);
                chars += text.size();
            }
        sheet.SD_GPosToCord(ImVec2(400, 500));
    }
    benchmark::DoNotOptimize(chars);
    state.counters["row"] = double(sheet.firstVisibleRow);
    table = std::move(sheet.table);
}
BENCHMARK(BM_SheetModelFrame)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

constexpr int kImages = 8;
constexpr int kImageSide = 5792;  // 32 Mi pixels less a little, 256 MiB at 16 bits RGBA

fs::path ImagePath(const fs::path& dir, int i, bool missing)
{
    return (missing ? dir / "missing" : dir) / ("image" + std::to_string(i) + ".png");
}

// A table of one image column whose cells name kImages files in dir: copies of one 16-bit RGBA
// PNG of one colour (about 260 KB each), or nothing when missing.
std::string ImageTable(const fs::path& dir, bool missing)
{
    fs::create_directories(dir);
    fs::path png = ImagePath(dir, 0, false);
    if (!missing && !fs::exists(png)) WritePng16(png.string(), kImageSide, kImageSide, 4, 0x4000);
    std::vector<std::vector<std::string>> cells;
    for (int i = 0; i < kImages; i++)
    {
        if (!missing && i > 0)
            fs::copy_file(png, ImagePath(dir, i, false), fs::copy_options::overwrite_existing);
        Blocks::ImageCodeData code;
        code.id = i, code.x1 = 1, code.y1 = 1, code.width = kImageSide, code.height = kImageSide;
        code.path = ImagePath(dir, i, missing).string();
        std::string text(Blocks::ImageCodeHeaderSize + code.path.size() + 1, ' ');
        code.WriteMetadata(text.data());
        code.WritePath(text.data());
        cells.push_back({text});
    }
    fs::path file = dir / (missing ? "missing.dp" : "images.dp");
    Datapack dp(false);
    MiniFrad::GenMiniFrad("T", {ck_Image}, cells, {"image"}).AddToDatapack(dp);
    dp.Save(file.string());
    return file.string();
}

// Drops the table and draws until every thumbnail is decoded or refused; the peak of resident
// memory meanwhile, above what the process held before. Arg 0: the images are missing; 1: the
// 16-bit images.
void BM_ImageTablePeak(benchmark::State& state)
{
    const bool missing = state.range(0) == 0;
    fs::path dir = fs::temp_directory_path() / ("dpv-bench-images-" + std::to_string(getpid()));
    std::string path = ImageTable(dir, missing);
    App& app = GetApp();
    ch_ThreadPool pool(4);
    SetTPOOL(&pool);
    double peak = 0;
    int shown = 0;
    for (auto _ : state)
    {
        app.Frame();
        double before = ResidentBytes();
        ResetPeak();
        AppCore::DataSheet* sheet = app.Drop(path);
        if (!sheet) return state.SkipWithError("the grid did not open");
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int quiet = 0;
        while (quiet < 5 && std::chrono::steady_clock::now() < end)
        {
            app.Frame();
            bool settled =
                sheet->thumbnails.EntryCount() == size_t(kImages) && sheet->thumbnails.JobCount() == 0;
            quiet = settled ? quiet + 1 : 0;
        }
        if (quiet < 5) state.SkipWithError("the thumbnails did not settle");
        app.pm->GetDevice().waitIdle();
        peak = PeakBytes() - before;
        shown = 0;
        for (int i = 0; i < kImages; i++)
        {
            AppCore::Thumbnail t;
            shown += sheet->thumbnails.Get(ImagePath(dir, i, missing).string(), t) ==
                     AppCore::ThumbnailCache::State::Ready;
        }
        app.appData.CloseDP(0);
        app.Frame();
    }
    SetTPOOL(nullptr);
    state.counters["peak_added_MB"] = peak / 1e6;
    state.counters["thumbnails_shown"] = shown;
    std::error_code ec;
    if (!missing) fs::remove_all(dir, ec);
}
BENCHMARK(BM_ImageTablePeak)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
