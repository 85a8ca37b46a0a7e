// The program of world meshes, actors, the weapon and the built-in materials: the "diffuse"
// texture times the material's diffuse colour and the vertex colour.
#include "worldCommon.inc"

#ifdef SHADER_PIXEL
void main() {
    WorldFinish(texture(diffuse, texCoord) * uDiffuseColor * vertexColor);
}
#endif
