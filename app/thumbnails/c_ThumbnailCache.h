#pragma once
// Thumbnails of image files named by table cells. The paths come from file content, so every
// file is suspect: only regular files within a size cap are read, and decoding runs on the
// thread pool's workers so that drawing never waits for it. What a decode holds at its peak is
// counted in bytes against one budget shared by every decode of the program: an image that can
// never fit is refused, one that fits later waits in the program's one queue. A finished decode
// wakes the frame loop, which otherwise waits for input. Results are kept by path, size and
// modification time and shrunk to thumbnail size.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>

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
    int32_t maxJobs = 4;                      // decodes queued or running at once
    std::chrono::milliseconds recheck{1000};  // how long a file's stamp is trusted
    // A decode still running then is stopped; the file fails until it changes.
    std::chrono::milliseconds deadline{5000};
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
    ImageFile() = default;
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
};

// Opens path when it is a regular file within the size cap whose header the decoders take.
bool OpenImageFile(const std::string& path, const ThumbnailLimits& limits, ImageFile& file);
// What decoding the file holds at its peak: the file's bytes and the decoder's.
uint64_t ThumbnailDecodeBytes(const ImageFile& file);
// Decodes a file whose ThumbnailDecodeBytes are held in the budget in a decoder process, and
// gives them back once that process has ended, however it ends. A header that changed since the
// file was planned fails the decode.
Thumbnail DecodeHeld(const ImageFile& file, const ThumbnailLimits& limits, DecodeBudget& budget);

struct ThumbnailDecode
{
    Thumbnail thumb;
    uint64_t waitBytes = 0;  // the budget had no room yet: try again once this much is free
};

// Decodes path into a thumbnail of at most maxSide on its longer side, within the budget, on
// the calling thread and without waiting; no thumbnail when the file is not a regular file,
// exceeds the size cap, can never fit the budget or does not decode.
ThumbnailDecode DecodeThumbnail(const std::string& path, const ThumbnailLimits& limits, DecodeBudget& budget);

struct ThumbnailRequest;

class ThumbnailCache
{
public:
    enum class State
    {
        Pending,  // being decoded, or waiting for a free job
        Ready,
        Failed
    };

    ThumbnailLimits limits;
    std::shared_ptr<DecodeBudget> budget = SharedThumbnailBudget();
    // Called on a worker when a decode ends, so that its thumbnail is drawn without waiting for
    // input (empty: PipelineManager::Wake); never once the cache is gone.
    std::function<void()> wake;
    std::function<std::chrono::steady_clock::time_point()> now = []
    { return std::chrono::steady_clock::now(); };

    ThumbnailCache() = default;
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
        off_t size = 0;
        int64_t mtimeNs = 0;
        std::chrono::steady_clock::time_point checked;
        uint64_t lastFrame = 0;
        State state = State::Pending;
        std::future<Thumbnail> job;
        std::shared_ptr<ThumbnailRequest> request;
        Thumbnail thumb;
    };

    std::unordered_map<std::string, Entry> entries;
    uint64_t frame = 0;
    int32_t jobs = 0;
    uint64_t keptBytes = 0;
    uint64_t decodesStarted = 0;

    void StartDecode(const std::string& path, Entry& e);
    void Trim();
};

}  // namespace AppCore
