/*
 * Moves, copies and removes files and directory trees with std::filesystem, and runs per-file
 * callbacks over the regular files of one directory. Public functions check the path type first,
 * then work inside a catch of filesystem_error that prints through ReportError and returns false.
 * Replacements are first written under a TempSibling name in the target's directory and then
 * renamed into place, so an old target goes only once its successor is complete. The bulk helpers
 * all go through ForEachRegularFile, which takes a snapshot of the listing before any callback
 * runs.
 */
#include "foundation/ch_FileSystem.h"

#include "foundation/StringLib.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <system_error>

namespace fs = std::filesystem;

// Prints to stdout only; each caller turns the caught error into false or an empty result.
static void ReportError(const fs::filesystem_error& e) { printf("FileSystem Error: %s\n", e.what()); }

// "a/b/" and "a/b" name the same directory; relative paths and prefix tests want the latter.
static fs::path WithoutTrailingSeparator(const fs::path& p)
{
    // lexically_normal keeps a trailing separator as an empty last element, e.g. "a/./b/" becomes
    // "a/b/", and parent_path then gives "a/b"; a bare "/" has no relative path and is kept.
    fs::path n = p.lexically_normal();
    if (!n.has_filename() && n.has_relative_path()) n = n.parent_path();
    return n;
}

// Does not follow links, so a dangling symlink counts as taken and a free name never falls on an
// existing link.
static bool ExistsNoFollow(const fs::path& p) { return fs::exists(fs::symlink_status(p)); }

// An unused name beside `p`, so that a replacement can be built completely before it takes
// p's place with one rename (same directory, so same file system).
static fs::path TempSibling(const fs::path& p)
{
    // Shared by all calls and threads; with the process id it makes each candidate differ from the
    // last, and the loop skips names already present.
    static std::atomic<unsigned> counter{0};
    fs::path dir = WithoutTrailingSeparator(p).parent_path();
    for (;;)
    {
        std::string name = ".fs-tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        fs::path candidate = dir / name;
        if (!ExistsNoFollow(candidate)) return candidate;
    }
}

// Replaces an existing target by a copy of source. The old target stays until the copy is
// complete; only an empty directory in the way is removed, as late as possible.
static void CopyOverExisting(const fs::path& source, const fs::path& target)
{
    fs::path tmp = TempSibling(target);
    try
    {
        fs::copy_file(source, tmp);
        // fs::remove throws on a non-empty directory; the catch then deletes the finished copy and
        // rethrows, leaving target as it was.
        if (fs::is_directory(fs::symlink_status(target))) fs::remove(target);
        // rename replaces an existing file or link at target in one step; a link is replaced
        // itself, not the file it points to.
        fs::rename(tmp, target);
    }
    catch (...)
    {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw;
    }
}

// Example: dir "out", stem "img", ext ".png" tries out/img_1.png, out/img_2.png, ... and returns
// the first that ExistsNoFollow reports free.
fs::path FSNumberedFreeName(const fs::path& dir, const std::string& stem, const std::string& ext)
{
    for (uint64_t n = 1;; n++)
    {
        fs::path candidate = dir / (stem + "_" + std::to_string(n) + ext);
        if (!ExistsNoFollow(candidate)) return candidate;
    }
}

bool FSPathIsWithin(const fs::path& inner, const fs::path& outer)
{
    // absolute and weakly_canonical resolve the existing part through links and drop "." and "..";
    // the trailing separator is removed so no empty last element remains.
    fs::path a = WithoutTrailingSeparator(fs::weakly_canonical(fs::absolute(inner)));
    fs::path b = WithoutTrailingSeparator(fs::weakly_canonical(fs::absolute(outer)));
    auto ai = a.begin();
    // Each element of outer must equal inner's element at the same position: inner "/a/b/c" with
    // outer "/a/b" gives true, outer "/a/bc" gives false since "bc" differs from "b" as a whole.
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai)
        if (ai == a.end() || *ai != *bi) return false;
    return true;
}

bool FSMoveFile(const fs::path& source, const fs::path& target)
{
    if (!fs::is_regular_file(source)) return false;
    try
    {
        // rename replaces an existing file at target; across file systems it fails, the error is
        // reported and false returned.
        fs::rename(source, target);
        return true;
    }
    catch (const fs::filesystem_error& e)
    {
        ReportError(e);
        return false;
    }
}

bool FSCopyFile(const fs::path& source, fs::path& target, FSCopyTypes type)
{
    if (!fs::is_regular_file(source)) return false;
    try
    {
        if (!fs::exists(target))
        {
            fs::path parent = target.parent_path();
            // Parents are created only for a new target; an existing one already has its
            // directory.
            if (!parent.empty() && !fs::exists(parent)) fs::create_directories(parent);
            fs::copy_file(source, target);
            return true;
        }
        switch (type)
        {
            case FSCopyOverwrite:
                // Catches source and target naming one file, through a link or two spellings,
                // which copying onto itself would destroy.
                if (fs::equivalent(source, target)) return false;
                CopyOverExisting(source, target);
                return true;
            case FSCopyNewName:
                // The caller's target is rewritten to the name actually used, e.g. "a.txt" becomes
                // "a_1.txt" when that is free.
                target = FSNumberedFreeName(target.parent_path(), target.stem().string(),
                                            target.extension().string());
                fs::copy_file(source, target);
                return true;
            // FSCopyRefuse and any value outside the enum leave the existing target untouched.
            default:
                return false;
        }
    }
    catch (const fs::filesystem_error& e)
    {
        ReportError(e);
        return false;
    }
}

bool FSCopyDirectory(const fs::path& source, const fs::path& target)
{
    if (!fs::is_directory(source)) return false;
    try
    {
        // Copying a tree into itself would walk its own output.
        if (FSPathIsWithin(target, source)) return false;
        // With the separator dropped, entry "src/x/y.txt" under source "src/" maps to
        // target/"x/y.txt".
        fs::path src = WithoutTrailingSeparator(source);
        if (!fs::exists(target)) fs::create_directories(target);
        // A directory is yielded before its contents, so each file's parent in target already
        // exists when the file is reached.
        for (auto it = fs::recursive_directory_iterator(src); it != fs::recursive_directory_iterator(); ++it)
        {
            fs::path t = target / it->path().lexically_relative(src);
            // status() follows links; sockets, dangling links and other non-directory, non-regular
            // entries are skipped.
            fs::file_status st = it->status();
            if (fs::is_directory(st))
            {
                if (!fs::exists(t)) fs::create_directories(t);
            }
            else if (fs::is_regular_file(st))
            {
                if (ExistsNoFollow(t))
                    CopyOverExisting(it->path(), t);
                else
                    fs::copy_file(it->path(), t);
            }
        }
        return true;
    }
    catch (const fs::filesystem_error& e)
    {
        ReportError(e);
        return false;
    }
}

bool FSRemoveDirectory(const fs::path& path)
{
    // An absent path counts as removed; remove_all takes a single file as well as a tree.
    if (!fs::exists(path)) return true;
    try
    {
        fs::remove_all(path);
        return true;
    }
    catch (const fs::filesystem_error& e)
    {
        ReportError(e);
        return false;
    }
}

// Puts source at target (which must be free). Across file systems the tree is copied whole,
// links kept as links, before anything of the source is removed; a failed copy is undone.
// Returns true when the source still has to be removed.
static bool PlaceTree(const fs::path& source, const fs::path& target)
{
    std::error_code ec;
    // The error_code form lets the cross-device case fall through to a copy instead of throwing.
    fs::rename(source, target, ec);
    if (!ec) return false;
    if (ec != std::errc::cross_device_link) throw fs::filesystem_error("rename", source, target, ec);
    try
    {
        // copy_symlinks copies each link as a link, not what it points to.
        fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    catch (...)
    {
        std::error_code ignored;
        // Frees target again so the caller can put back what stood there.
        fs::remove_all(target, ignored);
        throw;
    }
    return true;
}

bool FSMoveDirectory(const fs::path& source, const fs::path& target)
{
    if (!fs::is_directory(source)) return false;
    try
    {
        // Refuses moving a tree into itself or onto one of its own ancestors.
        if (FSPathIsWithin(target, source) || FSPathIsWithin(source, target)) return false;
        // An existing target is only set aside until the source stands in its place.
        fs::path aside;
        if (ExistsNoFollow(target))
        {
            // Renamed rather than removed, so it can be restored if placing the source fails.
            aside = TempSibling(target);
            fs::rename(target, aside);
        }
        bool copied = false;
        try
        {
            copied = PlaceTree(source, target);
        }
        catch (...)
        {
            std::error_code ec;
            if (!aside.empty()) fs::rename(aside, target, ec);
            throw;
        }
        // The old target is deleted only with the source in place, and the source only after a
        // cross-device copy.
        if (!aside.empty()) fs::remove_all(aside);
        if (copied) fs::remove_all(source);
        return true;
    }
    catch (const fs::filesystem_error& e)
    {
        ReportError(e);
        return false;
    }
}

// The regular files directly in dir, as they stand now: later renames and copies in the same
// directory must not be visited again.
static std::vector<fs::path> RegularFilesIn(const fs::path& dir)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    return files;
}

// Visits each of those files; false when dir is no directory or a filesystem call failed (reported).
static bool ForEachRegularFile(const fs::path& dir, const std::function<void(const fs::path&)>& visit)
{
    if (!fs::is_directory(dir)) return false;
    try
    {
        // A filesystem_error from one visit stops the rest; files visited before it stay changed.
        for (const fs::path& f : RegularFilesIn(dir)) visit(f);
        return true;
    }
    catch (const fs::filesystem_error& e)
    {
        ReportError(e);
        return false;
    }
}

bool FSRemoveFilesStartingWith(const fs::path& dir, const std::string& prefix)
{
    return ForEachRegularFile(dir,
                              [&](const fs::path& f)
                              {
                                  // Tests the stem: prefix "log" takes "log_1.txt" and
                                  // "logger.cfg".
                                  if (SLib::STR_StartsWith(f.stem().string(), prefix)) fs::remove(f);
                              });
}

bool FSRemoveFilesByFunc(const fs::path& dir, const FSPredicate& pred)
{
    return ForEachRegularFile(dir,
                              [&](const fs::path& f)
                              {
                                  // A true result from pred removes the file; false keeps it.
                                  if (!pred(f.stem().string(), f.extension().string())) return;
                                  fs::remove(f);
                                  printf("removed: %s\n", f.c_str());
                              });
}

bool FSRenameFilesByFunc(const fs::path& dir, const FSNamer& namer)
{
    return ForEachRegularFile(dir,
                              [&](const fs::path& f)
                              {
                                  fs::path to =
                                      f.parent_path() / namer(f.stem().string(), f.extension().string());
                                  // A failed move is printed, not returned, so the function still
                                  // gives true.
                                  if (to != f && !FSMoveFile(f, to))
                                      printf("Unable to rename file: %s to %s\n", f.c_str(), to.c_str());
                              });
}

bool FSCopyFilesByFunc(const fs::path& dir, const FSNamer& namer)
{
    return ForEachRegularFile(dir,
                              [&](const fs::path& f)
                              {
                                  fs::path to =
                                      f.parent_path() / namer(f.stem().string(), f.extension().string());
                                  // An existing file of the new name is replaced; copies made here
                                  // are not in the snapshot, so they are never visited.
                                  if (to != f && !FSCopyFile(f, to, FSCopyOverwrite))
                                      printf("Unable to copy file: %s to %s\n", f.c_str(), to.c_str());
                              });
}

bool FSRenameFilesStartingWith(const fs::path& dir, const std::string& prefix, const std::string& newPrefix)
{
    return ForEachRegularFile(dir,
                              [&](const fs::path& f)
                              {
                                  std::string name = f.filename().string();
                                  // Tests the whole file name: prefix "old_" with newPrefix "new_"
                                  // turns "old_a.txt" into "new_a.txt"; an empty prefix prepends
                                  // newPrefix to every file.
                                  if (!SLib::STR_StartsWith(name, prefix)) return;
                                  fs::path to = f.parent_path() / (newPrefix + name.substr(prefix.size()));
                                  if (!FSMoveFile(f, to))
                                      printf("Unable to rename file: %s to %s\n", f.c_str(), to.c_str());
                              });
}

std::vector<fs::path> FSListFilesWithName(const fs::path& dir, const fs::path& name)
{
    std::vector<fs::path> out;
    bool listed = ForEachRegularFile(dir,
                                     [&](const fs::path& f)
                                     {
                                         // Compares stems, so name "report" matches report.txt and
                                         // report.csv.
                                         if (f.stem() == name) out.push_back(f);
                                     });
    // A failed listing drops matches already gathered.
    return listed ? out : std::vector<fs::path>{};
}

std::vector<fs::path> FSListFilesStartingWith(const fs::path& dir, const std::string& prefix)
{
    std::vector<fs::path> out;
    bool listed = ForEachRegularFile(dir,
                                     [&](const fs::path& f)
                                     {
                                         if (SLib::STR_StartsWith(f.stem().string(), prefix))
                                             out.push_back(f);
                                     });
    return listed ? out : std::vector<fs::path>{};
}

std::vector<std::string> FSListDirectoryFolders(const fs::path& dir)
{
    if (!fs::is_directory(dir)) return {};
    try
    {
        std::vector<std::string> out;
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            if (e.is_directory()) out.push_back(e.path().stem().string());
        return out;
    }
    catch (const fs::filesystem_error& e)
    {
        ReportError(e);
        return {};
    }
}

uint64_t FSFileSize(const fs::path& path)
{
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    // A missing file or a directory sets ec and yields UINT64_MAX instead of an exception.
    return ec ? UINT64_MAX : (uint64_t)size;
}

std::string FSFormattedPath(const fs::path& path)
{
    std::string s = path.string();
    SLib::STR_ReplaceAll(s, "\\", "/");
    return s;
}
