#version 330 compatibility
// Textured quads placed in world units on the CPU: the projection alone maps them to the view.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 colour;

out vec2 texCoord;
flat out vec4 tint;

void main()
{
    texCoord = uv;
    tint = colour;
    gl_Position = gl_ProjectionMatrix * vec4(position, 0.0, 1.0);
}
