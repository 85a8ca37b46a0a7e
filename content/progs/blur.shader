// One direction of a separable Gaussian blur: nine taps along uDirection (1 across, 0 up and
// down), one texel of a uSize-wide (or high) image apart, times uBlurRadius. uBlurType 0 is
// the Gaussian, the only kind the engine draws.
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
uniform int uBlurType;
uniform float uBlurRadius;
uniform float uSize;
uniform int uDirection;

var_in vec2 texCoord;

out vec4 fragColor;

void main() {
    // Binomial weights of row 8 of Pascal's triangle, summing to 1.
    float weights[5] = float[](0.2734375, 0.21875, 0.109375, 0.03125, 0.00390625);
    // A size not yet set would otherwise sample at infinity.
    float texel = uBlurRadius / max(uSize, 1.0);
    vec2 stride = uDirection == 1 ? vec2(texel, 0.0) : vec2(0.0, texel);
    vec3 sum = texture(uTex0, texCoord).rgb * weights[0];
    for (int i = 1; i < 5; i++) {
        sum += texture(uTex0, texCoord + stride * float(i)).rgb * weights[i];
        sum += texture(uTex0, texCoord - stride * float(i)).rgb * weights[i];
    }
    fragColor = vec4(sum, 1.0);
}
#endif
