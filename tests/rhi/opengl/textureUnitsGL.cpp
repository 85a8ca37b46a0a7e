// The texture units of the GL render state on a real context (Xvfb, Mesa's llvmpipe): the
// active unit and each unit's binding cached, and forgotten when GL's binding changes behind them.
#include "rhi/opengl/textureUnitsGL.h"

#include "rhi/opengl/stateFixture.h"
#include "rhi/rhiTexture.h"

namespace {

class TextureUnitsGL : public zanStateGLTest {};

// A 2-D texture made with raw GL, standing in for the texture classes the render state binds:
// the state only reads a texture's kind and name.
class RawTexture : public zanRHI2DTexture {
  public:
    RawTexture() : zanRHI2DTexture(State().resources.textureList) {
        glGenTextures(1, &name);
        samplesOrDepth = 1;
    }
    ~RawTexture() override {
        State().UnbindTexture(this);
        State().TextureUnits().TextureDeleted(name);
        glDeleteTextures(1, &name);
    }
    void UpdateRect(const uint8_t *, int, int, int, int) override {}
    void CopyRenderTarget(zanRHIRenderTarget *, int, int, int) override {}

  private:
    static zanRHIStateGL &State() { return zanRHI::StateGL(); }
};

} // namespace

TEST_F(TextureUnitsGL, TextureUnitsAreCachedPerUnit) {
    const int before = StateChanges();
    State().SetActiveTexture(5);
    State().SetActiveTexture(-1);
    EXPECT_EQ(0, State().TextureUnits().GetActiveTextureUnit());
    EXPECT_EQ(before, StateChanges());
    State().SetActiveTexture(4);
    EXPECT_EQ(GL_TEXTURE4, Integer(GL_ACTIVE_TEXTURE));
    EXPECT_EQ(before + 1, StateChanges());
    State().SetActiveTexture(4);
    EXPECT_EQ(before + 1, StateChanges());

    RawTexture first;
    State().SetActiveTexture(0);
    State().BindTexture(&first);
    State().BindTexture(&first);
    EXPECT_EQ(1, State().GetCounters().textureBinds);
    EXPECT_EQ(static_cast<GLint>(first.GetName()), Integer(GL_TEXTURE_BINDING_2D));

    // Bound on unit 1 only: unbinding from unit 0 changes nothing.
    RawTexture second;
    State().SetActiveTexture(1);
    State().BindTexture(&second);
    State().SetActiveTexture(0);
    State().UnbindTexture(&second);
    EXPECT_EQ(first.GetName(), State().TextureUnits().GetBoundTextureName(0));
    EXPECT_EQ(second.GetName(), State().TextureUnits().GetBoundTextureName(1));
    State().UnbindTexture(&first);
    EXPECT_EQ(0u, State().TextureUnits().GetBoundTextureName(0));
    EXPECT_EQ(0, Integer(GL_TEXTURE_BINDING_2D));

    // ClearTextureState forgets units 0 to 3 and selects unit 0.
    State().SetActiveTexture(2);
    State().BindTexture(&first);
    State().ClearTextureState();
    EXPECT_EQ(0, State().TextureUnits().GetActiveTextureUnit());
    for (int unit = 0; unit < 4; unit++) {
        EXPECT_EQ(0u, State().TextureUnits().GetBoundTextureName(unit)) << unit;
    }
}

TEST_F(TextureUnitsGL, ADeletedTextureIsForgottenOnEveryUnitSoItsReusedNameBinds) {
    {
        RawTexture doomed;
        for (int unit = 0; unit < 3; unit++) {
            State().SetActiveTexture(unit);
            State().BindTexture(&doomed);
        }
        State().SetActiveTexture(0);
    }
    for (int unit = 0; unit < 3; unit++) {
        EXPECT_EQ(0u, State().TextureUnits().GetBoundTextureName(unit)) << unit;
    }
    // Whatever name GL hands out next (it may reuse the freed one), it really gets bound.
    RawTexture reborn;
    State().SetActiveTexture(2);
    State().BindTexture(&reborn);
    EXPECT_EQ(static_cast<GLint>(reborn.GetName()), Integer(GL_TEXTURE_BINDING_2D));
}

TEST_F(TextureUnitsGL, ForgettingTheCurrentUnitMakesTheNextBindReal) {
    RawTexture texture;
    State().BindTexture(&texture);
    // What texture construction does: bind and unbind on the current unit directly.
    glBindTexture(GL_TEXTURE_2D, 0);
    State().TextureUnits().ForgetCurrentUnitTexture();
    State().BindTexture(&texture);
    EXPECT_EQ(static_cast<GLint>(texture.GetName()), Integer(GL_TEXTURE_BINDING_2D));
}
