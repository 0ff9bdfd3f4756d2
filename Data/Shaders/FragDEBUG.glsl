#version 330 compatibility
// A flat colour.
uniform vec4 triangleColor;

out vec4 outColor;

void main()
{
    outColor = triangleColor;
}
