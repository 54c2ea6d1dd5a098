#version 450
#extension GL_EXT_nonuniform_qualifier : require
// Vulkan 1.2: one variable-sized array of texture slots, indexed per vertex.

layout(set = 0, binding = 1) uniform sampler2D textures[];

layout(location = 0) in vec4 inColor;
layout(location = 1) in vec2 inUV;
layout(location = 2) flat in int inImageIndex;

layout(location = 0) out vec4 outColor;

void main()
{
    if (inImageIndex < 0)
        outColor = inColor * texture(textures[0], inUV); // text and shapes: the font atlas tinted by the colour
    else
        outColor = texture(textures[nonuniformEXT(inImageIndex)], inUV); // images carry colour 0: untinted
}
