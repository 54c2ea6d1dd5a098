// Decoded pixels handed to the image pipeline. Apart from UILibImages.h so that code which only
// decodes (the thumbnail decoders, built into a process of their own) needs no Dear ImGui.
#pragma once

#include <cstdint>
#include <vector>

namespace UILib
{

// Pixels the caller decoded, 8-bit RGBA rows: the pipeline uploads them instead of reading a file.
struct UIImagePixels
{
    int32_t width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

}  // namespace UILib
