/*
 * Keeps one texture name per unit so that binding what a unit already holds can skip GL; 0 stands
 * for nothing known. SetActiveTexture picks the unit that BindTexture and UnbindTexture then work
 * on, and while no unit is selected both return at once. The forget calls touch only the cache,
 * and a zeroed entry makes the next bind of a real name reach GL.
 */
#include "rhi/opengl/textureUnitsGL.h"

#include "rhi/rhiTexture.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

void zanGLTextureUnits::ForgetBindings() {
    for (uint32_t &bound : textureBindings) {
        bound = 0;
    }
}

uint32_t zanGLTextureUnits::GetTextureDimentionalType(const zanRHITexture &texture) {
    if (texture.Get1DTexture() != nullptr) {
        return GL_TEXTURE_1D;
    }
    if (texture.Get3DTexture() != nullptr) {
        return GL_TEXTURE_3D;
    }
    if (texture.GetCubeMapTexture() != nullptr) {
        return GL_TEXTURE_CUBE_MAP;
    }
    // Asked after the 3-D test because a 3-D texture keeps its depth in samplesOrDepth, the member
    // that holds a 2-D texture's samples.
    if (texture.GetSamples() > 1) {
        return GL_TEXTURE_2D_MULTISAMPLE;
    }
    return GL_TEXTURE_2D;
}

uint32_t zanGLTextureUnits::GetBoundTextureName(int unit) const {
    if (unit < 0 || unit >= MAX_TEXTURE_UNITS) {
        return 0;
    }
    return textureBindings[unit];
}

void zanGLTextureUnits::SetActiveTexture(int unit) {
    // After Forget the current unit is -1, which equals no valid unit, so the next valid selection
    // reaches GL.
    if (unit < 0 || unit >= MAX_TEXTURE_UNITS || unit == currentTextureUnit) {
        return;
    }
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    currentTextureUnit = unit;
    counters.stateChanges++;
}

void zanGLTextureUnits::BindTexture(zanRHITexture *texture) {
    if (texture == nullptr || currentTextureUnit < 0) {
        return;
    }
    if (textureBindings[currentTextureUnit] == texture->GetName()) {
        return;
    }
    glBindTexture(GetTextureDimentionalType(*texture), texture->GetName());
    textureBindings[currentTextureUnit] = texture->GetName();
    // ChangeAnisotropy sets its parameter on the bound texture, so it must follow the bind.
    if (texture->GetFilter() == RTF_ANISOTROPIC) {
        zanRHI2DTexture *planar = texture->Get2DTexture();
        if (planar != nullptr) {
            planar->ChangeAnisotropy();
        }
    }
    counters.textureBinds++;
}

void zanGLTextureUnits::UnbindTexture(zanRHITexture *texture) {
    if (texture == nullptr || currentTextureUnit < 0) {
        return;
    }
    const uint32_t bound = textureBindings[currentTextureUnit];
    if (bound == 0 || bound != texture->GetName()) {
        return;
    }
    glBindTexture(GetTextureDimentionalType(*texture), 0);
    textureBindings[currentTextureUnit] = 0;
    counters.stateChanges++;
}

void zanGLTextureUnits::TextureDeleted(uint32_t name) {
    if (name == 0) {
        return;
    }
    for (uint32_t &bound : textureBindings) {
        if (bound == name) {
            bound = 0;
        }
    }
}

void zanGLTextureUnits::ForgetCurrentUnitTexture() {
    if (currentTextureUnit >= 0 && currentTextureUnit < MAX_TEXTURE_UNITS) {
        textureBindings[currentTextureUnit] = 0;
    }
}

void zanGLTextureUnits::ClearTextureState() {
    SetActiveTexture(0);
    // The glBindTexture calls below affect unit 0 only. Units 1 to 3 get zeroed entries, so their
    // next bind goes to GL.
    for (int unit = 0; unit < 4; unit++) {
        textureBindings[unit] = 0;
    }
    glBindTexture(GL_TEXTURE_1D, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_3D, 0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
}
