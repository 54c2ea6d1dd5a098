#pragma once
// Thumbnails of image files named by table cells. The paths come from file content, so every
// file is suspect: only regular files within a size cap are read, and decoding runs on the
// thread pool's workers so that drawing never waits for it, a few at once, the next started by the
// worker that ends one. What a decode holds at its peak is
// counted in bytes against one budget shared by every decode of the program: an image that can
// never fit is refused, one that fits later waits in the program's one queue. A finished decode
// wakes the frame loop, which otherwise waits for input. Results are kept by path, size,
// modification and status-change time and shrunk to thumbnail size. A failure the file causes
// stays until the file changes; one that says nothing about the file (no decoder could start, the
// machine held the decoder past its deadline, the file could not be opened) is tried again a few
// times, each after a longer wait: the sheet asks for its cells in every frame, and the frame loop
// draws a frame at least every 0.2 s even without input, so a try that falls due is started then.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "thumbnails/c_DecodeBudget.h"
#include "thumbnails/c_ImageDecode.h"
#include "uilib/UILibImages.h"

namespace AppCore
{

using Thumbnail = std::shared_ptr<const UILib::UIImagePixels>;

struct ThumbnailLimits
{
    uint64_t maxFileBytes = 64ull << 20;
    int32_t maxSide = 512;                    // of the thumbnail kept
    uint64_t keptBytes = 64ull << 20;         // thumbnails beyond it go, least recently drawn first
    size_t keptEntries = 4096;                // failures included
    int32_t maxJobs = 8;                      // decodes queued or running at once
    int32_t maxDecodes = 4;                   // of those, running at once
    std::chrono::milliseconds recheck{1000};  // how long a file's stamp is trusted
    // A decode still running then is stopped: it failed for its file if it used the CPU most of
    // that time, else for the machine.
    std::chrono::milliseconds deadline{5000};
    // A failure not the file's is tried again after retryDelay, doubled at every try up to
    // retryDelayMax, at most retries times (1 + 2 + 4 + 8 + 16 + 30 s: a minute in all); then the
    // file fails until it changes.
    std::chrono::milliseconds retryDelay{1000};
    std::chrono::milliseconds retryDelayMax{30000};
    int32_t retries = 6;
    // The decoder program; empty: the one beside the running program.
    std::string decoder;
};

// The budget of every thumbnail decode of the program.
inline constexpr uint64_t kThumbnailDecodeBytes = 256ull << 20;
std::shared_ptr<DecodeBudget> SharedThumbnailBudget();

// An image file opened for decoding: its descriptor, its size when opened and the plan read
// from its header.
struct ImageFile
{
    int fd = -1;
    uint64_t size = 0;
    ImagePlan plan;
    // Not opened for what the file is (not a regular file, empty, over the cap, a header the
    // decoders refuse), not for a passing cause (no permission, no descriptor left).
    bool refused = false;
    ImageFile() = default;
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
};

// Opens path when it is a regular file within the size cap whose header the decoders take.
bool OpenImageFile(const std::string& path, const ThumbnailLimits& limits, ImageFile& file);
// What decoding the file holds at its peak: the file's bytes and the decoder's.
uint64_t ThumbnailDecodeBytes(const ImageFile& file);

struct ThumbnailDecode
{
    Thumbnail thumb;
    uint64_t waitBytes = 0;  // the budget had no room yet: try again once this much is free
    bool passing = false;    // failed for a cause outside the file: worth another try later
};

// Decodes a file whose ThumbnailDecodeBytes are held in the budget in a decoder process, and
// gives them back once that process has ended, however it ends. A header that changed since the
// file was planned fails the decode.
ThumbnailDecode DecodeHeld(const ImageFile& file, const ThumbnailLimits& limits, DecodeBudget& budget);

// Decodes path into a thumbnail of at most maxSide on its longer side, within the budget, on
// the calling thread and without waiting; no thumbnail when the file is not a regular file,
// exceeds the size cap, can never fit the budget or does not decode.
ThumbnailDecode DecodeThumbnail(const std::string& path, const ThumbnailLimits& limits, DecodeBudget& budget);

struct ThumbnailRequest;
struct DecodeQueue;

// What tells an image file changed: a rewrite changes its size or modification time, a change of its
// permissions only its status-change time.
struct ImageStamp
{
    off_t size = 0;
    int64_t mtimeNs = 0, ctimeNs = 0;
    bool operator==(const ImageStamp&) const = default;
};

class ThumbnailCache
{
public:
    enum class State
    {
        Pending,  // being decoded, or waiting for a free job
        Ready,
        Failed  // perhaps to be tried again later: the placeholder is drawn meanwhile
    };

    ThumbnailLimits limits;
    std::shared_ptr<DecodeBudget> budget = SharedThumbnailBudget();
    // Called on a worker when a decode ends, so that its thumbnail is drawn without waiting for
    // input (empty: PipelineManager::Wake); never once the cache is gone, and none still runs
    // once the destructor has returned.
    std::function<void()> wake;
    std::function<std::chrono::steady_clock::time_point()> now = []
    { return std::chrono::steady_clock::now(); };

    ThumbnailCache();
    ~ThumbnailCache();
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    // Once per frame before the lookups: takes finished decodes and trims the cache.
    void BeginFrame();
    // The thumbnail of path for this frame; thumb is set only when Ready.
    State Get(const std::string& path, Thumbnail& thumb);

    size_t EntryCount() const { return entries.size(); }
    size_t JobCount() const { return size_t(jobs); }
    uint64_t KeptBytes() const { return keptBytes; }
    uint64_t DecodesStarted() const { return decodesStarted; }

private:
    struct Entry
    {
        ImageStamp stamp;
        std::chrono::steady_clock::time_point checked;
        uint64_t lastFrame = 0;
        State state = State::Pending;
        std::future<ThumbnailDecode> job;
        std::shared_ptr<ThumbnailRequest> request;
        Thumbnail thumb;
        int32_t passingFailures = 0;  // in a row, since the file last changed
        std::chrono::steady_clock::time_point retryAt;
    };

    std::unordered_map<std::string, Entry> entries;  // its nodes stay where they are
    std::vector<Entry*> running;                     // the entries being decoded
    std::shared_ptr<DecodeQueue> queue;              // their decodes waiting to run
    uint64_t frame = 0;
    int32_t jobs = 0;
    uint64_t keptBytes = 0;
    uint64_t decodesStarted = 0;

    void StartDecode(const std::string& path, Entry& e);
    void Recheck(const std::string& path, Entry& e, std::chrono::steady_clock::time_point t);
    void TakeResult(Entry& e);
    void Trim();
};

}  // namespace AppCore
