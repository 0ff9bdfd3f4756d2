#version 330 compatibility
// Textured quad tinted by the draw colour.
in vec2 texCoord;

uniform sampler2D texture_color;
uniform vec4 triangleColor;

out vec4 outColor;

void main()
{
    outColor = texture(texture_color, texCoord) * triangleColor;
}
