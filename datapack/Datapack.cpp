#include "datapack/Datapack.h"

Datapack::Datapack(bool viewRecords)
    : view(viewRecords), storageMode(viewRecords ? ViewRecords : OwnedRecords)
{
}

void Datapack::Reset()
{
    records.clear();
    keyIndex.clear();
    keyIndexPending = false;
    imageDetached = false;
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

DatapackBuffer* Datapack::FindRecord(const std::string& key)
{
    IndexKeys();
    auto it = keyIndex.find(key);
    if (it == keyIndex.end() || it->second < 0 || (uint64_t)it->second >= records.size()) return nullptr;
    return &records[it->second];
}

DatapackBuffer* Datapack::AddRecord(DatapackBuffer& record)
{
    if (!record.IsWellFormed()) return nullptr;
    std::string key(record.GetKey());
    // Records handed in here are not part of a stored image: the image no longer describes them.
    bool detaches = storageMode == ImageInBuffer || storageMode == ImageInFile;
    if (DatapackBuffer* old = FindRecord(key))
    {
        if (old == &record) return old;
        imageSize = imageSize - old->size + record.size;
        *old = std::move(record);
        imageDetached |= detaches;
        return old;
    }
    if (!record.IsValid()) return nullptr;
    imageSize += record.size + 8;
    imageDetached |= detaches;
    keyIndex.insert_or_assign(std::move(key), (int64_t)records.size());
    records.push_back(std::move(record));
    return &records.back();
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

int64_t Datapack::GetRecordIndex(const std::string& key)
{
    IndexKeys();
    auto it = keyIndex.find(key);
    return it == keyIndex.end() ? -1 : it->second;
}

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
