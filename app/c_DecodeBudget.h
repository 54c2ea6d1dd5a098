#pragma once
// Bytes that the image decodes running at once may hold together. A decode asks for its bytes
// before it allocates anything and gives them back when it ends: what can never fit is refused,
// what fits once others have finished waits. Thread-safe: decodes run on the workers.
#include <cstdint>
#include <mutex>

namespace AppCore
{

struct DecodeBudget
{
    enum Answer
    {
        Granted,
        Later,  // fits once others give their bytes back
        Never   // larger than the whole budget
    };

    const uint64_t total;

    explicit DecodeBudget(uint64_t totalBytes) : total(totalBytes) {}
    Answer Take(uint64_t bytes);
    void Release(uint64_t bytes);
    uint64_t Free() const;

private:
    mutable std::mutex mutex;
    uint64_t used = 0;
};

}  // namespace AppCore
