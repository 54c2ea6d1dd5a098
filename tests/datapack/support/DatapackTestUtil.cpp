/*
 * Builds container images by hand, apart from the library's writer, and gives tests scratch
 * directories and whole-file reads and writes. An image is a u64 record count, count + 1 u64
 * positions (each record's start, then the end), then the records; ImageOf fetches the library's
 * own bytes for comparison.
 */
#include "DatapackTestUtil.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

void PutU64(Bytes& b, uint64_t v) { PutBytes(b, &v, 8); }

void PutBytes(Bytes& b, const void* p, size_t n)
{
    const char* c = (const char*)p;
    b.insert(b.end(), c, c + n);
}

uint64_t GetU64(const Bytes& b, size_t at)
{
    uint64_t v;
    memcpy(&v, b.data() + at, 8);
    return v;
}

// One type byte, the key length as a host-order u64, the key, then the value bytes.
Bytes MakeRecord(uint8_t code, const std::string& key, const Bytes& value)
{
    Bytes r;
    r.push_back((char)code);
    PutU64(r, key.size());
    PutBytes(r, key.data(), key.size());
    r.insert(r.end(), value.begin(), value.end());
    return r;
}

Bytes MakeImage(const std::vector<Bytes>& records)
{
    Bytes b;
    PutU64(b, records.size());
    // The first record begins after the count and count + 1 positions: 8 + 8 * (n + 1) = 8n + 16,
    // so 32 for two records.
    uint64_t p = 8 * records.size() + 16;
    for (const Bytes& r : records)
    {
        PutU64(b, p);
        p += r.size();
    }
    PutU64(b, p);
    for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
    return b;
}

Bytes ImageOf(const Datapack& dp)
{
    Bytes b(dp.GetStreamSize());
    dp.GetStream(b.data());
    return b;
}

TempDir::TempDir()
{
    static std::atomic<int> n{0};
    path = std::filesystem::temp_directory_path() /
           ("dpv_datapack_" + std::to_string(getpid()) + "_" + std::to_string(n++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), bytes.size());
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
