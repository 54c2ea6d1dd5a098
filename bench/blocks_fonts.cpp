// The embedded fonts' atlas: how long it takes to rasterise on the CPU.
#include <benchmark/benchmark.h>

#include "blocks/FontManager.h"
#include "uilib/UILibContext.h"

namespace
{

void BM_FontAtlasBuild(benchmark::State& state)
{
    int w = 0, h = 0;
    UILib::UILibContext* previous = UILib::UILibCTX;
    ImGuiContext* previousGui = ImGui::GetCurrentContext();
    for (auto _ : state)
    {
        state.PauseTiming();
        UILib::UILibContext* ctx = UILib::UICreateContext();
        UILib::UISetCurrentContext(ctx);
        ImGui::SetCurrentContext(ctx->GuiContext);
        Blocks::InitFonts();
        state.ResumeTiming();
        unsigned char* pixels = nullptr;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        benchmark::DoNotOptimize(pixels);
        state.PauseTiming();
        UILib::UIDestroyContext(ctx);
        state.ResumeTiming();
    }
    UILib::UISetCurrentContext(previous);
    ImGui::SetCurrentContext(previousGui);
    state.counters["atlas_MiB"] = w * double(h) * 4 / 1048576.0;
}
BENCHMARK(BM_FontAtlasBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
