// Tables whose two blocks live in files of their own: <Directory>/<Name>.cTile and .cMint.
#include "tables/MiniFrad.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// Appends the extension to the name and joins it under the directory: dir "d" and name "t" give
// "d/t.cTile".
std::string TilePath(const std::string& dir, const std::string& name)
{
    return (fs::path(dir) / (name + ".cTile")).string();
}
std::string MintPath(const std::string& dir, const std::string& name)
{
    return (fs::path(dir) / (name + ".cMint")).string();
}

// Uses symlink_status, so a dangling symlink counts as present. The error_code overload reports a
// failed query as absent rather than throwing.
bool Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}
}  // namespace

// Reads the size from whichever engine the file uses, memory map or plain file.
uint64_t MiniFrad::EngineSize(const AppCore::FileEngine& f)
{
    return f.useMemoryMap ? f.mmFile.fileSize : f.basicFile.fileSize;
}

// Rejects ".", "..", any '/' and embedded NULs, so the name always joins as a single component
// inside the directory.
bool MiniFrad::IsValidFileName(const std::string& name)
{
    return name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Any loaded table is cleared first. The block pointers and sizes then point at the object's own
// TileBuffer and MintBuffer. This overload always returns true.
bool MiniFrad::New(const std::string& name)
{
    if (Loaded) Clear();
    Name = name;
    Loaded = true;
    StorageKind = OwnBuffers;
    cTile = (uint8_t*)TileBuffer.data;
    cMint = (uint8_t*)MintBuffer.data;
    cTileSize = (int64_t)TileBuffer.size;
    cMintSize = (int64_t)MintBuffer.size;
    return true;
}

// With an empty directory this is just the in-memory New. Otherwise the table is first set up on
// its own buffers with Name and Directory recorded, so every later false return leaves a usable
// buffer-backed table. It switches to files only after the directory exists, the name passes
// IsValidFileName, any existing pair may be replaced, and both files are created.
bool MiniFrad::New(const std::string& name, const std::string& directory, bool replace)
{
    if (directory.empty()) return New(name);
    New(name);
    Directory = directory;

    std::error_code ec;
    // A failed status query reports the directory as missing.
    bool dirExists = fs::exists(fs::status(directory, ec));
    if (!dirExists || !IsValidFileName(name)) return false;
    std::string tilePath = TilePath(directory, name), mintPath = MintPath(directory, name);
    // Another table's files are never truncated unless the caller asked for that.
    if (!replace && (Exists(tilePath) || Exists(mintPath))) return false;

    TileFile.SetEngine(true);
    MintFile.SetEngine(true);
    if (!TileFile.NewFile(tilePath, 1)) return false;
    if (!MintFile.NewFile(mintPath, 1))
    {
        // If the second file cannot be created, the first is closed so the table never holds half
        // a pair.
        TileFile.ClearAll();
        return false;
    }
    // Pointers and sizes are taken from the newly created files only once both exist.
    StorageKind = TileFiles;
    cTile = (uint8_t*)TileFile.data;
    cMint = (uint8_t*)MintFile.data;
    cTileSize = (int64_t)EngineSize(TileFile);
    cMintSize = (int64_t)EngineSize(MintFile);
    return true;
}

// A buffer-backed table only takes the new Name and Directory, with no name check. A file-backed
// one moves both files on disk and reopens them.
bool MiniFrad::Rename(const std::string& name, const std::string& directory)
{
    if (StorageKind == OwnBuffers)
    {
        Name = name;
        Directory = directory;
        return true;
    }
    if (StorageKind != TileFiles || !IsValidFileName(name)) return false;

    std::string oldTile = TileFile.useMemoryMap ? TileFile.mmFile.path : TileFile.basicFile.path;
    std::string oldMint = MintFile.useMemoryMap ? MintFile.mmFile.path : MintFile.basicFile.path;
    std::string newTile = TilePath(directory, name), newMint = MintPath(directory, name);
    std::error_code ec;
    // fs::equivalent reports false on error, so a pair it cannot resolve counts as a different
    // file and blocks the rename.
    auto same = [&](const std::string& a, const std::string& b) { return fs::equivalent(a, b, ec); };
    // Renaming onto another table's files would destroy them.
    if ((Exists(newTile) && !same(oldTile, newTile)) || (Exists(newMint) && !same(oldMint, newMint)))
        return false;

    // Both files are closed before moving, so cTile and cMint are reassigned below whatever
    // happens.
    TileFile.ClearAll();
    MintFile.ClearAll();
    bool moved = false;
    // The tile file moves first. If the mint file then fails to move, the tile is moved back.
    fs::rename(oldTile, newTile, ec);
    if (!ec)
    {
        fs::rename(oldMint, newMint, ec);
        if (!ec)
        {
            moved = true;
        }
        else
        {
            std::error_code back;
            fs::rename(newTile, oldTile, back);  // keep the pair together
        }
    }
    if (moved)
    {
        Name = name;
        Directory = directory;
    }
    // Open the pair where it now is; never keep pointers into closed files.
    const std::string& tilePath = moved ? newTile : oldTile;
    const std::string& mintPath = moved ? newMint : oldMint;
    const char* access = ReadOnly ? "r" : "w";
    // The mint file is opened only if the tile file opened. A failed move still reopens the old
    // pair but returns false.
    bool open = TileFile.OpenFile(tilePath, access, false) && MintFile.OpenFile(mintPath, access, false);
    cTile = open ? (uint8_t*)TileFile.data : nullptr;
    cMint = open ? (uint8_t*)MintFile.data : nullptr;
    cTileSize = open ? (int64_t)EngineSize(TileFile) : 0;
    cMintSize = open ? (int64_t)EngineSize(MintFile) : 0;
    return moved && open;
}

MiniFrad MiniFrad::GenerateCopy(const std::string& name, const std::string& directory) const
{
    bool copied = false;
    return GenerateCopy(name, directory, copied);
}

// The copy starts from New(name, directory) and takes the layout, row count and DateSpecs. Each
// block is resized to the source's byte count, which is 0 where the source pointer is null. copied
// ends true only if New, both resizes and both final sizes succeeded. For example, a 100-byte tile
// copied into a block left at 64 bytes copies 64 bytes and sets copied false. The table is
// returned either way.
MiniFrad MiniFrad::GenerateCopy(const std::string& name, const std::string& directory, bool& copied) const
{
    MiniFrad t;
    copied = t.New(name, directory);
    t.CopyColumnLayout(*this);
    t.NbRows = NbRows;
    t.DateSpecs = DateSpecs;
    uint64_t tile = cTile ? (uint64_t)cTileSize : 0, mint = cMint ? (uint64_t)cMintSize : 0;
    copied = t.ResizeCTile(tile) && copied;
    copied = t.ResizeCMint(mint) && copied;
    // A block that could not grow is filled only as far as it reaches.
    MemCpy(t.cTile, cTile, std::min<uint64_t>(tile, (uint64_t)t.cTileSize));
    MemCpy(t.cMint, cMint, std::min<uint64_t>(mint, (uint64_t)t.cMintSize));
    copied = copied && (uint64_t)t.cTileSize >= tile && (uint64_t)t.cMintSize >= mint;
    return t;
}
