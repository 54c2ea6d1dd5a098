#include "foundation/ch_Zip.h"

#include "foundation/ch_FileSystem.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

namespace fs = std::filesystem;

struct ZipDiscard
{
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

static bool AddFileEntry(zip_t* za, const fs::path& file, const std::string& name)
{
    // libzip reads the file only when the archive is written; an unreadable file found then
    // would sink the whole archive, so it is refused here, entry by entry.
    FILE* probe = fopen(file.c_str(), "rb");
    if (!probe) return false;
    fclose(probe);

    zip_source_t* src = zip_source_file(za, file.c_str(), 0, 0);
    if (!src) return false;
    zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_GUESS);
    if (index < 0)
    {
        zip_source_free(src);
        return false;
    }
    return zip_set_file_compression(za, (zip_uint64_t)index, ZIP_CM_DEFLATE, 6) == 0;
}

// libzip writes nothing for an archive without entries; an empty directory still gets a valid,
// empty archive: the end-of-central-directory record alone.
static bool WriteEmptyArchive(const fs::path& archive)
{
    static const unsigned char eocd[22] = {0x50, 0x4b, 0x05, 0x06};
    FILE* f = fopen(archive.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(eocd, 1, sizeof(eocd), f) == sizeof(eocd);
    return fclose(f) == 0 && ok;
}

bool FSZipDirectory(const fs::path& source, const fs::path& archive, const std::function<void()>& onEntry)
{
    if (!fs::is_directory(source)) return true;
    int err = 0;
    ZipHandle za(zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err));
    if (!za) return false;
    try
    {
        fs::path src = source.lexically_normal();
        if (!src.has_filename() && src.has_relative_path()) src = src.parent_path();
        for (auto it = fs::recursive_directory_iterator(src); it != fs::recursive_directory_iterator(); ++it)
        {
            const fs::path& p = it->path();
            std::string name = p.lexically_relative(src).generic_string();
            fs::file_status st = it->status();
            if (fs::is_directory(st))
            {
                if (zip_dir_add(za.get(), name.c_str(), ZIP_FL_ENC_GUESS) < 0)
                {
                    printf("Zip Error: Unable to add directory: %s\n", p.c_str());
                    continue;
                }
            }
            else if (fs::is_regular_file(st))
            {
                if (!AddFileEntry(za.get(), p, name))
                {
                    printf("Zip Error: Unable to add file: %s\n", p.c_str());
                    continue;
                }
            }
            if (onEntry) onEntry();
        }
    }
    catch (const fs::filesystem_error& e)
    {
        printf("FileSystem Error: %s\n", e.what());
        return false;
    }
    if (zip_get_num_entries(za.get(), 0) == 0) return WriteEmptyArchive(archive);
    if (zip_close(za.get()) != 0) return false;
    za.release();  // zip_close freed it
    return true;
}

// An entry name must stay below the output directory both as stored and with '\' read as a
// separator (as archives from other systems mean it).
static bool NameStaysInside(const std::string& name)
{
    auto inside = [](const fs::path& p)
    {
        if (p.has_root_name() || p.has_root_directory()) return false;
        int depth = 0;
        for (const fs::path& c : p)
        {
            if (c == "..")
            {
                if (--depth < 0) return false;
            }
            else if (!c.empty() && c != ".")
                depth++;
        }
        return true;
    };
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return inside(name) && inside(slashed);
}

static bool ExtractEntry(zip_t* za, zip_uint64_t index, const fs::path& target)
{
    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf) return false;
    FILE* out = fopen(target.c_str(), "wb");
    if (!out)
    {
        zip_fclose(zf);
        return false;
    }
    std::vector<char> buf(1 << 16);
    bool ok = true;
    for (;;)
    {
        // libzip checks the CRC when the last byte has been read; a mismatch is an error here.
        zip_int64_t n = zip_fread(zf, buf.data(), buf.size());
        if (n < 0)
        {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (fwrite(buf.data(), 1, (size_t)n, out) != (size_t)n)
        {
            ok = false;
            break;
        }
    }
    if (zip_fclose(zf) != 0) ok = false;
    if (fclose(out) != 0) ok = false;
    if (!ok)
    {
        // A half-written or corrupt file must not pass for the archive's contents.
        std::error_code ec;
        fs::remove(target, ec);
    }
    return ok;
}

static fs::path ChooseOutputDirectory(const fs::path& archive)
{
    fs::path dir = archive.parent_path();
    fs::path name = archive.stem();
    fs::path first = dir / name;
    if (!fs::exists(fs::symlink_status(first))) return first;
    return FSNumberedFreeName(dir, name.stem().string(), name.extension().string());
}

// A path as a set key: "d", "d/" and "d/./" name one directory.
static fs::path DirKey(const fs::path& p)
{
    fs::path n = p.lexically_normal();
    return n.has_filename() ? n : n.parent_path();
}

// Many archives list no directory entries: the folders above an entry are made here, one level
// at a time below outDir and only through real directories (never a link), and remembered so that
// a later entry for one of them is no clash. False when something else stands in the way.
static bool MakeParents(const fs::path& outDir, const fs::path& name, std::set<fs::path>& made)
{
    fs::path at = outDir;
    for (const fs::path& c : DirKey(name).parent_path())
    {
        at /= c;
        fs::file_status st = fs::symlink_status(at);
        if (fs::is_directory(st)) continue;
        if (fs::exists(st) || !fs::create_directory(at)) return false;
        made.insert(DirKey(at));
    }
    return true;
}

static bool UnzipInto(const fs::path& archive, const fs::path& outDir, float& progress)
{
    int err = 0;
    ZipHandle za(zip_open(archive.c_str(), ZIP_RDONLY, &err));
    if (!za) return false;
    std::set<fs::path> made;
    zip_int64_t n = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < n; i++)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        // Names as stored: file names here are bytes, not text to be re-encoded.
        if (zip_stat_index(za.get(), (zip_uint64_t)i, ZIP_FL_ENC_RAW, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME))
        {
            puts("Unzip Error: Could not get info about file archive.");
            return false;
        }
        std::string name = st.name;
        bool inside = NameStaysInside(name);
        // Backslashes written as separators become sub-paths; the output directory's own
        // name is left as it is.
        std::replace(name.begin(), name.end(), '\\', '/');
        bool isDir = !name.empty() && name.back() == '/';
        fs::path target = outDir / name;
        // Made as written would need every folder a ".." climbs out of.
        fs::path place = outDir / fs::path(name).lexically_normal();
        inside = inside && MakeParents(outDir, name, made);
        if (isDir)
        {
            // A folder made for an earlier entry may still get its own entry, once.
            bool ok = inside && (fs::create_directory(place) || made.erase(DirKey(place)) > 0);
            if (!ok)
            {
                printf("Unzip Error: Could not make directory: %s\n", target.c_str());
                return false;
            }
        }
        else if (!inside || !ExtractEntry(za.get(), (zip_uint64_t)i, place))
        {
            printf("Unzip Error: Could not extract to file: %s\n", target.c_str());
            return false;
        }
        progress = (float)(i + 1) / (float)n;
    }
    return true;
}

bool FSUnzipDirectory(const fs::path& archive, float& progress, std::string& outDir)
{
    try
    {
        if (!fs::is_regular_file(archive)) return true;
        fs::path dir = ChooseOutputDirectory(archive);
        outDir = dir.string();
        if (!fs::create_directory(dir))
        {
            printf("Unzip Error: Could not make directory: %s\n", dir.c_str());
            return false;
        }
        return UnzipInto(archive, dir, progress);
    }
    catch (const fs::filesystem_error& e)
    {
        printf("FileSystem Error: %s\n", e.what());
        return false;
    }
}
