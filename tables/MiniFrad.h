#pragma once
// MiniFrad: a typed table held in two flat blocks, the column-major cell block `cTile` and the
// text heap `cMint`, kept in own buffers, inside a Datapack's records or in two mapped files.
#include "datapack/Datapack.h"
#include "foundation/CharBuffer.h"
#include "foundation/FileEngine.h"
#include "tables/ColumnTypes.h"
#include "tables/IO_Datetimes.h"

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Where a table's cell block and text heap live.
enum MiniFradStorageKind : int32_t
{
    NoStorage = 0,
    OwnBuffers = 1,
    LinkedToDatapack = 2,  // inside the "cTile" / "cMint" records; the container must outlive the table
    TileFiles = 3,         // two memory-mapped files <Directory>/<Name>.cTile and .cMint
};

// Text of the console dump frames.
std::string Divider(uint64_t count, char fill);
std::string HeaderDivider(const std::string& text, uint64_t width, char fill);

namespace MF
{
void DecimalRound(std::string& text, int32_t decimals);
void PrecisionTrim(std::string& text, int32_t minDecimals);
}  // namespace MF

class MiniFrad
{
public:
    static constexpr std::array<int32_t, 2> TextStride = {8, 2};  // heap offset, text length
    static constexpr int32_t TextCellWidth = 10;
    static constexpr int32_t MaxTextLength = 65535;

    static constexpr int32_t _null_value_int = INT32_MIN;
    static constexpr int64_t _null_value_bigint = INT64_MIN;
    static constexpr uint32_t _null_value_float = 0xFFFFFFFFu;               // bit pattern
    static constexpr uint64_t _null_value_bigfloat = 0xFFFFFFFFFFFFFFFFull;  // bit pattern

    int64_t cTileSize = 0;
    int64_t cMintSize = 0;
    uint8_t* cTile = nullptr;
    uint8_t* cMint = nullptr;
    std::string Name;
    std::string Directory;
    int64_t NbCols = 0;
    int64_t NbRows = 0;
    std::vector<std::string> ColNames;
    std::vector<int32_t> ColTypes;
    std::vector<int32_t> ColSizes;
    std::vector<ColumnFormat> ColFormat;
    std::vector<int32_t> ColStride;
    std::vector<int32_t> ColOffsets;
    int64_t RowStride = 0;
    bool Loaded = false;
    bool ReadOnly = false;
    std::vector<IO_Datetimes::DateTimeSpec> DateSpecs;
    int32_t StorageKind = NoStorage;
    AppCore::CharBuffer TileBuffer;
    AppCore::CharBuffer MintBuffer;
    Datapack* LinkedDatapack = nullptr;
    AppCore::FileEngine TileFile{false};
    AppCore::FileEngine MintFile{false};

    MiniFrad() = default;
    MiniFrad(MiniFrad&& other) noexcept;
    MiniFrad& operator=(MiniFrad&& other) noexcept;
    MiniFrad(const MiniFrad&) = delete;
    MiniFrad& operator=(const MiniFrad&) = delete;
    ~MiniFrad();

    // --- Model and cell layout
    void Clear();
    void SyncMetadata();
    bool Validate(bool deep) const;
    uint8_t* GetCTilePtr(int64_t row, int64_t col, int32_t part = 0) const;
    uint8_t* GetCMintPtr(int64_t row, int64_t col, uint16_t& length) const;
    std::pair<uint64_t, uint64_t> GetCMintRange(uint64_t col, int64_t firstRow, int64_t lastRow) const;
    std::pair<uint64_t, uint64_t> GetCMintRange(uint64_t col) const;
    bool ToDouble(int64_t col, int64_t row, double& out, bool asExcel = false) const;
    bool ToInt64(int64_t col, int64_t row, int64_t& out, bool asExcel = false) const;
    bool ToBuffer(int64_t col, int64_t row, AppCore::CharBuffer& out) const;
    bool ValueIsNull(int64_t col, int64_t row) const;
    std::pair<int64_t, int64_t> GetSize(int64_t firstRow, int64_t lastRow) const;
    bool ResizeCTile(uint64_t n);
    bool ResizeCMint(uint64_t n);

    // Storage class (1..6) of column col; 0 for a column outside the table.
    int32_t StorageOf(int64_t col) const;

    // --- Tables stored in a Datapack
    bool Load(Datapack* container, bool link);
    bool FromDatapack(Datapack& container);
    bool AddToDatapack(Datapack& container, const std::string& name = "") const;
    std::vector<std::tuple<std::string, DatapackDataType, uint64_t>> PreAllocateInfo(
        const std::string& name) const;
    Datapack ToDatapack(const std::string& name, const std::string& path) const;
    Datapack ToDatapack(const std::string& name, const std::string& path, bool& written) const;
    void SyncDatapack();
    bool LinkToDatapack(Datapack& container, const std::string& name);
    void AddViewToDatapack(int64_t a, int64_t b, Datapack& container, const std::string& name) const;
    Datapack GetViewDatapack(int64_t a, int64_t b, const std::string& name) const;

    // --- Tables in their own files
    // '/', NUL, "." and ".." cannot name a table's files.
    static bool IsValidFileName(const std::string& name);
    bool New(const std::string& name);
    // False when the files could not be made (the table then uses own buffers). Existing files of
    // that name are replaced only when `replace` is set.
    bool New(const std::string& name, const std::string& directory, bool replace = false);
    bool Rename(const std::string& name, const std::string& directory);
    MiniFrad GenerateCopy(const std::string& name, const std::string& directory) const;
    MiniFrad GenerateCopy(const std::string& name, const std::string& directory, bool& copied) const;

    // --- Row and column editing
    bool Set(int64_t rowCount, std::vector<std::string> names, std::vector<int32_t> types,
             std::vector<int32_t> sizes);
    bool AddRow(const std::vector<std::string>& values);
    bool IncreaseRows(int64_t count);
    bool DecreaseRows(int64_t count);
    bool DeleteRows(std::vector<int64_t> rows);
    bool DeleteAllRows();
    void PushColumn(const std::string& name, int32_t type, int32_t size);
    void PopColumn();
    uint8_t* NewColumn(const std::string& name, int32_t type, int32_t size);
    bool AddColumn(const std::string& name, std::vector<std::string>& texts, bool nullFill, int32_t size);
    bool AddColumnDT(const std::string& name, const int64_t* values, uint64_t count, const std::string& code);
    bool AddColumnDT(const std::string& name, std::vector<std::string>& texts, const std::string& code);
    bool DeleteColumns(std::vector<int64_t> columns);
    template <typename T>
    static void DedupVector(std::vector<T>& list);

    // --- Building and combining
    static MiniFrad GenMiniFrad(const std::string& name, const std::vector<int32_t>& types,
                                const std::vector<std::vector<std::string>>& rows,
                                std::vector<std::string> names);
    template <typename T>
    MiniFrad GenerateFromRows(const T* rows, uint64_t count, const std::string& name,
                              const std::string& directory) const;
    MiniFrad GenerateFromMask(const bool* mask, const std::string& name, const std::string& directory) const;
    static std::vector<int32_t> CombineColSizes(const MiniFrad& first, const MiniFrad& second);
    static bool Combine(const MiniFrad& first, const MiniFrad& second, uint8_t* cells, uint8_t* heap);
    static MiniFrad CombineToMiniFrad(const MiniFrad& first, const MiniFrad& second, const std::string& name);
    static bool CombineToDatapack(Datapack& container, const MiniFrad& first, const MiniFrad& second,
                                  const std::string& name);

    // --- Cell text conversion
    template <typename T>
    static void ConvertCharsToINT(T* out, const char* text, uint64_t length, const T& fallback);
    template <typename T>
    static void ConvertCharsToFLT(T* out, const char* text, uint64_t length, const T& fallback);
    void FloatToString(float value, std::string& out, uint8_t minDecimals, uint8_t precision) const;
    void DoubleToString(double value, std::string& out, uint8_t minDecimals, uint8_t precision) const;
    bool ToString(int64_t col, int64_t row, std::string& out) const;
    bool ToStringVector(std::vector<std::string>& out, int64_t col, int64_t count,
                        const uint32_t* rows) const;
    static void MemCpy(uint8_t* destination, const uint8_t* source, uint64_t length, int32_t = 0);

    // --- Console dump
    std::string LogInfo() const;
    std::string LogRows(int32_t maxRows, const std::string& title, bool showHeap) const;

private:
    void TakeFrom(MiniFrad& other);
    // Heap range of a text cell; false (and nothing set) when it does not lie inside the heap.
    bool TextCell(int64_t row, int64_t col, uint64_t& offset, uint16_t& length) const;
    // Run of a text column over rows first..last: false unless start <= end <= cMintSize.
    bool RunBounds(int64_t col, int64_t first, int64_t last, uint64_t& start, uint64_t& end) const;
    // End of the run of text column col: false when it cannot be formed inside 64 bits.
    bool RunEnd(int64_t col, int64_t last, uint64_t& end) const;
    void RefetchLinkedBlocks();
    // Resizes one of the two blocks wherever the table keeps it; `key` names its Datapack record.
    bool ResizeBlock(const char* key, uint64_t n, AppCore::CharBuffer& buffer, AppCore::FileEngine& file,
                     uint8_t*& block, int64_t& blockSize);
    static uint64_t EngineSize(const AppCore::FileEngine& file);
    // Columns, kinds, sizes, formats and cell layout of `source`; rows and blocks stay as they are.
    void CopyColumnLayout(const MiniFrad& source);
    // Writes one cell of a numeric column from text (NULL when the text is no value).
    void SetNumericCell(int64_t col, int64_t row, const std::string* text,
                        IO_Datetimes::DatetimeParser& parser);
    void WriteTextSlot(int64_t col, int64_t row, uint64_t offset, uint16_t length);
    // Moves `length` bytes inside the cell block (the ranges may overlap).
    void MoveTile(int64_t from, int64_t to, int64_t length);
    // Same columns, names, kinds and formats, each with a consistent layout and readable runs.
    static bool Compatible(const MiniFrad& first, const MiniFrad& second);
    // Heap bytes a combination of the two tables needs: the sum of every text run of both.
    static uint64_t CombinedHeap(const MiniFrad& first, const MiniFrad& second);
};

extern template void MiniFrad::DedupVector<long>(std::vector<long>&);
extern template MiniFrad MiniFrad::GenerateFromRows<long>(const long*, uint64_t, const std::string&,
                                                          const std::string&) const;

extern template void MiniFrad::ConvertCharsToINT<int>(int*, const char*, uint64_t, const int&);
extern template void MiniFrad::ConvertCharsToINT<long>(long*, const char*, uint64_t, const long&);
extern template void MiniFrad::ConvertCharsToFLT<float>(float*, const char*, uint64_t, const float&);
extern template void MiniFrad::ConvertCharsToFLT<double>(double*, const char*, uint64_t, const double&);
