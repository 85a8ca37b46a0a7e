// The visibility baker's program: every static mesh in the flat colour of its number
// ("uVisColor", alpha 1), so the read-back frame says which meshes show. Masked surfaces
// ("uIsMasked" 1) drop what their texture on "uDiffuse" leaves transparent, as the world's
// program does, so a grate hides nothing through its holes. No light, no fog: a colour must
// come back exactly as it was sent.
//
// Vertex layout: attrib0 position, attrib1 texture coordinate (the model vertex's other
// attributes are not read).
#include "renderView.inc"

#ifdef SHADER_VERTEX
var_in vec3 attrib0;
var_in vec2 attrib1;

var_out vec2 texCoord;

void main() {
    texCoord = attrib1;
    gl_Position = uProjectionMatrix * uModelViewMatrix * vec4(attrib0, 1.0);
}
#endif

#ifdef SHADER_PIXEL
uniform sampler2D uDiffuse;
uniform int uIsMasked;
uniform vec3 uVisColor;

var_in vec2 texCoord;

out vec4 fragColor;

void main() {
    if (uIsMasked != 0 && texture(uDiffuse, texCoord).a < 0.01) {
        discard;
    }
    fragColor = vec4(uVisColor, 1.0);
}
#endif
