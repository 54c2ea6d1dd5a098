/*
 * Counts used bytes against a fixed total under one mutex, with waiting requests kept in a map by
 * ticket so the smallest is served first. Ask and Take grant at once only when no earlier request
 * waits. Release and Withdraw hand freed room to the queue's head through Serve.
 */
#include "thumbnails/c_DecodeBudget.h"

namespace AppCore
{

uint64_t DecodeBudget::Ticket()
{
    std::lock_guard<std::mutex> lock(mutex);
    return ++tickets;
}

DecodeBudget::Answer DecodeBudget::Ask(uint64_t bytes, uint64_t ticket, std::function<void()> granted)
{
    // total is const, so this test needs no lock.
    if (bytes > total) return Never;
    std::lock_guard<std::mutex> lock(mutex);
    // A ticket below every waiting one may be granted ahead of them.
    bool first = waiting.empty() || ticket < waiting.begin()->first;
    if (first && bytes <= total - used)
    {
        used += bytes;
        return Granted;
    }
    waiting[ticket] = {bytes, std::move(granted)};
    return Later;
}

DecodeBudget::Answer DecodeBudget::Take(uint64_t bytes)
{
    if (bytes > total) return Never;
    std::lock_guard<std::mutex> lock(mutex);
    // Take has no ticket, so any waiting request keeps it out.
    if (!waiting.empty() || bytes > total - used) return Later;
    used += bytes;
    return Granted;
}

void DecodeBudget::Release(uint64_t bytes)
{
    std::unique_lock<std::mutex> lock(mutex);
    used -= bytes;
    Serve(lock);
}

void DecodeBudget::Withdraw(const std::vector<uint64_t>& tickets)
{
    std::unique_lock<std::mutex> lock(mutex);
    size_t left = 0;
    for (uint64_t ticket : tickets) left += waiting.erase(ticket);
    if (left > 0) Serve(lock);
}

// The head takes its bytes as soon as they are free; the callbacks run outside the lock, since
// they may give bytes back themselves.
void DecodeBudget::Serve(std::unique_lock<std::mutex>& lock)
{
    std::vector<std::function<void()>> start;
    // Serving stops at the first head that does not fit, even if smaller requests behind it would.
    while (!waiting.empty() && waiting.begin()->second.bytes <= total - used)
    {
        used += waiting.begin()->second.bytes;
        start.push_back(std::move(waiting.begin()->second.granted));
        waiting.erase(waiting.begin());
    }
    lock.unlock();
    for (auto& granted : start)
        if (granted) granted();
}

uint64_t DecodeBudget::Free() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return total - used;
}

size_t DecodeBudget::WaitingCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return waiting.size();
}

}  // namespace AppCore
