// A file of one million records of mixed types (about 100 MB): validate + read, key lookup,
// text rendering, save, and a compressed round trip.

#include "datapack/Datapack.h"
#include "datapack/DatapackText.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

// With the eight-way type cycle below, each of the eight record kinds gets 125,000 records.
static const uint64_t kRecords = 1000000;

static std::string Key(uint64_t i) { return "rec" + std::to_string(i); }

// Builds the million-record file once, in a folder named after the process id; bytes is the stream
// size reported after saving and is used for throughput.
struct BenchFile
{
    std::string dir;
    std::string path;
    uint64_t bytes = 0;

    BenchFile()
    {
        dir = (std::filesystem::temp_directory_path() / ("dpv_bench_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(dir);
        path = dir + "/million.dp";
        Datapack dp;
        // Fixed seed, so every run writes the same file.
        std::mt19937 rng(7);
        std::vector<int32_t> ints(24);
        std::vector<double> doubles(12);
        std::vector<std::string> strings = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"};
        std::vector<std::vector<int16_t>> rows = {
            {1, 2, 3, 4, 5, 6}, {7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17}};
        std::string text(40, 'x');
        char block[160];
        // Filled once, so every buffer record holds the same 160 bytes.
        for (char& c : block) c = (char)rng();
        for (uint64_t i = 0; i < kRecords; i++)
        {
            std::string key = Key(i);
            // i % 8 picks the kind; for example, i = 10 is case 2, which sets text[10] to 'k'
            // before adding it, so successive strings differ.
            switch (i % 8)
            {
                case 0:
                    dp.AddInt64(key, (int64_t)rng() * 977);
                    break;
                case 1:
                    dp.AddDouble(key, rng() / 3.0);
                    break;
                case 2:
                    text[i % 40] = char('a' + i % 26);
                    dp.AddString(key, text);
                    break;
                case 3:
                    for (int32_t& v : ints) v = (int32_t)rng() % 100000;
                    dp.AddInt32Vector(key, ints);
                    break;
                case 4:
                    for (double& v : doubles) v = rng() / 7.0;
                    dp.AddDoubleVector(key, doubles);
                    break;
                case 5:
                    dp.AddStringVector(key, strings);
                    break;
                case 6:
                    dp.AddInt16Vector2D(key, rows);
                    break;
                case 7:
                    dp.AddBuffer(key, block, sizeof(block));
                    break;
            }
        }
        dp.Save(path);
        bytes = dp.GetStreamSize();
    }
    // Removes the whole folder, including saved.dp written by BM_Save.
    ~BenchFile() { std::filesystem::remove_all(dir); }
};

// A function-local static, so the file is written the first time a benchmark asks for it, outside
// any timed loop, and is then shared.
static BenchFile& File()
{
    static BenchFile file;
    return file;
}

static void BM_ValidateAndRead(benchmark::State& state)
{
    BenchFile& f = File();
    for (auto _ : state)
    {
        bool valid = Datapack::Validate(f.path);
        Datapack dp(true);
        bool read = dp.Read(f.path);
        benchmark::DoNotOptimize(valid && read);
        // Checked on each iteration, so a read that drops records stops the benchmark instead of
        // reporting a fast time.
        if (dp.records.size() != kRecords) state.SkipWithError("wrong record count");
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
    state.counters["file_MB"] = f.bytes / 1e6;
}
BENCHMARK(BM_ValidateAndRead)->Unit(benchmark::kMillisecond);

// The read sits inside the timed loop, so each iteration pays for a full read plus the first
// lookup on a freshly read Datapack.
static void BM_KeyIndexFirstLookup(benchmark::State& state)
{
    BenchFile& f = File();
    for (auto _ : state)
    {
        Datapack dp(true);
        dp.Read(f.path);
        benchmark::DoNotOptimize(dp.GetRecord(Key(kRecords / 2)));
    }
}
BENCHMARK(BM_KeyIndexFirstLookup)->Unit(benchmark::kMillisecond);

static void BM_KeyLookup(benchmark::State& state)
{
    Datapack dp(true);
    dp.Read(File().path);
    std::vector<std::string> keys;
    std::mt19937 rng(3);
    // The keys are built before timing; 4096 of them, so i & 4095 cycles through them all.
    for (int i = 0; i < 4096; i++) keys.push_back(Key(rng() % kRecords));
    // A lookup done before the loop, so any work done on first lookup falls outside the timed
    // part.
    dp.HasRecord(keys[0]);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(dp.GetRecord(keys[i++ & 4095]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyLookup);

static void BM_TextRendering(benchmark::State& state)
{
    Datapack dp(true);
    dp.Read(File().path);
    uint64_t textBytes = 0;
    for (auto _ : state)
    {
        textBytes = 0;
        for (DatapackBuffer& r : dp.records) textBytes += DatapackValueText(r, 4).size();
    }
    // Throughput over the file's bytes; the text made per pass is reported beside it.
    state.SetBytesProcessed(state.iterations() * File().bytes);
    state.counters["text_MB"] = textBytes / 1e6;
}
BENCHMARK(BM_TextRendering)->Unit(benchmark::kMillisecond);

static void BM_Save(benchmark::State& state)
{
    Datapack dp(true);
    dp.Read(File().path);
    std::string out = File().dir + "/saved.dp";
    // Each iteration overwrites the same output file.
    for (auto _ : state) benchmark::DoNotOptimize(dp.Save(out));
    state.SetBytesProcessed(state.iterations() * dp.GetStreamSize());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

static void BM_CompressedRoundTrip(benchmark::State& state)
{
    Datapack dp(true);
    dp.Read(File().path);
    // Sized once from GetCompressedSize; GetCompressedStream returns the bytes it actually wrote,
    // which are the only bytes loaded back.
    std::vector<uint8_t> packed(dp.GetCompressedSize());
    uint64_t n = 0;
    for (auto _ : state)
    {
        n = dp.GetCompressedStream(packed.data());
        Datapack back(true);
        back.LoadCompressedStream(packed.data(), n);
        if (back.records.size() != kRecords) state.SkipWithError("round trip lost records");
    }
    state.SetBytesProcessed(state.iterations() * dp.GetStreamSize());
    // Uncompressed size over compressed size: for example, 100 MB packed into 25 MB reports 4.
    state.counters["ratio"] = (double)dp.GetStreamSize() / n;
}
BENCHMARK(BM_CompressedRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
