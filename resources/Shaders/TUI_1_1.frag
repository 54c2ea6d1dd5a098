#version 450
// Vulkan 1.1: no non-uniform indexing, so the slot is found with a uniform loop over the array.

layout(constant_id = 0) const int SLOT_COUNT = 5;
layout(set = 0, binding = 1) uniform sampler2D textures[SLOT_COUNT];

layout(location = 0) in vec4 inColor;
layout(location = 1) in vec2 inUV;
layout(location = 2) flat in int inImageIndex;

layout(location = 0) out vec4 outColor;

void main()
{
    int slot = max(inImageIndex, 0);
    vec4 texel = vec4(0.0);
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (i == slot)
            texel = textureLod(textures[i], inUV, 0.0);
    outColor = inImageIndex < 0 ? inColor * texel : texel;
}
