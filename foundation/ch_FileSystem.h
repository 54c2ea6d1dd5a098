#pragma once
// File-system helpers: move, copy and remove files and trees, bulk operations on the files of one
// directory, listings, sizes and the display form of a path.
//
// Conventions: a type check of the given path comes first (a wrong type gives false or an empty
// listing, silently); the work then runs under a handler that prints "FileSystem Error: ..." and
// returns false on any file-system error. Nothing here removes a target before its replacement is
// complete, and nothing removes what it is about to read.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What FSCopyFile does when the target exists. Any other value behaves like FSCopyRefuse.
enum FSCopyTypes : int32_t
{
    FSCopyRefuse = 0,     // nothing copied, false
    FSCopyOverwrite = 1,  // target replaced by the source
    FSCopyNewName = 2,    // copied to the first free "<stem>_<n><ext>", target updated to that name
};

// (stem, extension) -> keep?
using FSPredicate = std::function<bool(const std::string& stem, const std::string& ext)>;
// (stem, extension) -> new file name in the same directory, extension included
using FSNamer = std::function<std::string(const std::string& stem, const std::string& ext)>;

bool FSMoveFile(const std::filesystem::path& source, const std::filesystem::path& target);
bool FSCopyFile(const std::filesystem::path& source, std::filesystem::path& target, FSCopyTypes type);
bool FSCopyDirectory(const std::filesystem::path& source, const std::filesystem::path& target);
bool FSMoveDirectory(const std::filesystem::path& source, const std::filesystem::path& target);
bool FSRemoveDirectory(const std::filesystem::path& path);

bool FSRemoveFilesStartingWith(const std::filesystem::path& dir, const std::string& prefix);
bool FSRemoveFilesByFunc(const std::filesystem::path& dir, const FSPredicate& pred);
bool FSRenameFilesByFunc(const std::filesystem::path& dir, const FSNamer& namer);
bool FSCopyFilesByFunc(const std::filesystem::path& dir, const FSNamer& namer);
bool FSRenameFilesStartingWith(const std::filesystem::path& dir, const std::string& prefix,
                               const std::string& newPrefix);

std::vector<std::filesystem::path> FSListFilesWithName(const std::filesystem::path& dir,
                                                       const std::filesystem::path& name);
std::vector<std::filesystem::path> FSListFilesStartingWith(const std::filesystem::path& dir,
                                                           const std::string& prefix);
std::vector<std::string> FSListDirectoryFolders(const std::filesystem::path& dir);

// Size in bytes; UINT64_MAX when it cannot be read. Never throws.
uint64_t FSFileSize(const std::filesystem::path& path);
// The path's text with '\' shown as '/'. For display only: '\' is a legal name byte here.
std::string FSFormattedPath(const std::filesystem::path& path);

// dir / (stem + "_" + n + ext) for n = 1, 2, ... : the first that names nothing.
std::filesystem::path FSNumberedFreeName(const std::filesystem::path& dir, const std::string& stem,
                                         const std::string& ext);
// True when `inner` is `outer` or lies below it (paths resolved through links where they exist).
bool FSPathIsWithin(const std::filesystem::path& inner, const std::filesystem::path& outer);
