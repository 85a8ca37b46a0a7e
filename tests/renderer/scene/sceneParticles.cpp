// The scene drawing the effects a fake game hands it: the quad layouts and the particle matrix,
// the walk's skips, runs of one texture and environment colour drawn at once and far over near,
// the first-person lens, broken effects, the effects' program, the distance fades, the one-frame
// muzzle effects and the hide switch over particles, their trails and their lens flares.
#include "sceneFixture.h"

#include "framework/linklist.h"
#include "math/zmath.h"
#include "renderer/lensFlares.h"
#include "renderer/render2DFixture.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "renderer/sceneFx.h"
#include "renderer/sprite.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/opengl/shaderGL.h"
#include "rhi/rhi.h"
#include "rhi/rhiContext.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr zan2DTest::rgb_t FOG = zanSceneDrawTest::FOG;
constexpr float FACE_PLUS_Y = 3.14159265f;
constexpr int FRAME_SIZE = 16;

// The game's effects as records the test writes.
class FakeFx : public zanSceneFx {
  public:
    sceneFx_t &Add(zanSprite *sheet, const zanVec3 &origin) {
        effects.emplace_back();
        sceneFx_t &fx = effects.back();
        fx.hasDefinition = true;
        fx.sprite = sheet;
        fx.origin = origin;
        fx.scale = 100.0f;
        fx.color[0] = fx.color[1] = fx.color[2] = 1.0f;
        fx.alpha = 1.0f;
        fx.environmentColor[3] = 1.0f;
        fx.visibilityType = static_cast<fxVisibilityType_e>(4); // no fade with distance
        fx.drawMatrix = facing;
        return fx;
    }
    static zanFx *Tag(sceneFx_t &fx) { return reinterpret_cast<zanFx *>(&fx); }

    zanFx *NextFx(zanFx *previous) override {
        if (effects.empty()) {
            return nullptr;
        }
        if (previous == nullptr) {
            return Tag(effects.front());
        }
        for (size_t i = 0; i + 1 < effects.size(); i++) {
            if (Tag(effects[i]) == previous) {
                return Tag(effects[i + 1]);
            }
        }
        return nullptr;
    }
    void GetFx(zanFx *fx, sceneFx_t &out) override { out = *reinterpret_cast<sceneFx_t *>(fx); }
    void Remove(zanFx *fx) override { removed.push_back(fx); }

    std::deque<sceneFx_t> effects;
    std::vector<zanFx *> removed;
    // The draw matrix of the default draw type: the view's yaw and pitch, facing the camera.
    zanMatrix facing;
};

class SceneParticles : public zanSceneDrawTest {
  protected:
    void SetUp() override {
        zanSceneDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        white.texture = zanRender::g_cWhiteTexture.GetTexture();
        white.sprites.Push({0, 0, 0, FRAME_SIZE, FRAME_SIZE, 0, 0.0f, 1.0f, 0.0f, 1.0f});
        black.texture = zanRender::g_cBlackTexture.GetTexture();
        black.sprites.Push({0, 0, 0, FRAME_SIZE, FRAME_SIZE, 0, 0.0f, 1.0f, 0.0f, 1.0f});
        fx = new FakeFx();
        swap = new zanTest::ServiceSwap<zanSceneFx>(zanRender::cSceneFx, fx);
        scene.InitScene(view, world->level, world->viewer);
        Look(zanVec3(512, 100, 64));
        fx->facing = view.pitchYawRotation;
    }
    void TearDown() override {
        if (world != nullptr) {
            scene.CleanUpData();
            delete swap;
            delete fx;
            white.texture.Release();
            black.texture.Release();
            white.sprites.Empty();
            black.sprites.Empty();
        }
        zanSceneSwitches::bHideFx = false;
        zanSceneDrawTest::TearDown();
        zanRender::cLensFlares->FreeAll();
    }
    void Look(const zanVec3 &origin) { zanSceneDrawTest::Look(origin, zanQuat(FACE_PLUS_Y, zanVec3::vecUp)); }
    // A point straight ahead of the eye.
    zanVec3 Ahead(float distance) const { return view.origin + zanVec3(0.0f, distance, 0.0f); }
    void Frame() {
        scene.DrawView(view, world->viewer);
        glFinish();
    }
    int ImmediateDraws() const {
        int draws = -1;
        zanRHI::cState->GetDebugInfo().GetInt("Immediate Draw Calls", draws, -1);
        return draws;
    }
    // The immediate draws one frame adds.
    int FrameDraws() {
        const int before = ImmediateDraws();
        Frame();
        return ImmediateDraws() - before;
    }
    rgb_t Centre() const { return PixelFromTop(windowWidth / 2, windowHeight / 2); }

    zanSprite white;
    zanSprite black;
    FakeFx *fx = nullptr;
    zanTest::ServiceSwap<zanSceneFx> *swap = nullptr;
};

} // namespace

TEST(SceneParticleQuads, PlainAndMirroredLayouts) {
    struct corner_t {
        float x, z, u, v;
    };
    // The frame's rectangle: u 0.25 to 0.5, v 0.125 to 0.75.
    const corner_t plain[4] = {
        {1, -1, 0.25f, 0.75f}, {-1, -1, 0.5f, 0.75f}, {1, 1, 0.25f, 0.125f}, {-1, 1, 0.5f, 0.125f}};
    const corner_t mirrored[16] = {
        {1, -1, 0.25f, 0.75f}, {0, -1, 0.5f, 0.75f},   {1, 0, 0.25f, 0.125f}, {0, 0, 0.5f, 0.125f},
        {0, -1, 0.5f, 0.75f},  {-1, -1, 0.25f, 0.75f}, {0, 0, 0.5f, 0.125f},  {-1, 0, 0.25f, 0.125f},
        {1, 0, 0.25f, 0.125f}, {0, 0, 0.5f, 0.125f},   {1, 1, 0.25f, 0.75f},  {0, 1, 0.5f, 0.75f},
        {0, 0, 0.5f, 0.125f},  {-1, 0, 0.25f, 0.125f}, {0, 1, 0.5f, 0.75f},   {-1, 1, 0.25f, 0.75f},
    };
    struct Case {
        bool mirror;
        const corner_t *corners;
        unsigned count;
    };
    const Case cases[] = {{false, plain, 4}, {true, mirrored, 16}};
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    for (const Case &c : cases) {
        batch->Reset();
        particleInstance_t p;
        p.mirrorWidth = c.mirror;
        p.uMin = 0.25f;
        p.uMax = 0.5f;
        p.vMin = 0.125f;
        p.vMax = 0.75f;
        p.color[0] = 10;
        p.color[3] = 200;
        // A quad already in the batch: the second one's indices start after it.
        zanSceneParticlePass::AddParticleQuad(zanMatrix(), p);
        zanMatrix corners; // x scaled by 2, z by 3, moved to (100, 0, 50)
        corners[0] = 2.0f;
        corners[10] = 3.0f;
        corners[12] = 100.0f;
        corners[14] = 50.0f;
        zanSceneParticlePass::AddParticleQuad(corners, p);
        ASSERT_EQ(2 * c.count, batch->VertexCount()) << c.mirror;
        ASSERT_EQ(2 * c.count / 4 * 6, batch->IndexCount()) << c.mirror;
        for (unsigned i = 0; i < c.count; i++) {
            const vtx_t &v = batch->Vertex(c.count + i);
            const corner_t &e = c.corners[i];
            EXPECT_EQ(100.0f + 2.0f * e.x, v.x) << c.mirror << " vertex " << i;
            EXPECT_EQ(0.0f, v.y) << c.mirror << " vertex " << i;
            EXPECT_EQ(50.0f + 3.0f * e.z, v.z) << c.mirror << " vertex " << i;
            EXPECT_EQ(e.u, v.u) << c.mirror << " vertex " << i;
            EXPECT_EQ(e.v, v.v) << c.mirror << " vertex " << i;
            EXPECT_EQ(10, v.r);
            EXPECT_EQ(200, v.a);
        }
        for (unsigned q = 0; q < c.count / 4; q++) {
            const unsigned first = c.count / 4 * 6 + q * 6;
            const unsigned b = c.count + 4 * q;
            const unsigned expected[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
            for (unsigned k = 0; k < 6; k++) {
                EXPECT_EQ(expected[k], batch->Index(first + k)) << c.mirror << " quarter " << q;
            }
        }
    }
    batch->Reset();
}

TEST(SceneParticleMatrix, TurnPivotScaleLiftsAndPlacement) {
    zanRenderView view;
    view.origin = zanVec3(10, 20, 30);
    const zanVec3 at(100, 200, 5);
    struct Case {
        const char *name;
        void (*setup)(sceneFx_t &);
        float frameHeight;
        // Rows 0 and 2 (the quad's axes) and the translation.
        zanVec3 axisX, axisZ, translation;
    };
    const Case cases[] = {
        {"plain", [](sceneFx_t &) {}, 16, {1, 0, 0}, {0, 0, 1}, {100, 200, 5}},
        {"scale 50", [](sceneFx_t &f) { f.scale = 50; }, 16, {0.5f, 0, 0}, {0, 0, 0.5f}, {100, 200, 5}},
        {"quarter turn",
         [](sceneFx_t &f) { f.angle = zanMath::pi * 0.5f; },
         16,
         {0, 0, 1},
         {-1, 0, 0},
         {100, 200, 5}},
        {"pivot",
         [](sceneFx_t &f) {
             f.rotationPivotX = 4;
             f.rotationPivotY = 2;
             f.scale = 200;
         },
         16,
         {2, 0, 0},
         {0, 0, 2},
         {96, 198, 5}},
        {"draw matrix",
         [](sceneFx_t &f) {
             f.drawMatrix = zanMatrix(zanMath::pi * 0.5f, 2);
             f.drawMatrix[12] = 1;
         },
         16,
         {0, 1, 0},
         {0, 0, 1},
         {101, 200, 5}},
        {"floor decal lifted",
         [](sceneFx_t &f) {
             f.drawType = FXDRAW_FLOOR;
             f.onCollideWall = 1;
             f.floorHeight = 10;
         },
         16,
         {1, 0, 0},
         {0, 0, 1},
         {100, 200, 13.4133334f}},
        {"floor decal with offset",
         [](sceneFx_t &f) {
             f.drawType = FXDRAW_FLOOR;
             f.onCollideWall = 1;
             f.decalOffset = true;
             f.floorHeight = 10;
         },
         16,
         {1, 0, 0},
         {0, 0, 1},
         {100, 200, 11.024f}},
        {"flat above the floor keeps its height",
         [](sceneFx_t &f) {
             f.drawType = FXDRAW_FLAT;
             f.onCollideWall = 1;
             f.floorHeight = -100;
         },
         16,
         {1, 0, 0},
         {0, 0, 1},
         {100, 200, 5}},
        {"offset from floor",
         [](sceneFx_t &f) {
             f.offsetFromFloor = true;
             f.scale = 50;
         },
         20.096f,
         {0.5f, 0, 0},
         {0, 0, 0.5f},
         {100, 200, 13}},
        {"full screen",
         [](sceneFx_t &f) { f.fullScreen = true; },
         16,
         {1, 0, 0},
         {0, 0, 1},
         {10, 224.8f, 30}},
        {"against a wall",
         [](sceneFx_t &f) {
             f.drawType = FXDRAW_ROTATION;
             f.onCollideWall = 1;
         },
         16,
         {1, 0, 0},
         {0, 0, 1},
         {100, 194.88f, 5}},
    };
    for (const Case &c : cases) {
        sceneFx_t fx;
        fx.scale = 100;
        c.setup(fx);
        const zanMatrix m = zanSceneParticlePass::GetParticleMatrix(fx, at, c.frameHeight, view);
        const zanVec3 rows[3] = {c.axisX, c.axisZ, c.translation};
        const int index[3] = {0, 2, 3};
        for (int r = 0; r < 3; r++) {
            const zanVec4 &got = m.rows[index[r]];
            EXPECT_NEAR(rows[r].x, got.x, 1e-4f) << c.name << " row " << index[r];
            EXPECT_NEAR(rows[r].y, got.y, 1e-4f) << c.name << " row " << index[r];
            EXPECT_NEAR(rows[r].z, got.z, 1e-4f) << c.name << " row " << index[r];
        }
    }
}

TEST_F(SceneParticles, OnlyDrawableEffectsAreQueued) {
    struct Case {
        const char *name;
        void (*setup)(sceneFx_t &);
        size_t queued;
    };
    const Case cases[] = {
        {"drawable", [](sceneFx_t &) {}, 1},
        {"waiting to start", [](sceneFx_t &f) { f.startDelay = 0.25f; }, 0},
        {"started", [](sceneFx_t &f) { f.startDelay = 0.0f; }, 1},
        {"stale", [](sceneFx_t &f) { f.stale = true; }, 0},
        {"never visible", [](sceneFx_t &f) { f.visibilityType = FXVIS_HIDDEN; }, 0},
        {"draw type 6", [](sceneFx_t &f) { f.drawType = FXDRAW_HIDDEN; }, 0},
        {"no definition", [](sceneFx_t &f) { f.hasDefinition = false; }, 0},
        {"no sprite sheet", [](sceneFx_t &f) { f.sprite = nullptr; }, 0},
        {"behind the view", [](sceneFx_t &f) { f.origin.y -= 300.0f; }, 0},
    };
    for (const Case &c : cases) {
        fx->effects.clear();
        c.setup(fx->Add(&white, Ahead(100)));
        Frame();
        EXPECT_EQ(c.queued, scene.Particles().ParticleInstances().size()) << c.name;
    }
    // A frame index past the sheet's end takes its last frame.
    zanSprite sheet;
    sheet.texture = zanRender::g_cWhiteTexture.GetTexture();
    sheet.sprites.Push({0, 0, 0, 8, 8, 0, 0.0f, 0.5f, 0.0f, 0.5f});
    sheet.sprites.Push({1, 8, 0, 8, 4, 0, 0.5f, 1.0f, 0.0f, 0.25f});
    fx->effects.clear();
    fx->Add(&sheet, Ahead(100)).frame = 1000;
    Frame();
    ASSERT_EQ(1u, scene.Particles().ParticleInstances().size());
    const particleInstance_t &p = scene.Particles().ParticleInstances()[0];
    EXPECT_EQ(0.5f, p.uMin);
    EXPECT_EQ(0.25f, p.vMax);
    EXPECT_EQ(8.0f, std::fabs(p.matrix[0])); // the frame's width, facing the view
    EXPECT_EQ(4.0f, p.matrix[10]);           // and height
}

TEST_F(SceneParticles, ARunOfOneTextureAndColourIsOneDrawAndTheNearestBlendsLast) {
    // Ten particles side by side: one draw; a different environment colour or texture in the
    // middle of the far-to-near order breaks the run.
    struct Case {
        const char *name;
        int breakAt; // the particle that differs, -1 none
        bool texture;
        float environment; // its environment colour's red, when it keeps the texture
        int draws;
    };
    const Case cases[] = {
        {"one run", -1, false, 0.0f, 1},
        {"another environment colour", 5, false, 0.5f, 3},
        {"another texture", 5, true, 0.0f, 3},
        // Equal to nothing, itself included: a run of its own, not a run that never starts.
        {"an environment colour that is not a number", 5, false, std::nanf(""), 3},
    };
    EXPECT_EQ(0, FrameDraws()) << "nothing to draw";
    for (const Case &c : cases) {
        fx->effects.clear();
        for (int i = 0; i < 10; i++) {
            sceneFx_t &f = fx->Add(i == c.breakAt && c.texture ? &black : &white,
                                   Ahead(200.0f + 10.0f * static_cast<float>(i)) + zanVec3(4.0f * i, 0, 0));
            if (i == c.breakAt && !c.texture) {
                f.environmentColor[0] = c.environment;
            }
        }
        EXPECT_EQ(c.draws, FrameDraws()) << c.name;
        EXPECT_EQ(10u, scene.Particles().ParticleInstances().size()) << c.name;
    }

    // A half-transparent red one in front of an opaque blue one, listed first: the blue is drawn
    // first and the red blends over it.
    fx->effects.clear();
    sceneFx_t &red = fx->Add(&white, Ahead(100));
    red.color[1] = red.color[2] = 0.0f;
    red.alpha = 0.5f;
    sceneFx_t &blue = fx->Add(&white, Ahead(150));
    blue.color[0] = blue.color[1] = 0.0f;
    Frame();
    const rgb_t mixed = Centre();
    EXPECT_NEAR(127, mixed.r, 2) << mixed;
    EXPECT_EQ(0, mixed.g) << mixed;
    EXPECT_NEAR(128, mixed.b, 2) << mixed;
}

TEST_F(SceneParticles, AWeaponViewParticleDrawsAtOnceInItsOwnLensInFrontOfAWall) {
    world->AddMesh(0, "models/crate.bin", Ahead(120) - zanVec3(0, 0, 64), zanVec3(4, 1, 4));
    sceneFx_t &f = fx->Add(&white, Ahead(40));
    f.color[1] = f.color[2] = 0.0f;
    f.weaponView = true;
    // The usual lens shows the quad's 32 units at 40 units ahead this wide, the 47.5-degree one
    // wider.
    const float usual = 32.0f / 40.0f * (windowHeight * 0.5f / std::tan(37.0f * zanMath::rad));
    const float weapon = 32.0f / 40.0f * (windowHeight * 0.5f / std::tan(23.75f * zanMath::rad));
    Frame();
    EXPECT_TRUE(scene.Particles().ParticleInstances().empty()) << "drawn at once, not queued";
    const std::pair<int, int> span = Span(Row(windowHeight / 2), Red);
    ASSERT_GE(span.first, 0) << "the particle is in front of the crate";
    const float drawn = static_cast<float>(span.second - span.first + 1);
    EXPECT_NEAR(weapon, drawn, 3.0f) << "usual lens: " << usual;
    EXPECT_EQ(1, FrameDraws()) << "one draw of its own";
}

TEST_F(SceneParticles, AnEffectWithoutAProgramDrawsWithTheDefaultOneWhateverWasBound) {
    sceneFx_t &f = fx->Add(&white, Ahead(100));
    f.color[1] = f.color[2] = 0.0f;
    Frame();
    ASSERT_EQ(Red, Centre());
    // A screen-space program with a transform that puts everything on one corner, as a pass
    // before the particles may leave bound.
    Clear(FOG);
    zanRHIShader *other = zanRHI::cShaders->LoadShaderProgram("progs/lensFlares");
    ASSERT_FALSE(other->LinkFailed());
    other->Bind();
    zanMatrix collapse;
    collapse[0] = collapse[5] = collapse[10] = 0.0f;
    other->SetUniform("uTransform", collapse, false);
    scene.Particles().DrawFxParticles(view);
    glFinish();
    EXPECT_EQ(Red, Centre());
}

TEST_F(SceneParticles, AlphaFadesWithDistanceByVisibilityType) {
    // The draw range is the area's 8000 units.
    struct Case {
        fxVisibilityType_e type;
        float distance;
        int alpha;
    };
    const auto noFade = static_cast<fxVisibilityType_e>(4);
    const Case cases[] = {
        {FXVIS_FADE_FAR, 4000, 255},  {FXVIS_FADE_FAR, 7200, 127},  {FXVIS_FADE_FAR, 7600, 63},
        {FXVIS_FADE_BOTH, 4000, 255}, {FXVIS_FADE_BOTH, 2000, 127}, {FXVIS_FADE_BOTH, 6000, 127},
        {FXVIS_FADE_EDGE, 7000, 255}, {FXVIS_FADE_EDGE, 7600, 127}, {noFade, 7800, 255},
    };
    for (const Case &c : cases) {
        fx->effects.clear();
        fx->Add(&white, Ahead(c.distance)).visibilityType = c.type;
        Frame();
        ASSERT_EQ(1u, scene.Particles().ParticleInstances().size()) << c.type << " at " << c.distance;
        EXPECT_NEAR(c.alpha, scene.Particles().ParticleInstances()[0].color[3], 1)
            << c.type << " at " << c.distance;
    }
}

TEST_F(SceneParticles, AMuzzleEffectIsPlacedFromTheViewAndRemovedOnceDrawn) {
    sceneFx_t &muzzle = fx->Add(&white, Ahead(100));
    muzzle.muzzleEffect = true;
    muzzle.muzzleOffset = zanVec3(0, 50, 10);
    sceneFx_t &plain = fx->Add(&white, Ahead(200));
    Frame();
    ASSERT_EQ(1u, fx->removed.size());
    EXPECT_EQ(FakeFx::Tag(fx->effects[0]), fx->removed[0]);
    ASSERT_EQ(2u, scene.Particles().ParticleInstances().size());
    // Sorted far to near: the plain one first.
    const zanMatrix &m = scene.Particles().ParticleInstances()[1].matrix;
    EXPECT_NEAR(view.origin.y + 50.0f, m[13], 1e-3f);
    EXPECT_NEAR(view.origin.z + 10.0f, m[14], 1e-3f);
    (void)plain;
}

TEST_F(SceneParticles, HidingEffectsHidesTheirParticlesTrailsAndLensFlares) {
    zanLinklist<zanGameObject> trails;
    zanLinklist<zanGameObject> trail;
    trail.Add(trails);
    zanLensFlares *flares = zanRender::cLensFlares->Load("lensflares/test.zlf");
    sceneFx_t &f = fx->Add(&white, Ahead(100));
    f.color[1] = f.color[2] = 0.0f;
    f.trails = &trails;
    f.lensFlares = true;
    f.lensFlareSet = flares;
    sceneFx_t &waiting = fx->Add(&white, Ahead(100));
    waiting.startDelay = 1.0f;
    waiting.trails = &trails; // a waiting effect's trails wait with it

    Frame();
    EXPECT_EQ(1u, scene.Particles().ParticleInstances().size());
    EXPECT_EQ(1u,
              std::count(scene.Trails().TrailLists().begin(), scene.Trails().TrailLists().end(), &trails));
    ASSERT_EQ(1u, scene.Particles().LensFlareFx().size());
    EXPECT_EQ(flares, scene.Particles().LensFlareFx()[0].set);
    EXPECT_FALSE(Centre() == FOG);

    zanSceneSwitches::bHideFx = true;
    Frame();
    EXPECT_TRUE(scene.Particles().ParticleInstances().empty());
    EXPECT_EQ(0u,
              std::count(scene.Trails().TrailLists().begin(), scene.Trails().TrailLists().end(), &trails));
    EXPECT_TRUE(scene.Particles().LensFlareFx().empty());
    EXPECT_EQ(FOG, Centre());
}

TEST_F(SceneParticles, TheEffectsProgramTintsByTheEnvironmentColourAndTurnsBloodGreen) {
    zanRHIShader *program = zanRHI::cShaders->LoadShaderProgram("progs/fx");
    ASSERT_FALSE(program->LinkFailed());
    struct Case {
        const char *name;
        bool greenBlood;
        float environment[4];
        rgb_t expected;
    };
    const Case cases[] = {
        {"red", false, {0, 0, 0, 1}, Red},
        {"green blood", true, {0, 0, 0, 1}, Green},
        {"blue added", false, {0, 0, 1, 1}, {255, 0, 255}},
    };
    for (const Case &c : cases) {
        fx->effects.clear();
        sceneFx_t &f = fx->Add(&white, Ahead(100));
        f.color[1] = f.color[2] = 0.0f;
        f.shader = program;
        f.greenBlood = c.greenBlood;
        std::copy(c.environment, c.environment + 4, f.environmentColor);
        Frame();
        EXPECT_EQ(c.expected, Centre()) << c.name;
    }
}

// Three particles of three colours are three runs, each binding the program and setting its
// uniforms: by locations the pass found once, and found again after the program is relinked.
TEST_F(SceneParticles, TheEffectsProgramsUniformsAreLookedUpOnceNotPerParticleOrFrame) {
    auto *program = static_cast<zanRHIShaderGL *>(zanRHI::cShaders->LoadShaderProgram("progs/fx"));
    ASSERT_FALSE(program->LinkFailed());
    const float blues[3] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; i++) {
        sceneFx_t &f = fx->Add(&white, Ahead(100.0f + 10.0f * static_cast<float>(i)));
        f.color[1] = f.color[2] = 0.0f;
        f.shader = program;
        f.environmentColor[2] = blues[i];
    }
    Frame();
    const int lookups = program->GetLocationLookupCount();
    EXPECT_EQ(3, FrameDraws());
    Frame();
    EXPECT_EQ(lookups, program->GetLocationLookupCount()) << "no lookup by name in a later frame";
    EXPECT_EQ(Red, Centre()) << "the nearest, with no blue added, blends last";

    zanRHI::cShaders->ReloadShaders();
    Frame();
    EXPECT_GT(program->GetLocationLookupCount(), lookups) << "the relinked program's locations";
    EXPECT_EQ(Red, Centre()) << "relinked";
    const int relinked = program->GetLocationLookupCount();
    Frame();
    EXPECT_EQ(relinked, program->GetLocationLookupCount());
}

// A wall in the middle cell hides the far one from the view's cell. A particle counts as hidden
// when the cells its box meets, walking up and right from its own and then down and left, are
// all occluded; the view's own cell always shows.
TEST_F(SceneParticles, ParticlesInOccludedCellsAreSkipped) {
    if (!zanRHI::cCtx->HasOcclusionQueries()) {
        GTEST_SKIP() << "no occlusion queries on this context";
    }
    world->SetGrid(3, 1, 512.0f);
    world->AddMesh(1, "models/pillar.bin", zanVec3(700, 256, -100), zanVec3(1, 20, 5));
    world->cells[2].bounds.min.z = 0.0f;
    world->cells[2].bounds.max.z = 64.0f;
    world->cells[1].bounds.min.z = -100.0f;
    world->cells[1].bounds.max.z = 1180.0f;
    scene.InitScene(view, world->level, world->viewer);
    zanSceneDrawTest::Look(zanVec3(100, 256, 64), zanQuat(3.14159265f * 1.5f, zanVec3::vecUp)); // facing +X
    struct Case {
        float x;
        bool shown;
    };
    // Boxes 16 units each way.
    const Case cases[] = {
        {300, true},   // the view's cell
        {800, true},   // the wall's cell, which is not hidden
        {1300, false}, // wholly inside the hidden cell
        {1030, false}, // in the hidden cell, reaching only left into the wall's: not looked at
        {1000, true},  // in the wall's cell, reaching right into the hidden one
    };
    for (const Case &c : cases) {
        fx->Add(&white, zanVec3(c.x, 256, 32)).drawMatrix = view.pitchYawRotation;
    }
    Frame();
    EXPECT_EQ(5u, scene.Particles().ParticleInstances().size()) << "before any query was read";
    Frame();
    Frame();
    std::vector<float> shown;
    for (const particleInstance_t &p : scene.Particles().ParticleInstances()) {
        shown.push_back(p.matrix[12]);
    }
    for (const Case &c : cases) {
        EXPECT_EQ(c.shown, std::count(shown.begin(), shown.end(), c.x) == 1) << c.x;
    }
}

// A run of more vertices than 16-bit indices reach is drawn in two parts, both with the run's own
// texture: the farthest particles, drawn in the first part, show red, not in the texture of the
// run before.
TEST_F(SceneParticles, ARunPastTheIndexLimitDrawsInPartsWithItsOwnTexture) {
    fx->Add(&black, Ahead(1000) + zanVec3(0, 0, 200));
    for (int i = 0; i < 4500; i++) {
        const bool far = i < 4000;
        const float d = (far ? 300.0f : 200.0f) + 0.01f * static_cast<float>(i % 1000);
        sceneFx_t &f = fx->Add(&white, Ahead(d) + zanVec3(far ? -40.0f : 40.0f, 0, 0));
        f.color[1] = f.color[2] = 0.0f;
        f.mirrorWidth = true; // 16 vertices each: 72,000 in the run
    }
    EXPECT_EQ(3, FrameDraws()) << "the black particle, then the red run in two parts";
    const zanVec3 left = view.ProjectPoint(Ahead(300) + zanVec3(-40, 0, 0), nullptr);
    const zanVec3 right = view.ProjectPoint(Ahead(200) + zanVec3(40, 0, 0), nullptr);
    EXPECT_EQ(Red, PixelFromTop(static_cast<int>(left.x), static_cast<int>(left.y)));
    EXPECT_EQ(Red, PixelFromTop(static_cast<int>(right.x), static_cast<int>(right.y)));
}
