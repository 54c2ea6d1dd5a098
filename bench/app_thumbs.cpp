// Thumbnails of camera-sized photos through the viewer's thumbnail cache, driven frame by frame
// as the sheet drives it: the time from the first request until every thumbnail is shown (or
// refused) and the resident memory that adds. Beside it, from the same run and the same files:
// the floor (each file decoded at the thumbnail's scale by the library itself, divided over as
// many threads as the cache runs decodes) and, when installed, vipsthumbnail -s 512 one file
// after another. The photos are written at start: smooth colour with noise, so that they
// compress and decode as photos do. DPV_BENCH_THUMBS_FILES=n takes at most n files a case.
// Beside them, many small distinct images through the cache, against the same decodes run in
// this process on as many threads: what running each decode in a process of its own costs.
#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <spng.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "thumbnails/c_DecodeProcess.h"
#include "thumbnails/c_ThumbnailCache.h"
#include "bench/ProcessMemory.h"
#include "foundation/ch_ThreadPool.h"
#include "tests/support/Png16.h"

extern char** environ;

namespace fs = std::filesystem;

namespace
{

constexpr int kThumbSide = 512;
constexpr double kGoalPerVips = 0.5;
constexpr double kGoalPeakMB = 150;
constexpr auto kFrame = std::chrono::milliseconds(1);
constexpr auto kGiveUp = std::chrono::seconds(600);
// Noise levels that give files of the sizes cameras write: about 11 MB for a 24 Mpx JPEG at
// quality 90, 23 MB for a 12 Mpx PNG.
constexpr int kJpegNoise = 60;
constexpr int kPngNoise = 26;

enum class Format
{
    Jpeg,
    Png8,
    Png16  // one colour, 16-bit RGBA, as the large-image memory case has always used
};

struct Case
{
    const char* name;
    Format format;
    int count, width, height;
    bool timeGoal, memoryGoal;
};

constexpr Case kCases[] = {
    {"jpeg_6000x4000_x40", Format::Jpeg, 40, 6000, 4000, true, true},
    {"jpeg_8160x6120_x10", Format::Jpeg, 10, 8160, 6120, true, false},
    {"png_4000x3000_x40", Format::Png8, 40, 4000, 3000, true, false},
    {"png16_5792x5792_x8", Format::Png16, 8, 5792, 5792, false, true},
};

int FileCount(const Case& c)
{
    const char* cap = getenv("DPV_BENCH_THUMBS_FILES");
    return cap && atoi(cap) > 0 ? std::min(c.count, atoi(cap)) : c.count;
}

// ---- photo-like pixels

// A coarse grid of random colours, interpolated, with noise of `noise` levels (at most 256) on
// every sample.
class PhotoRows
{
public:
    PhotoRows(int w, int h, uint32_t seed, int noise) : w(w), h(h), noise(noise), rng(seed * 2654435761u + 1)
    {
        for (auto& row : grid)
            for (auto& cell : row)
                for (float& v : cell) v = float(Next() % 200 + 28);
    }
    // width x 3 bytes of row y.
    void Row(int y, unsigned char* rgb)
    {
        float fy = float(y) * kGrid / float(h);
        int gy = std::min(int(fy), kGrid - 1);
        float ty = fy - float(gy);
        float across[kGrid + 1][3];
        for (int gx = 0; gx <= kGrid; gx++)
            for (int k = 0; k < 3; k++)
                across[gx][k] = grid[gy][gx][k] + (grid[gy + 1][gx][k] - grid[gy][gx][k]) * ty;
        for (int x = 0; x < w; x++)
        {
            float fx = float(x) * kGrid / float(w);
            int gx = std::min(int(fx), kGrid - 1);
            float tx = fx - float(gx);
            uint32_t random = Next();
            for (int k = 0; k < 3; k++)
            {
                float v = across[gx][k] + (across[gx + 1][k] - across[gx][k]) * tx;
                v += float(int((random >> (8 * k) & 255) * uint32_t(noise) >> 8) - noise / 2);
                rgb[3 * x + k] = (unsigned char)std::clamp(int(v), 0, 255);
            }
        }
    }

private:
    static constexpr int kGrid = 8;
    int w, h, noise;
    uint32_t rng;
    float grid[kGrid + 1][kGrid + 1][3];

    uint32_t Next()
    {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return rng;
    }
};

// ---- libjpeg-turbo, with an error handler that returns instead of ending the process

struct JpegError
{
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr c) { longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }

bool WriteJpeg(const std::string& path, int w, int h, uint32_t seed)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    PhotoRows photo(w, h, seed, kJpegNoise);
    std::vector<unsigned char> row(size_t(w) * 3);
    jpeg_compress_struct c;
    JpegError err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    if (setjmp(err.jump))
    {
        jpeg_destroy_compress(&c);
        fclose(f);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 2;  // 4:2:0, as cameras write
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < h; y++)
    {
        photo.Row(y, row.data());
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return fclose(f) == 0;
}

// The largest DCT scale-down that keeps the longer side at least the thumbnail's.
unsigned ScaleDenom(unsigned w, unsigned h)
{
    unsigned longer = std::max(w, h);
    for (unsigned d : {8u, 4u, 2u})
        if ((longer + d - 1) / d >= unsigned(kThumbSide)) return d;
    return 1;
}

bool DecodeJpegScaled(const std::vector<unsigned char>& bytes)
{
    std::vector<unsigned char> rows;
    jpeg_decompress_struct d;
    JpegError err;
    d.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    if (setjmp(err.jump))
    {
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&d, TRUE);
    d.scale_num = 1;
    d.scale_denom = ScaleDenom(d.image_width, d.image_height);
    d.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&d);
    constexpr int kRows = 16;
    rows.resize(size_t(d.output_width) * 4 * kRows);
    JSAMPROW pointers[kRows];
    for (int i = 0; i < kRows; i++) pointers[i] = rows.data() + size_t(i) * d.output_width * 4;
    while (d.output_scanline < d.output_height) jpeg_read_scanlines(&d, pointers, kRows);
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return true;
}

// ---- libspng

using SpngCtx = std::unique_ptr<spng_ctx, void (*)(spng_ctx*)>;

bool WritePng8(const std::string& path, int w, int h, uint32_t seed)
{
    std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path.c_str(), "wb"), fclose);
    SpngCtx ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!f || !ctx) return false;
    spng_set_png_file(ctx.get(), f.get());
    spng_ihdr ihdr = {uint32_t(w), uint32_t(h), 8, SPNG_COLOR_TYPE_TRUECOLOR, 0, 0, 0};
    spng_set_ihdr(ctx.get(), &ihdr);
    if (spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                          SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE))
        return false;
    PhotoRows photo(w, h, seed, kPngNoise);
    std::vector<unsigned char> row(size_t(w) * 3);
    int rc = 0;
    for (int y = 0; y < h && rc == 0; y++)
    {
        photo.Row(y, row.data());
        rc = spng_encode_row(ctx.get(), row.data(), row.size());
    }
    ctx.reset();
    return rc == SPNG_EOI && fclose(f.release()) == 0;
}

// Every row, as 8-bit RGBA, through one row's buffer.
bool DecodePngRows(const std::vector<unsigned char>& bytes)
{
    SpngCtx ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx || spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size())) return false;
    spng_ihdr ihdr;
    if (spng_get_ihdr(ctx.get(), &ihdr) ||
        spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_PROGRESSIVE))
        return false;
    std::vector<unsigned char> row(size_t(ihdr.width) * 4);
    int rc = 0;
    while (rc == 0) rc = spng_decode_row(ctx.get(), row.data(), row.size());
    return rc == SPNG_EOI;
}

// ---- the files of a case, kept while its repetitions run

fs::path Folder() { return fs::temp_directory_path() / ("dpv-bench-thumbs-" + std::to_string(getpid())); }

// A few distinct photos, copied to make up the count.
const std::vector<std::string>& CaseFiles(const Case& c)
{
    static const Case* made = nullptr;
    static std::vector<std::string> files;
    if (made == &c) return files;
    static bool cleanup = (std::atexit([] { fs::remove_all(Folder()); }), true);
    (void)cleanup;
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    files.clear();
    const char* ext = c.format == Format::Jpeg ? ".jpg" : ".png";
    constexpr int kDistinct = 4;
    for (int i = 0; i < FileCount(c); i++)
    {
        std::string path = (Folder() / (std::string(c.name) + "_" + std::to_string(i) + ext)).string();
        bool ok = true;
        if (i >= kDistinct || (c.format == Format::Png16 && i > 0))
            ok = fs::copy_file(files[size_t(i % (c.format == Format::Png16 ? 1 : kDistinct))], path);
        else if (c.format == Format::Jpeg)
            ok = WriteJpeg(path, c.width, c.height, uint32_t(i));
        else if (c.format == Format::Png8)
            ok = WritePng8(path, c.width, c.height, uint32_t(i));
        else
            ok = WritePng16(path, c.width, c.height, 4, 0x4000);
        if (!ok) fprintf(stderr, "could not write %s\n", path.c_str());
        files.push_back(path);
    }
    made = &c;
    return files;
}

double MeanFileBytes(const std::vector<std::string>& files)
{
    double total = 0;
    for (const std::string& f : files) total += double(fs::file_size(f));
    return files.empty() ? 0 : total / double(files.size());
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// ---- the three ways to the thumbnails

struct CacheRun
{
    double seconds = 0, peakAddedBytes = 0;
    int shown = 0;
    bool settled = false;
};

// Frame after frame, BeginFrame then a lookup of every file, until none is pending.
CacheRun RunCache(const std::vector<std::string>& files)
{
    CacheRun run;
    AppCore::ThumbnailCache cache;
    ResetPeak();
    const double before = ResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    while (!run.settled && std::chrono::steady_clock::now() - start < kGiveUp)
    {
        cache.BeginFrame();
        size_t done = 0;
        run.shown = 0;
        for (const std::string& path : files)
        {
            AppCore::Thumbnail thumb;
            AppCore::ThumbnailCache::State s = cache.Get(path, thumb);
            done += s != AppCore::ThumbnailCache::State::Pending;
            run.shown += s == AppCore::ThumbnailCache::State::Ready;
        }
        run.settled = done == files.size();
        if (!run.settled) std::this_thread::sleep_for(kFrame);
    }
    run.seconds = Seconds(start);
    run.peakAddedBytes = std::max(0.0, PeakBytes() - before);
    return run;
}

// work run on `threads` threads at once, until each returns.
template <class Work>
double OnThreads(int threads, const Work& work)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    return Seconds(start);
}

// Each file read and decoded at the thumbnail's scale by the library, over `threads` threads.
double FloorSeconds(const Case& c, const std::vector<std::string>& files, int threads, int& decoded)
{
    std::atomic<size_t> next{0};
    std::atomic<int> ok{0};
    auto work = [&]
    {
        for (size_t i = next++; i < files.size(); i = next++)
        {
            std::ifstream in(files[i], std::ios::binary);
            std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
            ok += c.format == Format::Jpeg ? DecodeJpegScaled(bytes) : DecodePngRows(bytes);
        }
    };
    double seconds = OnThreads(threads, work);
    decoded = ok;
    return seconds;
}

std::string FindOnPath(const std::string& name)
{
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t start = 0; start <= dirs.size();)
    {
        size_t end = std::min(dirs.find(':', start), dirs.size());
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return "";
}

// vipsthumbnail -s 512 on each file, one process after another; its output goes to a folder
// removed afterwards.
double VipsSeconds(const std::string& exe, const std::vector<std::string>& files, int& made)
{
    fs::path out = Folder() / "vips";
    fs::create_directories(out);
    std::string pattern = (out / "%s.jpg").string();
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    made = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& file : files)
    {
        std::string size = std::to_string(kThumbSide);
        const char* argv[] = {exe.c_str(), "-s", size.c_str(), "-o", pattern.c_str(), file.c_str(), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, exe.c_str(), &quiet, nullptr, const_cast<char**>(argv), environ) == 0 &&
            waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            made++;
    }
    double seconds = Seconds(start);
    posix_spawn_file_actions_destroy(&quiet);
    made = std::min<int>(made, int(std::distance(fs::directory_iterator(out), {})));
    fs::remove_all(out);
    return seconds;
}

// ---- the benchmark

ch_ThreadPool& Pool()
{
    static ch_ThreadPool pool(ch_ThreadPool::DefaultWorkerCount());  // the viewer's pool
    return pool;
}

// ---- many small images

constexpr int kSmallCount = 20000;
constexpr int kSmallSide = 64;
constexpr double kGoalPerInProcess = 2.0;
// The files a sheet's window shows at once: asked every frame until each has settled.
constexpr size_t kWindow = 512;

// Half PNGs, half JPEGs, each of its own pixels.
const std::vector<std::string>& SmallFiles()
{
    static std::vector<std::string> files;
    if (!files.empty()) return files;
    fs::path dir = Folder() / "small";
    fs::create_directories(dir);
    static bool cleanup = (std::atexit([] { fs::remove_all(Folder()); }), true);
    (void)cleanup;
    int count = kSmallCount;
    if (const char* cap = getenv("DPV_BENCH_THUMBS_FILES"); cap && atoi(cap) > 0)
        count = std::min(count, atoi(cap));
    for (int i = 0; i < count; i++)
    {
        bool png = i % 2 == 0;
        std::string path = (dir / ("small_" + std::to_string(i) + (png ? ".png" : ".jpg"))).string();
        bool ok = png ? WritePng8(path, kSmallSide, kSmallSide, uint32_t(i) + 1000)
                      : WriteJpeg(path, kSmallSide, kSmallSide, uint32_t(i) + 1000);
        if (!ok) fprintf(stderr, "could not write %s\n", path.c_str());
        files.push_back(path);
    }
    return files;
}

// A sheet scrolled over the files: each frame asks the first kWindow files not yet settled, and
// the next frame begins as soon as a decode wakes it.
double RunCacheWindowed(const std::vector<std::string>& files, int& shown)
{
    AppCore::ThumbnailCache cache;
    std::mutex lock;
    std::condition_variable woken;
    bool wake = false;
    cache.wake = [&]
    {
        std::lock_guard<std::mutex> l(lock);
        wake = true;
        woken.notify_one();
    };
    std::vector<char> settled(files.size(), 0);
    size_t first = 0;
    shown = 0;
    const auto start = std::chrono::steady_clock::now();
    while (first < files.size() && std::chrono::steady_clock::now() - start < kGiveUp)
    {
        cache.BeginFrame();
        size_t asked = 0;
        for (size_t i = first; i < files.size() && asked < kWindow; i++)
        {
            if (settled[i]) continue;
            asked++;
            AppCore::Thumbnail thumb;
            AppCore::ThumbnailCache::State s = cache.Get(files[i], thumb);
            settled[i] = s != AppCore::ThumbnailCache::State::Pending;
            shown += s == AppCore::ThumbnailCache::State::Ready;
        }
        while (first < files.size() && settled[first]) first++;
        std::unique_lock<std::mutex> l(lock);
        woken.wait_for(l, kFrame, [&] { return wake; });
        wake = false;
    }
    return Seconds(start);
}

// The same decodes on `threads` threads, each file opened and planned, then decoded by decode.
template <class Decode>
double DecodeSeconds(const std::vector<std::string>& files, int threads, int& decoded, Decode decode)
{
    std::atomic<size_t> next{0};
    std::atomic<int> ok{0};
    const AppCore::ThumbnailLimits limits;
    auto work = [&]
    {
        for (size_t i = next++; i < files.size(); i = next++)
        {
            AppCore::ImageFile file;
            ok += AppCore::OpenImageFile(files[i], limits, file) && decode(file, limits);
        }
    };
    double seconds = OnThreads(threads, work);
    decoded = ok;
    return seconds;
}

// In this process, as the decoding process does it: mapped, planned again, decoded.
bool DecodeHere(const AppCore::ImageFile& file, const AppCore::ThumbnailLimits& limits)
{
    void* p = mmap(nullptr, file.size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd, 0);
    if (p == MAP_FAILED) return false;
    const auto* bytes = static_cast<const unsigned char*>(p);
    AppCore::ImagePlan plan;
    UILib::UIImagePixels thumb;
    bool ok = AppCore::PlanImageDecode(bytes, file.size, limits.maxSide, plan) &&
              AppCore::DecodeImageThumb(bytes, file.size, plan, limits.maxSide, thumb);
    munmap(p, file.size);
    return ok;
}

// In a decoding process of its own, without the cache.
bool DecodeApart(const AppCore::ImageFile& file, const AppCore::ThumbnailLimits& limits)
{
    UILib::UIImagePixels thumb;
    AppCore::DecodeRun run{limits.decoder, limits.deadline, limits.maxSide};
    return AppCore::DecodeInOwnProcess(file.fd, file.size, file.plan, run, thumb) ==
           AppCore::DecodeOutcome::Decoded;
}

void BM_SmallThumbnails(benchmark::State& state)
{
    const std::vector<std::string>& files = SmallFiles();
    SetTPOOL(&Pool());
    const int workers = AppCore::ThumbnailLimits{}.maxDecodes;
    for (auto _ : state)
    {
        int shown = 0, decoded = 0;
        double cache = RunCacheWindowed(files, shown);
        state.SetIterationTime(cache);
        if (size_t(shown) != files.size()) state.SkipWithError("not every small image was shown");
        double inProcess = DecodeSeconds(files, workers, decoded, DecodeHere);
        int apartDecoded = 0;
        double apart = DecodeSeconds(files, workers, apartDecoded, DecodeApart);
        state.counters["files"] = double(files.size());
        state.counters["cache_s"] = cache;
        state.counters["shown"] = shown;
        state.counters["in_process_s"] = inProcess;
        state.counters["in_process_decoded"] = decoded;
        state.counters["cache_per_in_process"] = cache / inProcess;
        state.counters["processes_s"] = apart;
        state.counters["processes_decoded"] = apartDecoded;
        state.counters["processes_per_in_process"] = apart / inProcess;
        state.counters["goal_per_in_process"] = kGoalPerInProcess;
    }
    SetTPOOL(nullptr);
}

void BM_Thumbnails(benchmark::State& state, const Case* c)
{
    const std::vector<std::string>& files = CaseFiles(*c);
    SetTPOOL(&Pool());
    const int workers = AppCore::ThumbnailLimits{}.maxDecodes;
    const std::string vips = FindOnPath("vipsthumbnail");
    for (auto _ : state)
    {
        CacheRun run = RunCache(files);
        state.SetIterationTime(run.seconds);
        if (!run.settled) state.SkipWithError("thumbnails still pending when the benchmark gave up");
        int decoded = 0;
        double floor = FloorSeconds(*c, files, workers, decoded);
        state.counters["files"] = double(files.size());
        state.counters["file_MB"] = MeanFileBytes(files) / 1e6;
        state.counters["cache_s"] = run.seconds;
        state.counters["shown"] = run.shown;
        state.counters["peak_added_MB"] = run.peakAddedBytes / 1e6;
        state.counters["floor_s"] = floor;
        state.counters["floor_decoded"] = decoded;
        state.counters["cache_per_floor"] = run.seconds / floor;
        if (!vips.empty())
        {
            int made = 0;
            double seconds = VipsSeconds(vips, files, made);
            state.counters["vips_s"] = seconds;
            state.counters["vips_made"] = made;
            state.counters["cache_per_vips"] = run.seconds / seconds;
        }
        if (c->timeGoal) state.counters["goal_per_vips"] = kGoalPerVips;
        if (c->memoryGoal) state.counters["goal_peak_MB"] = kGoalPeakMB;
    }
    SetTPOOL(nullptr);
}

void PrintGoals()
{
    printf(
        "Goals: 40 x 24 Mpx JPEG at most %.1f x vipsthumbnail's time; 10 x 50 Mpx JPEG all shown in at most "
        "%.1f x; 40 x 12 Mpx PNG at most %.1f x; peak resident memory added during the 40 x 24 Mpx run at "
        "most %.0f MB; the eight 5792 x 5792 16-bit PNGs all shown within the same memory.\n"
        "Decodes run %d at a time on a pool of %d workers; the floor uses as many threads.%s\n",
        kGoalPerVips, kGoalPerVips, kGoalPerVips, kGoalPeakMB, int(AppCore::ThumbnailLimits{}.maxDecodes),
        int(ch_ThreadPool::DefaultWorkerCount()),
        FindOnPath("vipsthumbnail").empty() ? " vipsthumbnail is not on PATH: no side-by-side figures." : "");
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    for (const Case& c : kCases)
        benchmark::RegisterBenchmark(c.name, BM_Thumbnails, &c)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    benchmark::RegisterBenchmark("small_64x64_png_jpeg_x20000", BM_SmallThumbnails)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PrintGoals();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
