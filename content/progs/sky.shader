// The sky planes: the level's cloud texture, drifting slowly with the time, in the plane's
// vertex colour (opaque at its centre, clear at its border) and fading into the fog colour
// towards the horizon, where the plane is seen edge on and its texture would shimmer.
//
// Vertex layout: attrib0 position, attrib1 texture coordinate, attrib2 colour.
#include "renderView.inc"

uniform int uTime;      // milliseconds
uniform vec4 uSkyPlane; // the plane in view space: its normal towards the eye, its distance
uniform vec3 uFogColor;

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
    // Ten whole repeats per wrap of the clock, so the wrap does not show.
    float drift = float(uTime % 1000000) * 0.00001;
    texCoord = attrib1 + vec2(drift, drift * 0.5);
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
    float facing = abs(dot(normalize(viewPosition), uSkyPlane.xyz));
    colour.rgb = mix(uFogColor, colour.rgb, clamp(facing * 4.0, 0.0, 1.0));
    fragColor = colour;
}
#endif
