#version 330 compatibility
// Untextured debug shapes: the unit quad or immediate-mode vertices, placed by the model-view matrix.
layout(location = 0) in vec2 position;

void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * vec4(position, 0.0, 1.0);
}
