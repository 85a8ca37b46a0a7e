// The sun: a billboard that uCameraTransform stands up, turns to face the eye and carries out to
// the sun's place; a bright core in a soft warm halo, its falloff in the alpha. Drawn over the
// sky in the scene and, in the light scatter's image, as the glow the rays are blurred from.
//
// Vertex layout: attrib0 position (the quad in its x-z plane), attrib1 texture coordinate 0..1,
// attrib2 colour.
#include "renderView.inc"

uniform mat4 uCameraTransform;

#ifdef SHADER_VERTEX
var_in vec3 attrib0;
var_in vec2 attrib1;
var_in vec4 attrib2;

var_out vec2 texCoord;
var_out vec4 vertexColor;

void main() {
    texCoord = attrib1;
    vertexColor = attrib2;
    gl_Position = uProjectionMatrix * uModelViewMatrix * uCameraTransform * vec4(attrib0, 1.0);
}
#endif

#ifdef SHADER_PIXEL
uniform sampler2D uTex0;

var_in vec2 texCoord;
var_in vec4 vertexColor;

out vec4 fragColor;

void main() {
    float r = length(texCoord * 2.0 - 1.0);
    float core = 1.0 - smoothstep(0.08, 0.14, r);
    float halo = pow(max(1.0 - r, 0.0), 3.0) * 0.7;
    float alpha = clamp(core + halo, 0.0, 1.0);
    if (alpha <= 0.0) {
        discard;
    }
    vec3 colour = mix(vec3(1.0, 0.82, 0.5), vec3(1.0, 1.0, 0.94), core);
    fragColor = vec4(colour, alpha) * texture(uTex0, texCoord) * vertexColor;
}
#endif
