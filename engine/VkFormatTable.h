#pragma once
// Texel-block layout and components of Vulkan image formats, as the registry defines them.
#include <cstdint>
#include <vulkan/vulkan_core.h>

namespace AppCore
{

// kind: 0 none, 1 R, 2 G, 3 B, 4 A, 5 depth, 6 stencil; bits is 0xFFFFFFFF for block-compressed components.
struct FormatComponent
{
    uint32_t kind;
    uint32_t bits;
};

struct FORMAT_INFO
{
    uint32_t compatibilityClass;  // 0 none; 1..82 the registry's class names in character-code order
    uint32_t blockSize;           // bytes per texel block
    uint32_t texelsPerBlock;
    uint32_t blockExtent[3];
    uint32_t componentCount;
    FormatComponent components[4];
};
static_assert(sizeof(FORMAT_INFO) == 60);

}  // namespace AppCore

extern "C"
{
    bool FormatIsUNORM(VkFormat format);
    bool FormatIsSNORM(VkFormat format);
    bool FormatIsUSCALED(VkFormat format);
    bool FormatIsSSCALED(VkFormat format);
    bool FormatIsUINT(VkFormat format);
    bool FormatIsSINT(VkFormat format);
    bool FormatIsSRGB(VkFormat format);
    bool FormatIsSFLOAT(VkFormat format);
    bool FormatIsUFLOAT(VkFormat format);

    uint32_t FormatComponentCount(VkFormat format);
    uint32_t FormatCompatibilityClass(VkFormat format);
    // The entry's four component records; null for a format outside the table.
    const AppCore::FormatComponent* FormatComponentInfo(VkFormat format);
}
