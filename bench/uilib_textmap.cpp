// A whole file's record listing in one read-only text map, and in the read-only listing the
// viewer uses: how long does taking the text take, how much memory is held per character, and
// does one frame of drawing stay flat as the listing grows?
#include "foundation/ch_ThreadPool.h"
#include "uilib/UILib.h"
#include "uilib/UITextListing.h"
#include "uilib/UITextMap.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

using namespace UILib;

namespace
{

// A UI context with Dear ImGui's built-in font, its atlas built on the CPU.
struct Headless
{
    UILibContext* ctx;
    Headless()
    {
        ctx = UICreateContext();
        UISetCurrentContext(ctx);
        ImGui::SetCurrentContext(ctx->GuiContext);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 800);
        io.DeltaTime = 1.0f / 60.0f;
        io.Fonts->AddFontDefault();
        unsigned char* pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.Fonts->SetTexID((ImTextureID)1);
    }
    ~Headless() { UIDestroyContext(ctx); }
};

Headless& UI()
{
    static Headless ui;
    return ui;
}

// Two lines per record, about 70 bytes, like the viewer's listing of vector records.
std::string Listing(int records)
{
    std::string text;
    text.reserve((size_t)records * 72);
    char line[128];
    for (int i = 0; i < records; i++)
    {
        int n =
            std::snprintf(line, sizeof(line), "record_%07d  dt_float32_vec  size 12\n    %.6f %.6f %.6f\n", i,
                          i * 0.25, i * 0.5, i * 0.75);
        text.append(line, (size_t)n);
    }
    return text;
}

UITextFormat Format()
{
    UITextFormat f;
    f.fonts.push_back(UIFontData{0, 1.0f, 0x000000});
    return f;
}

const ImRect Box(0, 0, 1200, 760);

// One UI frame with a viewer-sized window; draw runs inside it and gets its draw list.
template <class F>
void ViewerFrame(F&& draw)
{
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1280, 800));
    ImGui::Begin("Viewer", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    draw(ImGui::GetWindowDrawList());
    ImGui::End();
    ImGui::EndFrame();
}

void BM_LayoutListing(benchmark::State& state)
{
    UI();
    const std::string text = Listing((int)state.range(0));
    std::unique_ptr<UITextMap> map;
    double seconds = 0.0;
    for (auto _ : state)
    {
        map.reset();
        std::clock_t t0 = std::clock();  // CPU time: the figure should not depend on the machine's load
        map = std::make_unique<UITextMap>(UITextMap::ReadOnly, text, Format(), Box);
        seconds += (double)(std::clock() - t0) / CLOCKS_PER_SEC;
        benchmark::DoNotOptimize(map->contentHeight);
    }
    double bytes = (double)map->chars.capacity() * sizeof(UITextMap::CharData) +
                   (double)map->lines.capacity() * sizeof(UITextMap::LineData);
    state.counters["chars"] = (double)text.size();
    state.counters["ns_per_char"] = seconds * 1e9 / ((double)text.size() * (double)state.iterations());
    state.counters["bytes_per_char"] = bytes / (double)text.size();
    state.counters["MiB_held"] = bytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_LayoutListing)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

// One UI frame that draws the listing scrolled to its middle with everything selected.
void BM_DrawFrame(benchmark::State& state)
{
    UI();
    UITextMap map(UITextMap::ReadOnly, Listing((int)state.range(0)), Format(), Box);
    map.SetScrollY(0.5f);
    map.SetSelection({{0, map.maxI}});
    map.focused = true;
    ImRect box = Box;
    int vertices = 0;
    for (auto _ : state)
    {
        ViewerFrame(
            [&](ImDrawList* dl)
            {
                map.Draw(box, box);
                vertices = dl->VtxBuffer.Size;
            });
    }
    state.counters["records"] = (double)state.range(0);
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_DrawFrame)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// One frame of a listing whose vector record prints as one long line, scrolled to that line's
// end (and the mouse dragging a selection over it): the cost must not grow with the line.
void BM_DrawLongLineScrolled(benchmark::State& state)
{
    UI();
    std::string text = "Key: \"values\", Type: dt_float64_vec\n    { ";
    for (int i = 0; i < (int)state.range(0); i++) text += "0.125, ";
    text += "0.5 }\n";
    UITextMap map(UITextMap::ReadOnly, text, Format(), Box);
    map.SetScrollX(1.0f);
    map.focused = true;
    ImRect box = Box;
    for (auto _ : state)
    {
        ViewerFrame(
            [&](ImDrawList* dl)
            {
                map.Draw(box, box);
                benchmark::DoNotOptimize(map.GetActiveChar(glm::vec2(600.0f, 20.0f)));
            });
    }
    state.counters["line_chars"] = (double)text.size();
}
BENCHMARK(BM_DrawLongLineScrolled)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The second argument 1: a thread pool as the viewer has one, for the scan in parts.
void BM_SetListing(benchmark::State& state)
{
    UI();
    const std::string text = Listing((int)state.range(0));
    std::unique_ptr<ch_ThreadPool> pool;
    if (state.range(1)) pool = std::make_unique<ch_ThreadPool>(ch_ThreadPool::DefaultWorkerCount());
    SetTPOOL(pool.get());
    UITextListing listing(Format());
    double seconds = 0.0, wall = 0.0;  // CPU time of every thread, and time until the text is shown
    for (auto _ : state)
    {
        std::string copy = text;
        std::clock_t t0 = std::clock();
        auto w0 = std::chrono::steady_clock::now();
        listing.Set(std::move(copy));
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        seconds += (double)(std::clock() - t0) / CLOCKS_PER_SEC;
        benchmark::DoNotOptimize(listing.contentHeight);
    }
    double bytes = (double)listing.text.capacity() + (double)listing.lineStarts.capacity() * sizeof(int64_t);
    state.counters["chars"] = (double)text.size();
    state.counters["ns_per_char"] = seconds * 1e9 / ((double)text.size() * (double)state.iterations());
    state.counters["wall_ns_per_char"] = wall * 1e9 / ((double)text.size() * (double)state.iterations());
    state.counters["bytes_per_char"] = bytes / (double)text.size();
    SetTPOOL(nullptr);
}
BENCHMARK(BM_SetListing)
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_DrawListingFrame(benchmark::State& state)
{
    UI();
    UITextListing listing(Format());
    listing.Set(Listing((int)state.range(0)));
    ImRect box = Box;
    int vertices = 0;
    for (auto _ : state)
    {
        ViewerFrame(
            [&](ImDrawList* dl)
            {
                listing.Draw(box, box);
                vertices = dl->VtxBuffer.Size;
            });
        if (listing.selections.empty())
        {
            // Scrolled to the middle with everything selected, from the first frame on.
            listing.scrollFracY = 0.5;
            listing.SyncOffsetY();
            listing.selections.push_back({0, 0, listing.maxI, true});
            listing.focused = true;
        }
    }
    state.counters["records"] = (double)state.range(0);
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_DrawListingFrame)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
