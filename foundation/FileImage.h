#pragma once
// A whole file's bytes in memory. A large file is not copied: it is mapped read-only and the
// mapping registered, so that when another program truncates the file, the bus error of a read
// past its new end maps zero pages over the lost range instead of ending the program, and the
// image is marked damaged for its owner to reload. A small file is copied, which costs little
// and keeps its last bytes whatever happens to the file; so is a large one that cannot be mapped
// (or registered), into transparent-huge-page memory.
#include <cstdint>

namespace AppCore
{

class FileImage
{
public:
    const char* data = nullptr;
    uint64_t size = 0;

    FileImage() = default;
    ~FileImage();
    FileImage(FileImage&& other) noexcept;
    FileImage& operator=(FileImage&& other) noexcept;
    FileImage(const FileImage&) = delete;
    FileImage& operator=(const FileImage&) = delete;

    // The first `length` bytes of the open file `fd`; false when they cannot be mapped or read,
    // with errno ENOMEM when memory ran out.
    bool Load(int fd, uint64_t length);
    void Clear();
    bool Mapped() const { return slot >= 0; }
    // True once after a read past the file's end replaced part of the image by zeros.
    bool TakeDamage();
    // Lets go of a mapping's pages wholly before p: they are read from the file again when
    // needed. A copy keeps its pages.
    void ReleasePagesBefore(const char* p);

    static constexpr int kMaxMappings = 1024;
    static constexpr uint64_t kCopyBelow = 32ull << 20;

private:
    void* base = nullptr;
    uint64_t reserved = 0;  // bytes of address space at base
    int slot = -1;          // registration of a mapping; -1 for a copy
    uint64_t released = 0;  // bytes at the start of a mapping already let go

    bool MapGuarded(int fd, uint64_t length);
    bool ReadCopy(int fd, uint64_t length);
};

}  // namespace AppCore
