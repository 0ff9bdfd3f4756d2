#version 330 compatibility
// Turns each particle point into a square of its size, turned by its rotation (radians).
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in vec4 particleColor[];
in float particleRotation[];
in float particleSize[];

out vec4 fragmentColor;
out vec2 texCoord;

void main()
{
    vec2 centre = gl_in[0].gl_Position.xy;
    float half_size = particleSize[0] * 0.5;
    float c = cos(particleRotation[0]);
    float s = sin(particleRotation[0]);
    mat2 turn = mat2(c, s, -s, c);
    vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i)
    {
        vec2 offset = turn * (corners[i] * half_size);
        gl_Position = gl_ModelViewProjectionMatrix * vec4(centre + offset, 0.0, 1.0);
        fragmentColor = particleColor[0];
        texCoord = vec2(corners[i].x * 0.5 + 0.5, 0.5 - corners[i].y * 0.5);
        EmitVertex();
    }
    EndPrimitive();
}
