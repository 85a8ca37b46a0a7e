// The scene drawing actors that a fake game hands it: culled by flags, distance and their
// occlusion queries, tinted by their effect colour, faded into the translucent list, the
// first-person weapon in its own lists and projection, and blob shadows under their feet.
#include "sceneFixture.h"

#include "core/cmd.h"
#include "core/cvar.h"
#include "framework/linklist.h"
#include "math/zmath.h"
#include "renderer/material.h"
#include "renderer/render2DFixture.h"
#include "renderer/renderModel.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "renderer/sceneActors.h"
#include "rhi/rhi.h"
#include "rhi/rhiContext.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <deque>

namespace {

constexpr zan2DTest::rgb_t FOG = zanSceneDrawTest::FOG;
constexpr float FACE_PLUS_Y = 3.14159265f;

// The game's actors as records the test writes; the render models are real and pose from them.
class FakeActors : public zanSceneActors {
  public:
    struct actor_t {
        sceneActor_t record;
        zanVec3 scale{1.0f, 1.0f, 1.0f};
        zanQuat ground;
    };

    ~FakeActors() override {
        for (actor_t &a : actors) {
            if (a.record.renderModel != nullptr) {
                a.record.renderModel->Destroy();
                delete a.record.renderModel;
            }
        }
    }

    // A crate standing at origin, scaled; its bound is the crate's (64 wide, 64 high) scaled.
    actor_t &Add(const zanVec3 &origin, float scale = 1.0f, const char *model = "models/crate.bin") {
        actors.emplace_back();
        actor_t &a = actors.back();
        a.record.origin = origin;
        a.scale = zanVec3(scale, scale, scale);
        a.record.bound = zanBound(zanVec3(-32, -32, 0) * scale, zanVec3(32, 32, 64) * scale);
        a.record.radius = 32.0f * scale;
        a.record.floorHeight = origin.z;
        auto *rm = new zanRenderModel();
        rm->owner = Tag(a);
        rm->SetModel(model, "");
        a.record.renderModel = rm;
        a.record.modelValid = rm->model.Get() != nullptr && rm->model->IsValid();
        return a;
    }

    static zanActor *Tag(actor_t &a) { return reinterpret_cast<zanActor *>(&a); }
    static actor_t &Of(const zanActor *actor) {
        return *reinterpret_cast<actor_t *>(const_cast<zanActor *>(actor));
    }

    zanActor *NextActor(zanActor *previous) override {
        if (actors.empty()) {
            return nullptr;
        }
        if (previous == nullptr) {
            return Tag(actors.front());
        }
        for (size_t i = 0; i + 1 < actors.size(); i++) {
            if (Tag(actors[i]) == previous) {
                return Tag(actors[i + 1]);
            }
        }
        return nullptr;
    }
    void GetActor(const zanActor *actor, sceneActor_t &out) override { out = Of(actor).record; }
    zanQuat GetGroundRotation(const zanActor *actor) override { return Of(actor).ground; }

    void GetPlacement(const zanActor *owner, zanVec3 &origin, zanQuat &rotation, zanVec3 &scale) override {
        origin = Of(owner).record.origin;
        rotation = zanQuat();
        scale = Of(owner).scale;
    }
    int InitialTexture(const zanActor *) override { return -1; }
    int ModelVariation(const zanActor *owner) override { return Of(owner).record.modelVariation; }
    animBlock_s *LoadAnimations(const char *) override { return nullptr; }
    void StartFirstAnimation(zanActor *, const animBlock_s *) override {}
    bool GetAnimFrame(const zanActor *, sceneAnimFrame_t &) override { return false; }
    void GetJointKeys(const zanActor *, int, sceneJointKeys_t &out) override { out = sceneJointKeys_t(); }
    bool GetHeadTrack(const zanActor *, sceneHeadTrack_t &) override { return false; }
    void SpawnTrail(zanActor *, zanRenderModel *, const zanStr &, int) override {}
    void RemoveTrails(zanActor *) override {}
    int NumTrails(const zanActor *) override { return 0; }

    // Stable addresses: the render models keep pointers to their actors.
    std::deque<actor_t> actors;
};

class SceneActors : public zanSceneDrawTest {
  protected:
    void SetUp() override {
        zanSceneDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        actors = new FakeActors();
        swap = new zanTest::ServiceSwap<zanSceneActors>(zanRender::cSceneActors, actors);
    }
    void TearDown() override {
        if (world != nullptr) {
            scene.CleanUpData();
            delete swap;
            delete actors;
        }
        zanSceneSwitches::bHideActors = false;
        zanSceneSwitches::bShowRadius = false;
        zanSceneSwitches::bShowBounds = false;
        zanSceneSwitches::bShowOrigins = false;
        zanSceneSwitches::bShowLinkedAreaNodes = false;
        zanSceneSwitches::bNoAnimation = false;
        zanSceneActorPass::cvarSimpleShadows.Set("1");
        zan::cCvars->Set("g_drawweapon", "1");
        zanSceneDrawTest::TearDown();
    }
    // Eye at origin facing +Y, or straight down.
    void Look(const zanVec3 &origin, bool down = false) {
        zanSceneDrawTest::Look(origin, down ? zanQuat(-zanMath::pi * 0.5f, zanVec3::vecRight)
                                            : zanQuat(FACE_PLUS_Y, zanVec3::vecUp));
    }
    void Start(const zanVec3 &eye, bool down = false) {
        scene.InitScene(view, world->level, world->viewer);
        Look(eye, down);
    }
    void Frame() {
        scene.DrawView(view, world->viewer);
        glFinish();
    }
    rgb_t PixelAt(const zanVec3 &p) const {
        const zanVec3 s = view.ProjectPoint(p, nullptr);
        return PixelFromTop(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    // The frame's pixels of exactly that colour.
    int CountPixels(const rgb_t &colour) const {
        int n = 0;
        for (int y = 0; y < windowHeight; y++) {
            for (int x = 0; x < windowWidth; x++) {
                n += PixelFromTop(x, y) == colour ? 1 : 0;
            }
        }
        return n;
    }
    size_t Queued() const {
        size_t n = 0;
        for (int i = 0; i < zanSceneSurfaceLists::NUM_SURFACE_LISTS; i++) {
            n += scene.Surfaces().List(i).size();
        }
        return n;
    }

    FakeActors *actors = nullptr;
    zanTest::ServiceSwap<zanSceneActors> *swap = nullptr;
};

void ExpectTint(const zan2DTest::rgb_t &p, float r, float g, float b, const char *what) {
    ASSERT_GT(p.r, 0) << what;
    EXPECT_NEAR(g / r, p.g / static_cast<float>(p.r), 0.05f) << what << " " << p;
    EXPECT_NEAR(b / r, p.b / static_cast<float>(p.r), 0.05f) << what << " " << p;
}

// The crate ahead is drawn in its material unless a flag, a broken model, the camera or the
// hide switch keeps it out; the ones kept out are not queued or counted visible either.
TEST_F(SceneActors, OnlyActorsThatMayBeSeenAreDrawn) {
    FakeActors::actor_t &crate = actors->Add(zanVec3(512, 300, 0), 2.0f);
    Start(zanVec3(512, 100, 64));
    struct Case {
        const char *what;
        uint32_t flags;
        int32_t spawnFlags3;
        bool camera;
        bool cameraShowsHidden;
        bool modelValid;
        bool hideActors;
        bool drawn;
    };
    const Case cases[] = {
        {"plain", 0, 0, false, false, true, false, true},
        {"casting a shadow changes nothing", SAF_CASTSHADOW, 0, false, false, true, false, true},
        {"hidden", SAF_HIDDEN, 0, false, false, true, false, false},
        {"disabled", SAF_DISABLED, 0, false, false, true, false, false},
        {"nodraw", SAF_NODRAW, 0, false, false, true, false, false},
        {"no valid model", 0, 0, false, false, false, false, false},
        {"hidden in camera views, seen by the camera", 0, SSF3_HIDDENINCAMERA, true, false, true, false,
         false},
        {"hidden in camera views, the camera shows hidden", 0, SSF3_HIDDENINCAMERA, true, true, true, false,
         true},
        {"hidden in camera views, no camera", 0, SSF3_HIDDENINCAMERA, false, false, true, false, true},
        {"actors hidden", 0, 0, false, false, true, true, false},
    };
    for (const Case &c : cases) {
        crate.record.flags = c.flags;
        crate.record.spawnFlags3 = c.spawnFlags3;
        crate.record.modelValid = c.modelValid;
        world->viewer.viewingFromCamera = c.camera;
        world->viewer.cameraShowsHidden = c.cameraShowsHidden;
        if (c.hideActors) {
            zan::cCommands->Execute("hidedrawactors");
        }
        Frame();
        if (c.hideActors) {
            zan::cCommands->Execute("hidedrawactors");
        }
        EXPECT_EQ(c.drawn ? 1u : 0u, scene.Actors().VisibleActors().size()) << c.what;
        EXPECT_EQ(c.drawn ? 1u : 0u, Queued()) << c.what;
        if (c.drawn) {
            ExpectTint(PixelFromTop(80, 60), 0.9f, 0.6f, 0.3f, c.what);
        } else {
            EXPECT_EQ(FOG, PixelFromTop(80, 60)) << c.what;
        }
    }
}

// A node without a mesh object and surfaces without vertices or triangles queue nothing; the
// other nodes of the model and the good crate are queued.
TEST_F(SceneActors, BrokenModelPartsQueueNothing) {
    for (const char *model :
         {"models/test/nomeshobjects.bin", "models/test/novertices.bin", "models/test/notriangles.bin"}) {
        FakeActors::actor_t &broken = actors->Add(zanVec3(400, 300, 0), 1.0f, model);
        ASSERT_TRUE(broken.record.modelValid) << model;
    }
    actors->Add(zanVec3(512, 300, 0), 2.0f);
    Start(zanVec3(512, 100, 64));
    Frame();
    EXPECT_EQ(4u, scene.Actors().VisibleActors().size());
    const std::vector<drawSurface_t> &queued = scene.Surfaces().List(zanMaterial::SORT_DEFAULT);
    ASSERT_EQ(2u, Queued());
    ASSERT_EQ(2u, queued.size());
    for (const drawSurface_t &d : queued) {
        // Node 1 of the model whose root has no mesh object, and the crate.
        EXPECT_TRUE(d.model->path == "models/test/nomeshobjects.bin" || d.model->path == "models/crate.bin")
            << d.model->path.c_str();
    }
    ExpectTint(PixelFromTop(80, 60), 0.9f, 0.6f, 0.3f, "the crate");
}

// range = the eased fog distance + 1024 + the extra draw distance; only a larger distance culls.
TEST_F(SceneActors, AnActorAtTheDrawRangeIsDrawnAndOneBeyondItIsNot) {
    world->areas[0].drawDistance = 1000.0f;
    world->areas[0].fogNear = 500.0f;
    world->viewer.extraDrawDistance = 500.0f;
    const float range = (1000.0f + 500.0f) + 1024.0f + 500.0f;
    const zanVec3 eye(512, 100, 64);
    FakeActors::actor_t &crate = actors->Add(eye);
    Start(eye);
    const struct {
        float distance;
        bool drawn;
    } cases[] = {{range - 1.0f, true}, {range, true}, {range + 1.0f, false}};
    for (const auto &c : cases) {
        crate.record.origin = eye + zanVec3(0.0f, c.distance, 0.0f);
        Frame();
        EXPECT_EQ(c.drawn ? 1u : 0u, scene.Actors().VisibleActors().size()) << c.distance;
        EXPECT_EQ(c.drawn ? 1u : 0u, scene.Surfaces().List(zanMaterial::SORT_DEFAULT).size()) << c.distance;
    }
}

// "showobjectradius" outlines an actor's cylinder in (255, 128, 128) and its base height, a quarter
// as wide, in (128, 255, 128); not the player's body, nor an actor beyond 4096 units.
TEST_F(SceneActors, TheRadiusOverlayOutlinesActorsButNotTheBody) {
    const zanVec3 eye(512, 100, 64);
    FakeActors::actor_t &crate = actors->Add(eye + zanVec3(0.0f, 300.0f, -64.0f));
    crate.record.height = 64.0f;
    crate.record.baseHeight = 64.0f;
    Start(eye);
    const auto count = [this](const rgb_t &c) { return CountPixels(c); };
    const rgb_t cylinder{255, 128, 128};
    const rgb_t base{128, 255, 128};
    Frame();
    EXPECT_EQ(0, count(cylinder)) << "the overlay is off";
    zanSceneSwitches::bShowRadius = true;
    Frame();
    EXPECT_GT(count(cylinder), 0);
    EXPECT_GT(count(base), 0);
    crate.record.body = true;
    Frame();
    EXPECT_EQ(0, count(cylinder)) << "the player's body";
    crate.record.body = false;
    // The distance is the fast square root's, good to a fraction of a percent.
    crate.record.origin = eye + zanVec3(0.0f, 4200.0f, -64.0f);
    Frame();
    EXPECT_EQ(0, count(cylinder)) << "beyond 4096 units";
}

// "showbounds" outlines a modelled actor in (128, 224, 0), one without a model in (224, 32, 0) and
// a warp or checkpoint point in (0, 192, 255); "showorigins" marks the world objects' origins and
// "showlinkedareanodes" the object tree's nodes in (64, 128, 255), the body's node in red.
TEST_F(SceneActors, TheDeveloperOverlaysOutlineActorsOriginsAndTheObjectTree) {
    const zanVec3 eye(512, 100, 64);
    FakeActors::actor_t &crate = actors->Add(eye + zanVec3(0.0f, 300.0f, -64.0f));
    Start(eye);
    const rgb_t modelled{128, 224, 0};
    const rgb_t bare{224, 32, 0};
    const rgb_t marker{0, 192, 255};
    const auto count = [this](const rgb_t &c) { return CountPixels(c); };
    Frame();
    EXPECT_EQ(0, count(modelled)) << "the overlay is off";
    zanSceneSwitches::bShowBounds = true;
    Frame();
    EXPECT_GT(count(modelled), 0);
    crate.record.marker = true;
    Frame();
    EXPECT_EQ(0, count(modelled));
    EXPECT_GT(count(marker), 0);
    crate.record.marker = false;
    zanRenderModel *model = crate.record.renderModel;
    crate.record.renderModel = nullptr;
    Frame();
    EXPECT_GT(count(bare), 0);
    crate.record.renderModel = model;
    zanSceneSwitches::bShowBounds = false;

    // An origin's axes change the frame only where they are drawn.
    Frame();
    const int fog = count(FOG);
    world->objectOrigins.push_back(eye + zanVec3(0.0f, 200.0f, 0.0f));
    zanSceneSwitches::bShowOrigins = true;
    Frame();
    EXPECT_LT(count(FOG), fog);
    zanSceneSwitches::bShowOrigins = false;

    const rgb_t node{64, 128, 255};
    const rgb_t red{255, 0, 0};
    world->objectNodes = {zanBound(zanVec3(400, 300, -50), zanVec3(624, 500, 150)),
                          zanBound(zanVec3(300, 600, -50), zanVec3(724, 900, 150))};
    zanSceneSwitches::bShowLinkedAreaNodes = true;
    Frame();
    EXPECT_GT(count(node), 0);
    EXPECT_EQ(0, count(red));
    world->bodyNode = 0;
    Frame();
    EXPECT_GT(count(red), 0);
}

// Each queued surface carries the node's pose, texture and the actor's bound; a hidden node or
// surface queues nothing, and with animation off the pose stays where it was.
TEST_F(SceneActors, QueuedSurfacesCarryTheNodesStateAndThePoseHoldsWithoutAnimation) {
    FakeActors::actor_t &crate = actors->Add(zanVec3(512, 300, 0), 2.0f);
    zanRenderModel *rm = crate.record.renderModel;
    rm->SetTexture(0, 3);
    Start(zanVec3(512, 100, 64));
    Frame();
    ASSERT_EQ(1u, scene.Surfaces().List(zanMaterial::SORT_DEFAULT).size());
    const drawSurface_t &s = scene.Surfaces().List(zanMaterial::SORT_DEFAULT)[0];
    EXPECT_FLOAT_EQ(512.0f, s.matrix[12]);
    EXPECT_FLOAT_EQ(300.0f, s.matrix[13]);
    EXPECT_EQ(2, s.textureIndex);
    EXPECT_FLOAT_EQ(300.0f - 64.0f, s.bound.min.y);
    EXPECT_FLOAT_EQ(128.0f, s.bound.max.z);
    EXPECT_FALSE(s.fade);

    crate.record.origin.x += 100.0f;
    zan::cCommands->Execute("disableanimation");
    Frame();
    zan::cCommands->Execute("disableanimation");
    ASSERT_EQ(1u, scene.Surfaces().List(zanMaterial::SORT_DEFAULT).size());
    EXPECT_FLOAT_EQ(512.0f, scene.Surfaces().List(zanMaterial::SORT_DEFAULT)[0].matrix[12]);
    Frame();
    EXPECT_FLOAT_EQ(612.0f, scene.Surfaces().List(zanMaterial::SORT_DEFAULT)[0].matrix[12]);

    rm->HideSection(0, 0, true);
    Frame();
    EXPECT_EQ(0u, Queued()) << "surface 0 hidden";
    rm->HideSection(0, 0, false);
    rm->SetVisibility(0, false);
    Frame();
    EXPECT_EQ(0u, Queued()) << "node 0 hidden";
    EXPECT_EQ(1u, scene.Actors().VisibleActors().size());
}

// The effect colour, scaled by its intensity, is added to the lit pixel.
TEST_F(SceneActors, AnEffectColourTintsTheActorsPixels) {
    FakeActors::actor_t &crate = actors->Add(zanVec3(512, 300, 0), 2.0f);
    Start(zanVec3(512, 100, 64));
    Frame();
    const rgb_t plain = PixelFromTop(80, 60);
    ExpectTint(plain, 0.9f, 0.6f, 0.3f, "untinted");
    const struct {
        float r, g, b, intensity;
        int dr, dg, db;
    } cases[] = {{0, 0, 255, 255, 0, 0, 255}, {255, 0, 0, 51, 51, 0, 0}, {0, 255, 0, 102, 0, 102, 0}};
    for (const auto &c : cases) {
        crate.record.fxColor[0] = c.r;
        crate.record.fxColor[1] = c.g;
        crate.record.fxColor[2] = c.b;
        crate.record.fxColorStrength = c.intensity;
        Frame();
        const rgb_t p = PixelFromTop(80, 60);
        EXPECT_NEAR(std::min(255, plain.r + c.dr), p.r, 2) << p;
        EXPECT_NEAR(std::min(255, plain.g + c.dg), p.g, 2) << p;
        EXPECT_NEAR(std::min(255, plain.b + c.db), p.b, 2) << p;
    }
}

// A dead enemy decaying past 1 goes to the translucent list in the white fade material, its
// alpha the translucency times (255 - 4.25 decay) / 255; at 60 it is queued but invisible.
TEST_F(SceneActors, AFadingEnemyIsQueuedTranslucentWithItsAlphaFaded) {
    FakeActors::actor_t &crate = actors->Add(zanVec3(512, 300, 0), 2.0f);
    crate.record.enemy = true;
    Start(zanVec3(512, 100, 64));
    const struct {
        float decay;
        float trans;
        bool fading;
        float alpha;
    } cases[] = {{0.0f, 255.0f, false, 1.0f},
                 {1.0f, 255.0f, false, 1.0f},
                 {30.0f, 255.0f, true, 0.5f},
                 {30.0f, 153.0f, true, 0.3f},
                 {60.0f, 255.0f, true, 0.0f}};
    for (const auto &c : cases) {
        crate.record.decayTime = c.decay;
        crate.record.fxTrans = c.trans;
        Frame();
        const int list = c.fading ? zanMaterial::SORT_TRANSLUCENT : zanMaterial::SORT_DEFAULT;
        ASSERT_EQ(1u, scene.Surfaces().List(list).size()) << c.decay;
        ASSERT_EQ(1u, Queued()) << c.decay;
        const drawSurface_t &s = scene.Surfaces().List(list)[0];
        EXPECT_EQ(c.fading, s.fade) << c.decay;
        EXPECT_NEAR(c.alpha, s.color[3], 1e-5f) << c.decay;
        if (c.fading) {
            // White over the fog at that alpha; nothing at all at alpha 0.
            const rgb_t p = PixelFromTop(80, 60);
            EXPECT_NEAR(c.alpha * 255 + (1 - c.alpha) * FOG.r, p.r, 2.0f) << c.decay << " " << p;
            EXPECT_NEAR(c.alpha * 255 + (1 - c.alpha) * FOG.b, p.b, 2.0f) << c.decay << " " << p;
        }
    }
    // Actors that are not enemies never fade.
    crate.record.enemy = false;
    crate.record.decayTime = 30.0f;
    Frame();
    EXPECT_EQ(1u, scene.Surfaces().List(zanMaterial::SORT_DEFAULT).size());
}

// The weapon is queued into its own lists whatever the view sees and drawn in its own lens,
// unless g_drawweapon is off or the camera shows the view; it takes no part in the actors'
// culling. Trail lists are handed over by culled actors too, not by hidden ones.
TEST_F(SceneActors, TheWeaponSkipsTheCullsAndDrawsInItsOwnProjection) {
    zanLinklist<zanGameObject> weaponTrails;
    zanLinklist<zanGameObject> culledTrails;
    zanLinklist<zanGameObject> hiddenTrails;
    // The weapon's space looks along +y, z up.
    FakeActors::actor_t &weapon = actors->Add(zanVec3(0, 300, -64), 2.0f);
    weapon.record.weapon = true;
    weapon.record.trails = &weaponTrails;
    // Far behind the view.
    actors->Add(zanVec3(512, -20000, 0)).record.trails = &culledTrails;
    FakeActors::actor_t &hidden = actors->Add(zanVec3(512, 300, 0));
    hidden.record.flags = SAF_HIDDEN;
    hidden.record.trails = &hiddenTrails;
    Start(zanVec3(512, 100, 64));
    const struct {
        const char *what;
        const char *drawWeapon;
        bool camera;
        bool drawn;
    } cases[] = {
        {"drawn", "1", false, true}, {"g_drawweapon 0", "0", false, false}, {"camera", "1", true, false}};
    for (const auto &c : cases) {
        zan::cCvars->Set("g_drawweapon", c.drawWeapon);
        world->viewer.viewingFromCamera = c.camera;
        Frame();
        EXPECT_TRUE(scene.Actors().VisibleActors().empty()) << c.what;
        EXPECT_EQ(0u, Queued()) << c.what;
        EXPECT_EQ(1u, scene.Surfaces().WeaponList(zanMaterial::SORT_DEFAULT).size()) << c.what;
        ASSERT_EQ(2u, scene.Trails().TrailLists().size()) << c.what;
        EXPECT_EQ(&weaponTrails, scene.Trails().TrailLists()[0]) << c.what;
        EXPECT_EQ(&culledTrails, scene.Trails().TrailLists()[1]) << c.what;
        if (c.drawn) {
            ExpectTint(PixelFromTop(80, 60), 0.9f, 0.6f, 0.3f, c.what);
        } else {
            EXPECT_EQ(FOG, PixelFromTop(80, 60)) << c.what;
        }
    }
}

// Once a wall's depth has hidden the actor's query, the actor is left out of the lists (still
// counted visible), and casts no shadow; without queries it stays.
TEST_F(SceneActors, AnActorBehindAWallDropsOutOnceItsQueryIsRead) {
    if (!zanRHI::cCtx->HasOcclusionQueries()) {
        GTEST_SKIP() << "no occlusion queries on this context";
    }
    world->AddMesh(0, "models/pillar.bin", zanVec3(512, 400, -100), zanVec3(20, 1, 5));
    FakeActors::actor_t &crate = actors->Add(zanVec3(512, 700, 0));
    crate.record.flags = SAF_CASTSHADOW;
    for (const char *on : {"0", "1"}) {
        zanSceneGridPass::cvarUseOcclusionQuery.Set(on);
        Start(zanVec3(512, 100, 64));
        Frame();
        EXPECT_EQ(2u, Queued()) << "first frame, occlusion " << on;
        Frame();
        Frame();
        EXPECT_EQ(1u, scene.Actors().VisibleActors().size()) << "occlusion " << on;
        EXPECT_EQ(on[0] == '1' ? 1u : 2u, Queued()) << "occlusion " << on;
        EXPECT_EQ(on[0] == '1' ? 0u : 1u, scene.Actors().ShadowCasters().size()) << "occlusion " << on;
    }
}

// Looking down on a floor, a caster's blob darkens it by (1 - distance / 2048) x (255 - its
// height above the floor, offset included, at most 192) / 255 at its centre.
TEST_F(SceneActors, BlobShadowsFadeWithHeightAndNeverPassAlpha192) {
    world->AddMesh(0, "models/crate.bin", zanVec3(512, 512, -0.64f), zanVec3(20, 20, 0.01f));
    FakeActors::actor_t &caster = actors->Add(zanVec3(512, 512, 0), 150.0f / 32.0f);
    caster.record.floorHeight = 0.0f;
    // Drawn nothing of its own, so the blob is all that shows.
    caster.record.renderModel->SetVisibility(0, false);
    const float eyeZ = 600.0f;
    Start(zanVec3(512, 512, eyeZ), true);
    const zanVec3 centre(512, 512, 0);
    zanSceneActorPass::cvarSimpleShadows.Set("0");
    Frame();
    const rgb_t floor = PixelAt(centre);
    ASSERT_GT(floor.r, 100) << floor;
    zanSceneActorPass::cvarSimpleShadows.Set("1");
    const struct {
        const char *what;
        uint32_t flags;
        float z;
        float offset;
        float visibility; // the blob's alpha before the distance fade, 0 to 255
    } cases[] = {
        {"on the floor: capped", SAF_CASTSHADOW, 0.0f, 0.0f, 192.0f},
        {"100 above", SAF_CASTSHADOW, 100.0f, 0.0f, 155.0f},
        {"lifted 100 by its animation", SAF_CASTSHADOW, 0.0f, 100.0f, 155.0f},
        {"200 above", SAF_CASTSHADOW, 200.0f, 0.0f, 55.0f},
        {"255 above", SAF_CASTSHADOW, 255.0f, 0.0f, 0.0f},
        {"155 above, lifted 100", SAF_CASTSHADOW, 155.0f, 100.0f, 0.0f},
        {"casts no shadow", 0, 0.0f, 0.0f, 0.0f},
    };
    for (const auto &c : cases) {
        caster.record.flags = c.flags;
        caster.record.origin.z = c.z;
        caster.record.verticalOffset = c.offset;
        Frame();
        const float f = (eyeZ - c.z) / 2048.0f;
        const float expected = 1.0f - (1.0f - f) * c.visibility / 255.0f;
        const rgb_t p = PixelAt(centre);
        EXPECT_NEAR(expected, p.r / static_cast<float>(floor.r), 0.03f) << c.what << " " << p;
        EXPECT_NEAR(expected, p.g / static_cast<float>(floor.g), 0.03f) << c.what << " " << p;
    }
}

TEST_F(SceneActors, NoBlobShadowAt2048UnitsOrMore) {
    const zanVec3 eye(512, 100, 64);
    FakeActors::actor_t &caster = actors->Add(eye);
    caster.record.flags = SAF_CASTSHADOW;
    Start(eye);
    const struct {
        float distance;
        size_t casters;
    } cases[] = {{2000.0f, 1}, {2047.0f, 1}, {2048.0f, 0}, {3000.0f, 0}};
    for (const auto &c : cases) {
        caster.record.origin = eye + zanVec3(0.0f, c.distance, 0.0f);
        Frame();
        ASSERT_EQ(1u, scene.Actors().VisibleActors().size()) << c.distance;
        EXPECT_EQ(c.casters, scene.Actors().ShadowCasters().size()) << c.distance;
    }
}

// In the water reflection an actor is kept when it is not wholly behind the reflecting plane
// and its x-y rectangle meets a water plane's, edges touching included.
TEST(SceneActorReflection, AnActorIsReflectedOnlyOverWaterInFrontOfThePlane) {
    drawWaterSurface_t pool;
    pool.bounds = zanBound(zanVec3(0, 0, -50), zanVec3(100, 100, 0));
    drawWaterSurface_t lake;
    lake.bounds = zanBound(zanVec3(500, 500, -50), zanVec3(600, 600, 0));
    const zanPlane water(0.0f, 0.0f, 1.0f, 0.0f);
    const std::vector<drawWaterSurface_t> both = {pool, lake};
    const struct {
        const char *what;
        zanBound actor;
        std::vector<drawWaterSurface_t> water;
        bool shown;
    } cases[] = {
        {"over the pool", zanBound(zanVec3(40, 40, 0), zanVec3(60, 60, 50)), both, true},
        {"over the second plane", zanBound(zanVec3(540, 540, 0), zanVec3(560, 560, 50)), both, true},
        {"touching the pool's x edge", zanBound(zanVec3(100, 40, 0), zanVec3(120, 60, 50)), both, true},
        {"touching the pool's corner", zanBound(zanVec3(100, 100, 0), zanVec3(120, 120, 50)), both, true},
        {"just past the x edge", zanBound(zanVec3(100.5f, 40, 0), zanVec3(120, 60, 50)), both, false},
        {"just past the y edge", zanBound(zanVec3(40, -20, 0), zanVec3(60, -0.5f, 50)), both, false},
        {"between the planes", zanBound(zanVec3(200, 200, 0), zanVec3(300, 300, 50)), both, false},
        {"over the pool, all below the water", zanBound(zanVec3(40, 40, -40), zanVec3(60, 60, -10)), both,
         false},
        {"over the pool, partly below", zanBound(zanVec3(40, 40, -40), zanVec3(60, 60, 10)), both, true},
        {"no water at all", zanBound(zanVec3(40, 40, 0), zanVec3(60, 60, 50)), {}, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.shown, zanSceneActorPass::ReflectionShowsActor(c.actor, water, c.water)) << c.what;
    }
}

} // namespace
