// The program an effect definition may name for its particles: the sprite's texture times the
// vertex colour, tinted by the effect's environment colour (rgb added, alpha multiplied), with
// red turned green for green blood, and fogged like the world around it.
//
// Vertex layout: attrib0 position, attrib1 texture coordinate, attrib2 colour.
#include "renderView.inc"

uniform vec4 uEnvironmentColor;
uniform int uGreenBlood;
uniform vec3 uFogColor;
uniform float uFogNear;
uniform float uFogFar;

// Eye space: the water reflection's plane, or one that keeps everything.
uniform vec4 uClipPlane0;

#ifdef SHADER_VERTEX
var_in vec3 attrib0;
var_in vec2 attrib1;
var_in vec4 attrib2;

var_out vec2 texCoord;
var_out vec4 vertexColor;
var_out vec3 viewPosition;

void main() {
    vec4 position = uModelViewMatrix * vec4(attrib0, 1.0);
    texCoord = attrib1;
    vertexColor = attrib2;
    viewPosition = position.xyz;
    gl_ClipDistance[0] = dot(position, uClipPlane0);
    gl_Position = uProjectionMatrix * position;
}
#endif

#ifdef SHADER_PIXEL
uniform sampler2D uTex0;

var_in vec2 texCoord;
var_in vec4 vertexColor;
var_in vec3 viewPosition;

out vec4 fragColor;

void main() {
    vec4 colour = texture(uTex0, texCoord) * vertexColor;
    if (uGreenBlood != 0) {
        colour.rgb = colour.grb;
    }
    colour.rgb += uEnvironmentColor.rgb;
    colour.a *= uEnvironmentColor.a;
    if (uFogFar > uFogNear) {
        float fog = clamp((length(viewPosition) - uFogNear) / (uFogFar - uFogNear), 0.0, 1.0);
        colour.rgb = mix(colour.rgb, uFogColor, fog);
    }
    fragColor = colour;
}
#endif
