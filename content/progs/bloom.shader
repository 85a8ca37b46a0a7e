// The bloom's bright pass: what of the frame is brighter than uBloomThreshold (by its luma),
// ramping from nothing at the threshold to the whole colour at white, over black.
//
// Vertex layout: attrib0 position, attrib1 texture coordinate, attrib2 colour.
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
uniform float uBloomThreshold;

var_in vec2 texCoord;

out vec4 fragColor;

void main() {
    vec3 colour = texture(uTex0, texCoord).rgb;
    float luma = dot(colour, vec3(0.299, 0.587, 0.114));
    // A threshold of 1 (or above) would make the ramp a division by zero: it keeps only white.
    float ramp = max(1.0 - uBloomThreshold, 0.001);
    float weight = clamp((luma - uBloomThreshold) / ramp, 0.0, 1.0);
    fragColor = vec4(colour * weight, 1.0);
}
#endif
