// The saturation and tint pass over a copy of the frame: each pixel's distance from its own grey
// (its luma) is scaled by uSaturationPower, 1 keeping the colour, and uSaturationColor adds a
// tint in proportion to the pixel's luma, so black stays black and the tint shows in the light.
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
uniform vec3 uSaturationColor;
uniform float uSaturationPower;

var_in vec2 texCoord;

out vec4 fragColor;

void main() {
    vec3 colour = texture(uTex0, texCoord).rgb;
    float luma = dot(colour, vec3(0.299, 0.587, 0.114));
    vec3 saturated = vec3(luma) + (colour - vec3(luma)) * uSaturationPower;
    fragColor = vec4(clamp(saturated + uSaturationColor * luma, 0.0, 1.0), 1.0);
}
#endif
