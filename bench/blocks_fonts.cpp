// The embedded fonts' atlas: how long it takes to rasterise on the CPU, and to upload, with the
// sprite sheet, on the machine's Vulkan device (lavapipe under scripts/with-xvfb.sh).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "blocks/FontManager.h"
#include "engine/c_PipelineManager.h"
#include "engine/c_Window.h"
#include "tests/engine/pipeline_test_layout.h"
#include "uilib/UILibContext.h"

namespace
{

// Only the atlas rasterisation done by GetTexDataAsRGBA32 is timed; making a fresh UI context,
// installing the fonts and destroying the context all run with timing paused, so each iteration
// rasterises from nothing. The atlas_MiB counter is four bytes per RGBA texel of the last atlas,
// so a 1024 x 1024 atlas reports 4 MiB.
void BM_FontAtlasBuild(benchmark::State& state)
{
    int w = 0, h = 0;
    // Kept so the contexts current before the benchmark are put back afterwards; otherwise the
    // context destroyed in the last iteration would be left current.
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

// One window, device and test pipeline, built once and shared by every run of the upload
// benchmark.
struct Scene
{
    AppCore::EngineAppState app;
    AppCore::Window window;
    std::unique_ptr<AppCore::PipelineManager> pm;
    std::unique_ptr<PipelineTest::TestLayout> layout;

    Scene()
    {
        // Resources lie in bin/ beside the bench/ folder of the build.
        app.appDirectory = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
        pm = std::make_unique<AppCore::PipelineManager>("Benchmark", app);
        layout = std::make_unique<PipelineTest::TestLayout>(*pm);
        // Set before InitPipelines so the fonts are installed into the pipeline's own UI and ImGui
        // context rather than whichever one is current.
        layout->beforeInit = [this]
        {
            UILib::UISetCurrentContext(layout->pipeline->uiContext);
            ImGui::SetCurrentContext(layout->pipeline->uiContext->GuiContext);
            Blocks::InitFonts();
        };
        window.Create("Tallix", 800, 600);
        pm->InitPipelines(window.GetParameters());
    }
    ~Scene() { layout.reset(); }
};

void BM_FontAtlasUpload(benchmark::State& state)
{
    // Static, so the window and Vulkan device are created once for all runs.
    static Scene scene;
    for (auto _ : state)
    {
        // The device is drained first so that GPU work queued by an earlier iteration is not
        // counted against this upload.
        scene.pm->GetDevice().waitIdle();
        scene.layout->pipeline->LoadResidentTextures();
        state.PauseTiming();
        // ReInit runs untimed; each timed iteration then loads the resident textures into a
        // freshly re-initialised pipeline.
        scene.layout->pipeline->ReInit();
        state.ResumeTiming();
    }
    scene.pm->GetDevice().waitIdle();
}
BENCHMARK(BM_FontAtlasUpload)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
