/*
 * Decodes a texture's image file into pixel memory with stb_image and turns its stored settings
 * into a Vulkan sampler description. GetImageData opens the path, or the shared fallback file when
 * the path cannot be opened. It then decodes at 32-bit float, 16-bit or 8-bit depth, sizes the
 * result and returns stb_image's buffer. GetSamplerCreateInfo casts the stored mode fields into
 * the create info. operator== compares path, bit depth, pixels and sampler fields.
 */
#include "engine/ch_Texture.h"

#include <cstdio>
#include <stdexcept>

#include "foundation/FileEngine.h"

#include <stb_image.h>

namespace AppCore
{

std::string ch_Texture::fallbackTexture;

void* ch_Texture::GetImageData(int channels, int* width, int* height, int* fileChannels,
                               size_t* byteSize) const
{
    // An empty path returns null and leaves every output untouched.
    if (path.empty()) return nullptr;

    FileEngine file(false);
    // If the texture's own file fails to open, the fallback is tried; without a fallback, or when
    // that also fails, it throws.
    if (!file.OpenFile(path, "r", false))
    {
        printf("Could not open image file %s. ", path.c_str());
        if (fallbackTexture.empty())
            throw std::runtime_error("Could not open texture image file! (no fallback specififed)");
        printf("Falling back on placeholder texture.\n");
        if (!file.OpenFile(fallbackTexture, "r", false))
            throw std::runtime_error("Could not open fallback texture image file!");
    }
    fflush(stdout);

    const stbi_uc* bytes = reinterpret_cast<const stbi_uc*>(file.data);
    // The size is taken from whichever reader the FileEngine used.
    uint64_t fileSize = file.useMemoryMap ? file.mmFile.fileSize : file.basicFile.fileSize;
    // stb_image takes an int length, so files over INT32_MAX bytes throw.
    if (fileSize > uint64_t(INT32_MAX)) throw std::runtime_error("Could not get image data!");
    int len = int(fileSize);
    int w = 0, h = 0, n = 0;
    void* pixels = nullptr;
    size_t bytesPerChannel = 1;
    if (bitDepth == 32)
    {
        printf("Loading HDR Image: %s\n", path.c_str());
        pixels = stbi_loadf_from_memory(bytes, len, &w, &h, &n, channels);
        bytesPerChannel = 4;
    }
    else if (bitDepth == 16)
    {
        pixels = stbi_load_16_from_memory(bytes, len, &w, &h, &n, channels);
        bytesPerChannel = 2;
    }
    else
    {
        pixels = stbi_load_from_memory(bytes, len, &w, &h, &n, channels);
    }
    // Any zero or negative dimension or channel count throws after the buffer is freed.
    if (!pixels || w <= 0 || h <= 0 || n <= 0)
    {
        stbi_image_free(pixels);
        throw std::runtime_error("Could not get image data!");
    }

    // A positive channels forces that many channels per pixel; otherwise the file's own count is
    // used. For example, 256x128 at 4 channels and 16 bits gives 256*128*4*2 = 262144 bytes.
    size_t size = size_t(w) * size_t(h) * size_t(channels > 0 ? channels : n) * bytesPerChannel;
    if (byteSize) *byteSize = size;
    if (width) *width = w;
    if (height) *height = h;
    // Reports the file's own channel count even when channels forced a different one.
    if (fileChannels) *fileChannels = n;
    return pixels;
}

vk::SamplerCreateInfo ch_Texture::GetSamplerCreateInfo() const
{
    vk::SamplerCreateInfo info;
    info.magFilter = vk::Filter::eLinear;
    info.minFilter = vk::Filter::eLinear;
    info.mipmapMode = vk::SamplerMipmapMode(mipmapMode);
    info.addressModeU = info.addressModeV = info.addressModeW = vk::SamplerAddressMode(addressMode);
    info.mipLodBias = 0.0f;
    info.anisotropyEnable = anisotropyEnable;
    info.maxAnisotropy = maxAnisotropy;
    info.compareEnable = VK_FALSE;
    info.compareOp = vk::CompareOp::eAlways;
    info.minLod = 0.0f;
    // minLod and maxLod of 0 limit sampling to the base level.
    info.maxLod = 0.0f;
    info.borderColor = vk::BorderColor(borderColor);
    info.unnormalizedCoordinates = unnormalizedCoordinates;
    return info;
}

bool ch_Texture::operator==(const ch_Texture& other) const
{
    // The filters are fixed at linear in GetSamplerCreateInfo, so they are not compared.
    return path == other.path && mipmapMode == other.mipmapMode && addressMode == other.addressMode &&
           anisotropyEnable == other.anisotropyEnable && maxAnisotropy == other.maxAnisotropy &&
           borderColor == other.borderColor && unnormalizedCoordinates == other.unnormalizedCoordinates &&
           bitDepth == other.bitDepth && pixels == other.pixels;
}

}  // namespace AppCore
