#include "datapack/Datapack.h"

#include <atomic>
#include <new>

#include "foundation/ch_ThreadPool.h"

Datapack::Datapack(bool viewRecords)
    : view(viewRecords), storageMode(viewRecords ? ViewRecords : OwnedRecords)
{
}

void Datapack::Reset()
{
    records.clear();
    keyIndex.clear();
    keyIndexPending = false;
    imageSize = 16;
}

void Datapack::ClearAll()
{
    Reset();
    imageBuffer.Clear();
    fileEngine.ClearAll();
}

Datapack Datapack::GetCopy() const
{
    Datapack copy(false);
    AppCore::CharBuffer image(imageSize);
    GetStream(image.data);
    copy.LoadStream(image.data, image.size);
    return copy;
}

void Datapack::CopyEntry(Datapack& source, const std::string& key)
{
    if (view) return;
    DatapackBuffer* from = source.GetRecord(key);
    if (!from) return;
    if (storageMode == ImageInBuffer || storageMode == ImageInFile)
    {
        DatapackBuffer* to = GetRecord(key);
        if (to && to->size == from->size)
        {
            memmove(to->data, from->data, from->size);
            return;
        }
    }
    DatapackBuffer copy(false);
    if (!copy.Resize(from->size)) return;
    DPCopy(copy.data, from->data, from->size);
    AddRecord(copy);  // a refused copy is freed with it
}

//-----------------------------------------------------------------------------
// Records and the key index
//-----------------------------------------------------------------------------

void Datapack::IndexKeys()
{
    if (!keyIndexPending) return;
    keyIndexPending = false;
    // Later records win: a key stored twice is found at its last record.
    for (size_t i = 0; i < records.size(); i++)
        keyIndex.insert_or_assign(std::string(records[i].GetKey()), (int64_t)i);
}

// Later records win, in a scan as in the index.
int64_t Datapack::LookUp(const std::string& key)
{
    if (keyIndexPending && scanLookupsLeft > 0)
    {
        scanLookupsLeft--;
        return LastWithKey(key);
    }
    IndexKeys();
    auto it = keyIndex.find(key);
    return it == keyIndex.end() ? -1 : it->second;
}

// Parts of a long scan run on the pool's free workers; none is shorter than this many records.
static constexpr uint64_t kScanPartRecords = 1 << 16;

int64_t Datapack::LastWithKey(std::string_view key) const
{
    std::atomic<int64_t> last = -1;
    RunSplit(records.size(), FreeWorkerParts(records.size(), kScanPartRecords),
             [&](uint64_t b, uint64_t e)
             {
                 for (uint64_t i = e; i-- > b;)
                     if (records[i].GetKey() == key)
                     {
                         int64_t seen = last;
                         while (int64_t(i) > seen && !last.compare_exchange_weak(seen, int64_t(i)))
                         {
                         }
                         return;
                     }
             });
    return last;
}

DatapackBuffer* Datapack::FindRecord(const std::string& key)
{
    int64_t i = LookUp(key);
    if (i < 0 || (uint64_t)i >= records.size()) return nullptr;
    return &records[i];
}

DatapackBuffer* Datapack::AddRecord(DatapackBuffer& record)
{
    if (!record.IsWellFormed()) return nullptr;
    std::string key(record.GetKey());
    DatapackBuffer* old = FindRecord(key);
    if (old == &record) return old;
    if (!old && !record.IsValid()) return nullptr;
    if (storageMode == ImageInBuffer || storageMode == ImageInFile)
    {
        if (DatapackBuffer* stored = AddToImage(key, record)) return stored;
        old = FindRecord(key);  // the image could not take it: the records are owned now
    }
    if (old)
    {
        imageSize = imageSize - old->size + record.size;
        *old = std::move(record);
        return old;
    }
    imageSize += record.size + 8;
    keyIndex.insert_or_assign(std::move(key), (int64_t)records.size());
    records.push_back(std::move(record));
    return &records.back();
}

// Modes 2 and 3 promise that the storage always holds the current image: a record handed in is
// written into it. When the storage cannot take it the container leaves in-place writing for
// good (mode 1, owned records) and null is returned for the caller to add it that way.
DatapackBuffer* Datapack::AddToImage(const std::string& key, DatapackBuffer& record)
{
    // The bytes may lie inside the storage, which can move while it grows.
    std::vector<char> inside;
    const char* bytes = record.data;
    const char* s = StorageData();
    if (s && bytes >= s && bytes < s + StorageSize())
    {
        inside.assign(bytes, bytes + record.size);
        bytes = inside.data();
    }
    // dt_none takes any value size; the record's own code comes with its bytes.
    int64_t i = WriteAlloc(key, dt_none, record.GetValueSize());
    if (i < 0)
    {
        LeaveImage();
        return nullptr;
    }
    DatapackBuffer& stored = records[i];
    memcpy(stored.data, bytes, record.size);
    record.Clear();
    record.owns = false;
    return &stored;
}

void Datapack::LeaveImage()
{
    for (DatapackBuffer& r : records)
    {
        if (r.owns) continue;
        DatapackBuffer copy(false);
        if (r.size && !copy.Resize(r.size)) throw std::bad_alloc();
        DPCopy(copy.data, r.data, r.size);
        r = std::move(copy);
    }
    storageMode = OwnedRecords;
    imageBuffer.Clear();
    fileEngine.ClearAll();  // the file keeps the last image it held
}

DatapackBuffer* Datapack::GetRecord(uint64_t index)
{
    return index < records.size() ? &records[index] : nullptr;
}

DatapackBuffer* Datapack::GetRecord(const std::string& key) { return FindRecord(key); }

std::string Datapack::GetRecordKey(uint64_t index) const
{
    if (index >= records.size()) return {};
    return std::string(records[index].GetKey());
}

int64_t Datapack::GetRecordIndex(const std::string& key) { return LookUp(key); }

uint64_t Datapack::GetRecordValueSize(const std::string& key)
{
    DatapackBuffer* r = FindRecord(key);
    return r ? r->GetValueSize() : 0;
}

bool Datapack::HasRecord(const std::string& key) { return FindRecord(key) != nullptr; }

DatapackBuffer* Datapack::FindTyped(const std::string& key, DatapackDataType code)
{
    DatapackBuffer* r = FindRecord(key);
    return (r && r->GetType() == code) ? r : nullptr;
}
