// The textures bound on the GL render state's texture units 0 to 4 and the active unit. A bind
// of what a unit already holds makes no GL call. GL reuses freed names, so the textures tell the
// units when they delete a name or bind behind their back while they are made.
#pragma once

#include "rhi/opengl/frameCountersGL.h"

#include <cstdint>

class zanRHITexture;

class zanGLTextureUnits {
  public:
    static constexpr int MAX_TEXTURE_UNITS = 5;

    explicit zanGLTextureUnits(glFrameCounters_t &frameCounters) : counters(frameCounters) {}

    // No unit active in the cache; the render state's Reset then selects unit 0.
    void Forget() { currentTextureUnit = -1; }
    // A new context has nothing bound on any unit.
    void ForgetBindings();

    // Units 0 to 4; others are ignored.
    void SetActiveTexture(int unit);
    // Selects unit 0 and unbinds every texture target; forgets units 0 to 3.
    void ClearTextureState();
    // Binds on the current unit.
    void BindTexture(zanRHITexture *texture);
    // Unbinds only from the current unit, and only when it is bound there.
    void UnbindTexture(zanRHITexture *texture);
    // A texture's name is about to be freed: GL unbinds it from every unit, so every unit's
    // cache entry that holds it is forgotten.
    void TextureDeleted(uint32_t name);
    // Texture construction bound and unbound GL textures on the current unit directly; the
    // unit's cache entry no longer says what GL has bound.
    void ForgetCurrentUnitTexture();

    int GetActiveTextureUnit() const { return currentTextureUnit; }
    uint32_t GetBoundTextureName(int unit) const;
    // The GL target of a texture by its kind.
    static uint32_t GetTextureDimentionalType(const zanRHITexture &texture);

  private:
    glFrameCounters_t &counters;
    uint32_t textureBindings[MAX_TEXTURE_UNITS] = {0, 0, 0, 0, 0};
    int currentTextureUnit = -1;
};
