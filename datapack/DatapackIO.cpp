// Loading, checking and saving images, plain and compressed.

#include "datapack/Datapack.h"

#include "foundation/PrefaultPages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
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

// The record list's pages are taken on the pool ahead of the records, as far again as the records
// already fill and at least this far: a count that claims many more records than the file holds
// reserves room that is never touched.
static constexpr uint64_t kPrefaultAhead = uint64_t(1) << 20;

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
    char* room = reinterpret_cast<char*>(records.data());
    const uint64_t roomBytes = records.capacity() * sizeof(DatapackBuffer);
    uint64_t prefaulted = 0;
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
        if ((records.size() + 1) * sizeof(DatapackBuffer) > prefaulted && prefaulted < roomBytes)
        {
            const uint64_t next = std::min(prefaulted + std::max(prefaulted, kPrefaultAhead), roomBytes);
            AppCore::PrefaultPages(room + prefaulted, next - prefaulted);
            prefaulted = next;
        }
        records.push_back(std::move(record));
    }
    keyIndexPending = !records.empty();
    scanLookupsLeft = kScanLookups;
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

// Positions always follow from the records: in modes 2 and 3 the records are the stored image,
// so they equal the stored table.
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

// Where a save really writes: the end of a chain of symbolic links, which stay as they are.
static std::string LinkTarget(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path p = path;
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); hops++)
    {
        fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p.string();
}

// A new, empty file beside path with a name nobody could have guessed or planted, carrying the
// mode and, where this process may set them, the owner and group of the file it will replace.
// Empty when the directory takes no new file.
static std::string CreateTemporary(const std::string& path, const struct stat* old)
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
        if (old)
        {
            // Owner first: changing it clears set-id bits, which the mode then restores. Where
            // the owner cannot be given away, the group may still be kept.
            int kept = fchown(fd, old->st_uid, old->st_gid);
            if (kept != 0) kept = fchown(fd, (uid_t)-1, old->st_gid);
            (void)kept;  // otherwise the new file is simply this process's
            fchmod(fd, old->st_mode & 07777);
        }
        close(fd);
        return name;
    }
    return {};
}

// Writes the bytes that fill gives (at most room; 0 is failure) as the file at path. The usual
// form goes through a temporary file renamed over the old one when all is on disk. A file with
// other hard links, or in a directory that takes no new file, is written in place instead (where
// allowed), after its new size is reserved. Either way a failure leaves the old file as it was.
static bool SaveFile(const std::string& path, const struct stat* old, bool inPlaceAllowed, uint64_t room,
                     const std::function<uint64_t(char*)>& fill)
{
    std::string temporary = old && old->st_nlink > 1 ? std::string() : CreateTemporary(path, old);
    if (temporary.empty() && (!old || !inPlaceAllowed)) return false;
    AppCore::FileEngine file(true);
    if (temporary.empty())
    {
        // Built in memory first: a failure to build must not cost the old contents.
        AppCore::CharBuffer bytes(room);
        uint64_t n = fill(bytes.data);
        if (n == 0 || !file.NewFile(path, n)) return false;
        memcpy(file.data, bytes.data, n);
        return file.FlushView();
    }
    bool ok = file.NewFile(temporary, room);
    uint64_t n = ok ? fill(file.data) : 0;
    ok = n != 0 && (n == room || file.ResizeFile(n)) && file.FlushView();
    file.ClearAll();
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

// Saves to path, or says why not. Records that view the target file's bytes must not see them
// change under them: such a file is only ever replaced, never written in place.
bool Datapack::SaveTo(const std::string& path, uint64_t room, const std::function<uint64_t(char*)>& fill)
{
    std::string target = LinkTarget(path);
    struct stat old;
    bool exists = stat(target.c_str(), &old) == 0;
    struct stat mapped;
    bool own = exists && fileEngine.mmFile.fd >= 0 && fstat(fileEngine.mmFile.fd, &mapped) == 0 &&
               mapped.st_dev == old.st_dev && mapped.st_ino == old.st_ino;
    bool ok;
    if (own && storageMode == ImageInFile)
        // In mode 3 the file already is the image: it is flushed, never replaced.
        ok = ImageMatchesRecords(StorageData(), StorageSize()) && fileEngine.FlushView();
    else
    {
        bool views = false;
        for (const DatapackBuffer& r : records) views |= own && !r.owns;
        ok = (!exists || S_ISREG(old.st_mode)) &&
             SaveFile(target, exists ? &old : nullptr, !views, room, fill);
    }
    if (!ok) printf("Failed to create new file: %s\n", path.c_str());
    return ok;
}

bool Datapack::Save(const std::string& path)
{
    return SaveTo(path, imageSize,
                  [&](char* out)
                  {
                      GetStream(out);
                      return imageSize;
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
    return SaveTo(path, GetCompressedSize(), [&](char* out) { return GetCompressedStream((uint8_t*)out); });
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
