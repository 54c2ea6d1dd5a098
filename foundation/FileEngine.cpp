/*
 * Presents one file interface over two engines chosen at construction. MMFile maps the file with
 * mmap and, for write access, reserves disk space with posix_fallocate before any writable page
 * can be touched. BasicFile uses a stdio stream and keeps the view as a heap copy that FlushView
 * writes back. Each public FileEngine method runs the matching static function on the active
 * engine through OnActive, which then points data at that engine's view. OpenFile or NewFile comes
 * first; later calls work on the file, view window and access mode ("r" or "w") they set.
 */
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
    // The four-byte mark beginning FF FE 00 00 is tested before the two-byte FF FE mark, which is
    // its prefix, so the longer match wins.
    if (n >= 6 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return 4;
    if (n > 1 && b[0] == 0xFF && b[1] == 0xFE) return 2;
    if (n > 3 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return 4;
    return 0;
}

// Callers see the file from after its mark: view and fileSize both move past it.
static void SkipByteOrderMark(FileViewState& f)
{
    if (!f.skipMark) return;
    uint64_t skip = ByteOrderMarkLength(f.view, f.fileSize);
    // Only view moves; map and block keep the start of the allocation, so releasing them is
    // unaffected. viewSize is not reduced.
    f.view += skip;
    f.fileSize -= skip;
}

// A view never starts past the end and never reaches past it.
static uint64_t ClampViewSize(uint64_t fileSize, uint64_t offset, uint64_t size)
{
    // Callers check offset <= fileSize first, so the subtraction cannot wrap. Example: fileSize
    // 100, offset 90, size 50 gives 10.
    return size > fileSize - offset ? fileSize - offset : size;
}

// ---------------------------------------------------------------------------------------------
// MMFile

MMFile::MMFile()
{
    long ps = sysconf(_SC_PAGESIZE);
    pageSize = ps > 0 ? uint64_t(ps) : 4096;
}

static void ClearView(MMFile& f)
{
    // munmap takes the whole mapping from map, not view, which may sit mapDelta bytes or a
    // byte-order mark further on.
    if (f.map) munmap(f.map, f.mapLen);
    f.view = nullptr;
    f.map = nullptr;
    f.mapLen = f.viewOffset = f.viewSize = f.mapOffset = f.mapDelta = 0;
}

static void ClearAll(MMFile& f)
{
    ClearView(f);
    if (f.fd != -1)
    {
        close(f.fd);
        f.fd = -1;
        f.fileStat = {};
        f.fileSize = 0;
        f.path.clear();
        f.access.clear();
    }
}

// A write into a page the file system has no room for raises SIGBUS, and ftruncate leaves
// holes: every byte a writable mapping can reach is given its disk space before it is mapped.
static bool Reserve(MMFile& f, uint64_t from, uint64_t to)
{
    if (to <= from) return true;
    int rc = posix_fallocate(f.fd, off_t(from), off_t(to - from));
    if (rc == 0) return true;
    // posix_fallocate returns its error number instead of setting errno, so it is copied there for
    // perror.
    errno = rc;
    perror("MMFile - posix_fallocate failed with error");
    return false;
}

static bool Map(MMFile& f, uint64_t offset, uint64_t clampedSize)
{
    f.viewOffset = offset;
    f.viewSize = clampedSize;
    // mmap needs a page-aligned file offset, so the mapping starts at the page holding offset and
    // the view sits mapDelta bytes into it. With 4096-byte pages, offset 10000 gives mapOffset
    // 8192, mapDelta 1808 and mapLen 1808 + clampedSize.
    f.mapOffset = offset - offset % f.pageSize;
    f.mapDelta = offset - f.mapOffset;
    f.mapLen = f.mapDelta + clampedSize;
    // Write access maps shared and writable, so stores through the view reach the file.
    int prot = f.access == "w" ? PROT_READ | PROT_WRITE : PROT_READ;
    void* p = mmap(nullptr, f.mapLen, prot, MAP_SHARED, f.fd, off_t(f.mapOffset));
    if (p == MAP_FAILED)
    {
        perror("MMFile - mmap failed with error");
        ClearView(f);
        return false;
    }
    f.map = p;
    f.view = static_cast<char*>(f.map) + f.mapDelta;
    return true;
}

static bool SetView(MMFile& f, uint64_t offset, uint64_t size)
{
    if (offset > f.fileSize)
    {
        ClearView(f);
        return false;  // mapping pages past the end would fault on first touch
    }
    uint64_t n = ClampViewSize(f.fileSize, offset, size);
    // An identical window is kept rather than remapped, so view and data stay where they were.
    if (f.map && offset == f.viewOffset && n == f.viewSize) return true;
    ClearView(f);
    return Map(f, offset, n);
}

static bool SetView(MMFile& f)
{
    if (f.map && f.viewOffset == 0 && f.viewSize == f.fileSize) return true;
    ClearView(f);
    return Map(f, 0, f.fileSize);
}

static bool OpenFile(MMFile& f, const std::string& filePath, const std::string& accessType,
                     bool skipByteOrderMark)
{
    if (!IsValidAccessType(accessType)) return false;
    ClearAll(f);
    f.access = accessType;
    f.skipMark = skipByteOrderMark;
    f.fd = open(filePath.c_str(), (f.access == "w" ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (f.fd == -1)
    {
        perror("MMFile - CreateFile failed with error");
        ClearAll(f);
        return false;
    }
    f.path = filePath;
    if (fstat(f.fd, &f.fileStat) == -1)
    {
        perror("MMFile - Getting FileStat failed with error");
        ClearAll(f);
        return false;
    }
    // An empty file is refused because a zero-length mapping cannot be made; the BasicFile path
    // accepts such files.
    if (f.fileStat.st_size <= 0)
    {
        printf("MMFile - File is empty: %s\n", f.path.c_str());
        ClearAll(f);
        return false;
    }
    f.fileSize = uint64_t(f.fileStat.st_size);
    if (f.access == "w" && !Reserve(f, 0, f.fileSize))
    {
        ClearAll(f);
        return false;
    }
    if (!SetView(f, 0, f.fileSize)) return false;
    SkipByteOrderMark(f);
    return true;
}

// The old bytes of an existing file stay until the new size is reserved: a file that cannot be
// made on a full disk is left as it was, and one this call created is removed again.
static bool NewFile(MMFile& f, const std::string& filePath, uint64_t size)
{
    if (size == 0) size = 1;
    std::string pathCopy = filePath;  // filePath may be our own path, which ClearAll empties
    ClearAll(f);
    f.access = "w";
    // Trying O_EXCL first shows whether this call made the file, which decides the unlink on
    // failure. An existing file is then reopened without truncation, so its bytes stay until the
    // reservation succeeds.
    f.fd = open(pathCopy.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool created = f.fd != -1;
    if (!created && errno == EEXIST) f.fd = open(pathCopy.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (f.fd == -1 || fstat(f.fd, &f.fileStat) == -1)
    {
        perror("MMFile - CreateFile failed with error");
        ClearAll(f);
        return false;
    }
    f.path = pathCopy;
    uint64_t oldSize = uint64_t(f.fileStat.st_size);
    bool ok = Reserve(f, 0, size);  // also fills the holes of a sparse old file
    // A failed reservation may have lengthened a shorter old file part-way; it is cut back to its
    // old length.
    if (!ok && oldSize < size && ftruncate(f.fd, off_t(oldSize)) == -1)
        perror("MMFile - ftruncate failed with error");
    if (ok && ftruncate(f.fd, off_t(size)) == -1)
    {
        perror("MMFile - ftruncate failed with error");
        ok = false;
    }
    f.fileSize = size;
    if (!ok || !SetView(f, 0, size))
    {
        ClearAll(f);
        if (created) unlink(pathCopy.c_str());
        return false;
    }
    // Bytes past oldSize were added by posix_fallocate or ftruncate and read as zero, so only the
    // old bytes need clearing. Old 4, new 10 clears 4; old 10, new 4 was cut to 4 and clears 4.
    memset(f.view, 0, oldSize < size ? oldSize : size);  // reserved: writing here cannot fault
    return true;
}

static bool ResizeFile(MMFile& f, uint64_t size)
{
    if (f.access != "w" || f.fd == -1) return false;
    if (size == f.fileSize) return true;
    // A resize to zero becomes a fresh one-byte file through NewFile, discarding the old content.
    if (size == 0)
    {
        std::string pathCopy = f.path;
        return NewFile(f, pathCopy, 1);
    }
    struct stat now;
    // The on-disk length is read afresh because fileSize can differ from it, for example after
    // SkipByteOrderMark. Reserve does nothing when shrinking, since to <= from.
    if (fstat(f.fd, &now) == -1)
    {
        perror("MMFile - Getting FileStat failed with error");
        return false;
    }
    uint64_t onDisk = uint64_t(now.st_size);
    if (!Reserve(f, onDisk, size))
    {
        // A reservation that failed part-way may have lengthened the file: give the bytes back.
        if (ftruncate(f.fd, off_t(onDisk)) == -1) perror("MMFile - ftruncate failed with error");
        return false;
    }
    if (ftruncate(f.fd, off_t(size)) == -1)
    {
        perror("MMFile - ftruncate failed with error");
        return false;
    }
    f.fileSize = size;
    if (!f.map) return SetView(f, 0, size);
    if (size <= f.viewOffset)
    {
        // The old view lies wholly past the new end: show the whole file instead.
        ClearView(f);
        return Map(f, 0, size);
    }
    // The view keeps its offset and ends exactly at the new file end, whatever its size was:
    // viewOffset 100 with size 500 gives viewSize 400. MREMAP_MAYMOVE may move the mapping, so
    // view is recomputed from the returned address.
    uint64_t newViewSize = size - f.viewOffset;
    uint64_t newMapLen = f.mapDelta + newViewSize;
    void* p = mremap(f.map, f.mapLen, newMapLen, MREMAP_MAYMOVE);
    if (p == MAP_FAILED)
    {
        perror("MMFile - mremap failed with error");
        return false;  // the old mapping stays valid and is released by ClearView/ClearAll
    }
    f.map = p;
    f.mapLen = newMapLen;
    f.viewSize = newViewSize;
    f.view = static_cast<char*>(f.map) + f.mapDelta;
    return true;
}

static bool FlushView(MMFile& f)
{
    if (f.access != "w") return false;
    if (!f.map) return true;
    // msync needs a page-aligned start, which mapOffset guarantees.
    if (msync(f.map, f.mapLen, MS_SYNC) == -1)
    {
        perror("Could not flush memory to disk");
        return false;
    }
    return true;
}

static bool WriteToDisk(MMFile& f, const uint8_t* bytes, uint64_t offset, uint64_t length)
{
    if (f.access != "w") return false;
    // Rejects an offset + length that wraps around 64 bits.
    if (offset + length < offset) return false;
    // The file is resized to exactly offset + length, so on this engine a write inside a longer
    // file also drops everything after it.
    if (!ResizeFile(f, offset + length)) return false;
    if (length == 0) return true;
    // The copy indexes view from the file start, so it succeeds only when the view begins at
    // offset 0; a later viewOffset leaves viewSize short after the resize.
    if (!f.view || offset + length > f.viewSize) return false;  // a partial view does not reach that far
    memcpy(f.view + offset, bytes, length);
    // msync covers the whole mapping, so other unflushed changes in it are written too.
    if (msync(f.map, f.mapLen, MS_SYNC) == -1)
    {
        perror("Could not flush memory to disk");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// BasicFile

static void CloseStream(BasicFile& f)
{
    // Only closing the stream resets fileSize and path; the block is freed by ClearView.
    if (f.file)
    {
        fclose(f.file);
        f.file = nullptr;
        f.fileSize = 0;
        f.path.clear();
    }
}

static void ClearView(BasicFile& f)
{
    // The block is freed rather than view, which may be shifted past a byte-order mark.
    free(f.block);
    f.block = nullptr;
    f.view = nullptr;
    f.viewOffset = f.viewSize = 0;
}

static void ClearAll(BasicFile& f)
{
    CloseStream(f);
    ClearView(f);
}

static bool SetView(BasicFile& f, uint64_t offset, uint64_t size)
{
    if (!f.file || offset > f.fileSize)
    {
        ClearView(f);
        return false;
    }
    uint64_t n = ClampViewSize(f.fileSize, offset, size);
    // An equal window is reused only when it really holds its data: a block, or an empty window
    // that needs none.
    if (offset == f.viewOffset && n == f.viewSize && (f.block || n == 0)) return true;
    ClearView(f);
    if (n == 0)
    {
        f.viewOffset = offset;
        return true;  // nothing to read; no block
    }
    // On a failed allocation the old view is already gone, so data becomes null.
    f.block = static_cast<char*>(malloc(n));
    if (!f.block) return false;
    size_t got = 0;
    if (fseeko(f.file, off_t(offset), SEEK_SET) == 0) got = fread(f.block, 1, n, f.file);
    // A failed seek or short read drops the view, so a partly filled block is never exposed.
    if (got != n)
    {
        printf("BasicFile - Error reading file, read size: %u\n", unsigned(got));
        ClearView(f);
        return false;
    }
    f.view = f.block;
    f.viewOffset = offset;
    f.viewSize = n;
    return true;
}

static bool SetView(BasicFile& f)
{
    if (f.viewOffset == 0 && f.viewSize == f.fileSize && (f.block || f.fileSize == 0) && f.file) return true;
    return SetView(f, 0, f.fileSize);
}

static bool OpenFile(BasicFile& f, const std::string& filePath, const std::string& accessType,
                     bool skipByteOrderMark)
{
    if (!IsValidAccessType(accessType)) return false;
    CloseStream(f);
    ClearView(f);
    f.access = accessType;
    f.skipMark = skipByteOrderMark;
    // "rb+" opens an existing file for reading and writing without truncating it; the trailing 'e'
    // requests close-on-exec.
    f.file = fopen(filePath.c_str(), f.access == "w" ? "rb+e" : "rbe");
    if (!f.file)
    {
        printf("BasicFile - Error opening file %s with error no: %d\n", filePath.c_str(), errno);
        return false;
    }
    f.path = filePath;
    long end = -1;
    // The size comes from seeking to the end. Unlike MMFile, an empty file opens with an empty
    // view and no block.
    if (fseek(f.file, 0, SEEK_END) == 0) end = ftell(f.file);
    if (end < 0 || fseek(f.file, 0, SEEK_SET) != 0) return false;
    f.fileSize = uint64_t(end);
    if (!SetView(f, 0, f.fileSize)) return false;
    SkipByteOrderMark(f);
    return true;
}

static bool NewFile(BasicFile& f, const std::string& filePath, uint64_t size)
{
    if (size == 0) size = 1;
    std::string pathCopy = filePath;
    CloseStream(f);
    ClearView(f);
    f.access = "w";
    // "wb+" creates the file or truncates it. The zeroed block exists only in memory: the file
    // stays empty on disk until FlushView writes it.
    f.file = fopen(pathCopy.c_str(), "wb+e");
    if (!f.file)
    {
        printf("BasicFile - Error creating new file %s\n", pathCopy.c_str());
        return false;
    }
    f.path = pathCopy;
    f.block = static_cast<char*>(calloc(1, size));
    if (!f.block) return false;
    f.view = f.block;
    f.viewOffset = 0;
    f.fileSize = f.viewSize = size;
    return true;
}

static void FailWrite(BasicFile& f, uint64_t written, bool printSizes)
{
    // Any write failure closes the stream and drops the view, so the engine must be reopened
    // before further use.
    printf("BasicFile - Error writing file, characters written: %f\n", double(float(written)));
    if (printSizes)
    {
        printf("    outSize: %i, ViewSize: %i \n", int(written), int(f.viewSize));
        if (feof(f.file))
            printf("    Hit EOF condition.\n");
        else
            perror("    error:");
    }
    CloseStream(f);
    ClearView(f);
}

static bool FlushView(BasicFile& f)
{
    if (f.access != "w" || !f.file) return false;
    if (f.viewSize == 0) return true;
    size_t written = 0;
    if (fseeko(f.file, off_t(f.viewOffset), SEEK_SET) == 0)
        written = fwrite(f.block, f.viewSize, 1, f.file) == 1 ? f.viewSize : 0;
    if (written != f.viewSize || fflush(f.file) != 0)
    {
        FailWrite(f, 0, true);
        return false;
    }
    return true;
}

static bool ResizeFile(BasicFile& f, uint64_t size)
{
    if (f.access != "w" || !f.file) return false;
    if (size == f.fileSize) return true;
    if (size == 0)
    {
        std::string pathCopy = f.path;
        return NewFile(f, pathCopy, 1);
    }
    // The file is rebuilt from the view: "wb+" empties it, the block is resized with zeros past
    // the old view, and FlushView writes it at offset 0. Bytes outside the view are lost, and a
    // view taken from a later offset lands at the start. With no view, realloc acts as malloc and
    // the file becomes all zeros.
    std::string pathCopy = f.path;
    if (f.file)
    {
        fclose(f.file);
        f.file = nullptr;
    }
    f.fileSize = size;
    f.file = fopen(pathCopy.c_str(), "wb+e");
    if (!f.file)
    {
        printf("BasicFile - Error creating new file %s\n", pathCopy.c_str());
        return false;
    }
    char* p = static_cast<char*>(realloc(f.block, size));
    if (!p) return false;
    if (size > f.viewSize)
        memset(p + f.viewSize, 0, size - f.viewSize);  // growth is written back: no stale heap bytes on disk
    f.block = f.view = p;
    f.viewOffset = 0;
    f.viewSize = size;
    // The file was emptied above: its content is the view, so a failed write-back is a failed resize.
    return FlushView(f);
}

static bool WriteToDisk(BasicFile& f, const uint8_t* bytes, uint64_t offset, uint64_t length)
{
    if (f.access != "w" || !f.file) return false;
    size_t written = 0;
    // Writes go straight to the stream and bypass the block, so a view covering that range keeps
    // the old bytes until it is read again.
    if (fseeko(f.file, off_t(offset), SEEK_SET) == 0) written = fwrite(bytes, 1, length, f.file);
    if (written != length || fflush(f.file) != 0)
    {
        FailWrite(f, written, false);
        return false;
    }
    // Unlike the MMFile path, the file only grows here; bytes after the written range are kept.
    if (offset + length > f.fileSize) f.fileSize = offset + length;
    return true;
}

// ---------------------------------------------------------------------------------------------
// FileEngine

// A reopen of the same file: it keeps what the last open did with a byte-order mark.
template <typename Engine>
static bool ChangeAccess(Engine& f, const std::string& accessType)
{
    if (accessType == f.access) return true;
    // OpenFile clears f.path on the way (through CloseStream or ClearAll), so the path is copied
    // first.
    std::string pathCopy = f.path;
    return OpenFile(f, pathCopy, accessType, f.skipMark);
}

// The engine is chosen here and changes only through move assignment.
FileEngine::FileEngine(bool memoryMap) : useMemoryMap(memoryMap) {}

FileEngine::~FileEngine()
{
    AppCore::ClearAll(mmFile);
    AppCore::ClearAll(basicFile);
}

// The engines are plain handles: a move takes them and leaves the source as new.
FileEngine::FileEngine(FileEngine&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      useMemoryMap(other.useMemoryMap),
      basicFile(std::exchange(other.basicFile, BasicFile())),
      mmFile(std::exchange(other.mmFile, MMFile()))
{
}

FileEngine& FileEngine::operator=(FileEngine&& other) noexcept
{
    if (this != &other)
    {
        // Its own files are released before the other's are taken. useMemoryMap is copied, so the
        // source keeps its engine choice but holds fresh handles.
        AppCore::ClearAll(mmFile);
        AppCore::ClearAll(basicFile);
        basicFile = std::exchange(other.basicFile, BasicFile());
        mmFile = std::exchange(other.mmFile, MMFile());
        data = std::exchange(other.data, nullptr);
        useMemoryMap = other.useMemoryMap;
    }
    return *this;
}

// Runs one operation on the engine in use; data follows that engine's view.
template <typename Op>
static bool OnActive(FileEngine& e, Op op)
{
    // data is refreshed after every call, failed ones included, so it is null whenever no view is
    // left. It points into the mapping or the heap block and holds only until the next call that
    // changes the view; the mremap in ResizeFile may move it.
    bool ok = e.useMemoryMap ? op(e.mmFile) : op(e.basicFile);
    e.data = e.useMemoryMap ? e.mmFile.view : e.basicFile.view;
    return ok;
}

bool FileEngine::OpenFile(const std::string& filePath, const std::string& accessType, bool skipByteOrderMark)
{
    return OnActive(*this,
                    [&](auto& f) { return AppCore::OpenFile(f, filePath, accessType, skipByteOrderMark); });
}

bool FileEngine::OpenFile(const char* filePath, const std::string& accessType, bool skipByteOrderMark)
{
    // A null path becomes an empty string, which then fails to open.
    return OpenFile(std::string(filePath ? filePath : ""), accessType, skipByteOrderMark);
}

bool FileEngine::NewFile(const std::string& filePath, uint64_t size)
{
    return OnActive(*this, [&](auto& f) { return AppCore::NewFile(f, filePath, size); });
}

bool FileEngine::NewFile(const char* filePath, uint64_t size)
{
    return NewFile(std::string(filePath ? filePath : ""), size);
}

bool FileEngine::ResizeFile(uint64_t size)
{
    return OnActive(*this, [&](auto& f) { return AppCore::ResizeFile(f, size); });
}

bool FileEngine::SetView()
{
    return OnActive(*this, [](auto& f) { return AppCore::SetView(f); });
}

bool FileEngine::SetView(uint64_t offset, uint64_t size)
{
    return OnActive(*this, [&](auto& f) { return AppCore::SetView(f, offset, size); });
}

bool FileEngine::WriteToDisk(const uint8_t* bytes, uint64_t offset, uint64_t length)
{
    return OnActive(*this, [&](auto& f) { return AppCore::WriteToDisk(f, bytes, offset, length); });
}

bool FileEngine::FlushView()
{
    return OnActive(*this, [](auto& f) { return AppCore::FlushView(f); });
}

bool FileEngine::ChangeAccess(const std::string& accessType)
{
    return OnActive(*this, [&](auto& f) { return AppCore::ChangeAccess(f, accessType); });
}

void FileEngine::ClearView()
{
    // The lambdas return true only because OnActive expects a result; data is null afterwards.
    OnActive(*this,
             [](auto& f)
             {
                 AppCore::ClearView(f);
                 return true;
             });
}

void FileEngine::ClearAll()
{
    OnActive(*this,
             [](auto& f)
             {
                 AppCore::ClearAll(f);
                 return true;
             });
}

}  // namespace AppCore
