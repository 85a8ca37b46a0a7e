// The light-scatter composite: rays from the sun's place on the screen through the occluder
// image (the sun's glow where the sky is open, black where the scene hides it). Each pixel sums
// samples on its way towards the sun, each fainter than the last, scaled by uExposure and the
// vertex colour (the fade towards the window's edges), and is added over the frame.
// uLightCoordinate is the sun's place as fractions of the window, y from the top, and its
// projected depth. Sixteen samples: the rays are smooth and the image is half-size and filtered,
// while every sample costs a full-window read on a software renderer.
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
uniform vec3 uLightCoordinate;
uniform float uExposure;

var_in vec2 texCoord;
var_in vec4 vertexColor;

out vec4 fragColor;

const int NUM_SAMPLES = 16;
const float DECAY = 0.94;
const float WEIGHT = 20.0;

void main() {
    // Textures count rows from the bottom.
    vec2 light = vec2(uLightCoordinate.x, 1.0 - uLightCoordinate.y);
    vec2 stride = (texCoord - light) / float(NUM_SAMPLES);
    vec2 coordinate = texCoord;
    float fall = 1.0;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < NUM_SAMPLES; i++) {
        coordinate -= stride;
        sum += texture(uTex0, coordinate).rgb * fall * WEIGHT;
        fall *= DECAY;
    }
    fragColor = vec4(sum * uExposure, 1.0) * vertexColor;
}
#endif
