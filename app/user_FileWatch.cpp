#include "app/user_FileWatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace AppCore
{

static int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

FileStamp ReadFileStamp(const std::filesystem::path& path)
{
    FileStamp stamp;
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0) return stamp;
    stamp.device = uint64_t(st.st_dev);
    stamp.inode = uint64_t(st.st_ino);
    stamp.size = uint64_t(st.st_size);
    stamp.mtimeNs = Nanoseconds(st.st_mtim);
    stamp.ctimeNs = Nanoseconds(st.st_ctim);
    stamp.ok = true;
    return stamp;
}

// Four independent lanes of multiply-xor over 8-byte words: every step is invertible in the
// word, so a change to any one word always changes the result.
struct ContentHash
{
    static constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {1, 2, 3, 4};
    uint64_t length = 0;

    static uint64_t Step(uint64_t h, uint64_t w)
    {
        h = (h ^ w) * kMul;
        return h ^ (h >> 29);
    }
    // n is a multiple of 32 except for the last piece.
    void Add(const char* bytes, size_t n)
    {
        length += n;
        size_t i = 0;
        for (; i + 32 <= n; i += 32)
            for (int k = 0; k < 4; k++)
            {
                uint64_t w;
                memcpy(&w, bytes + i + 8 * size_t(k), 8);
                lane[k] = Step(lane[k], w);
            }
        if (i == n) return;
        char tail[32] = {};
        memcpy(tail, bytes + i, n - i);
        for (int k = 0; k < 4; k++)
        {
            uint64_t w;
            memcpy(&w, tail + 8 * size_t(k), 8);
            lane[k] = Step(lane[k], w);
        }
    }
    uint64_t Result() const
    {
        uint64_t h = length;
        for (uint64_t l : lane) h = Step(h, l);
        return h;
    }
};

bool HashFileContents(const std::filesystem::path& path, uint64_t& hash)
{
    // Only regular files: reading a FIFO or a device here could block or act on it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st = {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return false;
    }
    constexpr size_t kPiece = size_t(1) << 20;
    std::unique_ptr<char[]> buffer(new char[kPiece]);
    ContentHash h;
    off_t at = 0;
    bool ok = true;
    for (;;)
    {
        ssize_t got = ::pread(fd, buffer.get(), kPiece, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        // A short read is the end of the file: it is hashed as the last piece.
        h.Add(buffer.get(), size_t(got));
        at += got;
        if (size_t(got) < kPiece) break;
    }
    ::close(fd);
    if (ok) hash = h.Result();
    return ok;
}

void FileWatch::Start(const std::filesystem::path& path)
{
    stamp = ReadFileStamp(path);
    hashing = false;
}

bool FileWatch::Changed(const std::filesystem::path& path, Clock::time_point now)
{
    FileStamp s = ReadFileStamp(path);
    // A file that cannot be looked at keeps its last contents until it can be again.
    if (!s.ok) return false;
    bool changed = !(s == stamp);
    if (hashing && now - lastChange >= kQuietTime) hashing = false;
    if (changed || hashing)
    {
        uint64_t h = 0;
        if (HashFileContents(path, h))
        {
            changed = changed || h != hash;
            hash = h;
        }
    }
    if (!changed) return false;
    stamp = s;
    hashing = true;
    lastChange = now;
    return true;
}

}  // namespace AppCore
