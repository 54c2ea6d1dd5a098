/*
 * Take refuses sizes above total without locking, since total is const, and grants a size only
 * while it fits in total minus used; Release gives granted bytes back.
 */
#include "app/c_DecodeBudget.h"

namespace AppCore
{

DecodeBudget::Answer DecodeBudget::Take(uint64_t bytes)
{
    if (bytes > total) return Never;
    std::lock_guard<std::mutex> lock(mutex);
    if (bytes > total - used) return Later;
    used += bytes;
    return Granted;
}

void DecodeBudget::Release(uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    used -= bytes;
}

uint64_t DecodeBudget::Free() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return total - used;
}

}  // namespace AppCore
