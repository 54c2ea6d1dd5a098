// Pre-allocated images and in-place writing (storage modes 2, 3 and 4).

#include "datapack/Datapack.h"

#include <unordered_map>

// Scalar codes dt_int8 through dt_double take their fixed width from PODSize and ignore valueSize.
// Every other code uses valueSize as given, so a zero valueSize for such a code gives width 0.
static uint64_t ScalarWidth(DatapackDataType code, uint64_t valueSize)
{
    return (code >= dt_int8 && code <= dt_double) ? PODSize[code] : valueSize;
}

// Points the records at back-to-back places in the image s from byte p on and writes their
// positions and the end position into its table; gives that end.
static uint64_t PlaceRecords(std::vector<DatapackBuffer>& records, char* s, uint64_t p)
{
    uint64_t n = records.size();
    for (uint64_t i = 0; i < n; i++)
    {
        records[i].data = s + p;
        // Slot i of the position table sits at 8 + 8 * i, right after the count word at offset 0.
        DPWriteU64(s + 8 + 8 * i, p);
        p += records[i].size;
    }
    // The slot after the last record gets p. NewAllocation relies on this slot becoming the new
    // record's position before it writes the real end into the slot after it.
    DPWriteU64(s + 8 + 8 * n, p);
    return p;
}

// Builds the layout that LayOut writes: one record per distinct key in first-seen order, with
// positions starting after the count word and the table of n + 1 slots. It returns the total image
// size, or UINT64_MAX when any size overflows. Example: two kept keys with record sizes 20 and 30
// give positions 32, 52 and 82, and a total of 82.
uint64_t Datapack::GetPreAllocateDetails(const std::vector<DatapackAllocEntry>& entries,
                                         std::vector<std::string>& keys, std::vector<DatapackDataType>& codes,
                                         std::vector<uint64_t>& recordSizes, std::vector<uint64_t>& positions)
{
    keys.clear();
    codes.clear();
    recordSizes.clear();
    positions.clear();
    std::unordered_map<std::string, size_t> seen;
    for (const auto& [key, code, valueSize] : entries)
    {
        // Entries with an empty key, dt_none or a code at or past dt_last are dropped without
        // notice, as are those whose width comes out 0.
        if (key.empty() || code == dt_none || code >= dt_last) continue;
        uint64_t width = ScalarWidth(code, valueSize);
        if (width == 0) continue;
        // A size that cannot be laid out makes the whole layout impossible (UINT64_MAX below).
        uint64_t size =
            width > UINT64_MAX - 64 - key.size() ? UINT64_MAX : width + key.size() + DatapackRecordHeader;
        // A repeated key keeps the slot of its first appearance but takes the code and size of the
        // latest entry.
        auto [it, added] = seen.try_emplace(key, keys.size());
        if (!added)
        {
            codes[it->second] = code;
            recordSizes[it->second] = size;
            continue;
        }
        keys.push_back(key);
        codes.push_back(code);
        recordSizes.push_back(size);
    }
    // Records begin after the count word and n + 1 table slots: 8 + 8 * (n + 1) = 8 * n + 16.
    uint64_t p = 8 * keys.size() + 16;
    for (uint64_t size : recordSizes)
    {
        positions.push_back(p);
        // Once p saturates at UINT64_MAX it stays there, so the returned total becomes the
        // sentinel that PreAllocate rejects.
        p = size > UINT64_MAX - p ? UINT64_MAX : p + size;
    }
    positions.push_back(p);
    return p;
}

// Returns the same total as GetPreAllocateDetails, including the UINT64_MAX sentinel, so callers
// must check it before allocating that many bytes.
uint64_t Datapack::GetPreAllocateSize(const std::vector<DatapackAllocEntry>& entries)
{
    std::vector<std::string> keys;
    std::vector<DatapackDataType> codes;
    std::vector<uint64_t> sizes, positions;
    return GetPreAllocateDetails(entries, keys, codes, sizes, positions);
}

// Writes the count and the position table into storage, which must hold at least positions[n]
// bytes. It then appends one non-owning record per key, whose constructor writes the type code,
// key length and key at its position; the value bytes are left as they were.
void Datapack::LayOut(char* storage, const std::vector<std::string>& keys,
                      const std::vector<DatapackDataType>& codes, const std::vector<uint64_t>& recordSizes,
                      const std::vector<uint64_t>& positions)
{
    uint64_t n = keys.size();
    DPWriteU64(storage, n);
    // The loop runs to n inclusive so that the end position goes into the slot after the last
    // record.
    for (uint64_t i = 0; i <= n; i++) DPWriteU64(storage + 8 + 8 * i, positions[i]);
    records.reserve(n);
    for (uint64_t i = 0; i < n; i++)
    {
        records.emplace_back(keys[i], codes[i], storage + positions[i], recordSizes[i]);
        // Each record adds its own bytes plus its 8-byte table slot; the count word and the end
        // slot are not added here.
        imageSize += recordSizes[i] + 8;
        keyIndex.insert_or_assign(keys[i], (int64_t)i);
    }
}

// Reset runs before every check except the view test, so a failed call still leaves the container
// cleared. A non-empty path puts the image in a new file of exactly total bytes; an empty path
// puts it in the internal buffer.
bool Datapack::PreAllocate(const std::vector<DatapackAllocEntry>& entries, const std::string& path)
{
    if (view) return false;
    Reset();
    std::vector<std::string> keys;
    std::vector<DatapackDataType> codes;
    std::vector<uint64_t> sizes, positions;
    uint64_t total = GetPreAllocateDetails(entries, keys, codes, sizes, positions);
    if (total == UINT64_MAX) return false;
    char* storage;
    if (!path.empty())
    {
        if (!fileEngine.NewFile(path, total)) return false;
        storageMode = ImageInFile;
        storage = fileEngine.data;
    }
    else
    {
        imageBuffer.Resize(total);
        storageMode = ImageInBuffer;
        storage = imageBuffer.data;
    }
    LayOut(storage, keys, codes, sizes, positions);
    return true;
}

// Lays the image into caller memory, which must hold at least total bytes. length is only
// compared, and the records stay views into that memory.
bool Datapack::PreAllocate(const std::vector<DatapackAllocEntry>& entries, char* memory, uint64_t& length)
{
    if (view) return false;
    Reset();
    std::vector<std::string> keys;
    std::vector<DatapackDataType> codes;
    std::vector<uint64_t> sizes, positions;
    uint64_t total = GetPreAllocateDetails(entries, keys, codes, sizes, positions);
    if (!memory || total == UINT64_MAX || length < total) return false;
    storageMode = ImageInCallerMemory;
    LayOut(memory, keys, codes, sizes, positions);
    return true;
}

//-----------------------------------------------------------------------------
// Storage of modes 2 and 3
//-----------------------------------------------------------------------------

char* Datapack::StorageData()
{
    // Only the buffer and file modes have storage of their own, and a file counts only while its
    // descriptor is open. Every other mode gives null here and 0 from StorageSize.
    if (storageMode == ImageInBuffer) return imageBuffer.data;
    if (storageMode == ImageInFile && fileEngine.mmFile.fd >= 0) return fileEngine.data;
    return nullptr;
}

uint64_t Datapack::StorageSize()
{
    if (storageMode == ImageInBuffer) return imageBuffer.size;
    if (storageMode == ImageInFile && fileEngine.mmFile.fd >= 0) return fileEngine.mmFile.fileSize;
    return 0;
}

// Growing the buffer is taken to succeed. The file path fails unless the file is open, the resize
// succeeds and a mapping remains. Either way the storage may move, so record pointers must be
// placed again afterwards.
bool Datapack::GrowStorage(uint64_t newSize)
{
    if (storageMode == ImageInBuffer)
    {
        imageBuffer.Resize(newSize);
        return true;
    }
    return storageMode == ImageInFile && fileEngine.mmFile.fd >= 0 && fileEngine.ResizeFile(newSize) &&
           fileEngine.data;
}

// The stored count and position table describe exactly the records, each a view at its position.
bool Datapack::ImageMatchesRecords(const char* storage, uint64_t storageSize) const
{
    // The count bound keeps the table of n + 1 slots, which ends at 8 * n + 16, inside storageSize
    // before any slot is read.
    uint64_t n = records.size();
    if (!storage || storageSize < 16 || storageSize != imageSize || DPReadU64(storage) != n ||
        n > (storageSize - 16) / 8)
        return false;
    uint64_t p = 8 * n + 16;
    for (uint64_t i = 0; i < n; i++)
    {
        const DatapackBuffer& r = records[i];
        // An owned record lives outside the image, so one owned record is enough to break the
        // match.
        if (r.owns || DPReadU64(storage + 8 + 8 * i) != p || r.data != storage + p) return false;
        p += r.size;
    }
    return DPReadU64(storage + 8 + 8 * n) == p && p == storageSize;
}

// An empty container can always start a new image in its storage; otherwise the storage must
// still be the records' image.
bool Datapack::InPlaceReady()
{
    // For a non-empty container only the size and the stored count are compared, a lighter test
    // than ImageMatchesRecords.
    if (storageMode != ImageInBuffer && storageMode != ImageInFile) return false;
    if (records.empty()) return storageMode == ImageInBuffer || fileEngine.mmFile.fd >= 0;
    const char* s = StorageData();
    return s && StorageSize() == imageSize && DPReadU64(s) == records.size();
}

//-----------------------------------------------------------------------------
// In-place writing
//-----------------------------------------------------------------------------

int64_t Datapack::WriteAlloc(const std::string& key, DatapackDataType code, uint64_t valueSize)
{
    // IndexKeys runs first so that keyIndex reflects records. An existing key is resized and keeps
    // its index, a new key is appended and gets the last index, and -1 means the write failed.
    IndexKeys();
    auto it = keyIndex.find(key);
    if (it != keyIndex.end()) return ResizeAllocation(it->second, code, valueSize) ? it->second : -1;
    return NewAllocation(key, code, valueSize) ? (int64_t)records.size() - 1 : -1;
}

bool Datapack::NewAllocation(const std::string& key, DatapackDataType code, uint64_t valueSize)
{
    // Scalar codes take their fixed width here too, so the caller's valueSize is ignored for them.
    valueSize = ScalarWidth(code, valueSize);
    if (view || code >= dt_last) return false;
    uint64_t head = DatapackRecordHeader + key.size();
    // Refusing values above half the range keeps head + valueSize and the image sums below far
    // from wrapping.
    if (valueSize > UINT64_MAX / 2 - head) return false;
    if (storageMode == OwnedRecords)
    {
        DatapackBuffer record(key, code, valueSize);
        return AddRecord(record) != nullptr;
    }
    if (!InPlaceReady()) return false;
    IndexKeys();
    uint64_t n = records.size();
    uint64_t recordSize = head + valueSize;
    // An empty container starts from a bare image of 16 bytes: the count word and the single end
    // slot.
    uint64_t oldSize = n ? imageSize : 16;
    // Example: with no records and a record of R bytes, total = 16 + R + 8. The record lands at 24
    // = 8 * 1 + 16, slot 0 holds 24 and slot 1 holds 24 + R.
    uint64_t total = oldSize + recordSize + 8;
    if (!GrowStorage(total)) return false;
    char* s = StorageData();
    uint64_t first = 8 * n + 16;
    // Shifts every record's bytes up by 8 to free the new table slot at offset first. This must
    // come before PlaceRecords, which writes positions over those bytes.
    if (oldSize > first) memmove(s + first + 8, s + first, oldSize - first);
    // Points the existing records into the storage that may have moved. The p it returns, also
    // written into slot n, is where the new record starts.
    uint64_t p = PlaceRecords(records, s, first + 8);
    DPWriteU64(s + 8 + 8 * (n + 1), total);
    DPWriteU64(s, n + 1);
    keyIndex.insert_or_assign(key, (int64_t)n);
    records.emplace_back(key, code, s + p, recordSize);
    imageSize = total;
    return true;
}

bool Datapack::ResizeAllocation(int64_t index, DatapackDataType code, uint64_t valueSize)
{
    valueSize = ScalarWidth(code, valueSize);
    // A view container's records may lie in a read-only mapping: it never writes.
    if (view || index < 0 || (uint64_t)index >= records.size() || code >= dt_last) return false;
    DatapackBuffer& record = records[index];
    if (!record.IsWellFormed()) return false;
    uint64_t head = DatapackRecordHeader + record.GetKeyLength();
    if (valueSize > UINT64_MAX / 2 - head) return false;
    uint64_t newSize = head + valueSize;
    // An unchanged size only rewrites the type code; the key and value bytes stay as they are.
    if (newSize == record.size)
    {
        record.data[0] = (char)code;
        return true;
    }
    // Owned records (mode 1, or beside the view records of caller memory) grow on their own.
    if (storageMode == OwnedRecords || record.owns)
    {
        uint64_t oldSize = record.size;
        if (!record.Resize(newSize)) return false;
        record.data[0] = (char)code;
        imageSize = imageSize - oldSize + newSize;
        return true;
    }
    if (!InPlaceReady()) return false;
    std::vector<uint64_t> pos;
    uint64_t n = GetPosList(pos);
    // pos[index + 1] is where the records after this one begin, and their bytes up to imageSize
    // form the tail that has to move.
    uint64_t tailStart = pos[index + 1];
    uint64_t total = imageSize - record.size + newSize;
    // The tail is copied out before GrowStorage, because a smaller storage may no longer hold it
    // and a larger one may have moved.
    std::vector<char> tail(StorageData() + tailStart, StorageData() + imageSize);
    if (!GrowStorage(total)) return false;
    char* s = StorageData();
    // Example: records of 30, 40 and 50 bytes from offset 40 on, with index 1 grown to 60, give
    // tailStart = 110 and total = 160 - 40 + 60 = 180, and the 50-byte tail moves to 130.
    uint64_t newTail = tailStart - record.size + newSize;
    DPCopy(s + newTail, tail.data(), tail.size());
    record.size = newSize;
    // The record keeps its start position and only its base moves with the storage. When it grows,
    // the bytes past its old value hold whatever was there before.
    record.data = s + pos[index];
    record.data[0] = (char)code;
    // Rewrites every position from the record sizes and points every record again, because all of
    // them move whenever the storage does.
    PlaceRecords(records, s, 8 * n + 16);
    imageSize = total;
    return true;
}
