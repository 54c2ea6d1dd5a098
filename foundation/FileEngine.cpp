#include "foundation/FileEngine.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace AppCore
{

bool IsValidAccessType(std::string access)
{
    if (access == "r" || access == "w") return true;
    printf("Requested file access, \"%s\" not valid. Valid options: \"r\", \"w\"", access.c_str());
    return false;
}

// Number of leading bytes that form a byte-order mark; n is the byte count seen by callers.
static uint64_t ByteOrderMarkLength(const char* view, uint64_t n)
{
    if (!view) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(view);
    if (n > 2 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return 3;
    if (n > 1 && b[0] == 0xFE && b[1] == 0xFF) return 2;
    if (n >= 6 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return 4;
    if (n > 1 && b[0] == 0xFF && b[1] == 0xFE) return 2;
    if (n > 3 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return 4;
    return 0;
}

void FileViewState::TakeStateFrom(FileViewState& other)
{
    view = std::exchange(other.view, nullptr);
    fileSize = std::exchange(other.fileSize, 0);
    viewOffset = std::exchange(other.viewOffset, 0);
    viewSize = std::exchange(other.viewSize, 0);
    path = std::move(other.path);
    other.path.clear();
    access = std::move(other.access);
    other.access.clear();
    skipMark = other.skipMark;
}

// Callers see the file from after its mark: view and fileSize both move past it.
void FileViewState::SkipByteOrderMark()
{
    if (!skipMark) return;
    uint64_t skip = ByteOrderMarkLength(view, fileSize);
    view += skip;
    fileSize -= skip;
}

// A view never starts past the end and never reaches past it.
static uint64_t ClampViewSize(uint64_t fileSize, uint64_t offset, uint64_t size)
{
    return size > fileSize - offset ? fileSize - offset : size;
}

// ---------------------------------------------------------------------------------------------
// MMFile

MMFile::MMFile()
{
    long ps = sysconf(_SC_PAGESIZE);
    pageSize = ps > 0 ? uint64_t(ps) : 4096;
}

MMFile::~MMFile() { ClearAll(); }

MMFile::MMFile(MMFile&& other) noexcept { TakeFrom(other); }

MMFile& MMFile::operator=(MMFile&& other) noexcept
{
    if (this != &other)
    {
        ClearAll();
        TakeFrom(other);
    }
    return *this;
}

void MMFile::TakeFrom(MMFile& other)
{
    TakeStateFrom(other);
    pageSize = other.pageSize;
    fd = std::exchange(other.fd, -1);
    fileStat = other.fileStat;
    other.fileStat = {};
    mapOffset = std::exchange(other.mapOffset, 0);
    mapDelta = std::exchange(other.mapDelta, 0);
    mapLen = std::exchange(other.mapLen, 0);
    map = std::exchange(other.map, nullptr);
}

bool MMFile::OpenFile(const std::string& filePath, const std::string& accessType, bool skipByteOrderMark)
{
    if (!IsValidAccessType(accessType)) return false;
    ClearAll();
    access = accessType;
    skipMark = skipByteOrderMark;
    fd = open(filePath.c_str(), (access == "w" ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd == -1)
    {
        perror("MMFile - CreateFile failed with error");
        ClearAll();
        return false;
    }
    path = filePath;
    if (fstat(fd, &fileStat) == -1)
    {
        perror("MMFile - Getting FileStat failed with error");
        ClearAll();
        return false;
    }
    if (fileStat.st_size <= 0)
    {
        printf("MMFile - File is empty: %s\n", path.c_str());
        ClearAll();
        return false;
    }
    fileSize = uint64_t(fileStat.st_size);
    if (access == "w" && !Reserve(0, fileSize))
    {
        ClearAll();
        return false;
    }
    if (!SetView(0, fileSize)) return false;
    SkipByteOrderMark();
    return true;
}

// A write into a page the file system has no room for raises SIGBUS, and ftruncate leaves
// holes: every byte a writable mapping can reach is given its disk space before it is mapped.
bool MMFile::Reserve(uint64_t from, uint64_t to)
{
    if (to <= from) return true;
    int rc = posix_fallocate(fd, off_t(from), off_t(to - from));
    if (rc == 0) return true;
    errno = rc;
    perror("MMFile - posix_fallocate failed with error");
    return false;
}

bool MMFile::Map(uint64_t offset, uint64_t clampedSize)
{
    viewOffset = offset;
    viewSize = clampedSize;
    mapOffset = offset - offset % pageSize;
    mapDelta = offset - mapOffset;
    mapLen = mapDelta + clampedSize;
    int prot = access == "w" ? PROT_READ | PROT_WRITE : PROT_READ;
    void* p = mmap(nullptr, mapLen, prot, MAP_SHARED, fd, off_t(mapOffset));
    if (p == MAP_FAILED)
    {
        perror("MMFile - mmap failed with error");
        ClearView();
        return false;
    }
    map = p;
    view = static_cast<char*>(map) + mapDelta;
    return true;
}

bool MMFile::SetView(uint64_t offset, uint64_t size)
{
    if (offset > fileSize)
    {
        ClearView();
        return false;  // mapping pages past the end would fault on first touch
    }
    uint64_t n = ClampViewSize(fileSize, offset, size);
    if (map && offset == viewOffset && n == viewSize) return true;
    ClearView();
    return Map(offset, n);
}

bool MMFile::SetView()
{
    if (map && viewOffset == 0 && viewSize == fileSize) return true;
    ClearView();
    return Map(0, fileSize);
}

bool MMFile::ResizeFile(uint64_t size)
{
    if (access != "w" || fd == -1) return false;
    if (size == fileSize) return true;
    if (size == 0)
    {
        std::string pathCopy = path;
        return NewFile(pathCopy, 1);
    }
    struct stat now;
    if (fstat(fd, &now) == -1)
    {
        perror("MMFile - Getting FileStat failed with error");
        return false;
    }
    uint64_t onDisk = uint64_t(now.st_size);
    if (!Reserve(onDisk, size))
    {
        // A reservation that failed part-way may have lengthened the file: give the bytes back.
        if (ftruncate(fd, off_t(onDisk)) == -1) perror("MMFile - ftruncate failed with error");
        return false;
    }
    if (ftruncate(fd, off_t(size)) == -1)
    {
        perror("MMFile - ftruncate failed with error");
        return false;
    }
    fileSize = size;
    if (!map) return SetView(0, size);
    if (size <= viewOffset)
    {
        // The old view lies wholly past the new end: show the whole file instead.
        ClearView();
        return Map(0, size);
    }
    uint64_t newViewSize = size - viewOffset;
    uint64_t newMapLen = mapDelta + newViewSize;
    void* p = mremap(map, mapLen, newMapLen, MREMAP_MAYMOVE);
    if (p == MAP_FAILED)
    {
        perror("MMFile - mremap failed with error");
        return false;  // the old mapping stays valid and is released by ClearView/ClearAll
    }
    map = p;
    mapLen = newMapLen;
    viewSize = newViewSize;
    view = static_cast<char*>(map) + mapDelta;
    return true;
}

// The old bytes of an existing file stay until the new size is reserved: a file that cannot be
// made on a full disk is left as it was, and one this call created is removed again.
bool MMFile::NewFile(const std::string& filePath, uint64_t size)
{
    if (size == 0) size = 1;
    std::string pathCopy = filePath;  // filePath may be our own path, which ClearAll empties
    ClearAll();
    access = "w";
    fd = open(pathCopy.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool created = fd != -1;
    if (!created && errno == EEXIST) fd = open(pathCopy.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd == -1 || fstat(fd, &fileStat) == -1)
    {
        perror("MMFile - CreateFile failed with error");
        ClearAll();
        return false;
    }
    path = pathCopy;
    uint64_t oldSize = uint64_t(fileStat.st_size);
    bool ok = Reserve(0, size);  // also fills the holes of a sparse old file
    if (!ok && oldSize < size && ftruncate(fd, off_t(oldSize)) == -1)
        perror("MMFile - ftruncate failed with error");
    if (ok && ftruncate(fd, off_t(size)) == -1)
    {
        perror("MMFile - ftruncate failed with error");
        ok = false;
    }
    fileSize = size;
    if (!ok || !SetView(0, size))
    {
        ClearAll();
        if (created) unlink(pathCopy.c_str());
        return false;
    }
    memset(view, 0, oldSize < size ? oldSize : size);  // reserved: writing here cannot fault
    return true;
}

bool MMFile::FlushView()
{
    if (access != "w") return false;
    if (!map) return true;
    // msync needs a page-aligned start, which mapOffset guarantees.
    if (msync(map, mapLen, MS_SYNC) == -1)
    {
        perror("Could not flush memory to disk");
        return false;
    }
    return true;
}

bool MMFile::WriteToDisk(const uint8_t* bytes, uint64_t offset, uint64_t length)
{
    if (access != "w") return false;
    if (offset + length < offset) return false;
    if (!ResizeFile(offset + length)) return false;
    if (length == 0) return true;
    if (!view || offset + length > viewSize) return false;  // a partial view does not reach that far
    memcpy(view + offset, bytes, length);
    if (msync(map, mapLen, MS_SYNC) == -1)
    {
        perror("Could not flush memory to disk");
        return false;
    }
    return true;
}

bool MMFile::ChangeAccess(const std::string& accessType)
{
    if (accessType == access) return true;
    std::string pathCopy = path;
    return OpenFile(pathCopy, accessType, skipMark);
}

void MMFile::ClearView()
{
    if (map) munmap(map, mapLen);
    view = nullptr;
    map = nullptr;
    mapLen = viewOffset = viewSize = mapOffset = mapDelta = 0;
}

void MMFile::ClearAll()
{
    ClearView();
    if (fd != -1)
    {
        close(fd);
        fd = -1;
        fileStat = {};
        fileSize = 0;
        path.clear();
        access.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// BasicFile

BasicFile::~BasicFile() { ClearAll(); }

BasicFile::BasicFile(BasicFile&& other) noexcept { TakeFrom(other); }

BasicFile& BasicFile::operator=(BasicFile&& other) noexcept
{
    if (this != &other)
    {
        ClearAll();
        TakeFrom(other);
    }
    return *this;
}

void BasicFile::TakeFrom(BasicFile& other)
{
    TakeStateFrom(other);
    file = std::exchange(other.file, nullptr);
    block = std::exchange(other.block, nullptr);
}

void BasicFile::CloseStream()
{
    if (file)
    {
        fclose(file);
        file = nullptr;
        fileSize = 0;
        path.clear();
    }
}

bool BasicFile::OpenFile(const std::string& filePath, const std::string& accessType, bool skipByteOrderMark)
{
    if (!IsValidAccessType(accessType)) return false;
    CloseStream();
    ClearView();
    access = accessType;
    skipMark = skipByteOrderMark;
    file = fopen(filePath.c_str(), access == "w" ? "rb+e" : "rbe");
    if (!file)
    {
        printf("BasicFile - Error opening file %s with error no: %d\n", filePath.c_str(), errno);
        return false;
    }
    path = filePath;
    long end = -1;
    if (fseek(file, 0, SEEK_END) == 0) end = ftell(file);
    if (end < 0 || fseek(file, 0, SEEK_SET) != 0) return false;
    fileSize = uint64_t(end);
    if (!SetView(0, fileSize)) return false;
    SkipByteOrderMark();
    return true;
}

bool BasicFile::SetView(uint64_t offset, uint64_t size)
{
    if (!file || offset > fileSize)
    {
        ClearView();
        return false;
    }
    uint64_t n = ClampViewSize(fileSize, offset, size);
    if (offset == viewOffset && n == viewSize && (block || n == 0)) return true;
    ClearView();
    if (n == 0)
    {
        viewOffset = offset;
        return true;  // nothing to read; no block
    }
    block = static_cast<char*>(malloc(n));
    if (!block) return false;
    size_t got = 0;
    if (fseeko(file, off_t(offset), SEEK_SET) == 0) got = fread(block, 1, n, file);
    if (got != n)
    {
        printf("BasicFile - Error reading file, read size: %u\n", unsigned(got));
        ClearView();
        return false;
    }
    view = block;
    viewOffset = offset;
    viewSize = n;
    return true;
}

bool BasicFile::SetView()
{
    if (viewOffset == 0 && viewSize == fileSize && (block || fileSize == 0) && file) return true;
    return SetView(0, fileSize);
}

bool BasicFile::ResizeFile(uint64_t size)
{
    if (access != "w" || !file) return false;
    if (size == fileSize) return true;
    if (size == 0)
    {
        std::string pathCopy = path;
        return NewFile(pathCopy, 1);
    }
    std::string pathCopy = path;
    if (file)
    {
        fclose(file);
        file = nullptr;
    }
    fileSize = size;
    file = fopen(pathCopy.c_str(), "wb+e");
    if (!file)
    {
        printf("BasicFile - Error creating new file %s\n", pathCopy.c_str());
        return false;
    }
    char* p = static_cast<char*>(realloc(block, size));
    if (!p) return false;
    if (size > viewSize)
        memset(p + viewSize, 0, size - viewSize);  // growth is written back: no stale heap bytes on disk
    block = view = p;
    viewOffset = 0;
    viewSize = size;
    // The file was emptied above: its content is the view, so a failed write-back is a failed resize.
    return FlushView();
}

bool BasicFile::NewFile(const std::string& filePath, uint64_t size)
{
    if (size == 0) size = 1;
    std::string pathCopy = filePath;
    CloseStream();
    ClearView();
    access = "w";
    file = fopen(pathCopy.c_str(), "wb+e");
    if (!file)
    {
        printf("BasicFile - Error creating new file %s\n", pathCopy.c_str());
        return false;
    }
    path = pathCopy;
    block = static_cast<char*>(calloc(1, size));
    if (!block) return false;
    view = block;
    viewOffset = 0;
    fileSize = viewSize = size;
    return true;
}

void BasicFile::FailWrite(uint64_t written, bool printSizes)
{
    printf("BasicFile - Error writing file, characters written: %f\n", double(float(written)));
    if (printSizes)
    {
        printf("    outSize: %i, ViewSize: %i \n", int(written), int(viewSize));
        if (feof(file))
            printf("    Hit EOF condition.\n");
        else
            perror("    error:");
    }
    CloseStream();
    ClearView();
}

bool BasicFile::FlushView()
{
    if (access != "w" || !file) return false;
    if (viewSize == 0) return true;
    size_t written = 0;
    if (fseeko(file, off_t(viewOffset), SEEK_SET) == 0)
        written = fwrite(block, viewSize, 1, file) == 1 ? viewSize : 0;
    if (written != viewSize || fflush(file) != 0)
    {
        FailWrite(0, true);
        return false;
    }
    return true;
}

bool BasicFile::WriteToDisk(const uint8_t* bytes, uint64_t offset, uint64_t length)
{
    if (access != "w" || !file) return false;
    size_t written = 0;
    if (fseeko(file, off_t(offset), SEEK_SET) == 0) written = fwrite(bytes, 1, length, file);
    if (written != length || fflush(file) != 0)
    {
        FailWrite(written, false);
        return false;
    }
    if (offset + length > fileSize) fileSize = offset + length;
    return true;
}

bool BasicFile::ChangeAccess(const std::string& accessType)
{
    if (accessType == access) return true;
    std::string pathCopy = path;
    return OpenFile(pathCopy, accessType, skipMark);
}

void BasicFile::ClearView()
{
    free(block);
    block = nullptr;
    view = nullptr;
    viewOffset = viewSize = 0;
}

void BasicFile::ClearAll()
{
    CloseStream();
    ClearView();
}

// ---------------------------------------------------------------------------------------------
// FileEngine

FileEngine::FileEngine(bool memoryMap) : useMemoryMap(memoryMap) {}

FileEngine::FileEngine(FileEngine&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      useMemoryMap(other.useMemoryMap),
      basicFile(std::move(other.basicFile)),
      mmFile(std::move(other.mmFile))
{
}

FileEngine& FileEngine::operator=(FileEngine&& other) noexcept
{
    if (this != &other)
    {
        basicFile = std::move(other.basicFile);  // each move closes what the target held
        mmFile = std::move(other.mmFile);
        data = std::exchange(other.data, nullptr);
        useMemoryMap = other.useMemoryMap;
    }
    return *this;
}

bool FileEngine::Refresh(bool result)
{
    data = useMemoryMap ? mmFile.view : basicFile.view;
    return result;
}

bool FileEngine::OpenFile(const std::string& filePath, const std::string& accessType, bool skipByteOrderMark)
{
    return Refresh(useMemoryMap ? mmFile.OpenFile(filePath, accessType, skipByteOrderMark)
                                : basicFile.OpenFile(filePath, accessType, skipByteOrderMark));
}

bool FileEngine::OpenFile(const char* filePath, const std::string& accessType, bool skipByteOrderMark)
{
    return OpenFile(std::string(filePath ? filePath : ""), accessType, skipByteOrderMark);
}

bool FileEngine::NewFile(const std::string& filePath, uint64_t size)
{
    return Refresh(useMemoryMap ? mmFile.NewFile(filePath, size) : basicFile.NewFile(filePath, size));
}

bool FileEngine::NewFile(const char* filePath, uint64_t size)
{
    return NewFile(std::string(filePath ? filePath : ""), size);
}

bool FileEngine::ResizeFile(uint64_t size)
{
    return Refresh(useMemoryMap ? mmFile.ResizeFile(size) : basicFile.ResizeFile(size));
}

bool FileEngine::SetView() { return Refresh(useMemoryMap ? mmFile.SetView() : basicFile.SetView()); }

bool FileEngine::SetView(uint64_t offset, uint64_t size)
{
    return Refresh(useMemoryMap ? mmFile.SetView(offset, size) : basicFile.SetView(offset, size));
}

bool FileEngine::WriteToDisk(const uint8_t* bytes, uint64_t offset, uint64_t length)
{
    return Refresh(useMemoryMap ? mmFile.WriteToDisk(bytes, offset, length)
                                : basicFile.WriteToDisk(bytes, offset, length));
}

bool FileEngine::FlushView() { return Refresh(useMemoryMap ? mmFile.FlushView() : basicFile.FlushView()); }

bool FileEngine::ChangeAccess(const std::string& accessType)
{
    return Refresh(useMemoryMap ? mmFile.ChangeAccess(accessType) : basicFile.ChangeAccess(accessType));
}

void FileEngine::ClearView()
{
    if (useMemoryMap)
        mmFile.ClearView();
    else
        basicFile.ClearView();
    data = nullptr;
}

void FileEngine::ClearAll()
{
    if (useMemoryMap)
        mmFile.ClearAll();
    else
        basicFile.ClearAll();
    data = nullptr;
}

}  // namespace AppCore
