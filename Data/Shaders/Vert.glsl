#version 330 compatibility
// Textured quad: the unit quad placed by the model-view matrix.
layout(location = 0) in vec2 position;

// The texture rectangle as (v0, u1, v1, u0).
uniform vec4 UV_arr;

out vec2 texCoord;

void main()
{
    float u0 = UV_arr.w;
    float v0 = UV_arr.x;
    float u1 = UV_arr.y;
    float v1 = UV_arr.z;
    // The quad runs from (0, 0) at its top-left corner to (1, -1); v = 0 is the image's top edge.
    texCoord = vec2(mix(u0, u1, position.x), mix(v0, v1, -position.y));
    gl_Position = gl_ModelViewProjectionMatrix * vec4(position, 0.0, 1.0);
}
