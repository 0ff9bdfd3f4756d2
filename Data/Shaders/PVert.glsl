#version 330 compatibility
// One particle per point: the vertex holds (x, y, rotation, size), the colour its tint.
layout(location = 0) in vec4 position;

out vec4 particleColor;
out float particleRotation;
out float particleSize;

void main()
{
    particleColor = gl_Color;
    particleRotation = position.z;
    particleSize = position.w;
    gl_Position = vec4(position.xy, 0.0, 1.0);
}
