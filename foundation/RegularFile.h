#pragma once
// Reading files named by outside input. Only regular files are opened: opening a device can act
// on it, and a FIFO without a writer would hold the reader.
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace FLib
{

// A read-only descriptor, or -1 when path is not a regular file. The path is checked with stat
// before the open and the descriptor with fstat after it; the open does not block, so a path
// swapped for a FIFO in between is refused rather than waited on. st receives the fstat record.
int OpenRegularFile(const std::string& path, struct stat& st);
// size bytes from offset 0; false on an error or when the file ends early.
bool ReadFully(int fd, void* out, uint64_t size);

}  // namespace FLib
