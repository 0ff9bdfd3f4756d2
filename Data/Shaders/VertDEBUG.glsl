#version 330 compatibility
// Untextured debug shapes placed in world units on the CPU.
layout(location = 0) in vec2 position;
layout(location = 2) in vec4 colour;

flat out vec4 tint;

void main()
{
    tint = colour;
    gl_Position = gl_ProjectionMatrix * vec4(position, 0.0, 1.0);
}
