#pragma once
// Bytes that the image decodes running at once may hold together. A decode asks for its bytes
// before it allocates anything and gives them back when it ends: what can never fit is refused,
// what fits once others have finished waits. The waiting decodes of the whole program form one
// queue in the order they were asked for: while one waits, a decode asked after it does not go
// ahead, so a large image is not overtaken for as long as small ones keep coming. Thread-safe:
// decodes run on the workers.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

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
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    // The place of a request in the order of asking: a smaller ticket was asked earlier.
    uint64_t Ticket();
    // Granted when the bytes are free and nothing asked before the ticket waits. Later: the
    // request waits in its place, and `granted` is called, on whichever thread gives the bytes
    // back, once they are taken for it.
    Answer Ask(uint64_t bytes, uint64_t ticket, std::function<void()> granted);
    // Takes the bytes now or not at all, behind every waiting request.
    Answer Take(uint64_t bytes);
    void Release(uint64_t bytes);
    // Waiting requests that are no longer wanted leave the queue together: none of them is granted
    // as another leaves, and those behind are served once they have all gone.
    void Withdraw(const std::vector<uint64_t>& tickets);
    uint64_t Free() const;
    size_t WaitingCount() const;

private:
    struct Waiting
    {
        uint64_t bytes;
        std::function<void()> granted;
    };
    mutable std::mutex mutex;
    uint64_t used = 0;
    uint64_t tickets = 0;
    std::map<uint64_t, Waiting> waiting;  // by ticket: the first is served first

    void Serve(std::unique_lock<std::mutex>& lock);
};

}  // namespace AppCore
