// Building tables from texts and from chosen rows, and combining two tables with the same columns.
// Every table made here has a packed heap: each text column's texts back to back in row order,
// the columns' runs one after another from offset 0.
#include "tables/MiniFrad.h"

#include "tables/CellBytes.h"

#include <algorithm>
#include <cstring>

using MF::ReadAt;
using MF::WriteAt;

namespace
{
constexpr uint64_t HeapChunk = 10240;
}  // namespace

// Builds a table with one row per entry of rows and one column per type. Names missing from names
// become "Column<i>". A row shorter than the column count leaves those cells empty: a numeric cell
// gets its null value, and a text cell gets a one-byte text holding zero. Each text column's
// ColSizes entry ends as its longest text written.
MiniFrad MiniFrad::GenMiniFrad(const std::string& name, const std::vector<int32_t>& types,
                               const std::vector<std::vector<std::string>>& rows,
                               std::vector<std::string> names)
{
    MiniFrad t;
    t.Name = name;
    // Example: names {"a"} with three types gives the names a, Column1 and Column2.
    for (size_t i = names.size(); i < types.size(); ++i) names.push_back("Column" + std::to_string(i));
    t.Set((int64_t)rows.size(), std::move(names), types, {});
    if (rows.empty()) return t;

    bool anyText = false;
    // The heap is given a first chunk only when some column stores text. A table of numbers alone
    // keeps an empty heap.
    for (int64_t c = 0; c < t.NbCols; ++c) anyText = anyText || t.StorageOf(c) == cs_Text;
    if (anyText) t.ResizeCMint(HeapChunk);

    IO_Datetimes::DatetimeParser parser{};
    uint64_t p = 0;
    for (int64_t c = 0; c < t.NbCols; ++c)
    {
        int32_t cls = t.StorageOf(c);
        // Null-storage and kind-0 columns have no cells to fill.
        if (cls == cs_Null || cls == 0) continue;
        for (size_t k = 0; k < rows.size(); ++k)
        {
            // A null text stands for a cell past the end of a short row.
            const std::string* text = (size_t)c < rows[k].size() ? &rows[k][(size_t)c] : nullptr;
            if (cls != cs_Text)
            {
                t.SetNumericCell(c, (int64_t)k, text, parser);
                continue;
            }
            // A text is cut to MaxTextLength bytes. An absent text still takes one byte, so its
            // slot points at a real zero byte.
            uint64_t n = text ? std::min<uint64_t>(text->size(), MaxTextLength) : 1;
            // The heap grows by a chunk beyond the need, not per text. Example: p=10230, n=20 and
            // a 10240-byte heap give 10251 > 10240, so it grows to 10250+10240=20490.
            if ((uint64_t)t.cMintSize < p + n + 1) t.ResizeCMint(p + n + HeapChunk);
            t.WriteTextSlot(c, (int64_t)k, p, (uint16_t)n);
            if (text)
            {
                MemCpy(t.cMint + p, (const uint8_t*)text->data(), n);
                // Only texts actually given count toward the column's longest length.
                t.ColSizes[c] = std::max<int32_t>(t.ColSizes[c], (int32_t)n);
            }
            else
            {
                t.cMint[p] = 0;
            }
            // Texts go in column order, then row order, so each column's texts form one unbroken
            // run.
            p += n;
        }
    }
    // Trims the chunked heap to the bytes used; with no text column p is still 0 and the heap ends
    // empty.
    t.ResizeCMint(p);
    return t;
}

// Copies the listed rows of this table into a new table, in list order; an index may repeat. In a
// first pass each text slot takes the source offset and length while the needed heap is summed. In
// a second pass each text is copied to its packed place and its offset is rewritten. Any failure
// returns an unloaded or cleared table.
template <typename T>
MiniFrad MiniFrad::GenerateFromRows(const T* rows, uint64_t count, const std::string& name,
                                    const std::string& directory) const
{
    MiniFrad t;
    // Every index must name a row of this table; a list that does not gives no table.
    if (count > 0 && !rows) return t;
    for (uint64_t i = 0; i < count; ++i)
        if (rows[i] < 0 || (int64_t)rows[i] >= NbRows) return t;
    // The source offsets and strides are read below, so a table that fails validation gives no
    // copy.
    if (!Validate(false)) return t;

    t.New(name, directory);
    t.CopyColumnLayout(*this);
    t.NbRows = (int64_t)count;
    t.SyncMetadata();
    // Example: 3 rows with a RowStride of 14 need a 42-byte tile.
    int64_t tile = (int64_t)count * RowStride;
    // A block that cannot grow (a file) leaves no table rather than one written past its end.
    if (!t.ResizeCTile((uint64_t)tile) || t.cTileSize < tile)
    {
        t.Clear();
        return t;
    }

    uint64_t heap = 0;
    for (int64_t c = 0; c < NbCols; ++c)
    {
        int32_t cls = StorageOf(c);
        if (cls == cs_Text)
        {
            for (uint64_t i = 0; i < count; ++i)
            {
                uint64_t offset = 0;
                uint16_t length = 0;
                // A text outside the source heap is copied as the empty text.
                if (!TextCell((int64_t)rows[i], c, offset, length)) length = 0;
                // This pass keeps the source offset in the new slot; the heap pass reads it back
                // and replaces it.
                t.WriteTextSlot(c, (int64_t)i, offset, length);
                // The heap is sized as the exact sum of copied lengths, with no room for sharing.
                heap += length;
            }
        }
        else if (ColStride[c] > 0)
        {
            for (uint64_t i = 0; i < count; ++i)
                MemCpy(t.GetCTilePtr((int64_t)i, c, 0), GetCTilePtr((int64_t)rows[i], c, 0),
                       (uint64_t)ColStride[c]);
        }
    }
    if (!t.ResizeCMint(heap) || (uint64_t)t.cMintSize < heap)
    {
        t.Clear();
        return t;
    }
    uint64_t p = 0;
    for (int64_t c = 0; c < NbCols; ++c)
    {
        if (StorageOf(c) != cs_Text) continue;
        for (uint64_t i = 0; i < count; ++i)
        {
            uint64_t offset = ReadAt<uint64_t>(t.GetCTilePtr((int64_t)i, c, 0));
            uint16_t length = ReadAt<uint16_t>(t.GetCTilePtr((int64_t)i, c, 1));
            // A row listed twice gets its own copy of the text, so the new heap never shares bytes
            // between slots.
            MemCpy(t.cMint + p, cMint + offset, length);
            WriteAt<uint64_t>(t.GetCTilePtr((int64_t)i, c, 0), p);
            p += length;
        }
    }
    return t;
}
// Instantiated for long, the index type GenerateFromMask passes.
template MiniFrad MiniFrad::GenerateFromRows<long>(const long*, uint64_t, const std::string&,
                                                   const std::string&) const;

// Keeps the rows whose mask entry is true; the mask must hold NbRows entries. Example: mask
// {1,0,1} keeps rows 0 and 2. A null mask keeps no rows, and since the count is then 0 the copy is
// a table with no rows.
MiniFrad MiniFrad::GenerateFromMask(const bool* mask, const std::string& name,
                                    const std::string& directory) const
{
    std::vector<long> rows;
    for (int64_t r = 0; mask && r < NbRows; ++r)
        if (mask[r]) rows.push_back(r);
    return GenerateFromRows<long>(rows.data(), rows.size(), name, directory);
}

// Returns an empty list when the column counts or types differ or there are no columns. Otherwise
// each text column takes the larger of the two longest lengths, and every other column keeps the
// first table's size.
std::vector<int32_t> MiniFrad::CombineColSizes(const MiniFrad& first, const MiniFrad& second)
{
    if (first.NbCols != second.NbCols || first.NbCols == 0 || first.ColTypes != second.ColTypes) return {};
    std::vector<int32_t> sizes = first.ColSizes;
    for (int64_t c = 0; c < first.NbCols && (size_t)c < sizes.size(); ++c)
        if (first.StorageOf(c) == cs_Text && (size_t)c < second.ColSizes.size())
            sizes[c] = std::max(sizes[c], second.ColSizes[c]);
    return sizes;
}

// Tables combine only when names, types and formats all match, both validate, and every text
// column of each non-empty table has readable run bounds over all its rows.
bool MiniFrad::Compatible(const MiniFrad& first, const MiniFrad& second)
{
    if (first.NbCols != second.NbCols || first.ColNames != second.ColNames ||
        first.ColTypes != second.ColTypes || first.ColFormat != second.ColFormat)
        return false;
    for (const MiniFrad* t : {&first, &second})
    {
        if (!t->Validate(false)) return false;
        uint64_t s = 0, e = 0;
        for (int64_t c = 0; c < t->NbCols && t->NbRows > 0; ++c)
            if (t->StorageOf(c) == cs_Text && !t->RunBounds(c, 0, t->NbRows - 1, s, e)) return false;
    }
    return true;
}

// Sums the heap range of every text column of both tables. Each run is counted on its own, so
// bytes that two runs share are counted twice.
uint64_t MiniFrad::CombinedHeap(const MiniFrad& first, const MiniFrad& second)
{
    uint64_t total = 0;
    for (const MiniFrad* t : {&first, &second})
        for (int64_t c = 0; c < t->NbCols; ++c)
            if (t->StorageOf(c) == cs_Text)
            {
                std::pair<uint64_t, uint64_t> r = t->GetCMintRange((uint64_t)c);
                total += r.second - r.first;
            }
    return total;
}

// Writes both tables, first's rows then second's, into caller-provided blocks. In cells each
// column's N cells lie together at N*ColOffsets[c]; a text column holds N 8-byte offsets followed
// by N 2-byte lengths. In heap each column gets first's run, then second's, and the columns follow
// one another from 0.
bool MiniFrad::Combine(const MiniFrad& first, const MiniFrad& second, uint8_t* cells, uint8_t* heap)
{
    if (!Compatible(first, second)) return false;
    // With no columns there is nothing to copy, and the combine counts as done.
    if (first.NbCols == 0) return true;
    int64_t n1 = first.NbRows, n2 = second.NbRows, N = n1 + n2;
    // With zero rows the cell pointer is never used, so it may be null.
    if (N > 0 && !cells) return false;
    uint64_t start = 0;
    for (int64_t c = 0; c < first.NbCols; ++c)
    {
        uint8_t* block = cells + N * first.ColOffsets[c];
        if (first.StorageOf(c) != cs_Text)
        {
            int64_t w = first.ColStride[c];
            if (n1 > 0) MemCpy(block, first.GetCTilePtr(0, c, 0), (uint64_t)(n1 * w));
            if (n2 > 0) MemCpy(block + n1 * w, second.GetCTilePtr(0, c, 0), (uint64_t)(n2 * w));
            continue;
        }
        std::pair<uint64_t, uint64_t> r1{0, 0}, r2{0, 0};
        if (n1 > 0) r1 = first.GetCMintRange((uint64_t)c);
        if (n2 > 0) r2 = second.GetCMintRange((uint64_t)c);
        uint64_t size1 = r1.second - r1.first, size2 = r2.second - r2.first;
        if (size1 + size2 > 0 && !heap) return false;
        // The lengths follow all N offsets of this column's block.
        uint8_t* lengths = block + N * 8;
        struct Part
        {
            const MiniFrad* t;
            int64_t rows, at;
            std::pair<uint64_t, uint64_t> run;
            uint64_t dest;
        };
        // Each part names its source table, its row count, its first destination row and heap
        // range, and where its run lands in heap.
        for (const Part& part : {Part{&first, n1, 0, r1, start}, Part{&second, n2, n1, r2, start + size1}})
        {
            if (part.rows == 0) continue;
            MemCpy(lengths + 2 * part.at, part.t->GetCTilePtr(0, c, 1), (uint64_t)(2 * part.rows));
            // Offsets are moved so that the part's first-row offset lands at dest. Example: source
            // offsets 100 and 103 with dest 0 become 0 and 3.
            uint64_t base = ReadAt<uint64_t>(part.t->GetCTilePtr(0, c, 0));
            for (int64_t i = 0; i < part.rows; ++i)
            {
                uint64_t o = ReadAt<uint64_t>(part.t->GetCTilePtr(i, c, 0));
                WriteAt<uint64_t>(block + 8 * (part.at + i), o - base + part.dest);
            }
            MemCpy(heap + part.dest, part.t->cMint + part.run.first, part.run.second - part.run.first);
        }
        // The next column's runs start right after both runs of this one.
        start += size1 + size2;
    }
    return true;
}

// Combines into a new table with its own buffers; a mismatch or failed copy gives a default table.
// Formats and date specs come from the first table.
MiniFrad MiniFrad::CombineToMiniFrad(const MiniFrad& first, const MiniFrad& second, const std::string& name)
{
    if (!Compatible(first, second)) return MiniFrad();
    MiniFrad t;
    t.New(name);
    t.Set(first.NbRows + second.NbRows, first.ColNames, first.ColTypes, CombineColSizes(first, second));
    // Runs that share heap bytes in a source need more than the two heaps together.
    t.ResizeCMint(
        std::max<uint64_t>((uint64_t)(first.cMintSize + second.cMintSize), CombinedHeap(first, second)));
    // Set sized cTile for all rows of both tables, and the heap was sized just above.
    if (!Combine(first, second, t.cTile, t.cMint)) return MiniFrad();
    t.ColFormat = first.ColFormat;
    t.DateSpecs = first.DateSpecs;
    return t;
}

// Lays out the combined table's metadata, reserves its blocks as records of container through
// LinkToDatapack, then lets Combine write cells and texts straight into those records.
bool MiniFrad::CombineToDatapack(Datapack& container, const MiniFrad& first, const MiniFrad& second,
                                 const std::string& name)
{
    // Every check runs before anything is written, so a mismatch leaves the container as it was.
    if (!Compatible(first, second) || container.view) return false;
    MiniFrad t;
    t.NbCols = first.NbCols;
    t.NbRows = first.NbRows + second.NbRows;
    t.ColNames = first.ColNames;
    t.ColTypes = first.ColTypes;
    t.ColSizes = CombineColSizes(first, second);
    t.ColFormat = first.ColFormat;
    // Equal layouts make the two tiles add up to the combined rows times RowStride; the check
    // below holds the block to that.
    t.cTileSize = first.cTileSize + second.cTileSize;
    t.cMintSize = (int64_t)std::max<uint64_t>((uint64_t)(first.cMintSize + second.cMintSize),
                                              CombinedHeap(first, second));
    t.SyncMetadata();
    if (!t.LinkToDatapack(container, name)) return false;
    // Combine writes every row's cells, so the reserved tile must hold the whole layout.
    if (t.cTileSize < t.NbRows * t.RowStride) return false;
    return Combine(first, second, t.cTile, t.cMint);
}
