// The default program: what 2-D drawing, the cursor, the movie frame, debug lines and every
// program without a source file of its own draw with. It multiplies the vertex colour by
// texture unit 0, alpha included; the brightness pass relies on exactly that product, and
// untextured drawing binds the white texture.
//
// Vertex layout: attrib0 position, attrib1 texture coordinate, attrib2 colour.
#include "renderView.inc"

#ifdef SHADER_VERTEX
var_in vec3 attrib0;
var_in vec2 attrib1;
var_in vec4 attrib2;

var_out vec2 texCoord;
var_out vec4 vertexColor;

void main() {
    texCoord = attrib1;
    vertexColor = attrib2;
    gl_Position = uProjectionMatrix * uModelViewMatrix * vec4(attrib0, 1.0);
}
#endif

#ifdef SHADER_PIXEL
uniform sampler2D uTex0;

var_in vec2 texCoord;
var_in vec4 vertexColor;

out vec4 fragColor;

void main() {
    fragColor = texture(uTex0, texCoord) * vertexColor;
}
#endif
