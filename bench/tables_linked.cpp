// A linked table of ten million rows by six columns (INT, BIG INT, FLOAT, BIG FLOAT, TEXT,
// DATETIME) in a Datapack file: reading the file and loading the table linked, and converting
// every cell of one column to text.
#include "tables/MiniFrad.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace
{
constexpr int64_t Rows = 10000000;

std::string TextOf(int64_t r) { return "row" + std::to_string(r); }

// Writes the table file once per row count; returns its path.
std::string TableFile(int64_t rows)
{
    std::string path =
        (std::filesystem::temp_directory_path() / ("dpv_bench_table_" + std::to_string(rows) + ".dp"))
            .string();
    static std::set<std::string> made;  // written afresh by each run of the program
    if (made.count(path)) return path;

    MiniFrad t;
    t.Name = "bench";
    t.NbCols = 6;
    t.NbRows = rows;
    t.ColNames = {"i", "b", "f", "d", "t", "when"};
    t.ColTypes = {ck_Int, ck_BigInt, ck_Float, ck_BigFloat, ck_Text, ck_DateTime};
    t.ColSizes = {4, 8, 4, 8, 65535, 8};
    t.SyncMetadata();
    uint64_t heap = 0;
    for (int64_t r = 0; r < rows; ++r) heap += TextOf(r).size();
    t.cTileSize = rows * t.RowStride;
    t.cMintSize = (int64_t)heap;

    // The blocks are reserved inside the file's image and filled there: no copy in memory.
    Datapack dp(false);
    if (!dp.PreAllocate({}, path) || !t.LinkToDatapack(dp, "")) return "";
    uint64_t at = 0;
    for (int64_t r = 0; r < rows; ++r)
    {
        int32_t i = (int32_t)r;
        int64_t b = r * 1000003;
        float f = (float)r * 0.25f;
        double d = (double)r / 3.0;
        int64_t when = 1700000000000000000 + r * 1000000007;
        memcpy(t.GetCTilePtr(r, 0), &i, 4);
        memcpy(t.GetCTilePtr(r, 1), &b, 8);
        memcpy(t.GetCTilePtr(r, 2), &f, 4);
        memcpy(t.GetCTilePtr(r, 3), &d, 8);
        memcpy(t.GetCTilePtr(r, 5), &when, 8);
        std::string s = TextOf(r);
        uint16_t len = (uint16_t)s.size();
        memcpy(t.GetCTilePtr(r, 4, 0), &at, 8);
        memcpy(t.GetCTilePtr(r, 4, 1), &len, 2);
        memcpy(t.cMint + at, s.data(), s.size());
        at += s.size();
    }
    dp.fileEngine.FlushView();
    made.insert(path);
    return path;
}

struct Opened
{
    Datapack dp{true};
    MiniFrad table;
};

std::unique_ptr<Opened> Open(int64_t rows)
{
    auto o = std::make_unique<Opened>();
    std::string path = TableFile(rows);
    if (path.empty() || !o->dp.Read(path) || !o->table.Load(&o->dp, true)) return nullptr;
    return o;
}

void BM_ReadAndLoadLinked(benchmark::State& state)
{
    std::string path = TableFile(state.range(0));
    for (auto _ : state)
    {
        Datapack dp(true);
        MiniFrad t;
        bool ok = dp.Read(path) && t.Load(&dp, true);
        if (!ok) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(t.cTile);
    }
}

void BM_LoadLinked(benchmark::State& state)
{
    std::string path = TableFile(state.range(0));
    Datapack dp(true);
    if (!dp.Read(path)) state.SkipWithError("read failed");
    for (auto _ : state)
    {
        MiniFrad t;
        if (!t.Load(&dp, true)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(t.cTile);
    }
}

void BM_ColumnToText(benchmark::State& state)
{
    std::unique_ptr<Opened> o = Open(Rows);
    if (!o)
    {
        state.SkipWithError("load failed");
        return;
    }
    int64_t col = state.range(0);
    std::vector<std::string> out((size_t)Rows);
    for (auto _ : state)
    {
        o->table.ToStringVector(out, col, 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
    state.SetLabel(column_types_lookup[o->table.ColTypes[col]].name);
}
}  // namespace

BENCHMARK(BM_ReadAndLoadLinked)->Arg(1000000)->Arg(Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadLinked)->Arg(1000000)->Arg(Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColumnToText)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
