#pragma once
// An image file used as a UI texture: its path, how it is sampled, and how it is decoded; or
// pixels a component decoded itself, labelled by the path.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <vulkan/vulkan.hpp>

#include "uilib/UILibImages.h"

namespace AppCore
{

struct ch_Texture
{
    std::string path;
    int32_t mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    int32_t addressMode = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    bool anisotropyEnable = false;
    float maxAnisotropy = 1.0f;
    int32_t borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK;
    bool unnormalizedCoordinates = false;
    int32_t bitDepth = 8;  // 32 floating point (HDR), 16 16-bit channels, anything else 8-bit channels
    std::shared_ptr<const UILib::UIImagePixels> pixels;  // null: decode the file

    // Used when a texture file cannot be opened; empty means "no fallback".
    static std::string fallbackTexture;

    // Decoded pixels with `channels` components (0: as in the file), to be released with free();
    // null for an empty path. Throws std::runtime_error when the file cannot be opened or decoded.
    // byteSize is 64-bit: a large image's size does not fit an int.
    void* GetImageData(int channels, int* width, int* height, int* fileChannels, size_t* byteSize) const;
    vk::SamplerCreateInfo GetSamplerCreateInfo() const;

    bool operator==(const ch_Texture& other) const;
    bool operator!=(const ch_Texture& other) const { return !(*this == other); }
};

}  // namespace AppCore
