#version 330 compatibility
// A textured particle tinted by its colour.
in vec4 fragmentColor;
in vec2 texCoord;

uniform sampler2D texture_color;

out vec4 outColor;

void main()
{
    outColor = texture(texture_color, texCoord) * fragmentColor;
}
