/*
 * Decodes image files into small RGBA thumbnails on pool workers and caches them by path for the
 * UI. DecodeThumbnail checks the file against size and pixel limits, reserves its estimated memory
 * in a shared DecodeBudget, then reads, re-checks, decodes and shrinks the image. Get starts
 * decodes and re-checks file stamps; BeginFrame collects finished jobs, restarts those told to
 * wait, trims old entries and switches polling. The counters keptBytes and jobs, the waiting queue
 * and frame are shared by these methods and must move together.
 */
#include "app/c_ThumbnailCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "engine/c_PipelineManager.h"
#include "foundation/RegularFile.h"
#include "foundation/ch_ThreadPool.h"

#include <stb_image.h>
#include <stb_image_resize.h>

namespace AppCore
{

namespace
{

// Size and modification time of a regular file within the size cap; false for anything else.
bool StampOf(const std::string& path, uint64_t maxBytes, off_t& size, int64_t& mtimeNs)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > maxBytes)
        return false;
    size = st.st_size;
    // Whole nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
    mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// Only the pixel buffer is counted; a null thumbnail counts zero.
uint64_t BytesOf(const Thumbnail& t) { return t ? t->rgba.size() : 0; }

}  // namespace

std::shared_ptr<DecodeBudget> SharedThumbnailBudget()
{
    // A function-local static, so every caller shares one budget, created on the first call.
    static std::shared_ptr<DecodeBudget> shared = std::make_shared<DecodeBudget>(kThumbnailDecodeBytes);
    return shared;
}

uint64_t ThumbnailDecodeBytes(uint64_t fileBytes, int width, int height, int channels, int bytesPerChannel)
{
    uint64_t pixels = uint64_t(width) * uint64_t(height);
    // The file bytes held while decoding, 4 bytes per output pixel and twice the decoder's own
    // pixels: 1000x500, 3 channels of 1 byte and a 200000-byte file give 200000 + 2000000 +
    // 3000000 = 5200000.
    return fileBytes + pixels * 4 + 2 * pixels * uint64_t(channels) * uint64_t(bytesPerChannel);
}

namespace
{

// Size, channels and the depth the decoder works in, read from the header alone.
struct ImageHeader
{
    int w = 0, h = 0, channels = 0;
    int bytesPerChannel = 1;
    bool operator==(const ImageHeader&) const = default;
};

// HDR images are decoded to floats and 16-bit ones at 16 bits before they become 8-bit.
int BytesPerChannel(bool hdr, bool sixteen) { return hdr ? 4 : sixteen ? 2 : 1; }

bool FileHeader(FILE* f, ImageHeader& h)
{
    if (!stbi_info_from_file(f, &h.w, &h.h, &h.channels)) return false;
    h.bytesPerChannel = BytesPerChannel(stbi_is_hdr_from_file(f), stbi_is_16_bit_from_file(f));
    // Zero or negative sizes are refused here; cast to unsigned, they would turn into huge
    // products in the budget and pixel checks.
    return h.w > 0 && h.h > 0 && h.channels > 0;
}

bool MemoryHeader(const std::vector<unsigned char>& bytes, ImageHeader& h)
{
    const unsigned char* p = bytes.data();
    int n = int(bytes.size());
    if (!stbi_info_from_memory(p, n, &h.w, &h.h, &h.channels)) return false;
    h.bytesPerChannel = BytesPerChannel(stbi_is_hdr_from_memory(p, n), stbi_is_16_bit_from_memory(p, n));
    // No size check: the result is only trusted when it equals a header that FileHeader already
    // accepted.
    return true;
}

// Gives the bytes back however the decode ends.
struct BudgetHold
{
    DecodeBudget& budget;
    uint64_t bytes;
    // Releasing in the destructor returns the bytes on every return after the hold is made.
    ~BudgetHold() { budget.Release(bytes); }
};

Thumbnail Shrink(unsigned char* decoded, int w, int h, int maxSide)
{
    auto thumb = std::make_shared<UILib::UIImagePixels>();
    int longer = std::max(w, h);
    if (longer > maxSide)
    {
        // Keeps the aspect ratio: 2000x1000 at maxSide 512 gives 512x256, and 5000x3 gives 512x1
        // through the max with 1.
        thumb->width = std::max(1, int(int64_t(w) * maxSide / longer));
        thumb->height = std::max(1, int(int64_t(h) * maxSide / longer));
        thumb->rgba.resize(size_t(thumb->width) * size_t(thumb->height) * 4);
        stbir_resize_uint8(decoded, w, h, 0, thumb->rgba.data(), thumb->width, thumb->height, 0, 4);
    }
    else
    {
        thumb->width = w;
        thumb->height = h;
        // A copy, since the decoded buffer is freed by the caller when Shrink returns.
        thumb->rgba.assign(decoded, decoded + size_t(w) * size_t(h) * 4);
    }
    return thumb;
}

}  // namespace

ThumbnailDecode DecodeThumbnail(const std::string& path, const ThumbnailLimits& limits, DecodeBudget& budget)
{
    struct stat st = {};
    int fd = FLib::OpenRegularFile(path, st);
    if (fd < 0) return {};
    // When fdopen succeeds, fclose closes fd; when it fails, fd is still open and is closed by
    // hand.
    std::unique_ptr<FILE, int (*)(FILE*)> f(fdopen(fd, "rb"), fclose);
    if (!f)
    {
        ::close(fd);
        return {};
    }
    uint64_t size = uint64_t(st.st_size);
    ImageHeader header;
    // The INT32_MAX cap exists because stb_image takes the buffer length as an int.
    bool ok = size > 0 && size <= limits.maxFileBytes && size <= uint64_t(INT32_MAX) &&
              FileHeader(f.get(), header) && uint64_t(header.w) * uint64_t(header.h) <= limits.maxPixels;
    if (!ok) return {};
    uint64_t need = ThumbnailDecodeBytes(size, header.w, header.h, header.channels, header.bytesPerChannel);
    DecodeBudget::Answer answer = budget.Take(need);
    if (answer == DecodeBudget::Never) return {};
    // A null thumbnail with the needed bytes tells the cache to queue the path and try again.
    if (answer == DecodeBudget::Later) return {nullptr, need};
    BudgetHold hold{budget, need};
    std::vector<unsigned char> bytes(size);
    ok = FLib::ReadFully(fd, bytes.data(), size);
    f.reset();
    // The file may have been rewritten since its header was read: decode only what was counted.
    ImageHeader read;
    if (!ok || !MemoryHeader(bytes, read) || !(read == header)) return {};
    int w = 0, h = 0, comp = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> decoded(
        stbi_load_from_memory(bytes.data(), int(size), &w, &h, &comp, 4), stbi_image_free);
    if (!decoded) return {};
    return {Shrink(decoded.get(), w, h, limits.maxSide)};
}

ThumbnailCache::~ThumbnailCache() { Poll(false); }

void ThumbnailCache::Poll(bool on)
{
    // SetPoll is only called on a change, and a setPoll callback takes precedence over the
    // pipeline manager.
    if (on == polling) return;
    polling = on;
    if (setPoll)
        setPoll("Thumbnails", on);
    else if (PMPTR)
        PMPTR->SetPoll("Thumbnails", on);
}

void ThumbnailCache::BeginFrame()
{
    for (auto& [path, e] : entries)
    {
        if (e.state != State::Pending || !e.job.valid()) continue;
        // A zero wait never blocks the frame; unfinished jobs are looked at again next frame.
        if (e.job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
        ThumbnailDecode done;
        try
        {
            done = e.job.get();
        }
        catch (...)
        {
            // out of memory while decoding: the cell keeps its placeholder
        }
        // Every finished future gives back its slot, including one that threw.
        jobs--;
        if (done.waitBytes > 0)
        {
            // The entry stays Pending and is not counted in keptBytes until a later decode
            // finishes.
            e.waitBytes = done.waitBytes;
            waiting.push_back(path);
            continue;
        }
        e.thumb = done.thumb;
        e.state = e.thumb ? State::Ready : State::Failed;
        keptBytes += BytesOf(e.thumb);
    }
    StartWaiting();
    Trim();
    frame++;
    // Polling stays on while anything runs or waits, so that frames keep coming to collect
    // results.
    Poll(jobs > 0 || !waiting.empty());
}

// In the order they were told to wait, so that a large image is not overtaken for ever.
void ThumbnailCache::StartWaiting()
{
    while (!waiting.empty() && jobs < limits.maxJobs)
    {
        auto it = entries.find(waiting.front());
        // A head that does not fit stops the whole queue, so smaller paths behind it cannot
        // overtake it.
        if (it != entries.end() && it->second.waitBytes > budget->Free()) return;
        waiting.pop_front();
        if (it == entries.end()) continue;
        it->second.waitBytes = 0;
        StartDecode(it->first, it->second);
    }
}

// Least recently drawn first; what the last frame drew and what is being decoded stay.
void ThumbnailCache::Trim()
{
    if (keptBytes <= limits.keptBytes && entries.size() <= limits.keptEntries) return;
    std::vector<std::pair<uint64_t, const std::string*>> old;
    for (auto& [path, e] : entries)
        if (e.state != State::Pending && e.lastFrame < frame) old.push_back({e.lastFrame, &path});
    // Pairs sort by lastFrame, so the longest undrawn entries are erased first.
    std::sort(old.begin(), old.end());
    for (auto& [lastFrame, path] : old)
    {
        if (keptBytes <= limits.keptBytes && entries.size() <= limits.keptEntries) break;
        auto it = entries.find(*path);
        keptBytes -= BytesOf(it->second.thumb);
        entries.erase(it);
    }
}

void ThumbnailCache::StartDecode(const std::string& path, Entry& e)
{
    // Removing the old thumbnail's bytes first keeps keptBytes equal to the sum of the stored
    // thumbnails.
    keptBytes -= BytesOf(e.thumb);
    e.thumb = nullptr;
    e.state = State::Pending;
    jobs++;
    decodesStarted++;
    Poll(true);
    ThumbnailLimits copy = limits;
    // The job captures its own path, limits and budget pointer, not the cache.
    auto decode = [path, copy, shared = budget] { return DecodeThumbnail(path, copy, *shared); };
    try
    {
        if (!TPOOL) throw std::runtime_error("no thread pool");
        e.job = TPOOL->PushJob(decode);
    }
    catch (const std::runtime_error&)
    {
        // Without workers (start-up, shut-down) the file waits for the next attempt.
        std::promise<ThumbnailDecode> none;
        // An already-finished empty result, which BeginFrame records as Failed, keeps jobs
        // balanced.
        none.set_value({});
        e.job = none.get_future();
    }
}

ThumbnailCache::State ThumbnailCache::Get(const std::string& path, Thumbnail& thumb)
{
    thumb = nullptr;
    auto t = now();
    auto it = entries.find(path);
    if (it != entries.end())
    {
        Entry& e = it->second;
        e.lastFrame = frame;
        if (e.state != State::Pending && t - e.checked >= limits.recheck)
        {
            off_t size = 0;
            int64_t mtime = 0;
            bool regular = StampOf(path, limits.maxFileBytes, size, mtime);
            bool same = regular && size == e.size && mtime == e.mtimeNs;
            // When the file changed but every job slot is busy, neither stamp nor checked is
            // updated, so the next Get checks again.
            if (same || (regular && jobs >= limits.maxJobs))
            {
                if (same) e.checked = t;
            }
            else if (!regular)
            {
                keptBytes -= BytesOf(e.thumb);
                e.thumb = nullptr;
                e.state = State::Failed;
                e.size = 0;
                // A zeroed stamp makes a file that reappears differ from the entry.
                e.mtimeNs = 0;
                e.checked = t;
            }
            else
            {
                e.size = size;
                e.mtimeNs = mtime;
                e.checked = t;
                StartDecode(path, e);
            }
        }
        thumb = e.thumb;
        return e.state;
    }
    Entry e;
    e.checked = t;
    e.lastFrame = frame;
    // A missing or oversized file is stored as Failed so that it is not stat-ed again before the
    // recheck interval.
    if (!StampOf(path, limits.maxFileBytes, e.size, e.mtimeNs))
    {
        e.state = State::Failed;
        entries.emplace(path, std::move(e));
        return State::Failed;
    }
    // Nothing is stored here, so the next Get starts over for this path.
    if (jobs >= limits.maxJobs) return State::Pending;
    Entry& added = entries.emplace(path, std::move(e)).first->second;
    StartDecode(path, added);
    return State::Pending;
}

}  // namespace AppCore
