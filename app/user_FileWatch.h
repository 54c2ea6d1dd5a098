#pragma once
// Change detection for open files: the file's identity and times at every check, and for a
// while after each change a hash of its bytes, which also sees writes through a shared mapping
// that leave the times alone.
#include <chrono>
#include <cstdint>
#include <filesystem>

namespace AppCore
{

// What a stat of the file says; times to the nanosecond.
struct FileStamp
{
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;
    bool ok = false;  // false: the file could not be looked at
    bool operator==(const FileStamp&) const = default;
};
FileStamp ReadFileStamp(const std::filesystem::path& path);

// A fast 64-bit hash of a file's bytes, read in pieces; false when it cannot be read whole.
bool HashFileContents(const std::filesystem::path& path, uint64_t& hash);

struct FileWatch
{
    using Clock = std::chrono::steady_clock;
    // Hashing goes on until no change was seen for this long.
    static constexpr Clock::duration kQuietTime = std::chrono::seconds(2);

    FileStamp stamp;
    uint64_t hash = 0;
    bool hashing = false;
    Clock::time_point lastChange{};

    // Takes the file as it is now as the version loaded.
    void Start(const std::filesystem::path& path);
    // True when the file changed since the last check that said so; the caller then reads it.
    // The hash is taken before that read, so a write during the read shows at the next check.
    bool Changed(const std::filesystem::path& path, Clock::time_point now);
};

}  // namespace AppCore
