// The light scatter's occluders: black wherever the scene or the weapon hides the sky, over the
// sun's glow. The scene comes as its depth texture on a quad over the whole target: a depth
// texture reads as (depth, 0, 0, 1), and the far plane's depth, 1, is open sky, left as it is.
// The weapon comes with the white texture, which reads as (1, 1, 1, 1): all of it occludes.
//
// Vertex layout: attrib0 position, attrib1 texture coordinate.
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
uniform sampler2D uTex0;

var_in vec2 texCoord;

out vec4 fragColor;

void main() {
    vec4 texel = texture(uTex0, texCoord);
    if (texel.r >= 1.0 && texel.g < 0.5) {
        discard;
    }
    fragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
#endif
