// Table model: layout derivation, cell access, validation and block resizing.
#include "tables/MiniFrad.h"

#include "tables/CellBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using MF::MulFits;
using MF::ReadAt;

// Moving takes over every field of `other`, including the raw block pointers, and leaves `other`
// cleared by TakeFrom.
MiniFrad::MiniFrad(MiniFrad&& other) noexcept { TakeFrom(other); }

MiniFrad& MiniFrad::operator=(MiniFrad&& other) noexcept
{
    // Without this guard a self-move would run Clear first and wipe the table before TakeFrom
    // copied its now-empty fields back.
    if (this != &other)
    {
        // Clearing first releases this table's own buffers and file engines before the fields of
        // `other` are written over them.
        Clear();
        TakeFrom(other);
    }
    return *this;
}

// Only the two file engines are cleared here; the buffers and vectors are left to their own
// destructors.
MiniFrad::~MiniFrad()
{
    TileFile.ClearAll();
    MintFile.ClearAll();
}

// `cTile` and `cMint` are copied as plain pointers, so the blocks are shared with `o` until the
// final Clear of `o`.
void MiniFrad::TakeFrom(MiniFrad& o)
{
    cTileSize = o.cTileSize;
    cMintSize = o.cMintSize;
    cTile = o.cTile;
    cMint = o.cMint;
    Name = std::move(o.Name);
    Directory = std::move(o.Directory);
    NbCols = o.NbCols;
    NbRows = o.NbRows;
    ColNames = std::move(o.ColNames);
    ColTypes = std::move(o.ColTypes);
    ColSizes = std::move(o.ColSizes);
    ColFormat = std::move(o.ColFormat);
    ColStride = std::move(o.ColStride);
    ColOffsets = std::move(o.ColOffsets);
    RowStride = o.RowStride;
    Loaded = o.Loaded;
    ReadOnly = o.ReadOnly;
    DateSpecs = std::move(o.DateSpecs);
    StorageKind = o.StorageKind;
    TileBuffer = std::move(o.TileBuffer);
    MintBuffer = std::move(o.MintBuffer);
    LinkedDatapack = o.LinkedDatapack;
    TileFile = std::move(o.TileFile);
    MintFile = std::move(o.MintFile);
    // Resetting `o` nulls its pointers, sizes, storage kind and link, so later use of the
    // moved-from table does not reach the blocks now held here.
    o.Clear();
}

// DateSpecs are not copied, so the specs of this table keep whatever they held before.
void MiniFrad::CopyColumnLayout(const MiniFrad& source)
{
    NbCols = source.NbCols;
    ColNames = source.ColNames;
    ColTypes = source.ColTypes;
    ColSizes = source.ColSizes;
    ColStride = source.ColStride;
    ColOffsets = source.ColOffsets;
    ColFormat = source.ColFormat;
    RowStride = source.RowStride;
}

// The link to a Datapack is only dropped here, never freed, and the table returns to NoStorage
// with no rows or columns.
void MiniFrad::Clear()
{
    cTileSize = cMintSize = 0;
    cTile = cMint = nullptr;
    NbCols = NbRows = RowStride = 0;
    LinkedDatapack = nullptr;
    Name.clear();
    Directory.clear();
    ColNames.clear();
    ColTypes.clear();
    ColSizes.clear();
    ColStride.clear();
    ColOffsets.clear();
    ColFormat.clear();
    DateSpecs.clear();
    TileBuffer.Clear();
    MintBuffer.Clear();
    TileFile.ClearAll();
    MintFile.ClearAll();
    Loaded = false;
    ReadOnly = false;
    StorageKind = NoStorage;
}

int32_t MiniFrad::StorageOf(int64_t col) const
{
    // Both NbCols and ColTypes are checked because they can disagree while columns are being
    // edited; an unknown kind also yields 0.
    if (col < 0 || col >= NbCols || (uint64_t)col >= ColTypes.size()) return 0;
    int32_t kind = ColTypes[col];
    return IsValidColumnKind(kind) ? column_types_lookup[kind].storageType : 0;
}

void MiniFrad::SyncMetadata()
{
    // Callers guarantee NbCols >= 0, ColTypes holding NbCols kinds in 0..20.
    size_t n = (size_t)std::max<int64_t>(NbCols, 0);
    // RowStride is rebuilt as a running sum of the column widths, so it must start from zero.
    RowStride = 0;
    ColSizes.resize(n, 0);
    ColStride.resize(n, 0);
    ColOffsets.resize(n, 0);
    ColFormat.resize(n);
    DateSpecs.resize(n);
    for (size_t c = 0; c < n; ++c)
    {
        // A column without a kind, or with an out-of-range kind, is laid out as ck_Drop.
        int32_t kind = c < ColTypes.size() ? ColTypes[c] : ck_Drop;
        const ColumnTypes& t = column_types_lookup[IsValidColumnKind(kind) ? kind : ck_Drop];
        ColOffsets[c] = (int32_t)RowStride;
        // A text cell holds an 8-byte heap offset and a 2-byte length, 10 bytes in all. ColSizes
        // of a text column is left as it was. With a text column followed by one of byteSize 8,
        // the offsets are 0 and 10 and RowStride is 18.
        int32_t w = TextCellWidth;
        if (t.storageType != cs_Text)
        {
            w = t.byteSize;
            ColSizes[c] = w;
        }
        ColStride[c] = w;
        // Only DATETIME columns carry a spec; others stay invalid even after columns moved.
        if (kind == ck_DateTime)
            DateSpecs[c].Set(ColFormat[c].Code);
        else
            DateSpecs[c].Clear();
        RowStride += w;
    }
}

bool MiniFrad::Validate(bool deep) const
{
    // An empty table passes whatever its layout or blocks hold.
    if (NbRows == 0) return true;
    if (NbRows < 0 || NbCols < 0) return false;
    int64_t tile = 0;
    // The cell block must be exactly NbRows × RowStride bytes, for example 1800 bytes for 100 rows
    // of stride 18, with the product checked for overflow.
    if (!MulFits(NbRows, RowStride, tile) || tile != cTileSize) return false;
    uint64_t n = (uint64_t)NbCols;
    if (ColNames.size() != n || ColTypes.size() != n || ColSizes.size() != n || ColFormat.size() != n)
        return false;
    // The derived layout must describe these columns too, or cell addresses would be wrong.
    if (ColStride.size() != n || ColOffsets.size() != n) return false;
    for (int32_t kind : ColTypes)
        if (!IsValidColumnKind(kind)) return false;
    if (!deep) return true;
    // Only the deep check demands a cell block and reads the text slots.
    if (cTileSize == 0 || !cTile) return false;
    uint64_t end = 0;
    for (int64_t c = 0; c < NbCols; ++c)
    {
        if (StorageOf(c) != cs_Text) continue;
        uint64_t e = 0;
        // The last row's offset plus its length is taken as the end of the column's run in the
        // heap.
        if (!RunEnd(c, NbRows - 1, e)) return false;
        end = std::max(end, e);
    }
    return end <= (uint64_t)cMintSize;
}

// The block is column-major: column c starts at NbRows × ColOffsets[c]. A text column holds NbRows
// 8-byte offsets (part 0) followed by NbRows 2-byte lengths (part 1). With 100 rows and ColOffsets
// 10, row 3 has its offset slot at 1024 and its length slot at 1806.
uint8_t* MiniFrad::GetCTilePtr(int64_t row, int64_t col, int32_t part) const
{
    if (row < 0 || row >= NbRows || col < 0 || col >= NbCols) return nullptr;
    if ((uint64_t)col >= ColOffsets.size() || (uint64_t)col >= ColStride.size()) return nullptr;
    int32_t cls = StorageOf(col);
    if (cls == 0) return nullptr;
    int64_t offset = 0, width = 0;
    if (cls == cs_Text)
    {
        width = part == 1 ? 2 : 8;
        int64_t lead = (int64_t)ColOffsets[col] + (part == 1 ? 8 : 0);
        if (!MulFits(NbRows, lead, offset)) return nullptr;
        offset += width * row;
    }
    else
    {
        width = ColStride[col];
        int64_t base = 0, cell = 0;
        if (!MulFits(NbRows, ColOffsets[col], base) || !MulFits(row, width, cell)) return nullptr;
        offset = base + cell;
    }
    // A layout that does not match the block (an edit in progress) never leads outside it.
    if (offset < 0 || offset > cTileSize || width > cTileSize - offset) return nullptr;
    return cTile + offset;
}

bool MiniFrad::TextCell(int64_t row, int64_t col, uint64_t& offset, uint16_t& length) const
{
    if (StorageOf(col) != cs_Text) return false;
    const uint8_t* po = GetCTilePtr(row, col, 0);
    const uint8_t* pl = GetCTilePtr(row, col, 1);
    if (!po || !pl) return false;
    uint64_t o = ReadAt<uint64_t>(po);
    uint16_t l = ReadAt<uint16_t>(pl);
    uint64_t heap = (uint64_t)cMintSize;
    // Written as `l > heap - o` so that o + l is never formed; this rejects any text that would
    // end past the heap.
    if (o > heap || l > heap - o) return false;
    offset = o;
    length = l;
    return true;
}

uint8_t* MiniFrad::GetCMintPtr(int64_t row, int64_t col, uint16_t& length) const
{
    uint64_t offset = 0;
    uint16_t l = 0;
    // `length` is written only on success and keeps its old value otherwise.
    if (!TextCell(row, col, offset, l) || !cMint) return nullptr;
    length = l;
    return cMint + offset;
}

bool MiniFrad::RunEnd(int64_t col, int64_t last, uint64_t& end) const
{
    const uint8_t* po = GetCTilePtr(last, col, 0);
    const uint8_t* pl = GetCTilePtr(last, col, 1);
    if (!po || !pl) return false;
    uint64_t o = ReadAt<uint64_t>(po);
    uint16_t l = ReadAt<uint16_t>(pl);
    // Only 64-bit overflow is rejected here; whether the end lies inside the heap is left to the
    // caller.
    if (o > UINT64_MAX - l) return false;
    end = o + l;
    return true;
}

bool MiniFrad::RunBounds(int64_t col, int64_t first, int64_t last, uint64_t& start, uint64_t& end) const
{
    const uint8_t* ps = GetCTilePtr(first, col, 0);
    uint64_t e = 0;
    // The run starts at the first row's offset and ends at the last row's end.
    if (!ps || !RunEnd(col, last, e)) return false;
    uint64_t s = ReadAt<uint64_t>(ps);
    if (s > e || e > (uint64_t)cMintSize) return false;
    start = s;
    end = e;
    return true;
}

std::pair<uint64_t, uint64_t> MiniFrad::GetCMintRange(uint64_t col, int64_t firstRow, int64_t lastRow) const
{
    if (NbRows <= 0 || cMintSize == 0 || !cMint) return {0, 0};
    if (col >= (uint64_t)std::max<int64_t>(NbCols, 0) || StorageOf((int64_t)col) != cs_Text) return {0, 0};
    // The bounds are swapped if given in reverse and then clamped: (5, -3) becomes rows 0..5, and
    // lastRow is capped at NbRows - 1.
    int64_t first = std::max<int64_t>(std::min(firstRow, lastRow), 0);
    int64_t last = std::min<int64_t>(std::max(firstRow, lastRow), NbRows - 1);
    if (first > last) return {0, 0};
    uint64_t s = 0, e = 0;
    // A run that does not lie inside the heap (damaged offsets) has no extent.
    if (!RunBounds((int64_t)col, first, last, s, e)) return {0, 0};
    return {s, e};
}

std::pair<uint64_t, uint64_t> MiniFrad::GetCMintRange(uint64_t col) const
{
    // An empty table gives -1 as the last row, which the early return in the overload handles.
    return GetCMintRange(col, 0, NbRows - 1);
}

bool MiniFrad::ToDouble(int64_t col, int64_t row, double& out, bool asExcel) const
{
    if (col < 0 || col >= NbCols || row < 0 || row >= NbRows) return false;
    int32_t cls = StorageOf(col);
    // Text and null columns get no pointer, so they fall to the default case.
    const uint8_t* p = cls == cs_Text || cls == cs_Null ? nullptr : GetCTilePtr(row, col, 0);
    switch (p ? cls : 0)
    {
        case cs_Int:
            out = ReadAt<int32_t>(p);
            return true;
        case cs_BigInt:
        {
            int64_t v = ReadAt<int64_t>(p);
            // With `asExcel`, a DATETIME's nanosecond count becomes an Excel serial; any other
            // BIGINT is widened as it stands.
            out = asExcel && ColTypes[col] == ck_DateTime ? IO_Datetimes::DateTime::Datetime64ToExcel(v)
                                                          : (double)v;
            return true;
        }
        case cs_Float:
            out = ReadAt<float>(p);
            return true;
        case cs_BigFloat:
            out = ReadAt<double>(p);
            return true;
        default:
        {
            // The all-ones BIGFLOAT pattern, which is a NaN, is written as the result and false is
            // returned. Out-of-range arguments return earlier and leave `out` untouched.
            uint64_t nan = _null_value_bigfloat;
            memcpy(&out, &nan, sizeof out);
            return false;
        }
    }
}

bool MiniFrad::ToInt64(int64_t col, int64_t row, int64_t& out, bool asExcel) const
{
    if (col < 0 || col >= NbCols || row < 0 || row >= NbRows) return false;
    // The cast truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. Because NaN fails both
    // comparisons, it maps to INT64_MIN.
    auto truncated = [](double v) -> int64_t
    {
        // NaN and values outside int64 have no integer: the BIGINT NULL.
        if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
        return (int64_t)v;
    };
    int32_t cls = StorageOf(col);
    const uint8_t* p = cls == cs_Text || cls == cs_Null ? nullptr : GetCTilePtr(row, col, 0);
    switch (p ? cls : 0)
    {
        case cs_Int:
            out = ReadAt<int32_t>(p);
            return true;
        case cs_BigInt:
        {
            int64_t v = ReadAt<int64_t>(p);
            out = asExcel && ColTypes[col] == ck_DateTime
                      ? truncated(IO_Datetimes::DateTime::Datetime64ToExcel(v))
                      : v;
            return true;
        }
        case cs_Float:
            out = truncated(ReadAt<float>(p));
            return true;
        case cs_BigFloat:
            out = truncated(ReadAt<double>(p));
            return true;
        default:
            out = INT64_MIN;
            return false;
    }
}

bool MiniFrad::ToBuffer(int64_t col, int64_t row, AppCore::CharBuffer& out) const
{
    if (col < 0 || col >= NbCols || row < 0 || row >= NbRows) return false;
    int32_t cls = StorageOf(col);
    if (cls == cs_Text)
    {
        const uint8_t* pl = GetCTilePtr(row, col, 1);
        if (!pl) return false;
        // An empty text succeeds before TextCell runs, so it needs no heap at all.
        if (ReadAt<uint16_t>(pl) == 0)
        {
            out.Resize(0);
            return true;
        }
        uint64_t offset = 0;
        uint16_t length = 0;
        if (!TextCell(row, col, offset, length) || !cMint) return false;
        out.Resize(length);
        memcpy(out.data, cMint + offset, length);
        return true;
    }
    if (cls == cs_Null || cls == 0) return false;
    const uint8_t* p = GetCTilePtr(row, col, 0);
    if (!p) return false;
    // Numeric cells are copied as raw bytes: 4 for INT and FLOAT, 8 otherwise.
    uint64_t width = cls == cs_Int || cls == cs_Float ? 4 : 8;
    out.Resize(width);
    memcpy(out.data, p, width);
    return true;
}

bool MiniFrad::ValueIsNull(int64_t col, int64_t row) const
{
    if (col < 0 || col >= NbCols || row < 0 || row >= NbRows) return false;
    int32_t cls = StorageOf(col);
    if (cls == cs_Text)
    {
        uint64_t offset = 0;
        uint16_t length = 0;
        // A NULL text is a one-byte string holding 0; an empty text (length 0) is not NULL.
        return TextCell(row, col, offset, length) && length == 1 && cMint && cMint[offset] == 0;
    }
    const uint8_t* p = cls == cs_Null ? nullptr : GetCTilePtr(row, col, 0);
    if (!p) return false;
    switch (cls)
    {
        case cs_Int:
            return ReadAt<int32_t>(p) == _null_value_int;
        case cs_BigInt:
            return ReadAt<int64_t>(p) == _null_value_bigint;
        case cs_Float:
            // Floats are compared by bit pattern because the NULL pattern is a NaN, and a NaN
            // never compares equal as a float.
            return ReadAt<uint32_t>(p) == _null_value_float;
        case cs_BigFloat:
            return ReadAt<uint64_t>(p) == _null_value_bigfloat;
        default:
            return false;
    }
}

std::pair<int64_t, int64_t> MiniFrad::GetSize(int64_t firstRow, int64_t lastRow) const
{
    if (NbRows <= 0) return {0, 0};
    // Each bound falls back on its own: with 10 rows, (-1, 4) covers rows 0..4, and (3, 99) covers
    // rows 3..9.
    int64_t first = firstRow >= 0 && firstRow < NbRows ? firstRow : 0;
    int64_t last = lastRow >= 0 && lastRow < NbRows ? lastRow : NbRows - 1;
    if (first > last) std::swap(first, last);
    int64_t cells = (last - first + 1) * RowStride;
    int64_t heap = 0;
    if (NbCols > 0 && cMintSize > 0 && cMint)
    {
        for (int64_t c = 0; c < NbCols; ++c)
        {
            uint64_t s = 0, e = 0;
            // A text column whose run fails the bounds check adds nothing to the heap total.
            if (StorageOf(c) == cs_Text && RunBounds(c, first, last, s, e)) heap += (int64_t)(e - s);
        }
    }
    return {cells, heap};
}

void MiniFrad::RefetchLinkedBlocks()
{
    uint64_t n = 0;
    // LinkedDatapack must be set. A missing record leaves the pointer null and the size 0.
    cTile = (uint8_t*)LinkedDatapack->GetBufferPtr("cTile", n);
    cTileSize = cTile ? (int64_t)n : 0;
    cMint = (uint8_t*)LinkedDatapack->GetBufferPtr("cMint", n);
    cMintSize = cMint ? (int64_t)n : 0;
}

bool MiniFrad::ResizeBlock(const char* key, uint64_t n, AppCore::CharBuffer& buffer,
                           AppCore::FileEngine& file, uint8_t*& block, int64_t& blockSize)
{
    // A read-only table refuses every resize, whatever its storage.
    if (ReadOnly) return false;
    switch (StorageKind)
    {
        case OwnBuffers:
            buffer.Resize(n);
            block = (uint8_t*)buffer.data;
            blockSize = (int64_t)buffer.size;
            return true;
        case LinkedToDatapack:
        {
            if (!LinkedDatapack) return false;
            LinkedDatapack->AddBuffer(key, n);
            // Resizing one record of an image can move every record: fetch both blocks again.
            RefetchLinkedBlocks();
            // Success means the refetched record has exactly the requested size.
            return (uint64_t)blockSize == n;
        }
        case TileFiles:
        {
            bool ok = file.ResizeFile(n);
            // Pointer and size are read back even when the resize fails, so the fields always
            // describe the file as it is.
            block = (uint8_t*)file.data;
            blockSize = (int64_t)EngineSize(file);
            return ok;
        }
        default:
            return false;
    }
}

bool MiniFrad::ResizeCTile(uint64_t n)
{
    // Binds the cell block's record key, buffer, file and fields to the shared resize path.
    return ResizeBlock("cTile", n, TileBuffer, TileFile, cTile, cTileSize);
}

bool MiniFrad::ResizeCMint(uint64_t n)
{
    return ResizeBlock("cMint", n, MintBuffer, MintFile, cMint, cMintSize);
}
