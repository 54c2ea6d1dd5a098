// Loading, checking and saving images, plain and compressed.

#include "datapack/Datapack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <random>

//-----------------------------------------------------------------------------
// Loading
//-----------------------------------------------------------------------------

bool Datapack::LoadStream(char* data, uint64_t length)
{
    if (!data || length < 8) return false;
    if (!view) storageMode = OwnedRecords;
    return LoadImage(data, length, view);
}

// Records are read one after another from the end of the position table; the positions only
// give each record's size. A record too short for its own header and key is skipped.
bool Datapack::LoadImage(char* data, uint64_t length, bool asViews)
{
    Reset();
    uint64_t n = DPReadU64(data);
    if (length < 16 || n > (length - 16) / 8) return false;
    const char* pos = data + 8;
    uint64_t at = 8 * n + 16;
    bool ok = true;
    // Every record takes at least 9 bytes: a count that claims more reserves no more than that.
    uint64_t most = (length - at) / DatapackRecordHeader;
    records.reserve(n < most ? n : most);
    for (uint64_t i = 0; i < n; i++)
    {
        uint64_t p0 = DPReadU64(pos + 8 * i), p1 = DPReadU64(pos + 8 * i + 8);
        if (p1 > length)
        {
            ok = false;
            break;
        }
        if (p0 >= p1) continue;
        uint64_t s = p1 - p0;
        if (s > length - at)
        {
            ok = false;
            break;
        }
        char* bytes = data + at;
        at += s;
        if (s < DatapackRecordHeader || DPReadU64(bytes + 1) > s - DatapackRecordHeader) continue;
        DatapackBuffer record(asViews);
        if (asViews)
            record.SetView(bytes, s);
        else
        {
            record.Resize(s);
            if (!record.data) throw std::bad_alloc();
            memcpy(record.data, bytes, s);
        }
        imageSize += s + 8;
        records.push_back(std::move(record));
    }
    keyIndexPending = !records.empty();
    return ok;
}

bool Datapack::ValidateStream(const char* data, uint64_t length)
{
    if (!data || length < 16) return false;
    uint64_t n = DPReadU64(data);
    if (n > (length - 16) / 8) return false;
    return DPReadU64(data + 8 * n + 8) == length;
}

bool Datapack::Validate(const std::string& path)
{
    AppCore::FileEngine file(true);
    if (!file.OpenFile(path, "r", false))
    {
        printf("Failed to open file: %s\n", path.c_str());
        return false;
    }
    return ValidateStream(file.data, file.mmFile.fileSize);
}

// The old mapping is gone: records that viewed it must go too.
void Datapack::DropFileViews()
{
    bool viewsLeft = view || storageMode == ImageInFile;
    if (storageMode == OwnedRecords)
        for (const DatapackBuffer& r : records) viewsLeft |= !r.owns;
    if (viewsLeft) Reset();
}

bool Datapack::Read(const std::string& path)
{
    if (!fileEngine.OpenFile(path, "r", false))
    {
        printf("Failed to open file: %s\n", path.c_str());
        DropFileViews();
        return false;
    }
    if (fileEngine.mmFile.fileSize < 8)
    {
        DropFileViews();
        return false;
    }
    return LoadStream(fileEngine.data, fileEngine.mmFile.fileSize);
}

bool Datapack::Open(const std::string& path)
{
    Reset();
    imageBuffer.Clear();
    fileEngine.ClearAll();
    if (view) return Read(path);
    std::error_code ec;
    if (std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found)
        return PreAllocate({}, path);
    if (!fileEngine.OpenFile(path, "w", false)) return false;
    char* image = fileEngine.data;
    uint64_t length = fileEngine.mmFile.fileSize;
    if (length < 8 || !LoadImage(image, length, true)) return false;
    // Writing in place needs every record exactly where the position table says it is.
    if (!ImageMatchesRecords(image, length)) return false;
    storageMode = ImageInFile;
    return true;
}

bool Datapack::GetStream(const std::string& key, Datapack& out)
{
    DatapackBuffer* r = FindRecord(key);
    return r && GetStream(*r, out);
}

bool Datapack::GetStream(const DatapackBuffer& record, Datapack& out)
{
    if (&out == this || !record.IsWellFormed()) return false;
    char* value = record.GetValue();
    uint64_t vs = record.GetValueSize();
    if (record.GetType() == dt_stream && vs > 0) return out.LoadStream(value, vs);
    if (record.GetType() == dt_buffer && ValidateStream(value, vs)) return out.LoadStream(value, vs);
    return false;
}

//-----------------------------------------------------------------------------
// Serializing
//-----------------------------------------------------------------------------

// Positions always follow from the records: in modes 2 and 3 they equal the stored table as long
// as the records are the stored image, and they stay right when owned records joined it.
uint64_t Datapack::GetPosList(std::vector<uint64_t>& positions) const
{
    uint64_t n = records.size();
    positions.resize(n + 1);
    uint64_t p = 8 * n + 16;
    for (uint64_t i = 0; i < n; i++)
    {
        positions[i] = p;
        p += records[i].size;
    }
    positions[n] = p;
    return n;
}

void Datapack::GetStream(char* out) const
{
    uint64_t n = records.size();
    uint64_t p = 8 * n + 16;
    DPWriteU64(out, n);
    char* table = out + 8;
    char* body = out + p;
    for (uint64_t i = 0; i < n; i++)
    {
        DPWriteU64(table + 8 * i, p);
        DPCopy(body, records[i].data, records[i].size);
        body += records[i].size;
        p += records[i].size;
    }
    DPWriteU64(table + 8 * n, p);
}

void Datapack::GetStreamView(char* out, uint64_t offset, uint64_t length) const
{
    if (length == 0) return;
    std::vector<uint64_t> pos;
    uint64_t n = GetPosList(pos);
    uint64_t end = pos[n];
    if (offset >= end) return;
    if (length > end - offset) length = end - offset;
    uint64_t stop = offset + length;
    // Copies the part of [from, from + count) that falls inside [offset, stop).
    auto take = [&](uint64_t from, const char* bytes, uint64_t count)
    {
        uint64_t a = from > offset ? from : offset;
        uint64_t b = from + count < stop ? from + count : stop;
        if (a < b) memcpy(out + (a - offset), bytes + (a - from), b - a);
    };
    take(0, (const char*)&n, 8);
    take(8, (const char*)pos.data(), 8 * (n + 1));
    for (uint64_t i = 0; i < n && pos[i] < stop; i++)
        if (pos[i + 1] > offset) take(pos[i], records[i].data, records[i].size);
}

// A new, empty file beside path with a name nobody could have guessed or planted, carrying the
// permissions of the file it will replace (a private file stays private). Empty on failure.
static std::string CreateTemporary(const std::string& path)
{
    static std::atomic<uint32_t> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 16; attempt++)
    {
        char suffix[40];
        snprintf(suffix, sizeof(suffix), ".tmp%d_%u_%08x", (int)getpid(), counter++, random());
        std::string name = path + suffix;
        int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            if (errno == EEXIST) continue;
            return {};
        }
        struct stat target;
        if (stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) fchmod(fd, target.st_mode & 07777);
        close(fd);
        return name;
    }
    return {};
}

// Bytes go to a temporary file beside the target, which is renamed over it only when they
// are all on disk: a failed save leaves the previous file as it was.
template <typename Write>
static bool SaveThroughTemporary(const std::string& path, uint64_t size, Write write)
{
    std::string temporary = CreateTemporary(path);
    AppCore::FileEngine file(true);
    if (temporary.empty() || !file.NewFile(temporary, size))
    {
        printf("Failed to create new file: %s\n", path.c_str());
        if (!temporary.empty()) std::remove(temporary.c_str());
        return false;
    }
    bool ok = write(file) && file.FlushView();
    file.ClearAll();
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        printf("Failed to create new file: %s\n", path.c_str());
        ok = false;
    }
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

// True when path names the file this container keeps its image in.
static bool IsOwnImageFile(const Datapack& dp, const std::string& path)
{
    if (dp.storageMode != ImageInFile || dp.fileEngine.mmFile.fd < 0) return false;
    std::error_code ec;
    return std::filesystem::equivalent(path, dp.fileEngine.mmFile.path, ec) && !ec;
}

bool Datapack::Save(const std::string& path)
{
    // In mode 3 the file already is the image; replacing it would cut the mapping loose.
    if (IsOwnImageFile(*this, path) && ImageMatchesRecords(StorageData(), StorageSize()))
        return fileEngine.FlushView();
    return SaveThroughTemporary(path, imageSize,
                                [&](AppCore::FileEngine& file)
                                {
                                    GetStream(file.data);
                                    return true;
                                });
}

//-----------------------------------------------------------------------------
// Compressed image
//-----------------------------------------------------------------------------

uint64_t Datapack::GetCompressedSize() const { return compressBound(imageSize) + 8; }

uint64_t Datapack::GetUncompressedSize(const uint8_t* compressed)
{
    return DPReadU64((const char*)compressed);
}

uint64_t Datapack::GetCompressedStream(uint8_t* out) const
{
    AppCore::CharBuffer image(imageSize);
    GetStream(image.data);
    uLongf packed = compressBound(imageSize);
    int rc = compress2(out + 8, &packed, (const Bytef*)image.data, imageSize, 6);
    if (rc != Z_OK)
    {
        printf("Failed to compress Datapack with error: %s\n", zError(rc));
        return 0;
    }
    DPWriteU64((char*)out, imageSize);
    return 8 + packed;
}

bool Datapack::SaveCompressed(const std::string& path)
{
    return SaveThroughTemporary(path, GetCompressedSize(),
                                [&](AppCore::FileEngine& file)
                                {
                                    uint64_t written = GetCompressedStream((uint8_t*)file.data);
                                    return written != 0 && file.ResizeFile(written);
                                });
}

bool Datapack::LoadCompressedStream(const uint8_t* data, uint64_t length)
{
    if (!data || length < 8) return false;
    uint64_t raw = DPReadU64((const char*)data);
    uint64_t packed = length - 8;
    // Deflate expands at most about 1032:1; a larger raw size is a damaged header, not a big image.
    if (packed < UINT64_MAX / 2048 && raw > 1100 * packed + 64)
    {
        printf("Failed to uncompress Datapack with error: %s\n", zError(Z_DATA_ERROR));
        return false;
    }
    AppCore::CharBuffer image;
    try
    {
        image.Resize(raw);
    }
    catch (const std::bad_alloc&)
    {
        printf("Failed to uncompress Datapack with error: %s\n", zError(Z_MEM_ERROR));
        return false;
    }
    uLongf inflated = raw;
    int rc = uncompress((Bytef*)image.data, &inflated, data + 8, packed);
    if (rc != Z_OK)
    {
        printf("Failed to uncompress Datapack with error: %s\n", zError(rc));
        return false;
    }
    if (inflated < 8) return false;
    image.Resize(inflated);
    // Records may view the old imageBuffer: they go before it is replaced.
    Reset();
    imageBuffer = std::move(image);
    return LoadStream(imageBuffer.data, imageBuffer.size);
}

bool Datapack::ReadCompressed(const std::string& path)
{
    AppCore::FileEngine file(true);
    if (!file.OpenFile(path, "r", false))
    {
        printf("Failed to open file: %s\n", path.c_str());
        return false;
    }
    return LoadCompressedStream((const uint8_t*)file.data, file.mmFile.fileSize);
}
