#include "engine/c_DropList.h"

#include <algorithm>

namespace AppCore
{

// A text/uri-list is bytes; items of 16 or 32 bits are not one.
static constexpr uint8_t kByteItems = 8;

void DropList::Start(Clock::time_point now)
{
    *this = DropList{};
    started = last = now;
}

uint32_t DropList::Room() const { return kMaxBytes - uint32_t(std::min<size_t>(list.size(), kMaxBytes)); }

bool DropList::Append(const DropListPiece& piece)
{
    if (!piece.present || piece.format != kByteItems) return false;
    size_t take = std::min<size_t>(piece.bytes.size(), Room());
    list.append(piece.bytes.data(), take);
    if (take < piece.bytes.size() || piece.bytesAfter > 0) whole = false;
    return true;
}

DropList::Step DropList::Answer(const DropListPiece& piece, bool isIncremental, Clock::time_point now)
{
    last = now;
    if (isIncremental)
    {
        incremental = true;
        return Step::Reading;
    }
    return Append(piece) ? Step::Done : Step::Failed;
}

DropList::Step DropList::Piece(const DropListPiece& piece, Clock::time_point now)
{
    last = now;
    if (!Append(piece)) return Step::Failed;
    // At the cap the rest is not read: a source may send pieces for as long as it is asked.
    bool end = !whole || (piece.bytes.empty() && piece.bytesAfter == 0);
    return end ? Step::Done : Step::Reading;
}

bool DropList::Expired(Clock::time_point now) const
{
    return now - last > kStallTime || now - started > kTransferTime;
}

}  // namespace AppCore
