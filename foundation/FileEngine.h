#pragma once
// One way to see a file's bytes as a single range in memory: memory-mapped (MMFile) or read through
// stdio into a heap block (BasicFile). FileEngine picks one per object.
//
// Access is exactly "r" (read only) or "w" (read and write). A leading byte-order mark is skipped on
// open unless the caller asks to keep the first bytes (binary formats read from byte 0).

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace AppCore
{

bool IsValidAccessType(std::string access);

// What both engines keep about the open file and its view.
struct FileViewState
{
    char* view = nullptr;
    uint64_t fileSize = 0;
    uint64_t viewOffset = 0;
    uint64_t viewSize = 0;
    std::string path;
    std::string access;
    bool skipMark = true;  // what the last open did; a reopen by ChangeAccess does the same
};

// The engines are plain handles with no ownership: FileEngine opens, moves and closes them, and the
// operations on each live in FileEngine.cpp.
struct MMFile : FileViewState
{
    uint64_t pageSize = 0;
    int32_t fd = -1;
    struct stat fileStat = {};
    uint64_t mapOffset = 0;
    uint64_t mapDelta = 0;
    uint64_t mapLen = 0;
    void* map = nullptr;

    MMFile();
};

struct BasicFile : FileViewState
{
    FILE* file = nullptr;
    char* block = nullptr;  // start of the heap block behind view (they differ after a skipped mark)
};

class FileEngine
{
public:
    char* data = nullptr;  // the active engine's view after the last operation that makes or moves one
    bool useMemoryMap = true;
    BasicFile basicFile;
    MMFile mmFile;

    explicit FileEngine(bool memoryMap = true);
    ~FileEngine();
    FileEngine(FileEngine&& other) noexcept;
    FileEngine& operator=(FileEngine&& other) noexcept;
    FileEngine(const FileEngine&) = delete;
    FileEngine& operator=(const FileEngine&) = delete;

    // skipByteOrderMark false keeps the file's first bytes (Datapack images, table files).
    bool OpenFile(const std::string& filePath, const std::string& accessType, bool skipByteOrderMark = true);
    bool OpenFile(const char* filePath, const std::string& accessType, bool skipByteOrderMark = true);
    bool NewFile(const std::string& filePath, uint64_t size);
    bool NewFile(const char* filePath, uint64_t size);
    bool ResizeFile(uint64_t size);
    bool SetView();
    bool SetView(uint64_t offset, uint64_t size);
    bool WriteToDisk(const uint8_t* bytes, uint64_t offset, uint64_t length);
    bool FlushView();
    bool ChangeAccess(const std::string& accessType);
    void ClearView();
    void ClearAll();
    void SetEngine(bool memoryMap) { useMemoryMap = memoryMap; }
};

}  // namespace AppCore
