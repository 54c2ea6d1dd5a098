// Row and column editing in place, in any storage kind (through ResizeCTile / ResizeCMint).
#include "tables/MiniFrad.h"

#include "tables/CellBytes.h"

#include <algorithm>
#include <bit>
#include <cstring>

using MF::MulFits;
using MF::ReadAt;
using MF::WriteAt;

namespace
{
// A float cell from text (s null: no text); NULL is a bit pattern, not a number.
template <typename T, typename Bits>
void WriteFloatCell(uint8_t* p, const char* s, uint64_t n, Bits nullBits)
{
    // The null value comes from bits, so a NaN pattern survives as an exact pattern; it also
    // stands for text that does not convert.
    T nullValue = std::bit_cast<T>(nullBits);
    T v = nullValue;
    if (s) MiniFrad::ConvertCharsToFLT<T>(&v, s, n, nullValue);
    WriteAt<T>(p, v);
}
}  // namespace

// Part 0 of a text cell is its 8-byte heap offset and part 1 its 2-byte length.
void MiniFrad::WriteTextSlot(int64_t col, int64_t row, uint64_t offset, uint16_t length)
{
    WriteAt(GetCTilePtr(row, col, 0), offset);
    WriteAt(GetCTilePtr(row, col, 1), length);
}

// memmove allows the source and target ranges to overlap. The bounds compare against cTileSize -
// length so that from + length cannot overflow.
void MiniFrad::MoveTile(int64_t from, int64_t to, int64_t length)
{
    if (length <= 0 || from == to) return;
    // Both ranges lie inside the block whenever the layout matches it; never move otherwise.
    if (from < 0 || to < 0 || from > cTileSize - length || to > cTileSize - length) return;
    memmove(cTile + to, cTile + from, (size_t)length);
}

// Parses text into the cell of a numeric column; a null text writes the column's null value.
// Datetime columns go through parser, and text it cannot detect leaves the cell null. Other
// storage kinds are left untouched.
void MiniFrad::SetNumericCell(int64_t col, int64_t row, const std::string* text,
                              IO_Datetimes::DatetimeParser& parser)
{
    uint8_t* p = GetCTilePtr(row, col, 0);
    const char* s = text ? text->data() : nullptr;
    uint64_t n = text ? text->size() : 0;
    switch (StorageOf(col))
    {
        case cs_Int:
        {
            int v = _null_value_int;
            if (text) ConvertCharsToINT<int>(&v, s, n, _null_value_int);
            WriteAt<int32_t>(p, v);
            break;
        }
        case cs_BigInt:
        {
            long v = _null_value_bigint;
            if (text && ColTypes[col] == ck_DateTime)
            {
                int32_t pos = 0;
                if (parser.DetectDatetime(s, n, pos)) parser.value.ToDatetime64_ns(v);
            }
            else if (text)
            {
                ConvertCharsToINT<long>(&v, s, n, (long)_null_value_bigint);
            }
            WriteAt<int64_t>(p, v);
            break;
        }
        case cs_Float:
            WriteFloatCell<float>(p, s, n, _null_value_float);
            break;
        case cs_BigFloat:
            WriteFloatCell<double>(p, s, n, _null_value_bigfloat);
            break;
        default:
            break;
    }
}

// Replaces the schema and sizes the tile for rowCount rows. The heap is left as it was. The column
// count is the shorter of names and types, and missing sizes become 4. Formats are reset to one
// default per column. A product that overflows leaves zero rows.
bool MiniFrad::Set(int64_t rowCount, std::vector<std::string> names, std::vector<int32_t> types,
                   std::vector<int32_t> sizes)
{
    if (!Loaded) New(Name, Directory);
    if (ReadOnly) return false;
    NbRows = std::max<int64_t>(rowCount, 0);
    NbCols = (int64_t)std::min(names.size(), types.size());
    ColNames = std::move(names);
    ColTypes = std::move(types);
    ColSizes = std::move(sizes);
    ColSizes.resize((size_t)NbCols, 4);
    ColFormat.clear();
    ColFormat.resize((size_t)NbCols);
    SyncMetadata();
    int64_t tile = 0;
    if (!MulFits(NbRows, RowStride, tile))
    {
        NbRows = 0;
        tile = 0;
    }
    return ResizeCTile((uint64_t)tile);
}

bool MiniFrad::IncreaseRows(int64_t count)
{
    if (ReadOnly || count < 0) return false;
    if (count == 0) return true;
    int64_t old = NbRows, rows = 0, tile = 0;
    // Sized from the layout, not from cTileSize: a new file-backed block starts at one byte.
    if (__builtin_add_overflow(old, count, &rows) || !MulFits(rows, RowStride, tile)) return false;
    if (!ResizeCTile((uint64_t)tile) || cTileSize < tile) return false;
    NbRows = rows;
    // With no old rows there are no cells to move.
    if (old == 0) return true;
    // Cells lie column by column, so each column's block must move to offsets for the new row
    // count. Going from the last column back, and moving text lengths before offsets, means each
    // block moves into space already vacated. Example: 2 rows to 3 moves an int column at offset 8
    // from byte 16 to 24.
    for (int64_t c = NbCols - 1; c >= 0; --c)
    {
        int64_t off = ColOffsets[c];
        if (StorageOf(c) == cs_Text)
        {
            MoveTile(old * (off + 8), rows * (off + 8), 2 * old);
            MoveTile(old * off, rows * off, 8 * old);
        }
        else
        {
            MoveTile(old * off, rows * off, old * ColStride[c]);
        }
    }
    return true;
}

// Drops the last count rows; a count of NbRows or more leaves an empty tile. Blocks slide toward
// the start, first column first, offsets before lengths, so no block is overwritten before it
// moves. The heap is not trimmed.
bool MiniFrad::DecreaseRows(int64_t count)
{
    if (ReadOnly || count < 0) return false;
    int64_t old = NbRows;
    NbRows = old - count;
    if (NbRows <= 0)
    {
        NbRows = 0;
        if (!ResizeCTile(0))
        {
            NbRows = old;
            return false;
        }
        return true;
    }
    int64_t rows = NbRows;
    for (int64_t c = 0; c < NbCols; ++c)
    {
        int64_t off = ColOffsets[c];
        if (StorageOf(c) == cs_Text)
        {
            MoveTile(old * off, rows * off, 8 * rows);
            MoveTile(old * (off + 8), rows * (off + 8), 2 * rows);
        }
        else
        {
            MoveTile(old * off, rows * off, rows * ColStride[c]);
        }
    }
    ResizeCTile((uint64_t)(rows * RowStride));
    return true;
}

// Appends one row. Each text column's new text must follow that column's run so every run stays
// unbroken. Runs are taken in heap order and later runs are moved up to make room. Example: runs A
// [0,5) and B [5,9) with new texts of 2 and 3 bytes put A's text at 5 and move B to 7. B's text
// then goes at 11, and the heap grows to max(9+5,14)=14.
bool MiniFrad::AddRow(const std::vector<std::string>& values)
{
    if (ReadOnly) return false;
    int64_t r = NbRows;
    struct Run
    {
        int64_t col;
        uint64_t start, size, newStart;
        uint16_t length;
    };
    std::vector<Run> runs;
    for (int64_t c = 0; c < NbCols; ++c)
    {
        if (StorageOf(c) != cs_Text) continue;
        uint64_t s = 0, e = 0;
        // Runs are moved as wholes: refuse a heap whose runs are not readable.
        if (r > 0 && !RunBounds(c, 0, r - 1, s, e)) return false;
        runs.push_back({c, s, e - s, 0, 0});
    }
    if (!IncreaseRows(1)) return false;
    if (r > 0)
        std::stable_sort(runs.begin(), runs.end(),
                         [](const Run& a, const Run& b) { return a.start < b.start; });

    uint64_t p = 0, total = 0;
    for (Run& run : runs)
    {
        run.newStart = std::max(run.start, p);
        p = run.newStart + run.size;
        // A missing value takes one zero byte. A given value is cut to the smaller of the column
        // size and MaxTextLength.
        uint64_t len = 1;
        if ((uint64_t)run.col < values.size())
        {
            int64_t limit = std::min<int64_t>(ColSizes[run.col], MaxTextLength);
            len = (uint64_t)std::clamp<int64_t>((int64_t)values[run.col].size(), 0,
                                                std::max<int64_t>(limit, 0));
        }
        run.length = (uint16_t)len;
        WriteTextSlot(run.col, r, p, run.length);
        p += len;
        total += len;
    }
    if (total > 0)
    {
        // Runs that overlap (another producer's heap) are pulled apart: grow to what placement needs.
        if (!ResizeCMint(std::max<uint64_t>((uint64_t)cMintSize + total, p)))
        {
            // A heap that cannot grow takes the added row back.
            DecreaseRows(1);
            return false;
        }
        // Runs are handled from the highest down, so a run is moved before the text of the run
        // below it is written over its old start.
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        {
            if (it->size > 0 && it->newStart != it->start)
                memmove(cMint + it->newStart, cMint + it->start, it->size);
            uint64_t shift = it->newStart - it->start;
            // Old rows' offsets follow their moved run; the new row's slot already points at its
            // final place.
            for (int64_t row = 0; row < r && shift; ++row)
            {
                uint8_t* po = GetCTilePtr(row, it->col, 0);
                WriteAt<uint64_t>(po, ReadAt<uint64_t>(po) + shift);
            }
            uint64_t at = ReadAt<uint64_t>(GetCTilePtr(r, it->col, 0));
            if ((uint64_t)it->col < values.size())
                MemCpy(cMint + at, (const uint8_t*)values[it->col].data(), it->length);
            else
                cMint[at] = 0;
        }
    }
    // Numeric cells are filled after the heap work, since a failed heap step returns before them.
    IO_Datetimes::DatetimeParser parser{};
    for (int64_t c = 0; c < NbCols; ++c)
    {
        int32_t cls = StorageOf(c);
        if (cls == cs_Text || cls == cs_Null || cls == 0) continue;
        SetNumericCell(c, r, (uint64_t)c < values.size() ? &values[c] : nullptr, parser);
    }
    return true;
}

// Ignores out-of-range and repeated indexes. The kept rows are copied into a packed table first,
// so a failed copy leaves this table unchanged. Tables owning their buffers take the copy's
// buffers; other storage kinds have the copy's bytes written into their blocks.
bool MiniFrad::DeleteRows(std::vector<int64_t> rows)
{
    if (ReadOnly || NbRows < 0) return false;
    std::vector<uint8_t> keep((size_t)NbRows, 1);
    for (int64_t r : rows)
        if (r >= 0 && r < NbRows) keep[(size_t)r] = 0;
    static_assert(sizeof(bool) == sizeof(uint8_t));
    // The 0/1 bytes of keep are read as a bool mask, which the assert above makes byte-sized.
    MiniFrad t = GenerateFromMask((const bool*)keep.data(), "", "");
    if (!t.Loaded) return false;
    if (StorageKind == OwnBuffers)
    {
        NbRows = t.NbRows;
        TileBuffer = std::move(t.TileBuffer);
        MintBuffer = std::move(t.MintBuffer);
        cTile = (uint8_t*)TileBuffer.data;
        cTileSize = (int64_t)TileBuffer.size;
        cMint = (uint8_t*)MintBuffer.data;
        cMintSize = (int64_t)MintBuffer.size;
        return true;
    }
    // Grow first where needed (nothing is lost if that fails), copy, then shrink.
    if (t.cTileSize > cTileSize && (!ResizeCTile((uint64_t)t.cTileSize) || cTileSize < t.cTileSize))
        return false;
    if (t.cMintSize > cMintSize && (!ResizeCMint((uint64_t)t.cMintSize) || cMintSize < t.cMintSize))
        return false;
    NbRows = t.NbRows;
    MemCpy(cTile, t.cTile, (uint64_t)t.cTileSize);
    MemCpy(cMint, t.cMint, (uint64_t)t.cMintSize);
    bool ok = ResizeCTile((uint64_t)t.cTileSize);
    return ResizeCMint((uint64_t)t.cMintSize) && ok;
}

bool MiniFrad::DeleteAllRows()
{
    if (ReadOnly) return false;
    NbRows = 0;
    ResizeCTile(0);
    ResizeCMint(0);
    // A linked table records its new zero row count in its container.
    SyncDatapack();
    return true;
}

// Sorts ascending and removes repeated values.
template <typename T>
void MiniFrad::DedupVector(std::vector<T>& list)
{
    if (list.size() < 2) return;
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}
template void MiniFrad::DedupVector<long>(std::vector<long>&);

// Appends a column to the schema lists only; the tile is not resized here. The lists are first cut
// to NbCols so the new entry lands at index NbCols in each. An invalid kind is ignored.
void MiniFrad::PushColumn(const std::string& name, int32_t type, int32_t size)
{
    if (!IsValidColumnKind(type)) return;
    ColNames.resize((size_t)NbCols);
    ColTypes.resize((size_t)NbCols);
    ColSizes.resize((size_t)NbCols);
    ColNames.push_back(name);
    ColTypes.push_back(type);
    ColSizes.push_back(size);
    ++NbCols;
    SyncMetadata();
}

void MiniFrad::PopColumn()
{
    if (NbCols <= 0) return;
    --NbCols;
    ColNames.resize((size_t)NbCols);
    ColTypes.resize((size_t)NbCols);
    ColSizes.resize((size_t)NbCols);
    SyncMetadata();
}

// Grows the tile by one cell width per row, then appends the column. Its block falls after every
// existing block, so no cells move. The pointer to its first cell is returned, or null on refusal
// or failure. A text column's size may be lowered to size when size lies between 0 and the kind's
// byte size.
uint8_t* MiniFrad::NewColumn(const std::string& name, int32_t type, int32_t size)
{
    if (ReadOnly || !IsValidColumnKind(type)) return nullptr;
    const ColumnTypes& t = column_types_lookup[type];
    int32_t width = t.byteSize, colSize = t.byteSize;
    if (t.storageType == cs_Text)
    {
        width = TextCellWidth;
        if (size > 0 && size < t.byteSize) colSize = size;
    }
    int64_t tile = 0;
    if (!MulFits(NbRows, RowStride + width, tile)) return nullptr;
    if (!ResizeCTile((uint64_t)tile) || cTileSize < tile) return nullptr;
    PushColumn(name, type, colSize);
    return GetCTilePtr(0, NbCols - 1, 0);
}

namespace
{
// Takes back the column a failed add appended.
void DropLastColumn(MiniFrad& t, int64_t tileSize)
{
    // PopColumn first, so the tile shrinks back to the size of the restored layout.
    t.PopColumn();
    t.ResizeCTile((uint64_t)tileSize);
}
}  // namespace

// Appends a text column whose texts go after the current heap end. Texts are cut to the column
// size, and rows past the end of texts get a one-byte zero with nullFill, else an empty slot.
// Example: 4 rows, texts {"ab","c"} and heap end 10 give slots (10,2), (12,1), (13,1) and (14,1)
// with nullFill.
bool MiniFrad::AddColumn(const std::string& name, std::vector<std::string>& texts, bool nullFill,
                         int32_t size)
{
    if (ReadOnly) return false;
    int64_t tileBefore = NbRows * RowStride;
    if (!NewColumn(name, ck_Text, size)) return false;
    int64_t c = NbCols - 1;
    int64_t m = std::min<int64_t>((int64_t)texts.size(), NbRows);
    uint64_t z = (uint64_t)ColSizes[c], H = (uint64_t)cMintSize, S = 0;
    std::vector<uint16_t> lengths((size_t)m);
    for (int64_t i = 0; i < m; ++i)
    {
        lengths[(size_t)i] = (uint16_t)std::min<uint64_t>(texts[(size_t)i].size(), z);
        S += lengths[(size_t)i];
    }
    uint64_t fill = nullFill ? (uint64_t)(NbRows - m) : 0;
    // A heap that cannot grow removes the new column and restores the tile.
    if (!ResizeCMint(H + S + fill))
    {
        DropLastColumn(*this, tileBefore);
        return false;
    }
    uint64_t at = H;
    for (int64_t i = 0; i < m; ++i)
    {
        WriteTextSlot(c, i, at, lengths[(size_t)i]);
        MemCpy(cMint + at, (const uint8_t*)texts[(size_t)i].data(), lengths[(size_t)i]);
        at += lengths[(size_t)i];
    }
    for (int64_t i = m; i < NbRows; ++i)
        WriteTextSlot(c, i, nullFill ? H + S + (uint64_t)(i - m) : H + S, nullFill ? 1 : 0);
    if (fill) memset(cMint + H + S, 0, fill);
    return true;
}

// Rows past count get the null datetime. code becomes both the column's format code and its date
// spec.
bool MiniFrad::AddColumnDT(const std::string& name, const int64_t* values, uint64_t count,
                           const std::string& code)
{
    if (ReadOnly || !values) return false;
    if (!NewColumn(name, ck_DateTime, -1)) return false;
    int64_t c = NbCols - 1;
    ColFormat[c].Code = code;
    DateSpecs[c].Set(code);
    for (int64_t r = 0; r < NbRows; ++r)
        WriteAt<int64_t>(GetCTilePtr(r, c, 0), (uint64_t)r < count ? values[r] : _null_value_bigint);
    return true;
}

// Each text is parsed as a datetime through SetNumericCell; unparsed or missing texts become null.
bool MiniFrad::AddColumnDT(const std::string& name, std::vector<std::string>& texts, const std::string& code)
{
    if (ReadOnly) return false;
    if (!NewColumn(name, ck_DateTime, -1)) return false;
    int64_t c = NbCols - 1;
    ColFormat[c].Code = code;
    DateSpecs[c].Set(code);
    IO_Datetimes::DatetimeParser parser{};
    for (int64_t r = 0; r < NbRows; ++r)
        SetNumericCell(c, r, (uint64_t)r < texts.size() ? &texts[(size_t)r] : nullptr, parser);
    return true;
}

// Drops the listed columns, ignoring repeats and out-of-range indexes. When a text column goes,
// the kept text runs are rebuilt packed in a new heap and their offsets moved. Kept column blocks
// then slide down by the removed widths, and the schema entries are erased.
bool MiniFrad::DeleteColumns(std::vector<int64_t> columns)
{
    if (ReadOnly) return false;
    DedupVector(columns);
    columns.erase(
        std::remove_if(columns.begin(), columns.end(), [&](int64_t c) { return c < 0 || c >= NbCols; }),
        columns.end());
    if (columns.empty()) return true;
    std::vector<bool> listed((size_t)NbCols, false);
    bool textListed = false;
    for (int64_t c : columns)
    {
        listed[(size_t)c] = true;
        textListed = textListed || StorageOf(c) == cs_Text;
    }

    if (textListed)
    {
        // Check every kept run before anything changes.
        std::vector<std::pair<uint64_t, uint64_t>> runs((size_t)NbCols);
        // Run bounds of every kept text column are read before anything changes, so an unreadable
        // run leaves the table as it was.
        for (int64_t c = 0; c < NbCols && NbRows > 0; ++c)
            if (!listed[(size_t)c] && StorageOf(c) == cs_Text &&
                !RunBounds(c, 0, NbRows - 1, runs[c].first, runs[c].second))
                return false;
        AppCore::CharBuffer heap;
        uint64_t p = 0;
        for (int64_t c = 0; c < NbCols && NbRows > 0; ++c)
        {
            if (listed[(size_t)c] || StorageOf(c) != cs_Text) continue;
            uint64_t s = runs[c].first, e = runs[c].second;
            heap.Resize(p + (e - s));
            MemCpy((uint8_t*)heap.data + p, cMint + s, e - s);
            for (int64_t r = 0; r < NbRows; ++r)
            {
                uint8_t* po = GetCTilePtr(r, c, 0);
                // Example: a run at 40..60 packed at 12 turns offset 45 into 17.
                WriteAt<uint64_t>(po, ReadAt<uint64_t>(po) - s + p);
            }
            p += e - s;
        }
        if (StorageKind == OwnBuffers)
        {
            MintBuffer = std::move(heap);
            cMint = (uint8_t*)MintBuffer.data;
            cMintSize = (int64_t)MintBuffer.size;
        }
        else if (ResizeCMint(p))
        {
            MemCpy(cMint, (const uint8_t*)heap.data, std::min<uint64_t>(p, (uint64_t)cMintSize));
        }
    }

    int64_t removed = 0;
    for (int64_t c = 0; c < NbCols; ++c)
    {
        if (listed[(size_t)c])
        {
            removed += ColStride[c];
            continue;
        }
        // Example: strides 4, 8 and 4 at offsets 0, 4 and 12, with 10 rows and column 1 deleted,
        // move column 2 from byte 120 to 40.
        MoveTile(NbRows * ColOffsets[c], NbRows * (ColOffsets[c] - removed), NbRows * ColStride[c]);
    }
    // Erasing from the highest index down keeps the lower indexes in place.
    for (auto it = columns.rbegin(); it != columns.rend(); ++it)
    {
        size_t c = (size_t)*it;
        if (c < ColNames.size()) ColNames.erase(ColNames.begin() + c);
        if (c < ColTypes.size()) ColTypes.erase(ColTypes.begin() + c);
        if (c < ColSizes.size()) ColSizes.erase(ColSizes.begin() + c);
        if (c < ColFormat.size()) ColFormat.erase(ColFormat.begin() + c);
        if (c < DateSpecs.size()) DateSpecs.erase(DateSpecs.begin() + c);
        --NbCols;
    }
    SyncMetadata();
    // Trims the tile to the narrower layout.
    ResizeCTile((uint64_t)(NbRows * RowStride));
    return true;
}
