#version 450
// UI vertices: position in UI units (origin top left), texture coordinate, packed colour, texture slot.

layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec2 inUV;
layout(location = 2) in vec4 inColor;
layout(location = 3) in int inImageIndex;

layout(push_constant) uniform UIPushConstants
{
    vec2 scale;
    vec2 translate;
    int slotCount;
} pc;

layout(location = 0) out vec4 outColor;
layout(location = 1) out vec2 outUV;
layout(location = 2) flat out int outImageIndex;

void main()
{
    outColor = inColor;
    outUV = inUV;
    // The fragment stage cannot see the push constants, so a slot it could not index becomes -1 here.
    outImageIndex = (inImageIndex >= 0 && inImageIndex < pc.slotCount) ? inImageIndex : -1;
    gl_Position = vec4(inPosition * pc.scale + pc.translate, 0.0, 1.0);
}
