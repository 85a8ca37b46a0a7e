// The lens flares' program: screen-space sprites placed in window pixels by uTransform (an
// orthographic matrix, y down), the flare's texture times the vertex colour, whose alpha carries
// the flare's fade.
//
// Vertex layout: attrib0 position, attrib1 texture coordinate, attrib2 colour.
#include "renderView.inc"

uniform mat4 uTransform;

#ifdef SHADER_VERTEX
var_in vec3 attrib0;
var_in vec2 attrib1;
var_in vec4 attrib2;

var_out vec2 texCoord;
var_out vec4 vertexColor;

void main() {
    texCoord = attrib1;
    vertexColor = attrib2;
    gl_Position = uTransform * vec4(attrib0, 1.0);
}
#endif

#ifdef SHADER_PIXEL
uniform sampler2D diffuse;

var_in vec2 texCoord;
var_in vec4 vertexColor;

out vec4 fragColor;

void main() {
    fragColor = texture(diffuse, texCoord) * vertexColor;
}
#endif
