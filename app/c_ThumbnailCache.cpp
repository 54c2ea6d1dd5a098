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
    mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

uint64_t BytesOf(const Thumbnail& t) { return t ? t->rgba.size() : 0; }

}  // namespace

Thumbnail DecodeThumbnail(const std::string& path, const ThumbnailLimits& limits)
{
    struct stat st = {};
    int fd = FLib::OpenRegularFile(path, st);
    if (fd < 0) return nullptr;
    uint64_t size = uint64_t(st.st_size);
    std::vector<unsigned char> bytes;
    bool ok = size > 0 && size <= limits.maxFileBytes && size <= uint64_t(INT32_MAX);
    if (ok)
    {
        bytes.resize(size);
        ok = FLib::ReadFully(fd, bytes.data(), size);
    }
    ::close(fd);
    int w = 0, h = 0, comp = 0;
    if (!ok || !stbi_info_from_memory(bytes.data(), int(size), &w, &h, &comp)) return nullptr;
    if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > limits.maxPixels) return nullptr;
    unsigned char* decoded = stbi_load_from_memory(bytes.data(), int(size), &w, &h, &comp, 4);
    if (!decoded) return nullptr;
    auto thumb = std::make_shared<UILib::UIImagePixels>();
    int longer = std::max(w, h);
    if (longer > limits.maxSide)
    {
        thumb->width = std::max(1, int(int64_t(w) * limits.maxSide / longer));
        thumb->height = std::max(1, int(int64_t(h) * limits.maxSide / longer));
        thumb->rgba.resize(size_t(thumb->width) * size_t(thumb->height) * 4);
        stbir_resize_uint8(decoded, w, h, 0, thumb->rgba.data(), thumb->width, thumb->height, 0, 4);
    }
    else
    {
        thumb->width = w;
        thumb->height = h;
        thumb->rgba.assign(decoded, decoded + size_t(w) * size_t(h) * 4);
    }
    stbi_image_free(decoded);
    return thumb;
}

ThumbnailCache::~ThumbnailCache() { Poll(false); }

void ThumbnailCache::Poll(bool on)
{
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
        if (e.job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
        try
        {
            e.thumb = e.job.get();
        }
        catch (...)
        {
            e.thumb = nullptr;  // out of memory while decoding: the cell keeps its placeholder
        }
        e.state = e.thumb ? State::Ready : State::Failed;
        keptBytes += BytesOf(e.thumb);
        jobs--;
    }
    Trim();
    frame++;
    Poll(jobs > 0);
}

// Least recently drawn first; what the last frame drew and what is being decoded stay.
void ThumbnailCache::Trim()
{
    if (keptBytes <= limits.keptBytes && entries.size() <= limits.keptEntries) return;
    std::vector<std::pair<uint64_t, const std::string*>> old;
    for (auto& [path, e] : entries)
        if (e.state != State::Pending && e.lastFrame < frame) old.push_back({e.lastFrame, &path});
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
    keptBytes -= BytesOf(e.thumb);
    e.thumb = nullptr;
    e.state = State::Pending;
    jobs++;
    decodesStarted++;
    Poll(true);
    ThumbnailLimits copy = limits;
    auto decode = [path, copy] { return DecodeThumbnail(path, copy); };
    try
    {
        if (!TPOOL) throw std::runtime_error("no thread pool");
        e.job = TPOOL->PushJob(decode);
    }
    catch (const std::runtime_error&)
    {
        // Without workers (start-up, shut-down) the file waits for the next attempt.
        std::promise<Thumbnail> none;
        none.set_value(nullptr);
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
    if (!StampOf(path, limits.maxFileBytes, e.size, e.mtimeNs))
    {
        e.state = State::Failed;
        entries.emplace(path, std::move(e));
        return State::Failed;
    }
    if (jobs >= limits.maxJobs) return State::Pending;
    Entry& added = entries.emplace(path, std::move(e)).first->second;
    StartDecode(path, added);
    return State::Pending;
}

}  // namespace AppCore
