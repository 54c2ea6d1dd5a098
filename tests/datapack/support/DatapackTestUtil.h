#pragma once
// Hand-built records and images for the Datapack tests.

#include "datapack/Datapack.h"

#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<char>;

void PutU64(Bytes& b, uint64_t v);
void PutBytes(Bytes& b, const void* p, size_t n);
template <typename T>
void PutPod(Bytes& b, T v)
{
    PutBytes(b, &v, sizeof(T));
}
uint64_t GetU64(const Bytes& b, size_t at);

// One record's bytes: code, key length, key, value.
Bytes MakeRecord(uint8_t code, const std::string& key, const Bytes& value);
// A consistent image of the given records.
Bytes MakeImage(const std::vector<Bytes>& records);
// The whole image of a container.
Bytes ImageOf(const Datapack& dp);

// A fresh empty directory under the system temporary directory, removed on destruction.
struct TempDir
{
    std::filesystem::path path;
    TempDir();
    ~TempDir();
    std::string File(const std::string& name) const { return (path / name).string(); }
};

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
