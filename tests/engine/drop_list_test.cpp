// A dropped list put together from its pieces as an X property hands them over: the 1 MiB cap
// holds over the whole list, a list cut short says so, only bytes make a list, and a transfer
// ends when its source stalls or takes too long in all.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/c_DropList.h"
#include "engine/c_DropUri.h"

using AppCore::DropList;
using AppCore::DropListPiece;
using AppCore::DropRefusal;
using Step = DropList::Step;
using namespace std::chrono_literals;

namespace
{

constexpr size_t kMax = DropList::kMaxBytes;
constexpr size_t kPiece = 64 * 1024;

// Reads a property holding `value` as X does, asking for `room` bytes in whole 32-bit units.
DropListPiece Read(const std::optional<std::string>& value, uint8_t format, uint32_t room)
{
    if (!value) return DropListPiece{};
    size_t asked = size_t((uint64_t(room) + 3) / 4 * 4);
    std::string_view read = std::string_view(*value).substr(0, asked);
    return DropListPiece{true, format, read, uint32_t(value->size() - read.size())};
}

std::vector<std::optional<std::string>> Pieces(const std::string& list, size_t size)
{
    std::vector<std::optional<std::string>> out;
    for (size_t at = 0; at < list.size(); at += size) out.push_back(list.substr(at, size));
    out.push_back(std::string());  // the empty piece that ends the transfer
    return out;
}

struct Transfer
{
    const char* what;
    bool incremental;
    // What the source writes, one property value each; nullopt: no property.
    std::vector<std::optional<std::string>> pieces;
    uint8_t format;
    Step step;
    size_t size;
    bool whole;
    AppCore::DroppedFile file;  // the list's first address, when it is done
};

Step Assemble(DropList& list, const Transfer& t)
{
    const auto now = DropList::Clock::time_point{};
    list.Start(now);
    if (!t.incremental) return list.Answer(Read(t.pieces.at(0), t.format, list.Room()), false, now);
    Step step = list.Answer(DropListPiece{true, 32, "\4\0\0\0", 0}, true, now);
    for (const auto& piece : t.pieces)
    {
        step = list.Piece(Read(piece, t.format, list.Room()), now);
        if (step != Step::Reading) break;
    }
    return step;
}

}  // namespace

TEST(DropList, PiecesMakeTheList)
{
    const std::string plain = "file:///tmp/a.dp\r\n";
    // The first address ends well inside the cap; the list goes on past it.
    const std::string longList = plain + std::string(kMax, '#') + "\r\n";
    // The first address does not end inside the cap: what was kept is not an address.
    const std::string longAddress = "file:///tmp/" + std::string(kMax + kMax / 2, 'a') + "\r\n";
    const std::string exact = "file:///tmp/" + std::string(kMax - 14, 'b') + "\r\n";
    const std::string oneOver = exact + "#";
    // Read in 5-byte pieces, the last piece holds 3 bytes of which the cap leaves room for one.
    const std::string twoOver = "file:///" + std::string(kMax - 8, 'c') + "\r\n";
    const AppCore::DroppedFile a{"/tmp/a.dp", DropRefusal::Accepted};
    const AppCore::DroppedFile b{"/tmp/" + std::string(kMax - 14, 'b'), DropRefusal::Accepted};
    const AppCore::DroppedFile none{"", DropRefusal::Empty};
    const AppCore::DroppedFile tooLong{"", DropRefusal::TooLong};

    const Transfer cases[] = {
        {"one piece", false, {plain}, 8, Step::Done, plain.size(), true, a},
        {"empty, one piece", false, {""}, 8, Step::Done, 0, true, none},
        {"no property", false, {std::nullopt}, 8, Step::Failed, 0, true, none},
        {"16-bit items", false, {plain}, 16, Step::Failed, 0, true, none},
        {"32-bit items", false, {plain}, 32, Step::Failed, 0, true, none},
        {"one piece over the cap", false, {longList}, 8, Step::Done, kMax, false, a},
        {"one piece, address past the cap", false, {longAddress}, 8, Step::Done, kMax, false, tooLong},
        {"one piece of exactly the cap", false, {exact}, 8, Step::Done, kMax, true, b},
        {"one piece, one byte over the cap", false, {oneOver}, 8, Step::Done, kMax, false, b},

        {"pieces", true, Pieces(plain, 5), 8, Step::Done, plain.size(), true, a},
        {"no pieces", true, Pieces("", kPiece), 8, Step::Done, 0, true, none},
        {"pieces over the cap", true, Pieces(longList, kPiece), 8, Step::Done, kMax, false, a},
        {"pieces, address past the cap", true, Pieces(longAddress, kPiece), 8, Step::Done, kMax, false,
         tooLong},
        {"pieces of exactly the cap", true, Pieces(exact, kPiece), 8, Step::Done, kMax, true, b},
        {"pieces, one byte over the cap", true, Pieces(oneOver, kPiece), 8, Step::Done, kMax, false, b},
        {"5-byte pieces, two bytes over the cap", true, Pieces(twoOver, 5), 8, Step::Done, kMax, false,
         tooLong},
        {"pieces of 16-bit items", true, Pieces(plain, 4), 16, Step::Failed, 0, true, none},
        {"a piece missing", true, {plain.substr(0, 4), std::nullopt}, 8, Step::Failed, 4, true, none},
    };
    for (const Transfer& t : cases)
    {
        DropList list;
        EXPECT_EQ(Assemble(list, t), t.step) << t.what;
        EXPECT_EQ(list.Bytes().size(), t.size) << t.what;
        EXPECT_EQ(list.Whole(), t.whole) << t.what;
        if (t.step != Step::Done) continue;
        AppCore::DroppedFile file = AppCore::ParseDroppedUriList(list.Bytes(), list.Whole(), "box.example");
        EXPECT_EQ(file.refusal, t.file.refusal) << t.what;
        EXPECT_TRUE(file.path == t.file.path)
            << t.what << ": a path of " << file.path.size() << " characters";
    }
}

// A source that sends pieces for as long as it is asked: reading ends at the piece that passes
// the cap, not when the source stops, and the list keeps its first address.
TEST(DropList, PiecesEndAtTheCapWhileTheSourceGoesOn)
{
    const std::string first = "file:///tmp/a.dp\r\n";
    const std::string filler = std::string(kPiece - 2, '#') + "\r\n";
    for (size_t size : {kPiece, size_t(5)})
    {
        DropList list;
        const auto now = DropList::Clock::time_point{};
        list.Start(now);
        list.Answer(DropListPiece{true, 32, "\4\0\0\0", 0}, true, now);
        Step step = list.Piece(Read(first, 8, list.Room()), now);
        size_t pieces = 1;
        for (; step == Step::Reading && pieces < 4 * kMax / size; pieces++)
            step = list.Piece(Read(filler.substr(0, size), 8, list.Room()), now);
        EXPECT_EQ(step, Step::Done) << size << "-byte pieces";
        EXPECT_LE(pieces, kMax / size + 2) << size << "-byte pieces";
        EXPECT_EQ(list.Bytes().size(), kMax);
        EXPECT_FALSE(list.Whole());
        EXPECT_EQ(AppCore::ParseDroppedUriList(list.Bytes(), list.Whole(), "box").path, "/tmp/a.dp");
    }
}

TEST(DropList, ATransferEndsWhenItsSourceStallsOrTakesTooLong)
{
    const DropList::Clock::time_point t0{};
    const DropListPiece byte{true, 8, "f", 0};
    struct Case
    {
        const char* what;
        std::vector<std::chrono::seconds> pieces;  // when each piece comes, after the request
        std::chrono::seconds asked;                // when the transfer is looked at
        bool expired;
    };
    const Case cases[] = {
        {"no answer yet", {}, DropList::kStallTime, false},
        {"no answer", {}, DropList::kStallTime + 1s, true},
        {"a piece within the stall time", {9s}, 18s, false},
        {"a gap longer than the stall time", {9s}, 20s, true},
        {"a byte every 8 s, within the limit", {8s, 16s}, DropList::kTransferTime, false},
        {"a byte every 8 s, past the limit", {8s, 16s}, DropList::kTransferTime + 1s, true},
        {"a byte every 8 s, one just before looking", {8s, 16s, 20s}, DropList::kTransferTime + 1s, true},
    };
    for (const Case& c : cases)
    {
        DropList list;
        list.Start(t0);
        bool first = true;
        for (std::chrono::seconds at : c.pieces)
        {
            if (first)
                list.Answer(DropListPiece{true, 32, "", 0}, true, t0 + at);
            else
                list.Piece(byte, t0 + at);
            first = false;
        }
        EXPECT_EQ(list.Expired(t0 + c.asked), c.expired) << c.what;
    }
}

TEST(DropList, StartForgetsTheLastList)
{
    DropList list;
    const DropList::Clock::time_point t0{};
    list.Start(t0);
    list.Answer(DropListPiece{true, 8, "file:///tmp/a.dp", 7}, false, t0);
    ASSERT_FALSE(list.Whole());
    list.Start(t0 + 100s);
    EXPECT_EQ(list.Bytes(), "");
    EXPECT_TRUE(list.Whole());
    EXPECT_FALSE(list.Incremental());
    EXPECT_FALSE(list.Expired(t0 + 101s));
}
