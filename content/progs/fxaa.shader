// Fast approximate anti-aliasing over a copy of the frame: where the luma of the four diagonal
// neighbours shows an edge, the pixel is blended with samples along the edge, at most uMaxSpan
// pixels away. The span is widened less on faint edges: the smallest reduction is
// 1 / uReduceMin, and the neighbours' average luma / uReduceMax above it. A blend whose luma
// leaves the neighbourhood's range falls back to the narrower one.
//
// The pixel size comes from the frame's copy, which is window-sized. The window's size is also
// sent as the integers uViewWidth and uViewHeight, but those names are the RenderView block's
// float members, which a context without real uniform blocks sends to every program as plain
// uniforms: declared here as integers, each of the block's uploads would be a GL error. Left
// undeclared, both setters are ignored.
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
uniform float uMaxSpan;
uniform float uReduceMax;
uniform float uReduceMin;

var_in vec2 texCoord;

out vec4 fragColor;

float Luma(vec3 colour) {
    return dot(colour, vec3(0.299, 0.587, 0.114));
}

void main() {
    vec2 texel = 1.0 / vec2(textureSize(uTex0, 0));
    vec3 centre = texture(uTex0, texCoord).rgb;
    float lumaCentre = Luma(centre);
    float lumaNW = Luma(texture(uTex0, texCoord + vec2(-1.0, 1.0) * texel).rgb);
    float lumaNE = Luma(texture(uTex0, texCoord + vec2(1.0, 1.0) * texel).rgb);
    float lumaSW = Luma(texture(uTex0, texCoord + vec2(-1.0, -1.0) * texel).rgb);
    float lumaSE = Luma(texture(uTex0, texCoord + vec2(1.0, -1.0) * texel).rgb);
    float lumaMin = min(lumaCentre, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaCentre, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));

    // Across the gradient: the edge runs along this direction.
    vec2 direction = vec2((lumaSW + lumaSE) - (lumaNW + lumaNE), (lumaNW + lumaSW) - (lumaNE + lumaSE));
    float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.25 / uReduceMax, 1.0 / uReduceMin);
    float scale = 1.0 / (min(abs(direction.x), abs(direction.y)) + reduce);
    direction = clamp(direction * scale, vec2(-uMaxSpan), vec2(uMaxSpan)) * texel;

    vec3 narrow = 0.5 * (texture(uTex0, texCoord + direction * (1.0 / 3.0 - 0.5)).rgb +
                         texture(uTex0, texCoord + direction * (2.0 / 3.0 - 0.5)).rgb);
    vec3 wide = narrow * 0.5 + 0.25 * (texture(uTex0, texCoord - direction * 0.5).rgb +
                                       texture(uTex0, texCoord + direction * 0.5).rgb);
    float lumaWide = Luma(wide);
    fragColor = vec4(lumaWide < lumaMin || lumaWide > lumaMax ? narrow : wide, 1.0);
}
#endif
