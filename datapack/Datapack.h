#pragma once
// The Datapack container: keyed, typed records in load or insertion order, their image
// (plain and compressed), in-place image storage and the typed record interface.
//
// A file is outside input: every reader checks counts, offsets and key lengths against the
// bytes that are really there before it reads or allocates anything.

#include "datapack/DatapackBuffer.h"
#include "foundation/CharBuffer.h"
#include "foundation/FileEngine.h"

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// (key, type code, value size) of one record laid out by PreAllocate.
using DatapackAllocEntry = std::tuple<std::string, DatapackDataType, uint64_t>;

class Datapack
{
public:
    bool view = false;                // loads make views; typed adds, copies and pre-allocation do nothing
    int storageMode = OwnedRecords;   // a DatapackStorageMode
    AppCore::CharBuffer imageBuffer;  // the image in mode 2, the inflated image after a compressed load
    AppCore::FileEngine fileEngine{true};
    std::vector<DatapackBuffer> records;
    // Key -> record index; after a load it is filled on the first lookup by key, so that
    // reading a large file only walks its position table.
    std::map<std::string, int64_t> keyIndex;
    uint64_t imageSize = 16;  // 16 + 8 * records + sum of record sizes

    explicit Datapack(bool view = false);
    Datapack(Datapack&&) noexcept = default;
    Datapack& operator=(Datapack&&) noexcept = default;
    Datapack(const Datapack&) = delete;
    Datapack& operator=(const Datapack&) = delete;
    ~Datapack() = default;

    void Reset();
    void ClearAll();
    Datapack GetCopy() const;
    void CopyEntry(Datapack& source, const std::string& key);

    // Records
    DatapackBuffer* AddRecord(DatapackBuffer& record);
    DatapackBuffer* GetRecord(uint64_t index);
    DatapackBuffer* GetRecord(const std::string& key);
    std::string GetRecordKey(uint64_t index) const;
    int64_t GetRecordIndex(const std::string& key);
    uint64_t GetRecordValueSize(const std::string& key);
    bool HasRecord(const std::string& key);
    uint64_t GetStreamSize() const { return imageSize; }

    // Loading and checking
    bool LoadStream(char* data, uint64_t length);
    static bool Validate(const std::string& path);
    static bool ValidateStream(const char* data, uint64_t length);
    bool Read(const std::string& path);
    bool Open(const std::string& path);
    bool GetStream(const std::string& key, Datapack& out);
    // The same from a record in hand. Recursive readers use these: a lookup by key finds the
    // last record of a repeated key, and following that one for every repeat multiplies work.
    bool GetStream(const DatapackBuffer& record, Datapack& out);

    // Serializing
    uint64_t GetPosList(std::vector<uint64_t>& positions) const;
    void GetStream(char* out) const;
    // Through a temporary file beside the file path names (a symbolic link is followed and kept;
    // mode, owner and group are kept where allowed); in place for a file with other hard links or
    // in a directory that takes no new file. A failed save leaves the old file as it was.
    bool Save(const std::string& path);
    void GetStreamView(char* out, uint64_t offset, uint64_t length) const;

    // Compressed image: raw size (uint64), then one zlib stream of the image
    uint64_t GetCompressedSize() const;
    static uint64_t GetUncompressedSize(const uint8_t* compressed);
    uint64_t GetCompressedStream(uint8_t* out) const;
    bool SaveCompressed(const std::string& path);
    bool LoadCompressedStream(const uint8_t* data, uint64_t length);
    bool ReadCompressed(const std::string& path);

    // Pre-allocation and in-place writing
    static uint64_t GetPreAllocateDetails(const std::vector<DatapackAllocEntry>& entries,
                                          std::vector<std::string>& keys,
                                          std::vector<DatapackDataType>& codes,
                                          std::vector<uint64_t>& recordSizes,
                                          std::vector<uint64_t>& positions);
    static uint64_t GetPreAllocateSize(const std::vector<DatapackAllocEntry>& entries);
    bool PreAllocate(const std::vector<DatapackAllocEntry>& entries, const std::string& path);
    bool PreAllocate(const std::vector<DatapackAllocEntry>& entries, char* memory, uint64_t& length);
    int64_t WriteAlloc(const std::string& key, DatapackDataType code, uint64_t valueSize);
    bool NewAllocation(const std::string& key, DatapackDataType code, uint64_t valueSize);
    bool ResizeAllocation(int64_t index, DatapackDataType code, uint64_t valueSize);

    // Scalars, strings, buffers, nested containers
    void AddBool(const std::string& key, const bool& value);
    void AddChar(const std::string& key, const char& value);
    void AddInt8(const std::string& key, const int8_t& value);
    void AddUInt8(const std::string& key, const uint8_t& value);
    void AddInt16(const std::string& key, const int16_t& value);
    void AddUInt16(const std::string& key, const uint16_t& value);
    void AddInt32(const std::string& key, const int32_t& value);
    void AddUInt32(const std::string& key, const uint32_t& value);
    void AddInt64(const std::string& key, const int64_t& value);
    void AddUInt64(const std::string& key, const uint64_t& value);
    void AddFloat(const std::string& key, const float& value);
    void AddDouble(const std::string& key, const double& value);
    bool GetBool(const std::string& key, bool& out);
    bool GetChar(const std::string& key, char& out);
    bool GetInt8(const std::string& key, int8_t& out);
    bool GetUInt8(const std::string& key, uint8_t& out);
    bool GetInt16(const std::string& key, int16_t& out);
    bool GetUInt16(const std::string& key, uint16_t& out);
    bool GetInt32(const std::string& key, int32_t& out);
    bool GetUInt32(const std::string& key, uint32_t& out);
    bool GetInt64(const std::string& key, int64_t& out);
    bool GetUInt64(const std::string& key, uint64_t& out);
    bool GetFloat(const std::string& key, float& out);
    bool GetDouble(const std::string& key, double& out);

    void AddString(const std::string& key, const std::string& value);
    bool GetString(const std::string& key, std::string& out);
    void AddBuffer(const std::string& key, const AppCore::CharBuffer& buffer);
    void AddBuffer(const std::string& key, const void* bytes, uint64_t length);
    char* AddBuffer(const std::string& key, uint64_t size);
    bool GetBuffer(const std::string& key, AppCore::CharBuffer& out);
    bool GetBuffer(const std::string& key, void* destination);
    char* GetBufferPtr(const std::string& key, uint64_t& length);
    void AddStream(const std::string& key, const Datapack& other);

    // Vectors
    void AddInt8Vector(const std::string& key, const std::vector<int8_t>& values);
    void AddUInt8Vector(const std::string& key, const std::vector<uint8_t>& values);
    void AddInt16Vector(const std::string& key, const std::vector<int16_t>& values);
    void AddUInt16Vector(const std::string& key, const std::vector<uint16_t>& values);
    void AddInt32Vector(const std::string& key, const std::vector<int32_t>& values);
    void AddUInt32Vector(const std::string& key, const std::vector<uint32_t>& values);
    void AddInt64Vector(const std::string& key, const std::vector<int64_t>& values);
    void AddUInt64Vector(const std::string& key, const std::vector<uint64_t>& values);
    void AddFloatVector(const std::string& key, const std::vector<float>& values);
    void AddDoubleVector(const std::string& key, const std::vector<double>& values);
    void AddStringVector(const std::string& key, const std::vector<std::string>& values);
    void AddStreamVector(const std::string& key, std::vector<Datapack>& containers);
    void AddBufferVector(const std::string& key, std::vector<void*>& pointers, std::vector<uint64_t> sizes);
    bool GetInt8Vector(const std::string& key, std::vector<int8_t>& out);
    bool GetUInt8Vector(const std::string& key, std::vector<uint8_t>& out);
    bool GetInt16Vector(const std::string& key, std::vector<int16_t>& out);
    bool GetUInt16Vector(const std::string& key, std::vector<uint16_t>& out);
    bool GetInt32Vector(const std::string& key, std::vector<int32_t>& out);
    bool GetUInt32Vector(const std::string& key, std::vector<uint32_t>& out);
    bool GetInt64Vector(const std::string& key, std::vector<int64_t>& out);
    bool GetUInt64Vector(const std::string& key, std::vector<uint64_t>& out);
    bool GetFloatVector(const std::string& key, std::vector<float>& out);
    bool GetDoubleVector(const std::string& key, std::vector<double>& out);
    bool GetStringVector(const std::string& key, std::vector<std::string>& out);
    bool GetStreamVector(const std::string& key, std::vector<Datapack>& out);
    bool GetStreamVector(const DatapackBuffer& record, std::vector<Datapack>& out);
    bool GetBufferVector(const std::string& key, std::vector<void*>& pointers, std::vector<uint64_t>& sizes);
    bool GetBufferVector(const std::string& key, std::vector<AppCore::CharBuffer>& buffers);

    // Two-dimensional vectors
    void AddInt8Vector2D(const std::string& key, const std::vector<std::vector<int8_t>>& rows);
    void AddUInt8Vector2D(const std::string& key, const std::vector<std::vector<uint8_t>>& rows);
    void AddInt16Vector2D(const std::string& key, const std::vector<std::vector<int16_t>>& rows);
    void AddUInt16Vector2D(const std::string& key, const std::vector<std::vector<uint16_t>>& rows);
    void AddInt32Vector2D(const std::string& key, const std::vector<std::vector<int32_t>>& rows);
    void AddUInt32Vector2D(const std::string& key, const std::vector<std::vector<uint32_t>>& rows);
    void AddInt64Vector2D(const std::string& key, const std::vector<std::vector<int64_t>>& rows);
    void AddUInt64Vector2D(const std::string& key, const std::vector<std::vector<uint64_t>>& rows);
    void AddFloatVector2D(const std::string& key, const std::vector<std::vector<float>>& rows);
    void AddDoubleVector2D(const std::string& key, const std::vector<std::vector<double>>& rows);
    void AddStringVector2D(const std::string& key, const std::vector<std::vector<std::string>>& rows);
    bool GetInt8Vector2D(const std::string& key, std::vector<std::vector<int8_t>>& out);
    bool GetUInt8Vector2D(const std::string& key, std::vector<std::vector<uint8_t>>& out);
    bool GetInt16Vector2D(const std::string& key, std::vector<std::vector<int16_t>>& out);
    bool GetUInt16Vector2D(const std::string& key, std::vector<std::vector<uint16_t>>& out);
    bool GetInt32Vector2D(const std::string& key, std::vector<std::vector<int32_t>>& out);
    bool GetUInt32Vector2D(const std::string& key, std::vector<std::vector<uint32_t>>& out);
    bool GetInt64Vector2D(const std::string& key, std::vector<std::vector<int64_t>>& out);
    bool GetUInt64Vector2D(const std::string& key, std::vector<std::vector<uint64_t>>& out);
    bool GetFloatVector2D(const std::string& key, std::vector<std::vector<float>>& out);
    bool GetDoubleVector2D(const std::string& key, std::vector<std::vector<double>>& out);
    bool GetStringVector2D(const std::string& key, std::vector<std::vector<std::string>>& out);

    // Console dump (standard output)
    void LogInfo();
    void LogRecord(DatapackBuffer& record, int indent, bool compact);
    void LogRecords(int indent, bool compact);

private:
    bool keyIndexPending = false;  // records were loaded but their keys not yet indexed
    int scanLookupsLeft = 0;       // look-ups answered by a scan before the keys are indexed

    // A loaded container answers its first few look-ups by scanning its records, so that
    // opening a large file to find a few keys does not index every key.
    static constexpr int kScanLookups = 16;

    void IndexKeys();
    int64_t LookUp(const std::string& key);
    int64_t LastWithKey(std::string_view key) const;
    DatapackBuffer* FindRecord(const std::string& key);
    bool LoadImage(char* data, uint64_t length, bool asViews);
    void DropFileViews();
    void LayOut(char* storage, const std::vector<std::string>& keys,
                const std::vector<DatapackDataType>& codes, const std::vector<uint64_t>& recordSizes,
                const std::vector<uint64_t>& positions);
    char* StorageData();
    uint64_t StorageSize();
    bool GrowStorage(uint64_t newSize);
    bool ImageMatchesRecords(const char* storage, uint64_t storageSize) const;
    bool InPlaceReady();
    bool SaveTo(const std::string& path, uint64_t room, const std::function<uint64_t(char*)>& fill);
    DatapackBuffer* AddToImage(const std::string& key, DatapackBuffer& record);
    void LeaveImage();

    template <typename Fill>
    void AddValue(const std::string& key, DatapackDataType code, uint64_t valueSize, Fill fill);
    template <typename T>
    void AddScalar(const std::string& key, DatapackDataType code, const T& value);
    template <typename T>
    bool GetScalar(const std::string& key, DatapackDataType code, T& out);
    template <typename T>
    void AddVector(const std::string& key, DatapackDataType code, const std::vector<T>& values);
    template <typename T>
    bool GetVector(const std::string& key, DatapackDataType code, std::vector<T>& out);
    template <typename T>
    void AddVector2D(const std::string& key, DatapackDataType code, const std::vector<std::vector<T>>& rows);
    template <typename T>
    bool GetVector2D(const std::string& key, DatapackDataType code, std::vector<std::vector<T>>& out);
    DatapackBuffer* FindTyped(const std::string& key, DatapackDataType code);
    void LogRecordAt(DatapackBuffer& record, int indent, bool compact, int depth);
    void LogRecordsAt(int indent, bool compact, int depth);
};
