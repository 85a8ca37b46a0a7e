// The water's refraction, in two stages. Stage 0 draws the water meshes into the refraction map:
// two drifting samples of the refraction image on unit 0 make a ripple offset, stored around
// 0.5 in red and green and weakened by uReflectionScale as the camera rises above the water.
// Stage 1 draws window quads: the frame copy or the reflection on unit 0, its coordinate moved
// by the refraction map (unit 1, read at the fragment's own window position) times
// uReflectionScale, in the quad's colour (its alpha blends the reflection).
//
// Vertex layout: attrib0 position, attrib1 texture coordinate, attrib2 colour (a model vertex's
// normal in attrib3 is not read).
#include "renderView.inc"

uniform int uRefractionStage;
uniform float uRefractionTime;
uniform float uReflectionScale;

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
uniform sampler2D uRefractionMap;

var_in vec2 texCoord;
var_in vec4 vertexColor;

out vec4 fragColor;

// How far, in window widths, the strongest ripple moves the picture at a scale of 1.
const float RIPPLE_REACH = 4.0;

void main() {
    if (uRefractionStage == 0) {
        // The time grows by about 16 a frame; the two layers drift apart slowly.
        float t = mod(uRefractionTime, 100000.0) * 0.0002;
        vec2 a = texture(uTex0, texCoord * 0.5 + vec2(t, t * 0.6)).rg;
        vec2 b = texture(uTex0, texCoord * 0.8 - vec2(t * 0.7, t)).rg;
        vec2 ripple = (a + b) - 1.0;
        fragColor = vec4(clamp(ripple * uReflectionScale + 0.5, 0.0, 1.0), 0.5, 1.0);
    } else {
        vec2 screen = gl_FragCoord.xy / vec2(textureSize(uRefractionMap, 0));
        vec2 ripple = texture(uRefractionMap, screen).rg * 2.0 - 1.0;
        fragColor = texture(uTex0, texCoord + ripple * uReflectionScale * RIPPLE_REACH) * vertexColor;
    }
}
#endif
