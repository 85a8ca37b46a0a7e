// The "rainbow colors" cheat's stand-in for progs/world: the same inputs, with the texture's
// brightness painted in bands of hue that run across the texture coordinates.
#include "worldCommon.inc"

#ifdef SHADER_PIXEL
void main() {
    vec4 texel = texture(diffuse, texCoord);
    vec3 hue = 0.5 + 0.5 * cos(6.2831853 * (texCoord.x + texCoord.y) + vec3(0.0, 2.0943951, 4.1887902));
    WorldFinish(vec4(texel.rgb * hue, texel.a * uDiffuseColor.a * vertexColor.a));
}
#endif
