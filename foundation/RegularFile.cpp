/*
 * Opens a path only when both stat before the open and fstat on the descriptor show a regular
 * file, and reads it whole from offset 0 with pread.
 */
#include "foundation/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace FLib
{

int OpenRegularFile(const std::string& path, struct stat& st)
{
    st = {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ReadFully(int fd, void* out, uint64_t size)
{
    char* p = static_cast<char*>(out);
    uint64_t done = 0;
    while (done < size)
    {
        ssize_t got = ::pread(fd, p + done, size - done, off_t(done));
        if (got < 0 && errno == EINTR) continue;
        // A zero return means the file ended before size bytes.
        if (got <= 0) return false;
        done += uint64_t(got);
    }
    return true;
}

}  // namespace FLib
