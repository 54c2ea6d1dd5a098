/*
 * Compresses bytes into the stb stream format with greedy LZ77 plus one step of lazy matching.
 * Matcher keeps hash chains of 3-byte prefixes: head holds the latest position per hash bucket,
 * and prev links each position to the earlier one in its bucket. StbCompress calls Find at a
 * position before Insert, so a position never matches itself. Writer packs literal runs and
 * matches into the shortest token that fits, in big-endian order. StbAdler32 supplies the checksum
 * for the trailer.
 */
#include "scripts/tools/StbCompress.h"

#include <algorithm>
#include <stdexcept>

namespace
{

// Caps both a match length and one literal chunk, so each length minus one fits the 16-bit fields.
constexpr size_t kMaxMatch = 65536;
constexpr size_t kMaxDistance = 0x1000000;  // the farthest any match token reaches
constexpr int kHashBits = 16;
// Limits how many chain candidates each Find examines.
constexpr int kChainDepth = 256;

struct Writer
{
    std::vector<unsigned char>& out;
    void Byte(uint32_t v) { out.push_back((unsigned char)v); }
    void Be16(uint32_t v) { Byte(v >> 8), Byte(v); }
    void Be24(uint32_t v) { Byte(v >> 16), Be16(v); }
    void Be32(uint32_t v) { Be16(v >> 16), Be16(v); }

    void Literals(const unsigned char* p, size_t n)
    {
        while (n > 0)
        {
            // Runs longer than 65536 bytes are split into several tokens; an empty run writes
            // nothing.
            size_t k = std::min(n, kMaxMatch);
            // Header sizes: 1-32 bytes takes one byte (k = 5 gives 0x24), up to 2048 takes two (k
            // = 100 gives 0x0863), and larger runs use 0x07 plus a 16-bit count.
            if (k <= 32)
                Byte(0x20 + k - 1);
            else if (k <= 2048)
                Be16(0x0800 + k - 1);
            else
                Byte(0x07), Be16(k - 1);
            out.insert(out.end(), p, p + k);
            p += k, n -= k;
        }
    }

    void Match(size_t dist, size_t len)
    {
        // Distance and length are stored minus one. For example, dist 10 and len 4 give d = 9, l =
        // 3 and the two bytes 0x83 0x09.
        uint32_t d = uint32_t(dist - 1), l = uint32_t(len - 1);
        if (d < 0x100 && l < 0x80)
            Byte(0x80 + l), Byte(d);
        else if (d < 0x4000 && l < 0x100)
            Be16(0x4000 + d), Byte(l);
        else if (d < 0x80000 && l < 0x100)
            Be24(0x180000 + d), Byte(l);
        else if (d < 0x80000)
            Be24(0x100000 + d), Be16(l);
        else if (l < 0x100)
            Byte(0x06), Be24(d), Byte(l);
        else
            Byte(0x04), Be24(d), Be16(l);
    }
};

// Bytes a match token of this distance and length takes.
size_t MatchCost(size_t dist, size_t len)
{
    // Uses the same bounds as Match's branches, in unbiased form, so the savings estimate counts
    // the bytes Match will write.
    if (dist <= 0x100 && len <= 0x80) return 2;
    if (dist <= 0x4000 && len <= 0x100) return 3;
    if (dist <= 0x80000) return len <= 0x100 ? 4 : 5;
    return len <= 0x100 ? 5 : 6;
}

struct Matcher
{
    const unsigned char* data;
    size_t size;
    // -1 marks an empty bucket. prev is indexed by position and must be sized to the input before
    // any Insert.
    std::vector<int64_t> head = std::vector<int64_t>(size_t(1) << kHashBits, -1);
    std::vector<int64_t> prev;

    static uint32_t Hash(const unsigned char* p)
    {
        uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
        // Multiplicative hash of three bytes; the top kHashBits bits pick one of 65536 buckets.
        return (v * 2654435761u) >> (32 - kHashBits);
    }
    void Insert(size_t pos)
    {
        // Positions with fewer than three bytes left are never hashed.
        if (pos + 3 > size) return;
        uint32_t h = Hash(data + pos);
        prev[pos] = head[h];
        head[h] = int64_t(pos);
    }
    // Longest worthwhile match at pos among earlier positions: {distance, length}, length 0 for none.
    std::pair<size_t, size_t> Find(size_t pos) const
    {
        size_t bestLen = 0, bestDist = 0;
        if (pos + 3 > size) return {0, 0};
        size_t limit = std::min(kMaxMatch, size - pos);
        int64_t cand = head[Hash(data + pos)];
        for (int depth = 0; cand >= 0 && depth < kChainDepth; cand = prev[cand], depth++)
        {
            size_t dist = pos - size_t(cand);
            // Chains run from newer to older positions, so distances only grow and the rest are
            // too far as well.
            if (dist > kMaxDistance) break;
            // Later candidates are farther away and cost at least as much, so one that differs at
            // index bestLen can be no longer and cannot save more bytes.
            if (data[cand + bestLen] != data[pos + bestLen]) continue;
            size_t len = 0;
            while (len < limit && data[cand + len] == data[pos + len]) len++;
            // Prefer what saves the most bytes, not merely the longest.
            if (len > MatchCost(dist, len) &&
                (bestLen == 0 || len - MatchCost(dist, len) > bestLen - MatchCost(bestDist, bestLen)))
            {
                // Example: len 4 at dist 10 costs 2 and saves 2; len 5 at dist 20000 costs 4 and
                // saves 1, so the first is kept.
                bestLen = len, bestDist = dist;
                if (len == limit) break;
            }
        }
        return {bestDist, bestLen};
    }
};

}  // namespace

// Sums run in blocks of at most 5552 bytes so b cannot overflow 32 bits before the modulo. Empty
// input returns 1.
uint32_t StbAdler32(const unsigned char* data, size_t size)
{
    uint32_t a = 1, b = 0;
    while (size > 0)
    {
        size_t block = std::min<size_t>(size, 5552);
        for (size_t i = 0; i < block; i++) a += data[i], b += a;
        a %= 65521, b %= 65521;
        data += block, size -= block;
    }
    return (b << 16) | a;
}

std::vector<unsigned char> StbCompress(const unsigned char* data, size_t size)
{
    // The header stores the original length in 32 bits.
    if (size > 0xFFFFFFFFu) throw std::length_error("StbCompress: input over 4 GiB");
    std::vector<unsigned char> out;
    out.reserve(size / 2 + 64);
    Writer w{out};
    w.Byte(0x57), w.Byte(0xBC), w.Be16(0), w.Be32(0), w.Be32(uint32_t(size)), w.Be32(0);

    Matcher m{data, size};
    // One chain link per input byte, all starting empty.
    m.prev.assign(size, -1);
    size_t pos = 0, litStart = 0;
    while (pos < size)
    {
        auto [dist, len] = m.Find(pos);
        m.Insert(pos);
        if (len == 0)
        {
            // An unmatched byte stays pending in the literal run that starts at litStart.
            pos++;
            continue;
        }
        // One step of lazy matching: a clearly longer match one byte on wins.
        bool moved = false;
        if (pos + 1 < size)
        {
            auto [dist2, len2] = m.Find(pos + 1);
            // The match moves only if it is at least two bytes longer. The byte at the old pos
            // then joins the literal run.
            if (len2 > len + 1) dist = dist2, len = len2, moved = true, pos++;
        }
        w.Literals(data + litStart, pos - litStart);
        w.Match(dist, len);
        // Positions inside the match are hashed so later matches can refer back into it. After a
        // move, the new pos has not been inserted yet, so the loop starts at pos itself.
        for (size_t i = moved ? pos : pos + 1; i < pos + len; i++) m.Insert(i);
        pos += len;
        litStart = pos;
    }
    // Flushes the literals left after the last match.
    w.Literals(data + litStart, pos - litStart);
    w.Byte(0x05), w.Byte(0xFA), w.Be32(StbAdler32(data, size));
    return out;
}
