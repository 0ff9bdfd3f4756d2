#version 330 compatibility
// A flat colour.
flat in vec4 tint;

out vec4 outColor;

void main()
{
    outColor = tint;
}
