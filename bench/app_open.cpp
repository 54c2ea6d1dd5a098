// The application's share of opening a large file: reading and checking the image, loading its
// records, and printing them as the viewer's text (once per load, never per frame).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/TUI_Viewer.h"
#include "app/user_AppDataIO.h"

// Writes a Datapack of `records` string records to the temporary folder and returns its path; the
// file is rebuilt only when the count differs from the previous call's, so both benchmarks share
// one file for the same argument.
static const std::string& SampleFile(int64_t records)
{
    static std::string path;
    // Starts at -1 so the first call always builds the file.
    static int64_t made = -1;
    if (made != records)
    {
        path =
            (std::filesystem::temp_directory_path() / ("dpv-bench-open-" + std::to_string(records) + ".dp"))
                .string();
        Datapack dp(false);
        const std::string filler(64, 'x');
        for (int64_t i = 0; i < records; i++)
        {
            char key[32];
            snprintf(key, sizeof(key), "record_%08ld", long(i));
            // Each value is 64 'x' characters followed by the record's index.
            dp.AddString(key, filler + std::to_string(i));
        }
        dp.Save(path);
        made = records;
    }
    return path;
}

static void BM_LoadFile(benchmark::State& state)
{
    const std::string& path = SampleFile(state.range(0));
    for (auto _ : state)
    {
        // A fresh DPDetails per iteration, so the timed loop also frees the previous load's
        // records and image.
        AppCore::DPDetails details;
        benchmark::DoNotOptimize(AppCore::LoadDatapackFile(path, details));
    }
    // Iterations times the file size, which the library reports as a throughput rate.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadFile)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void BM_PrintRecords(benchmark::State& state)
{
    const std::string& path = SampleFile(state.range(0));
    AppCore::DPDetails details;
    // The file is loaded once, outside the timed loop: only the printing is measured.
    AppCore::LoadDatapackFile(path, details);
    size_t chars = 0;
    for (auto _ : state)
    {
        std::string text = AppCore::DPViewer::PrintRecords(details.container, 0);
        chars = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["chars"] = double(chars);
}
BENCHMARK(BM_PrintRecords)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
