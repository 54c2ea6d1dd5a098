/*
 * Builds two 256-entry byte sort-weight tables from the letter-group table and provides small
 * helpers with no shared state: opening a web link through FLib, a local time stamp, splitting a
 * range into near-equal chunk boundaries, and reading a whole file into memory. The four-argument
 * SplitRange lowers the chunk count and then hands off to the three-argument one.
 */
#include "foundation/ch_Tools.h"

#include "foundation/FileLib.h"

#include <array>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace AppCore::Tools
{

namespace
{

// Letters of code page 850 by base letter: each group holds bytes that differ only by case (upper
// case first) or are the same letter; the groups after a base letter's own are its accented forms.
struct LetterGroup
{
    // Up to three bytes of the group; slots past count stay zero and are never read.
    uint8_t bytes[3];
    uint8_t count;
};

// Groups get their weights in table order, so this order is the order of letters after the digits.
constexpr LetterGroup kLetters[] = {
    {{'A', 'a', 0xA6}, 3}, {{0xB5, 0xA0}, 2}, {{0xB7, 0x85}, 2},     {{0xB6, 0x83}, 2},     {{0xC7, 0xC6}, 2},
    {{0x8E, 0x84}, 2},     {{0x8F, 0x86}, 2}, {{0x92, 0x91}, 2},     {{'B', 'b'}, 2},       {{'C', 'c'}, 2},
    {{0x80, 0x87}, 2},     {{'D', 'd'}, 2},   {{0xD1, 0xD0}, 2},     {{'E', 'e'}, 2},       {{0x90, 0x82}, 2},
    {{0xD4, 0x8A}, 2},     {{0xD2, 0x88}, 2}, {{0xD3, 0x89}, 2},     {{'F', 'f'}, 2},       {{0x9F}, 1},
    {{'G', 'g'}, 2},       {{'H', 'h'}, 2},   {{'I', 'i', 0xD5}, 3}, {{0xD6, 0xA1}, 2},     {{0xDE, 0x8D}, 2},
    {{0xD7, 0x8C}, 2},     {{0xD8, 0x8B}, 2}, {{'J', 'j'}, 2},       {{'K', 'k'}, 2},       {{'L', 'l'}, 2},
    {{'M', 'm'}, 2},       {{'N', 'n'}, 2},   {{0xA5, 0xA4}, 2},     {{'O', 'o', 0xA7}, 3}, {{0xE0, 0xA2}, 2},
    {{0xE3, 0x95}, 2},     {{0xE2, 0x93}, 2}, {{0xE5, 0xE4}, 2},     {{0x99, 0x94}, 2},     {{0x9D, 0x9B}, 2},
    {{'P', 'p'}, 2},       {{'Q', 'q'}, 2},   {{'R', 'r'}, 2},       {{'S', 's'}, 2},       {{0xE1}, 1},
    {{'T', 't'}, 2},       {{0xE8, 0xE7}, 2}, {{'U', 'u'}, 2},       {{0xE9, 0xA3}, 2},     {{0xEB, 0x97}, 2},
    {{0xEA, 0x96}, 2},     {{0x9A, 0x81}, 2}, {{'V', 'v'}, 2},       {{'W', 'w'}, 2},       {{'X', 'x'}, 2},
    {{'Y', 'y'}, 2},       {{0xED, 0xEC}, 2}, {{0x98}, 1},           {{'Z', 'z'}, 2},
};

// Weights: bytes 0..31 as they are, then space and the other blanks, punctuation and symbols,
// digits, letters.
constexpr std::array<uint8_t, 256> BuildSortMap(bool noCase)
{
    // Weight of each byte, indexed by byte value.
    std::array<uint8_t, 256> map{};
    // Marks bytes that already have a weight, so the symbol pass below skips them.
    std::array<bool, 256> placed{};
    unsigned next = 0;
    // Gives byte b the next free weight and marks it placed.
    auto single = [&](unsigned b)
    {
        map[b] = uint8_t(next++);
        placed[b] = true;
    };
    // Control bytes keep their own values as weights: byte 0 is weight 0 and byte 31 is weight 31.
    for (unsigned b = 0; b < 32; b++) single(b);
    // Bytes 32, 127 and 255 take weights 32, 33 and 34, ahead of every symbol.
    for (unsigned b : {32u, 127u, 255u}) single(b);
    // Digits and letters are held back so that they sort after all other bytes.
    std::array<bool, 256> later{};
    for (unsigned b = '0'; b <= '9'; b++) later[b] = true;
    for (const LetterGroup& g : kLetters)
        for (unsigned i = 0; i < g.count; i++) later[g.bytes[i]] = true;
    // Every remaining byte from 33 up that is neither digit nor letter is weighted in byte order.
    for (unsigned b = 33; b < 256; b++)
        if (!placed[b] && !later[b]) single(b);
    for (unsigned b = '0'; b <= '9'; b++) single(b);
    for (const LetterGroup& g : kLetters)
    {
        // With case, a group's bytes get next, next+1, and so on, so upper case sorts just below
        // lower. Without case they all share next. For the first group, 'A', 'a' and its third
        // byte get w, w+1 and w+2 with case, or w three times without case.
        for (unsigned i = 0; i < g.count; i++) map[g.bytes[i]] = uint8_t(noCase ? next : next + i);
        next += noCase ? 1 : g.count;
    }
    return map;
}

}  // namespace

const std::array<uint8_t, 256> ascii_map_with_case = BuildSortMap(false);
const std::array<uint8_t, 256> ascii_map_no_case = BuildSortMap(true);

void OpenWebLink(const std::string& url) { FLib::RunWithOneArgument("xdg-open", url); }

std::string GetStampYMDHMS()
{
    time_t now = time(nullptr);
    struct tm local = {};
    // localtime_r fills the caller's struct instead of a shared static one.
    localtime_r(&now, &local);
    char buf[80];
    // strftime returns the count of characters written, without the terminator, or 0 if they did
    // not fit. That gives 12 here, or an empty string on failure.
    size_t n = strftime(buf, sizeof(buf), "%y%m%d%H%M%S", &local);
    return std::string(buf, n);
}

std::vector<uint64_t> SplitRange(uint64_t start, uint64_t length, uint32_t count)
{
    // A zero count is treated as one chunk, which avoids dividing by zero.
    if (count == 0) count = 1;
    uint64_t chunk = length / count;
    uint64_t rest = length % count;
    std::vector<uint64_t> bounds(size_t(count) + 1);
    bounds[0] = start;
    // Each bound adds chunk, plus one while i < rest. For example, start 10, length 10 and count 3
    // give chunk 3 and rest 1, so the bounds are 10, 14, 17, 20. The last bound is always start +
    // length.
    for (uint32_t i = 0; i < count; i++) bounds[i + 1] = bounds[i] + chunk + (i < rest ? 1 : 0);
    return bounds;
}

std::vector<uint64_t> SplitRange(uint64_t start, uint64_t length, uint32_t count, uint64_t minChunk)
{
    // A zero minChunk is treated as 1 so that the division below is defined.
    if (minChunk == 0) minChunk = 1;
    // In 64 bits: a 32-bit chunk count would wrap for huge lengths and end in a division by zero.
    uint64_t chunks = length / minChunk + (length % minChunk ? 1 : 0);
    // For example, length 10, minChunk 4 and count 8 give 3 chunks, so the result is 4, 3, 3. A
    // length of 0 gives 0 chunks, which the call below turns into one empty chunk.
    if (chunks < count) count = uint32_t(chunks);
    return SplitRange(start, length, count);
}

std::vector<char> GetBinaryFileContents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) throw std::runtime_error("Could not open \"" + path + "\" file!");
    // The size comes from seeking to the end. If tellg fails it returns -1, which yields an empty
    // vector.
    file.seekg(0, std::ios::end);
    std::streamoff length = file.tellg();
    file.seekg(0, std::ios::beg);
    std::vector<char> bytes(length > 0 ? size_t(length) : 0, 0);
    // Nothing is read when the file is empty.
    if (!bytes.empty()) file.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

}  // namespace AppCore::Tools
