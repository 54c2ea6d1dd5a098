#pragma once
// A dropped text/uri-list put together from what its drag source hands over: the list in one
// piece, or incrementally in pieces. Only its first 1 MiB is kept and no piece past it is read; a
// list of items wider than bytes, a source that stalls and a transfer that takes too long in all
// fail the drop.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace AppCore
{

// One read of the property the source writes the list into.
struct DropListPiece
{
    bool present = false;  // false: the property did not exist
    uint8_t format = 0;    // bits per item
    std::string_view bytes;
    uint32_t bytesAfter = 0;  // left in the property past what was read
};

class DropList
{
public:
    using Clock = std::chrono::steady_clock;
    // Largest list kept, over all its pieces; only its first address is used.
    static constexpr uint32_t kMaxBytes = 1u << 20;
    // Longest wait for the next piece, and for the whole list from its request.
    static constexpr std::chrono::seconds kStallTime{10};
    static constexpr std::chrono::seconds kTransferTime{20};

    enum class Step
    {
        Reading,  // more pieces follow
        Done,     // Bytes() and Whole() hold the list
        Failed,   // the list did not arrive
    };

    // The list has just been asked for.
    void Start(Clock::time_point now);
    // Bytes the next read should ask for; it may return up to 3 more, which are dropped.
    uint32_t Room() const;
    // The answer to the request: the whole list, or with `incremental` the note that it comes in pieces.
    Step Answer(const DropListPiece& piece, bool incremental, Clock::time_point now);
    // The next piece of an incremental list; an empty one ends it, and so does one past the cap.
    Step Piece(const DropListPiece& piece, Clock::time_point now);
    bool Incremental() const { return incremental; }
    // The source has stalled, or the transfer has taken too long.
    bool Expired(Clock::time_point now) const;

    const std::string& Bytes() const { return list; }
    // False when the list went on past Bytes().
    bool Whole() const { return whole; }

private:
    std::string list;
    bool whole = true;
    bool incremental = false;
    Clock::time_point started;
    Clock::time_point last;

    bool Append(const DropListPiece& piece);
};

}  // namespace AppCore
