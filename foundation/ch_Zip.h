#pragma once
// Directory trees packed into zip archives and unpacked next to them.

#include <filesystem>
#include <functional>
#include <string>

// Packs the tree under `source` into `archive` (deflate, level 6): one "<dir>/" entry per directory,
// before its contents, one entry per regular file. `onEntry` runs after every entry handled.
// The archive is written when the walk is complete: a failed walk leaves no archive and an
// existing file at `archive` untouched. A source that is not a directory does nothing (true).
bool FSZipDirectory(const std::filesystem::path& source, const std::filesystem::path& archive,
                    const std::function<void()>& onEntry);

// Unpacks `archive` into a new directory beside it, named after it ("photos.zip" -> "photos",
// then "photos_1", ...); `outDir` receives that directory and `progress` the share of entries done.
// Folders an entry needs are made even when the archive lists none; '\' in a name separates
// folders as '/' does. Entries that would land outside the new directory are refused. Never throws.
// An archive path that is not a regular file does nothing (true).
bool FSUnzipDirectory(const std::filesystem::path& archive, float& progress, std::string& outDir);
