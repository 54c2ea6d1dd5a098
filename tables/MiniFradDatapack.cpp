// Tables stored as records of a Datapack: loading (linked or copied) and the writers.
#include "tables/MiniFrad.h"

#include "tables/CellBytes.h"

#include <algorithm>
#include <climits>
#include <cstring>

using MF::ReadAt;

namespace
{
// Column offsets are int32: a table wider than this cannot be laid out.
constexpr int64_t MaxColumns = INT32_MAX / MiniFrad::TextCellWidth;

// Prefers a stream vector of full formats. Failing that it reads a list of format codes into
// formats that carry only a code. With neither record, formats is left as it was.
void ReadFormats(Datapack& container, std::vector<ColumnFormat>& formats)
{
    std::vector<Datapack> streams;
    if (container.GetStreamVector("ColFormat", streams))
    {
        formats.resize(streams.size());
        for (size_t i = 0; i < streams.size(); ++i) formats[i].ReadFrom(streams[i]);
        return;
    }
    // Older tables kept a plain list of format codes.
    std::vector<std::string> codes;
    if (container.GetStringVector("ColFormat", codes))
    {
        formats.clear();
        formats.resize(codes.size());
        for (size_t i = 0; i < codes.size(); ++i) formats[i].Code = std::move(codes[i]);
    }
}

}  // namespace

// Reads a table from container. With link set, or with a container held as an image, the table
// points into the container's blocks; otherwise it copies them into its own buffers. A null
// container clears a loaded table and returns false. Any inconsistency or failed validation clears
// the table and returns false.
bool MiniFrad::Load(Datapack* container, bool link)
{
    if (!container)
    {
        if (Loaded) Clear();
        return false;
    }
    Clear();
    container->GetString("Name", Name);
    container->GetInt64("NbCols", NbCols);
    container->GetInt64("NbRows", NbRows);
    container->GetStringVector("ColNames", ColNames);
    ReadFormats(*container, ColFormat);
    container->GetInt32Vector("ColTypes", ColTypes);
    container->GetInt32Vector("ColSizes", ColSizes);

    uint64_t tileSize = 0, mintSize = 0;
    char* tile = container->GetBufferPtr("cTile", tileSize);
    char* mint = container->GetBufferPtr("cMint", mintSize);
    bool inImage = container->storageMode == ImageInBuffer || container->storageMode == ImageInFile;
    if (link || inImage)
    {
        // A linked table is read-only and keeps no container, so SyncDatapack leaves it alone. An
        // image read without link stays writable and remembers its container for SyncDatapack.
        ReadOnly = link;
        StorageKind = LinkedToDatapack;
        LinkedDatapack = link ? nullptr : container;
        cTile = (uint8_t*)tile;
        cMint = (uint8_t*)mint;
        // A missing block counts as size 0 whatever size the lookup reported.
        cTileSize = tile ? (int64_t)tileSize : 0;
        cMintSize = mint ? (int64_t)mintSize : 0;
    }
    else
    {
        ReadOnly = false;
        StorageKind = OwnBuffers;
        ResizeCTile(tile ? tileSize : 0);
        ResizeCMint(mint ? mintSize : 0);
        if (tile && cTile) MemCpy(cTile, (const uint8_t*)tile, tileSize);
        if (mint && cMint) MemCpy(cMint, (const uint8_t*)mint, mintSize);
    }

    // Stored data is outside input: refuse counts that disagree or kinds that index nothing,
    // whatever the row count, since every reader indexes these lists by column.
    bool consistent = NbCols >= 0 && NbRows >= 0 && NbCols <= MaxColumns &&
                      ColTypes.size() == (uint64_t)NbCols && ColNames.size() == (uint64_t)NbCols;
    // Every column type must be a known kind before any reader indexes the kind tables with it.
    for (int64_t c = 0; consistent && c < NbCols; ++c) consistent = IsValidColumnKind(ColTypes[c]);
    if (!consistent)
    {
        Clear();
        return false;
    }
    // The layout fields are refreshed from the loaded types before validation checks the blocks
    // against them.
    SyncMetadata();
    if (!Validate(true))
    {
        Clear();
        return false;
    }
    Loaded = true;
    return true;
}

// Always links, so the table reads the container's memory and cannot be edited.
bool MiniFrad::FromDatapack(Datapack& container) { return Load(&container, true); }

namespace
{
// The row count is passed apart from the table so a view can record only its own rows. Formats are
// written as a stream vector, which is the form ReadFormats tries first.
void WriteMetadata(const MiniFrad& t, Datapack& dp, int64_t rows)
{
    dp.AddInt64("NbCols", t.NbCols);
    dp.AddInt64("NbRows", rows);
    dp.AddStringVector("ColNames", t.ColNames);
    dp.AddInt32Vector("ColTypes", t.ColTypes);
    dp.AddInt32Vector("ColSizes", t.ColSizes);
    std::vector<Datapack> formats;
    formats.reserve(t.ColFormat.size());
    for (const ColumnFormat& f : t.ColFormat) formats.push_back(f.ToDatapack());
    dp.AddStreamVector("ColFormat", formats);
}
}  // namespace

// An empty name falls back to the table's own. A null block is written as an empty buffer. Only a
// view container is refused.
bool MiniFrad::AddToDatapack(Datapack& container, const std::string& name) const
{
    if (container.view) return false;
    container.AddString("Name", name.empty() ? Name : name);
    WriteMetadata(*this, container, NbRows);
    container.AddBuffer("cTile", cTile, cTile ? (uint64_t)cTileSize : 0);
    container.AddBuffer("cMint", cMint, cMint ? (uint64_t)cMintSize : 0);
    return true;
}

// Gives each record's type and payload size so a file can be reserved in one go. String and stream
// vectors take 16 bytes plus 8 per item plus the items; int32 vectors take 8 plus 4 per value.
// Example: ColNames {"a","bc"} needs 16+16+3=35.
std::vector<std::tuple<std::string, DatapackDataType, uint64_t>> MiniFrad::PreAllocateInfo(
    const std::string& name) const
{
    uint64_t names = 16 + 8 * ColNames.size();
    for (const std::string& s : ColNames) names += s.size();
    uint64_t formats = 16 + 8 * ColFormat.size();
    for (const ColumnFormat& f : ColFormat) formats += f.ImageSize();
    return {
        {"Name", dt_string, (name.empty() ? Name : name).size()},
        {"NbCols", dt_int64, 0},
        {"NbRows", dt_int64, 0},
        {"ColNames", dt_string_vector, names},
        {"ColTypes", dt_int32_vector, 8 + 4 * ColTypes.size()},
        {"ColSizes", dt_int32_vector, 8 + 4 * ColSizes.size()},
        {"ColFormat", dt_stream_vector, formats},
        {"cTile", dt_buffer, cTile ? (uint64_t)cTileSize : 0},
        {"cMint", dt_buffer, cMint ? (uint64_t)cMintSize : 0},
    };
}

// Builds the records and drops the flag that tells whether a file holds them.
Datapack MiniFrad::ToDatapack(const std::string& name, const std::string& path) const
{
    bool written = false;
    return ToDatapack(name, path, written);
}

// With no path the records are built in memory and written is AddToDatapack's result. With a path,
// written is true only when the file was reserved, every record lives in the file image and the
// flush succeeds.
Datapack MiniFrad::ToDatapack(const std::string& name, const std::string& path, bool& written) const
{
    Datapack dp(false);
    if (path.empty())
    {
        written = AddToDatapack(dp, name);
        return dp;
    }
    // When the file cannot be laid out the records are still built in memory, but the caller
    // learns that the file does not hold the table. Empty values get a byte of room too: the
    // whole file is then reserved at once, and their adds only shrink it, which needs no space.
    std::vector<DatapackAllocEntry> entries = PreAllocateInfo(name);
    for (DatapackAllocEntry& e : entries)
        if (std::get<2>(e) == 0 && std::get<1>(e) != dt_int64) std::get<2>(e) = 1;
    bool ok = dp.PreAllocate(entries, path);
    AddToDatapack(dp, name);
    ok = ok && dp.storageMode == ImageInFile;
    // A record owning its own memory is not in the file, so its bytes would be missing from it.
    for (const DatapackBuffer& r : dp.records) ok = ok && !r.owns;
    written = ok && dp.fileEngine.FlushView();
    return dp;
}

// Rewrites the metadata records with the current row count. It acts only for a writable table
// linked to a container, which Load sets up for an image read without link.
void MiniFrad::SyncDatapack()
{
    if (ReadOnly || StorageKind != LinkedToDatapack || !LinkedDatapack) return;
    WriteMetadata(*this, *LinkedDatapack, NbRows);
    // Rewriting records of an image can move the block records too.
    RefetchLinkedBlocks();
}

// Points this table at freshly reserved "cTile" and "cMint" records of container, sized like its
// current blocks. The table's earlier bytes are not copied in, so callers fill the blocks
// afterward.
bool MiniFrad::LinkToDatapack(Datapack& container, const std::string& name)
{
    SyncMetadata();
    if (!Validate(false) || container.view) return false;
    container.AddString("Name", name.empty() ? Name : name);
    WriteMetadata(*this, container, NbRows);
    container.AddBuffer("cTile", (uint64_t)std::max<int64_t>(cTileSize, 0));
    container.AddBuffer("cMint", (uint64_t)std::max<int64_t>(cMintSize, 0));
    // Reserving "cMint" may have moved an image-backed container: take both blocks afresh.
    uint64_t n = 0;
    cTile = (uint8_t*)container.GetBufferPtr("cTile", n);
    cTileSize = cTile ? (int64_t)n : 0;
    cMint = (uint8_t*)container.GetBufferPtr("cMint", n);
    cMintSize = cMint ? (int64_t)n : 0;
    // Only an image container's records can be written through, so any other container leaves the
    // table read-only.
    ReadOnly = !(container.storageMode == ImageInBuffer || container.storageMode == ImageInFile);
    Loaded = true;
    StorageKind = LinkedToDatapack;
    return true;
}

// Writes rows from min(a,b) up to max(a,b), end excluded, clamped to the table, as a table record
// with its own packed heap. Example: a=5, b=2 and 4 rows give start 2, end 4 and 2 rows. ViewStart
// and NbRowsTotal record where the rows came from.
void MiniFrad::AddViewToDatapack(int64_t a, int64_t b, Datapack& container, const std::string& name) const
{
    if (container.view || !Validate(false)) return;
    int64_t start = std::clamp<int64_t>(std::min(a, b), 0, NbRows);
    int64_t end = std::clamp<int64_t>(std::max(a, b), start, NbRows);
    int64_t rows = end - start;

    container.AddString("Name", name.empty() ? Name : name);
    WriteMetadata(*this, container, rows);
    container.AddInt64("ViewStart", start);
    container.AddInt64("NbRowsTotal", NbRows);
    // No rows, or no tile, gives empty blocks after the metadata.
    if (rows == 0 || !cTile)
    {
        container.AddBuffer("cTile", (uint64_t)0);
        container.AddBuffer("cMint", (uint64_t)0);
        return;
    }

    uint8_t* dst = (uint8_t*)container.AddBuffer("cTile", (uint64_t)(rows * RowStride));
    if (!dst) return;
    struct Run
    {
        int64_t col;
        uint64_t srcStart, srcEnd, newStart;
    };
    std::vector<Run> runs;
    uint64_t heap = 0;
    for (int64_t c = 0; c < NbCols; ++c)
    {
        // Cells are laid out column by column, so each column's block starts at rows times its
        // offset.
        uint8_t* block = dst + rows * ColOffsets[c];
        if (StorageOf(c) != cs_Text)
        {
            const uint8_t* src = GetCTilePtr(start, c, 0);
            if (src) MemCpy(block, src, (uint64_t)(rows * ColStride[c]));
            continue;
        }
        // Offsets are copied as they are and moved to the new heap below, once the heap is
        // reserved.
        MemCpy(block, GetCTilePtr(start, c, 0), (uint64_t)rows * 8);
        MemCpy(block + rows * 8, GetCTilePtr(start, c, 1), (uint64_t)rows * 2);
        // A damaged run (offsets outside the heap) is not copied; its cells stay unreadable.
        std::pair<uint64_t, uint64_t> r = GetCMintRange((uint64_t)c, start, end - 1);
        runs.push_back({c, r.first, r.second, heap});
        heap += r.second - r.first;
    }
    if (runs.empty())
    {
        container.AddBuffer("cMint", (uint64_t)0);
        return;
    }
    // Adding the heap record can move the tile record, so the tile pointer is fetched again before
    // the offsets are rewritten.
    uint8_t* heapDst = (uint8_t*)container.AddBuffer("cMint", heap);
    uint64_t n = 0;
    dst = (uint8_t*)container.GetBufferPtr("cTile", n);
    if (!dst || (heap > 0 && !heapDst)) return;
    for (const Run& r : runs)
    {
        if (r.srcEnd > r.srcStart) MemCpy(heapDst + r.newStart, cMint + r.srcStart, r.srcEnd - r.srcStart);
        uint8_t* offsets = dst + rows * ColOffsets[r.col];
        for (int64_t i = 0; i < rows; ++i)
        {
            // Example: a run at 200..230 moved to 0 turns offset 210 into 10.
            uint64_t o =
                ReadAt<uint64_t>(offsets + 8 * i) - r.srcStart + r.newStart;  // wraps like the stored value
            memcpy(offsets + 8 * i, &o, 8);
        }
    }
}

// The view is built in a fresh in-memory container.
Datapack MiniFrad::GetViewDatapack(int64_t a, int64_t b, const std::string& name) const
{
    Datapack dp(false);
    AddViewToDatapack(a, b, dp, name);
    return dp;
}
