#version 330 compatibility
// Textured quad tinted by its colour.
in vec2 texCoord;
flat in vec4 tint;

uniform sampler2D texture_color;

out vec4 outColor;

void main()
{
    outColor = texture(texture_color, texCoord) * tint;
}
