// Frame time of the UI pipeline on the machine's Vulkan device (lavapipe under
// scripts/with-xvfb.sh): one pane drawing many filled rectangles and text lines per frame.
#include <benchmark/benchmark.h>

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/c_PipelineManager.h"
#include "engine/c_Window.h"
#include "tests/engine/pipeline_test_layout.h"

namespace
{

struct Scene
{
    AppCore::EngineAppState app;
    AppCore::Window window;
    std::unique_ptr<AppCore::PipelineManager> pm;
    std::unique_ptr<PipelineTest::TestLayout> layout;
    int rects = 0, lines = 0;

    Scene()
    {
        // Resources lie in bin/ beside the bench/ folder of the build.
        app.appDirectory = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
        if (const char* dir = getenv("DPV_RUNTIME_DIR")) app.appDirectory = dir;
        pm = std::make_unique<AppCore::PipelineManager>("Benchmark", app);
        layout = std::make_unique<PipelineTest::TestLayout>(*pm);
        PipelineTest::TestPane* pane = layout->AddPane("Bench", ImVec2(0, 0), ImVec2(4000, 4000));
        pane->draw = [this](ImDrawList* dl, ImVec2)
        {
            for (int i = 0; i < rects; ++i)
            {
                float x = float((i * 37) % 1200), y = float((i * 53) % 800);
                dl->AddRectFilled(ImVec2(x, y), ImVec2(x + 40, y + 12), IM_COL32(i * 7 % 255, 90, 200, 255));
            }
            char text[96];
            for (int i = 0; i < lines; ++i)
            {
                snprintf(text, sizeof(text), "Record %06d  key_%d  value %.3f  some more text on the line", i,
                         i * 13, i * 0.25);
                dl->AddText(ImVec2(10.0f + float(i / 60) * 420.0f, 10.0f + float(i % 60) * 14.0f),
                            IM_COL32(0, 0, 0, 255), text);
            }
        };
        window.Create("Tallix", 1280, 900);
        pm->InitPipelines(window.GetParameters());
    }
    ~Scene() { layout.reset(); }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_PaneFrame(benchmark::State& state)
{
    Scene& s = GetScene();
    s.rects = int(state.range(0));
    s.lines = int(state.range(1));
    for (auto _ : state)
    {
        glfwPollEvents();
        s.pm->RenderPipelines();
    }
    s.pm->GetDevice().waitIdle();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaneFrame)
    ->Args({0, 0})
    ->Args({1000, 100})
    ->Args({5000, 300})
    ->Args({20000, 600})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
