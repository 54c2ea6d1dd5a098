#pragma once
// Byte buffer, file engine and a few small tools: web-link opener, time stamp, range splitting and
// whole-file reading.

#include "foundation/CharBuffer.h"
#include "foundation/FileEngine.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace AppCore::Tools
{

// Byte sort weights for code page 850 text; unused by the viewer.
extern const std::array<uint8_t, 256>
    ascii_map_with_case;  // a permutation of 0..255; upper case one below lower
extern const std::array<uint8_t, 256> ascii_map_no_case;  // both cases of a letter share one weight

// Runs "xdg-open" with url as its one argument (no shell) and waits for it; the outcome is ignored.
void OpenWebLink(const std::string& url);

// Local time as 12 digits: yymmddHHMMSS.
std::string GetStampYMDHMS();

// count + 1 boundaries from start to start + length; the first length % count chunks are one longer.
std::vector<uint64_t> SplitRange(uint64_t start, uint64_t length, uint32_t count);
// As above with at most ceil(length / minChunk) chunks.
std::vector<uint64_t> SplitRange(uint64_t start, uint64_t length, uint32_t count, uint64_t minChunk);

// The whole file; throws std::runtime_error "Could not open \"<path>\" file!" when it cannot be opened.
std::vector<char> GetBinaryFileContents(const std::string& path);

}  // namespace AppCore::Tools
