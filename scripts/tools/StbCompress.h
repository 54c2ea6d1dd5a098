#pragma once
// Compressor for the stb stream format that Dear ImGui's AddFontFromMemoryCompressedTTF
// decompresses: a 16-byte header (57 BC 00 00, 0, big-endian length, 0), LZ77 tokens, then
// 05 FA and the big-endian Adler-32 of the original bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<unsigned char> StbCompress(const unsigned char* data, size_t size);  // throws over 4 GiB
uint32_t StbAdler32(const unsigned char* data, size_t size);
