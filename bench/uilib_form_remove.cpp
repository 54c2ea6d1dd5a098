// Removing the second half of a long form whose items all sit under one collapser: the time
// should grow with the number of items, not with its square.
#include "uilib/UILibForm.h"
#include "uilib/UILibFormCollapsers.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <streambuf>

using namespace UILib;

namespace
{

// The form reports every removed item on standard output; the lines are not what is measured.
struct NullBuffer : std::streambuf
{
    int overflow(int c) override { return c; }
};

void BM_RemoveHalf(benchmark::State& state)
{
    const int n = (int)state.range(0);
    NullBuffer null;
    std::streambuf* out = std::cout.rdbuf(&null);
    std::unique_ptr<UIForm> form;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The previous form is destroyed here, unmeasured.
        form = std::make_unique<UIForm>("bench", UIFormFlow_TopDown, 0);
        UIFormCollapserButton* section = form->AddCollapserButton(10, 6);
        for (int i = 0; i < n; i++) section->AddItem(form->AddSpacer(20.0f));
        state.ResumeTiming();
        form->RemoveItems(1 + n / 2, 1 + n);
        benchmark::DoNotOptimize(form->items.data());
    }
    std::cout.rdbuf(out);
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_RemoveHalf)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();
