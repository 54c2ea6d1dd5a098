#include "thumbnails/c_ThumbnailCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "thumbnails/c_DecodeProcess.h"
#include "engine/c_PipelineManager.h"
#include "foundation/RegularFile.h"
#include "foundation/ch_ThreadPool.h"

namespace AppCore
{

namespace
{

int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

// The stamp of a regular file within the size cap; false for anything else.
bool StampOf(const std::string& path, uint64_t maxBytes, ImageStamp& stamp)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > maxBytes)
        return false;
    stamp = {st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    return true;
}

uint64_t BytesOf(const Thumbnail& t) { return t ? t->rgba.size() : 0; }

}  // namespace

std::shared_ptr<DecodeBudget> SharedThumbnailBudget()
{
    static std::shared_ptr<DecodeBudget> shared = std::make_shared<DecodeBudget>(kThumbnailDecodeBytes);
    return shared;
}

ImageFile::~ImageFile()
{
    if (fd >= 0) ::close(fd);
}

bool OpenImageFile(const std::string& path, const ThumbnailLimits& limits, ImageFile& file)
{
    struct stat st = {};
    file.fd = FLib::OpenRegularFile(path, st);
    // A regular file that could not be opened (no permission, no descriptor left) may open later.
    file.refused = !S_ISREG(st.st_mode);
    if (file.fd < 0) return false;
    file.size = uint64_t(st.st_size);
    file.refused = file.size == 0 || file.size > limits.maxFileBytes;
    if (file.refused) return false;
    // The plan reads through a stream of its own, so that closing it leaves the descriptor open.
    int planFd = ::dup(file.fd);
    if (planFd < 0) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(fdopen(planFd, "rb"), fclose);
    if (!f)
    {
        ::close(planFd);
        return false;
    }
    file.refused = !PlanImageDecode(f.get(), limits.maxSide, file.plan);
    return !file.refused;
}

uint64_t ThumbnailDecodeBytes(const ImageFile& file)
{
    // A peak past what can be counted can never fit any budget.
    if (file.plan.peakBytes > UINT64_MAX - file.size) return UINT64_MAX;
    return file.size + file.plan.peakBytes;
}

namespace
{

// Gives the bytes back however the decode ends.
struct BudgetHold
{
    DecodeBudget& budget;
    uint64_t bytes;
    ~BudgetHold() { budget.Release(bytes); }
};

}  // namespace

ThumbnailDecode DecodeHeld(const ImageFile& file, const ThumbnailLimits& limits, DecodeBudget& budget)
{
    BudgetHold hold{budget, ThumbnailDecodeBytes(file)};
    auto thumb = std::make_shared<UILib::UIImagePixels>();
    DecodeRun run{limits.decoder, limits.deadline, limits.maxSide};
    DecodeOutcome outcome = DecodeInOwnProcess(file.fd, file.size, file.plan, run, *thumb);
    if (outcome != DecodeOutcome::Decoded) return {nullptr, 0, outcome == DecodeOutcome::MachineFault};
    return {thumb};
}

ThumbnailDecode DecodeThumbnail(const std::string& path, const ThumbnailLimits& limits, DecodeBudget& budget)
{
    ImageFile file;
    if (!OpenImageFile(path, limits, file)) return {nullptr, 0, !file.refused};
    uint64_t need = ThumbnailDecodeBytes(file);
    DecodeBudget::Answer answer = budget.Take(need);
    if (answer == DecodeBudget::Never) return {};
    if (answer == DecodeBudget::Later) return {nullptr, need};
    return DecodeHeld(file, limits, budget);
}

// One decode asked by a cache: planned on a worker, then decoded there at once or, when the
// budget has no room yet, once the budget grants its bytes in the program's order of asking.
// The decodes of one cache that may run at once on the pool; the others wait here, and a pool
// thread that ends one runs the next itself, with no frame or new job in between.
struct DecodeQueue : std::enable_shared_from_this<DecodeQueue>
{
    std::mutex mutex;
    std::deque<std::function<void()>> waiting;
    int32_t running = 0;
    int32_t maxRunning = 1;
    ch_ThreadPool* pool = nullptr;

    // Throws when there is no pool to run it.
    void Submit(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (running >= maxRunning)
            {
                waiting.push_back(std::move(task));
                return;
            }
            running++;
        }
        try
        {
            if (!pool) throw std::runtime_error("no thread pool");
            pool->PushJob([self = shared_from_this(), task = std::move(task)] { self->Run(task); });
        }
        catch (...)
        {
            std::lock_guard<std::mutex> lock(mutex);
            running--;
            throw;
        }
    }

    void Run(std::function<void()> task)
    {
        for (;;)
        {
            task();
            std::lock_guard<std::mutex> lock(mutex);
            if (waiting.empty())
            {
                running--;
                return;
            }
            task = std::move(waiting.front());
            waiting.pop_front();
        }
    }
};

struct ThumbnailRequest
{
    std::string path;
    ThumbnailLimits limits;
    std::shared_ptr<DecodeBudget> budget;
    std::shared_ptr<DecodeQueue> queue;
    std::function<void()> wake;
    uint64_t ticket = 0;
    std::atomic<bool> cancelled = false;  // the cache is gone
    // Held from the result's setting until its wake has ended, so that neither the cache's end
    // nor a frame that takes the result goes on while the wake runs.
    std::mutex wakeMutex;
    std::promise<ThumbnailDecode> done;
};

namespace
{

void Finish(ThumbnailRequest& r, ThumbnailDecode result)
{
    std::lock_guard<std::mutex> lock(r.wakeMutex);
    r.done.set_value(std::move(result));
    if (r.cancelled) return;  // nothing of a cache that is gone is called
    if (r.wake)
        r.wake();
    else
        PipelineManager::Wake();
}

// The bytes were granted to a request that waited: the file is opened again and must cost
// what was granted, else it changed meanwhile.
void DecodeGranted(const std::shared_ptr<ThumbnailRequest>& r, uint64_t held)
{
    // A file that costs other than it did has changed, and its new stamp has it decoded again.
    ThumbnailDecode result{nullptr, 0, true};
    try
    {
        ImageFile file;
        if (!r->cancelled && OpenImageFile(r->path, r->limits, file))
        {
            result.passing = false;
            if (ThumbnailDecodeBytes(file) == held)
            {
                held = 0;  // DecodeHeld gives them back
                result = DecodeHeld(file, r->limits, *r->budget);
            }
        }
        else if (file.refused)
            result.passing = false;
    }
    catch (...)
    {
        result = {nullptr, 0, true};  // out of memory: tried again later
    }
    if (held > 0) r->budget->Release(held);
    Finish(*r, std::move(result));
}

// Called by the budget, on the thread that gave the bytes back.
void Granted(const std::shared_ptr<ThumbnailRequest>& r, uint64_t held)
{
    if (!r->cancelled)
    {
        try
        {
            r->queue->Submit([r, held] { DecodeGranted(r, held); });
            return;
        }
        catch (...)
        {
            // no workers any more (shut-down)
        }
    }
    r->budget->Release(held);
    Finish(*r, {nullptr, 0, true});
}

void Plan(const std::shared_ptr<ThumbnailRequest>& r)
{
    ThumbnailDecode result{nullptr, 0, true};
    try
    {
        ImageFile file;
        if (!r->cancelled && OpenImageFile(r->path, r->limits, file))
        {
            uint64_t need = ThumbnailDecodeBytes(file);
            DecodeBudget::Answer answer = r->budget->Ask(need, r->ticket, [r, need] { Granted(r, need); });
            // The cache may have gone, withdrawing its requests, before this one was asked.
            if (answer == DecodeBudget::Later && r->cancelled) r->budget->Withdraw({r->ticket});
            if (answer == DecodeBudget::Later) return;  // Granted goes on with it
            result.passing = false;                     // Never: the file claims too much
            if (answer == DecodeBudget::Granted && r->cancelled)
                r->budget->Release(need);
            else if (answer == DecodeBudget::Granted)
                result = DecodeHeld(file, r->limits, *r->budget);
        }
        else if (file.refused)
            result.passing = false;
    }
    catch (...)
    {
        result = {nullptr, 0, true};  // out of memory: tried again later
    }
    Finish(*r, std::move(result));
}

}  // namespace

// Every request is cancelled before any leaves the budget's queue, and they leave together: one
// leaving could otherwise grant the next of this cache, and decode for a table that is gone.
ThumbnailCache::ThumbnailCache() : queue(std::make_shared<DecodeQueue>()) {}

ThumbnailCache::~ThumbnailCache()
{
    std::map<DecodeBudget*, std::vector<uint64_t>> waiting;
    for (auto& [path, e] : entries)
        if (e.request)
        {
            std::lock_guard<std::mutex> lock(e.request->wakeMutex);  // a wake under way ends first
            e.request->cancelled = true;
            waiting[e.request->budget.get()].push_back(e.request->ticket);
        }
    for (auto& [queue, tickets] : waiting) queue->Withdraw(tickets);
}

void ThumbnailCache::BeginFrame()
{
    std::erase_if(running,
                  [this](Entry* e)
                  {
                      if (e->job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
                      TakeResult(*e);
                      return true;
                  });
    Trim();
    frame++;
}

void ThumbnailCache::TakeResult(Entry& e)
{
    ThumbnailDecode result{nullptr, 0, true};  // the decode could not run
    try
    {
        result = e.job.get();
    }
    catch (...)
    {
    }
    // Its wake may still be running: the request stays the cache's until the wake has ended.
    if (e.request)
    {
        std::lock_guard<std::mutex> wakeEnded(e.request->wakeMutex);
    }
    e.request = nullptr;
    jobs--;
    e.thumb = result.thumb;
    e.state = e.thumb ? State::Ready : State::Failed;
    keptBytes += BytesOf(e.thumb);
    e.passingFailures = result.passing ? e.passingFailures + 1 : 0;
    if (e.passingFailures == 0 || e.passingFailures > limits.retries) return;
    auto delay = limits.retryDelay;
    for (int32_t i = 1; i < e.passingFailures && delay < limits.retryDelayMax; i++) delay *= 2;
    e.retryAt = now() + std::min(delay, limits.retryDelayMax);
}

// Least recently drawn first; what the last frame drew and what is being decoded stay (one still
// waiting for a job goes).
void ThumbnailCache::Trim()
{
    if (keptBytes <= limits.keptBytes && entries.size() <= limits.keptEntries) return;
    std::vector<std::pair<uint64_t, const std::string*>> old;
    for (auto& [path, e] : entries)
        if ((e.state != State::Pending || !e.request) && e.lastFrame < frame)
            old.push_back({e.lastFrame, &path});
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
    auto r = std::make_shared<ThumbnailRequest>();
    r->path = path;
    r->limits = limits;
    r->budget = budget;
    r->queue = queue;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->pool = TPOOL;
        queue->maxRunning = std::max(1, std::min(limits.maxDecodes, limits.maxJobs));
    }
    r->wake = wake;
    r->ticket = budget->Ticket();
    e.job = r->done.get_future();
    e.request = r;
    running.push_back(&e);
    try
    {
        r->queue->Submit([r] { Plan(r); });
    }
    catch (const std::runtime_error&)
    {
        // Without workers (start-up, shut-down): tried again later.
        r->done.set_value({nullptr, 0, true});
    }
}

// A file whose stamp changed is decoded again, and so is one whose last failure was not its own
// once its wait is over.
void ThumbnailCache::Recheck(const std::string& path, Entry& e, std::chrono::steady_clock::time_point t)
{
    bool retry = e.state == State::Failed && e.passingFailures > 0 && e.passingFailures <= limits.retries &&
                 t >= e.retryAt;
    if (!retry && t - e.checked < limits.recheck) return;
    ImageStamp stamp;
    if (!StampOf(path, limits.maxFileBytes, stamp))
    {
        keptBytes -= BytesOf(e.thumb);
        e.thumb = nullptr;
        e.state = State::Failed;
        e.stamp = {};
        e.passingFailures = 0;
        e.checked = t;
        return;
    }
    bool same = stamp == e.stamp;
    if (same) e.checked = t;
    if ((same && !retry) || jobs >= limits.maxJobs) return;  // a changed one is seen again at the next ask
    if (!same) e.passingFailures = 0;
    e.stamp = stamp;
    e.checked = t;
    StartDecode(path, e);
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
        // Waiting for a job since it was first asked: not looked at again until it starts.
        if (e.state == State::Pending && !e.request)
        {
            if (jobs < limits.maxJobs) StartDecode(path, e);
            return State::Pending;
        }
        if (e.state != State::Pending) Recheck(path, e, t);
        thumb = e.thumb;
        return e.state;
    }
    Entry e;
    e.checked = t;
    e.lastFrame = frame;
    if (!StampOf(path, limits.maxFileBytes, e.stamp))
    {
        e.state = State::Failed;
        entries.emplace(path, std::move(e));
        return State::Failed;
    }
    Entry& added = entries.emplace(path, std::move(e)).first->second;
    if (jobs < limits.maxJobs) StartDecode(path, added);
    return State::Pending;
}

}  // namespace AppCore
