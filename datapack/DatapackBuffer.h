#pragma once
// One record of a Datapack: type code, key and value bytes, either owned or viewed.

#include "datapack/DatapackTypes.h"

#include <cstdlib>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Element types of vector values: the ten numeric types, and std::string for text.
template <typename T>
constexpr bool DPIsText = std::is_same_v<T, std::string>;

struct DatapackBuffer
{
    char* data = nullptr;  // first byte of the record (the type code)
    uint64_t size = 0;     // total record bytes: header, key and value
    bool owns = false;     // data came from malloc/realloc here and is freed here

    explicit DatapackBuffer(bool view = false);
    // Owning record with its header written and valueSize uninitialised value bytes.
    DatapackBuffer(const std::string& key, DatapackDataType code, uint64_t valueSize);
    // View over caller memory of recordSize bytes (header included); writes the header there.
    DatapackBuffer(const std::string& key, DatapackDataType code, char* memory, uint64_t recordSize);
    DatapackBuffer(DatapackBuffer&& other) noexcept;
    DatapackBuffer& operator=(DatapackBuffer&& other) noexcept;
    DatapackBuffer(const DatapackBuffer&) = delete;
    DatapackBuffer& operator=(const DatapackBuffer&) = delete;
    ~DatapackBuffer();

    void SetView(char* bytes, uint64_t byteCount);
    void Clear();
    bool Resize(uint64_t newSize);
    bool SetValue(const void* source);

    // Header access. Nothing here reads beyond size bytes.
    uint8_t GetType() const { return (data && size > 0) ? (uint8_t)data[0] : (uint8_t)dt_none; }
    uint64_t GetKeyLength() const { return (data && size >= DatapackRecordHeader) ? DPReadU64(data + 1) : 0; }
    // Header and key fit: size >= 9 and K <= size - 9 (never K + 9, which wraps).
    bool IsWellFormed() const
    {
        return data && size >= DatapackRecordHeader && DPReadU64(data + 1) <= size - DatapackRecordHeader;
    }
    bool IsValid() const { return IsWellFormed() && (uint8_t)data[0] <= dt_json; }
    std::string_view GetKey() const;  // empty for a record that is not well-formed
    char* GetValue() const;           // null for a record that is not well-formed
    uint64_t GetValueSize() const;    // 0 for a record that is not well-formed

    // Vector values (one instance per element type: the ten numeric types and std::string).
    template <typename T>
    bool SetVectorValue(std::vector<T> values);
    template <typename T>
    bool SetVector2DValue(std::vector<std::vector<T>> rows);
    template <typename T>
    bool GetVector2DValue(std::vector<std::vector<T>>& out) const;

    bool IsVectorType() const;
    bool IsVector2DType() const;
    uint64_t GetVectorSize() const;
    uint64_t GetVectorSize(uint64_t index) const;
    uint64_t GetVectorSize(uint64_t row, uint64_t column) const;
    uint64_t GetVectorElemCount() const;
    void* GetVectorElem(uint64_t index) const;
    void* GetVectorElem(uint64_t row, uint64_t column) const;

    // Value text (one instance per element type, chosen by the caller from the type code).
    template <typename T>
    std::string ValueToString() const;
    template <typename T>
    std::string VectorValueToString() const;
    template <typename T>
    std::string Vector2DValueToString(int32_t indent) const;

    // Decodes a 2-D value, keeping the rows (and the elements of the last row) that fit
    // inside the value; false when anything stored reaches past it.
    template <typename T>
    bool DecodeVector2D(std::vector<std::vector<T>>& out) const;
};

// Item vectors (codes 28, 54, 55): count n, offsets off[0..n], item bytes.
struct DatapackItemTable
{
    const char* offsets = nullptr;  // n + 1 uint64 entries
    const char* items = nullptr;    // first item byte
    uint64_t count = 0;
    uint64_t itemBytes = 0;

    // The count and offset table fit inside the value (nothing about the offsets themselves).
    bool Parse(const char* value, uint64_t valueSize);
    // Every offset is at most the next one and the last is within the item bytes.
    bool OffsetsRise() const;
    // Offsets i and i + 1 rise and stay within the item bytes (i < count).
    bool ItemFits(uint64_t i) const
    {
        uint64_t a = Offset(i), b = Offset(i + 1);
        return a <= b && b <= itemBytes;
    }
    uint64_t Offset(uint64_t i) const { return DPReadU64(offsets + 8 * i); }
    uint64_t ItemSize(uint64_t i) const { return Offset(i + 1) - Offset(i); }
    const char* Item(uint64_t i) const { return items + Offset(i); }

    // Writes that layout at value for n items of itemSize(i) bytes each; writeItem(i, at) fills
    // each non-empty item. The caller sized the value: 16 + 8 * n plus every item's bytes.
    template <typename ItemSize, typename WriteItem>
    static void Write(char* value, uint64_t n, ItemSize itemSize, WriteItem writeItem)
    {
        char* first = value + 16 + 8 * n;
        uint64_t at = 0;
        DPWriteU64(value, n);
        for (uint64_t i = 0; i < n; i++)
        {
            DPWriteU64(value + 8 + 8 * i, at);
            uint64_t size = itemSize(i);
            if (size) writeItem(i, first + at);
            at += size;
        }
        DPWriteU64(value + 8 + 8 * n, at);
    }
};

inline void DPCopy(void* dst, const void* src, uint64_t n)
{
    if (n) memcpy(dst, src, n);
}
