/*
 * Checks how a render model takes on a model file, keeps one state per node and poses those nodes
 * on an update, with a fake in place of the game's actors so that the test controls each answer
 * the renderer gets. The fixture mounts a small generated model and a truncated copy of it, and
 * installs the fake; a test then sets the fake's fields, loads a model, calls the render model and
 * compares node states or the fake's records with expected values. Expected matrices come from the
 * free helpers here, which multiply plain local poses down the generated model's tree. A render
 * model needs its owner before SetModel, and its calls to the fake must carry that same owner.
 * Loaded models live in a shared cache, which the fixture purges once a test is over.
 */
#include "renderer/renderModel.h"

#include "../../content/generators/modelFile.h"
#include "framework/zstring.h"
#include "math/zmath.h"
#include "renderer/model.h"
#include "renderer/render2DFixture.h"
#include "renderer/sceneActors.h"
#include "support/printCapture.h"
#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Stands in for the game's actors: hands back what the test set and records what it was asked.
// Every call must name the owner the test gave the render model.
class FakeSceneActors : public zanSceneActors {
  public:
    struct trail_t {
        zanRenderModel *model;
        std::string definition;
        int node;
        // Lets a whole vector of recorded trails be compared with an expected one in a single
        // EXPECT_EQ, order included.
        bool operator==(const trail_t &o) const {
            return model == o.model && definition == o.definition && node == o.node;
        }
    };

    void GetPlacement(const zanActor *who, zanVec3 &o, zanQuat &r, zanVec3 &s) override {
        Saw(who);
        o = origin;
        r = rotation;
        s = scale;
    }
    int InitialTexture(const zanActor *who) override {
        Saw(who);
        return initialTexture;
    }
    int ModelVariation(const zanActor *who) override {
        Saw(who);
        return variation;
    }
    // The one call that carries no actor, so there is nothing to pass to Saw. The path is recorded
    // before the answer, so a load that fails (a null block) still counts as a request.
    animBlock_s *LoadAnimations(const char *file) override {
        loadedFiles.push_back(file);
        return block;
    }
    void StartFirstAnimation(zanActor *who, const animBlock_s *started) override {
        Saw(who);
        startedBlocks.push_back(started);
    }
    // Counts the query even when nothing is playing, so a test can tell "asked and got no frame"
    // from "never asked". The out frame is left untouched when the answer is false.
    bool GetAnimFrame(const zanActor *who, sceneAnimFrame_t &out) override {
        Saw(who);
        frameQueries++;
        if (animating) {
            out = frame;
        }
        return animating;
    }
    // A joint outside the list, negative ones included, gets default keys, so a test lists joints
    // only as far as it needs them moving.
    void GetJointKeys(const zanActor *who, int joint, sceneJointKeys_t &out) override {
        Saw(who);
        out = joint >= 0 && joint < static_cast<int>(joints.size()) ? joints[static_cast<size_t>(joint)]
                                                                    : sceneJointKeys_t();
    }
    bool GetHeadTrack(const zanActor *who, sceneHeadTrack_t &out) override {
        Saw(who);
        if (tracking) {
            out = head;
        }
        return tracking;
    }
    // Keeps the render model's address and a copy of the definition's text, so the record stays
    // readable after the caller's string is gone.
    void SpawnTrail(zanActor *who, zanRenderModel *model, const zanStr &definition, int node) override {
        Saw(who);
        trails.push_back({model, definition.c_str(), node});
    }
    void RemoveTrails(zanActor *who) override {
        Saw(who);
        removals++;
    }
    int NumTrails(const zanActor *who) override {
        Saw(who);
        return numTrails;
    }

    // Null until the fixture's SetUp fills it in. The other defaults describe an idle owner: at
    // the origin, unscaled, no animation, no head tracking, no trails, and a first texture of -1.
    const zanActor *expectedOwner = nullptr;
    zanVec3 origin;
    zanQuat rotation;
    zanVec3 scale{1.0f, 1.0f, 1.0f};
    int initialTexture = -1;
    int variation = 0;
    animBlock_s *block = nullptr;
    std::vector<std::string> loadedFiles;
    std::vector<const animBlock_s *> startedBlocks;
    bool animating = false;
    sceneAnimFrame_t frame;
    int frameQueries = 0;
    std::vector<sceneJointKeys_t> joints; // a joint past the list is at rest
    bool tracking = false;
    sceneHeadTrack_t head;
    std::vector<trail_t> trails;
    int removals = 0;
    int numTrails = 0;

  private:
    // EXPECT rather than ASSERT: a wrong actor is reported, and the call still returns its answer
    // so the test can run on.
    void Saw(const zanActor *who) const { EXPECT_EQ(expectedOwner, who) << "a call for another actor"; }
};

const zanVec3 axes[3] = {zanVec3(1, 0, 0), zanVec3(0, 1, 0), zanVec3(0, 0, 1)};

// A joint turning about a principal axis from angle a0 at the frame to a1 at the next frame
// while moving from t0 to t1.
sceneJointKeys_t Keys(int axis, float a0, float a1, const zanVec3 &t0, const zanVec3 &t1) {
    sceneJointKeys_t keys;
    keys.rotation[0] = zanQuat(a0, axes[axis]);
    keys.rotation[1] = zanQuat(a1, axes[axis]);
    keys.translation[0] = t0;
    keys.translation[1] = t1;
    keys.prevRotation[0] = keys.rotation[0];
    keys.prevRotation[1] = keys.rotation[1];
    keys.prevTranslation[0] = t0;
    keys.prevTranslation[1] = t1;
    return keys;
}

// The expected matrices are built from plain rotations about the axes: a joint key of angle a
// about an axis poses its node turned counter-clockwise by a about that axis, a rotation
// applied after it follows it in the product (points are row vectors).
zanMatrix Turn(float angle, int axis) {
    return zanMatrix(angle, axis);
}

// Points are row vectors, so the translation sits in the last row. It replaces that row outright:
// whatever translation the rotation argument had is lost.
zanMatrix Pose(const zanMatrix &rotation, const zanVec3 &t) {
    zanMatrix m = rotation;
    m.rows[3] = zanVec4(t.x, t.y, t.z, 1.0f);
    return m;
}

// Scales the upper three rows and leaves the translation row alone, so a scaled node stays where
// it was and only its own geometry and its children's offsets grow.
zanMatrix ScaledRotation(const zanMatrix &m, float s) {
    zanMatrix out = m;
    for (int row = 0; row < 3; row++) {
        out.rows[row].x *= s;
        out.rows[row].y *= s;
        out.rows[row].z *= s;
    }
    return out;
}

// Takes the sixteen elements row by row, so an expected matrix can be written out as it reads, the
// translation in elements 12 to 14.
zanMatrix Rows(const float (&e)[16]) {
    zanMatrix m;
    m = e;
    return m;
}

std::string Text(const zanMatrix &m) {
    std::string text;
    for (int row = 0; row < 4; row++) {
        // Four %g numbers take at most about a dozen characters each, so a row fits with room to
        // spare.
        char line[96];
        snprintf(line, sizeof(line), "(%g %g %g %g)", m[4 * row], m[4 * row + 1], m[4 * row + 2],
                 m[4 * row + 3]);
        text += line;
    }
    return text;
}

// Within a tolerance relative to the element's size: the engine's slerp blends close
// rotations linearly, a few ten-thousandths off the exact angle.
::testing::AssertionResult MatrixNear(const zanMatrix &expected, const zanMatrix &actual,
                                      float tolerance = 1e-3f) {
    for (int e = 0; e < 16; e++) {
        // The allowance never drops below the tolerance itself: an expected 0.5 may be off by
        // 0.001, an expected 30 by 0.03. With a tolerance of 0 the elements must be equal.
        if (std::fabs(expected[e] - actual[e]) > tolerance * std::max(1.0f, std::fabs(expected[e]))) {
            return ::testing::AssertionFailure()
                   << "element " << e << "\n  expected " << Text(expected) << "\n  actual   " << Text(actual);
        }
    }
    return ::testing::AssertionSuccess();
}

// The walk fixture's tree: 0 holds 1 and 3, 1 holds 2.
const int walkParents[4] = {-1, 0, 1, 0};

// The world matrices of the walk fixture's nodes posed by the local matrices under the parent.
std::vector<zanMatrix> Walked(const std::vector<zanMatrix> &local, const zanMatrix &parent) {
    // One forward pass is enough because each node's parent has a lower number, so its world
    // matrix is already done. walkParents must agree with the children set in WalkModel, and local
    // may hold at most four matrices.
    std::vector<zanMatrix> world(local.size());
    for (size_t n = 0; n < local.size(); n++) {
        const int up = walkParents[n];
        world[n] = local[n] * (up < 0 ? parent : world[static_cast<size_t>(up)]);
    }
    return world;
}

// The tests care about how many surfaces a mesh object has, not their shape, so the same three
// vertices serve for each of them.
genSurface_t Triangle(const char *material) {
    genSurface_t surface;
    surface.material = material;
    surface.vertices = {
        {{0, 0, 0}, {0, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 1}, {0, 0, 1}}};
    surface.indices = {0, 1, 2};
    return surface;
}

// Four nodes in the tree above. Node 0 draws, for the actor's variations 0, 1 and 2, mesh
// object 1 (two surfaces), an entry of -1 and one past its mesh objects (both mesh object 0,
// one surface); node 3 has no mesh object at all.
std::string WalkModel() {
    genModel_t model;
    model.nodes.resize(4);
    model.nodes[0].children = {1, 3};
    model.nodes[1].children = {2};
    // Entry 1 is a valid index into the two mesh objects, -1 and 7 are not; a variation of 3 or
    // more falls past this list. Those are the ways of choosing a mesh object that the HideSection
    // test goes through.
    model.nodes[0].variations = {1, -1, 7};
    model.nodes[0].meshObjects.resize(2);
    model.nodes[0].meshObjects[0].surfaces = {Triangle("materials/demo/floor")};
    model.nodes[0].meshObjects[1].surfaces = {Triangle("materials/demo/floor"),
                                              Triangle("materials/demo/crate")};
    for (int n : {1, 2}) {
        model.nodes[static_cast<size_t>(n)].meshObjects.resize(1);
        model.nodes[static_cast<size_t>(n)].meshObjects[0].surfaces = {Triangle("materials/demo/floor")};
    }
    // Bounds are given outright, and unlike the triangles' extent, so a test can tell that a
    // render model's bounds came from the file: six different numbers also show up a swapped axis.
    model.explicitBounds = true;
    const float lo[3] = {-1, -2, -3};
    const float hi[3] = {4, 5, 6};
    memcpy(model.boundsMin, lo, sizeof(lo));
    memcpy(model.boundsMax, hi, sizeof(hi));
    const std::vector<uint8_t> bytes = EncodeModelFile(model);
    return std::string(bytes.begin(), bytes.end());
}

const char *const walkPath = "models/rm/walk.bin";
const char *const treePath = "models/test/tree.bin"; // two nodes, from the game's package

// Runs each test with the fake actors installed and the generated models mounted. The helpers
// reach straight into a render model's public fields, so they can put states into conditions that
// its own methods would not produce.
class RenderModels : public zan2DTest {
  protected:
    void SetUp() override {
        zan2DTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before the sources are mounted.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        std::string broken = WalkModel();
        // Keeps the first 60 bytes, so this path can be opened but its contents end too early to
        // make a model.
        broken.resize(60);
        MountSources({{walkPath, WalkModel()}, {"models/rm/broken.bin", broken}});
        actors.expectedOwner = owner;
    }
    void TearDown() override {
        // The test's own render models went out of scope when its body returned, so the models
        // they held are unused by now and leave the cache before the base fixture shuts down.
        zanRender::cModels->PurgeUnusedModels();
        zan2DTest::TearDown();
    }

    // The owner goes in first because SetModel refuses to work without one. A failed ASSERT here
    // leaves this helper but not the calling test.
    void Load(zanRenderModel &rm, const char *path = walkPath) {
        rm.owner = owner;
        rm.SetModel(path, "");
        ASSERT_NE(nullptr, rm.model.Get()) << path;
    }

    // Compares exactly, since a reset writes these values instead of computing them. The texture
    // is a parameter because it comes from the owner's InitialTexture.
    static void ExpectFreshStates(const zanRenderModel &rm, int texture, const char *what) {
        for (int n = 0; n < rm.NumNodes(); n++) {
            const renderNodeState_t &s = rm.nodeStates[n];
            EXPECT_EQ(0.0f, s.rotationOffset.x) << what << ", node " << n;
            EXPECT_EQ(0.0f, s.rotationOffset.y) << what << ", node " << n;
            EXPECT_EQ(0.0f, s.rotationOffset.z) << what << ", node " << n;
            EXPECT_EQ(1.0f, s.rotationOffset.w) << what << ", node " << n;
            EXPECT_TRUE(MatrixNear(zanMatrix(), s.matrix, 0.0f)) << what << ", node " << n;
            EXPECT_EQ(1, s.visible) << what << ", node " << n;
            EXPECT_EQ(texture, s.texture) << what << ", node " << n;
            EXPECT_EQ(0u, s.hiddenSurfaces) << what << ", node " << n;
        }
    }

    // Moves each checked field away from its fresh value, so a reset that forgets one of them is
    // caught by ExpectFreshStates.
    static void Dirty(zanRenderModel &rm) {
        rm.Offset() = zanVec3(1, 2, 3);
        for (int n = 0; n < rm.NumNodes(); n++) {
            rm.nodeStates[n].rotationOffset = zanQuat(1.0f, 0, 0, 1);
            rm.nodeStates[n].matrix = Turn(0.5f, 1);
            rm.nodeStates[n].visible = 0;
            rm.nodeStates[n].texture = 7;
            rm.nodeStates[n].hiddenSurfaces = 5;
        }
    }

    // Raw bytes, so a stray write to a field that no test names is noticed too. The result is a
    // copy and stays valid if the states change later.
    static std::vector<uint8_t> StateBytes(const zanRenderModel &rm) {
        const auto *bytes = reinterpret_cast<const uint8_t *>(rm.nodeStates);
        return std::vector<uint8_t>(bytes,
                                    bytes + sizeof(renderNodeState_t) * static_cast<size_t>(rm.NumNodes()));
    }

    // Opaque to the renderer: it only hands these pointers back.
    alignas(16) char ownerTag[16] = {};
    alignas(16) char blockTag[16] = {};
    // These are mere addresses with no actor or animation behind them, good for comparing and
    // handing back but never for reading through.
    zanActor *const owner = reinterpret_cast<zanActor *>(ownerTag);
    animBlock_s *const block = reinterpret_cast<animBlock_s *>(blockTag);
    FakeSceneActors actors;
    // Declared after actors, so it is built after the fake and destroyed before it; the pointer it
    // installs refers to a live object for as long as the swap lasts.
    zanTest::ServiceSwap<zanSceneActors> swap{zanRender::cSceneActors, &actors};
};

TEST_F(RenderModels, SetModelGivesEveryNodeAFreshStateAndTheModelsBounds) {
    zanRenderModel rm;
    // Before a model is set the bounds are inside out, minimum at 1e30 and maximum at -1e30, so
    // they enclose nothing.
    EXPECT_EQ(1e30f, rm.bounds.min.x);
    EXPECT_EQ(-1e30f, rm.bounds.max.z);
    EXPECT_NE(nullptr, rm.occlusionQuery.Get());
    actors.initialTexture = 4;
    Load(rm, treePath);
    ASSERT_EQ(2, rm.NumNodes());
    ExpectFreshStates(rm, 4, "the first model");

    // Another model, or a path too short to name one (the current model again), resets all.
    struct Case {
        const char *what;
        const char *path;
    };
    // After the first row the render model already holds the walk model, so the two short paths
    // must leave that model in place and still reset four dirtied states, the offset included.
    const Case cases[] = {{"another model", walkPath}, {"a one-character path", "m"}, {"an empty path", ""}};
    for (const Case &c : cases) {
        Dirty(rm);
        rm.SetModel(c.path, "");
        EXPECT_EQ(zanRender::cModels->FindModel(walkPath), rm.model.Get()) << c.what;
        ASSERT_EQ(4, rm.NumNodes()) << c.what;
        ExpectFreshStates(rm, 4, c.what);
        EXPECT_EQ(0.0f, rm.Offset().x) << c.what;
        EXPECT_EQ(0.0f, rm.Offset().z) << c.what;
        EXPECT_EQ(-1.0f, rm.bounds.min.x) << c.what;
        EXPECT_EQ(-3.0f, rm.bounds.min.z) << c.what;
        EXPECT_EQ(5.0f, rm.bounds.max.y) << c.what;
        EXPECT_EQ(6.0f, rm.bounds.max.z) << c.what;
    }

    // Without a model, a short path has nothing to reset.
    zanRenderModel empty;
    empty.owner = owner;
    // The animation file is named on purpose: giving up for want of a model must come before any
    // attempt to load it.
    empty.SetModel("", "anims/a.bin");
    EXPECT_EQ(nullptr, empty.model.Get());
    EXPECT_EQ(nullptr, empty.nodeStates);
    EXPECT_TRUE(actors.loadedFiles.empty());
}

// A refused SetModel must not get half way: a new model with the old states would make NumNodes
// disagree with the size of the state array. The state pointer is compared as well, so freeing and
// allocating again would also fail the test.
TEST_F(RenderModels, AModelThatCannotBeSetLeavesTheModelAndItsStatesTogether) {
    zanRenderModel rm;
    Load(rm, treePath);
    // Stored as 2, a mark that differs from the fake's initial -1, so states that were reset in
    // place would show.
    rm.SetTexture(1, 3);
    renderNodeState_t *const states = rm.nodeStates;
    zanVantorModel *const tree = rm.model.Get();

    struct Case {
        const char *what;
        bool withOwner;
        const char *path;
    };
    // A missing or broken file is cached empty after the first try: the second try must fail
    // the same way.
    const Case cases[] = {
        {"no owner", false, walkPath},
        {"a missing file", true, "models/rm/missing.bin"},
        {"the missing file again", true, "models/rm/missing.bin"},
        {"a broken file", true, "models/rm/broken.bin"},
        {"the broken file again", true, "models/rm/broken.bin"},
        {"a name without .bin", true, "models/rm/walk.obj"},
    };
    for (const Case &c : cases) {
        PrintCapture quiet;
        // The first row names a file that loads well with an owner, so the missing owner is its
        // sole reason to fail.
        rm.owner = c.withOwner ? owner : nullptr;
        // The animation file must not be asked for either, or the owner could start an animation
        // meant for a model that never arrived.
        rm.SetModel(c.path, "anims/a.bin");
        EXPECT_EQ(tree, rm.model.Get()) << c.what;
        ASSERT_EQ(states, rm.nodeStates) << c.what;
        ASSERT_EQ(2, rm.NumNodes()) << c.what;
        EXPECT_EQ(2, rm.nodeStates[1].texture) << c.what;
        EXPECT_TRUE(actors.loadedFiles.empty()) << c.what;
    }

    // A render model that never had a model stays without one.
    zanRenderModel fresh;
    fresh.owner = owner;
    for (int attempt = 0; attempt < 2; attempt++) {
        fresh.SetModel("models/rm/missing.bin", "");
        EXPECT_EQ(nullptr, fresh.nodeStates) << attempt;
        EXPECT_EQ(0, fresh.NumNodes()) << attempt;
    }
}

TEST_F(RenderModels, TheAnimationFileStartsItsFirstAnimationOnTheOwner) {
    struct Case {
        const char *what;
        const char *file;
        bool loads;
        bool starts;
    };
    const Case cases[] = {
        {"a file that loads", "anims/creature_anim.bin", true, true},
        {"a file that does not load", "anims/missing.bin", false, false},
        {"no file", "", false, false},
    };
    for (const Case &c : cases) {
        actors.loadedFiles.clear();
        actors.startedBlocks.clear();
        // Set before SetModel, which asks for the block during the call.
        actors.block = c.loads ? block : nullptr;
        zanRenderModel rm;
        rm.owner = owner;
        // The stale pointer must be overwritten even when no file is named or the load fails;
        // otherwise the new model would keep animation data that belonged to another.
        rm.animBlock = block; // an earlier model's
        rm.SetModel(walkPath, c.file);
        if (c.file[0] != 0) {
            EXPECT_EQ(std::vector<std::string>{c.file}, actors.loadedFiles) << c.what;
        } else {
            EXPECT_TRUE(actors.loadedFiles.empty()) << c.what;
        }
        EXPECT_EQ(c.loads ? block : nullptr, rm.animBlock) << c.what;
        EXPECT_EQ(c.starts ? std::vector<const animBlock_s *>{block} : std::vector<const animBlock_s *>{},
                  actors.startedBlocks)
            << c.what;
    }
}

TEST_F(RenderModels, TexturesVisibilityAndRotationOffsetsGoToTheirNodeOnly) {
    zanRenderModel rm;
    Load(rm);
    struct TextureCase {
        int texture;
        int stored;
    };
    // SetTexture counts from one and the state from zero, so 3 is stored as 2. Zero and anything
    // below it become -1 instead of running further down, so -5 does not turn into -6.
    const TextureCase textures[] = {{0, -1}, {-5, -1}, {1, 0}, {3, 2}};
    for (const TextureCase &c : textures) {
        rm.SetTexture(2, c.texture);
        EXPECT_EQ(c.stored, rm.nodeStates[2].texture) << c.texture;
    }
    rm.SetVisibility(1, false);
    EXPECT_EQ(0, rm.nodeStates[1].visible);
    rm.SetVisibility(1, true);
    EXPECT_EQ(1, rm.nodeStates[1].visible);

    // The angle is wrapped into [-pi, pi] first; the axis is used as given.
    const float pi = zanMath::pi;
    const float quarter = std::sin(pi / 4.0f);
    struct RotationCase {
        const char *what;
        float angle;
        zanVec3 axis;
        float x, y, z, w;
    };
    // The signs prove the wrapping. 2.5 pi becomes pi / 2, whose half angle gives sine and cosine
    // of +0.7071, while half of the raw angle would give -0.7071 for both. In the same way 3 pi
    // becomes pi and x is 1, where the raw angle would give -1. The axis of length 2 doubles y to
    // -1.4142.
    const RotationCase rotations[] = {
        {"two and a half turns about z", 2.5f * pi, zanVec3(0, 0, 1), 0, 0, quarter, quarter},
        {"minus a quarter about a long y", -0.5f * pi, zanVec3(0, 2, 0), 0, -2.0f * quarter, 0, quarter},
        {"three half turns about x", 3.0f * pi, zanVec3(1, 0, 0), 1, 0, 0, 0},
    };
    for (const RotationCase &c : rotations) {
        rm.SetRotationOffset(3, c.angle, c.axis.x, c.axis.y, c.axis.z);
        const zanQuat &q = rm.nodeStates[3].rotationOffset;
        EXPECT_NEAR(c.x, q.x, 1e-5f) << c.what;
        EXPECT_NEAR(c.y, q.y, 1e-5f) << c.what;
        EXPECT_NEAR(c.z, q.z, 1e-5f) << c.what;
        EXPECT_NEAR(c.w, q.w, 1e-5f) << c.what;
    }
    // Not of unit length, so the exact comparison shows that a given quaternion is stored without
    // being normalized.
    zanQuat stored;
    stored.x = 0.1f;
    stored.y = 0.2f;
    stored.z = 0.3f;
    stored.w = 0.4f;
    rm.SetRotationOffset(0, stored);
    EXPECT_EQ(0.3f, rm.nodeStates[0].rotationOffset.z);
    EXPECT_EQ(0.4f, rm.nodeStates[0].rotationOffset.w);

    // Node 2 is left out because it was the one given textures; the others must still hold the
    // owner's initial -1.
    for (int n : {0, 1, 3}) {
        EXPECT_EQ(-1, rm.nodeStates[n].texture) << n;
    }
    EXPECT_EQ(1, rm.nodeStates[0].visible);
    EXPECT_EQ(1.0f, rm.nodeStates[1].rotationOffset.w);
}

// The owner's variation picks the node's mesh object, and that object's surface count decides
// which bits of the mask may be set. Variation 0 on node 0 gives two surfaces, and each fallback
// to mesh object 0 gives one.
TEST_F(RenderModels, HideSectionTouchesOnlySurfacesOfTheDrawnMeshObject) {
    zanRenderModel rm;
    Load(rm);
    struct Case {
        const char *what;
        int variation;
        int node;
        int surface;
        bool hides;
    };
    const Case cases[] = {
        {"variation 0 draws mesh object 1", 0, 0, 1, true},
        {"past mesh object 1's two surfaces", 0, 0, 2, false},
        {"an entry of -1 draws mesh object 0", 1, 0, 0, true},
        {"mesh object 0 has one surface", 1, 0, 1, false},
        {"an entry past the mesh objects draws mesh object 0", 2, 0, 0, true},
        {"...with its one surface", 2, 0, 1, false},
        {"a variation past the node's list", 9, 0, 0, true},
        {"...draws mesh object 0", 9, 0, 1, false},
        {"surface 32", 0, 0, 32, false},
        {"a negative surface", 0, 0, -1, false},
        {"a bit no surface has", 0, 0, 8, false},
        {"a node of one mesh object", 0, 1, 0, true},
        {"a node without mesh objects", 0, 3, 0, false},
    };
    // Bit 8 stands for nothing the node draws: only the named surface's bit may change.
    const uint32_t other = 1u << 8;
    for (const Case &c : cases) {
        actors.variation = c.variation;
        // The reference stays good through the loop because nothing here sets another model, which
        // would replace the states.
        uint32_t &mask = rm.nodeStates[c.node].hiddenSurfaces;
        mask = other;
        rm.HideSection(c.node, c.surface, true);
        // The shift is evaluated only for rows that hide, so the rows with surface 32 and -1 never
        // shift by an illegal amount. For surface 1 the mask goes from 0x100 to 0x102 and back to
        // 0x100.
        EXPECT_EQ(c.hides ? (other | 1u << c.surface) : other, mask) << c.what;
        rm.HideSection(c.node, c.surface, false);
        EXPECT_EQ(other, mask) << c.what;
    }
    rm.nodeStates[1].hiddenSurfaces = 0;
    // The variation comes from the owner, so without one there is no telling which mesh object is
    // drawn, and nothing gets hidden.
    rm.owner = nullptr;
    rm.HideSection(1, 0, true);
    EXPECT_EQ(0u, rm.nodeStates[1].hiddenSurfaces);
}

TEST_F(RenderModels, NodesOutsideTheModelAndRenderModelsWithoutOneAreLeftAlone) {
    zanRenderModel rm;
    Load(rm);
    const std::vector<uint8_t> before = StateBytes(rm);
    const zanMatrix parent = Pose(Turn(0.3f, 2), zanVec3(1, 2, 3));
    actors.animating = true;
    // 4 is the first number past the last node; the two extremes would expose a check that does
    // arithmetic on the index before comparing it.
    for (int node : {-1, 4, 1000, INT_MIN, INT_MAX}) {
        rm.SetTexture(node, 3);
        rm.SetVisibility(node, false);
        rm.SetRotationOffset(node, 1.0f, 0, 0, 1);
        rm.SetRotationOffset(node, zanQuat(1.0f, 1, 0, 0));
        rm.HideSection(node, 0, true);
        rm.AddTrailEffect("trails/spark", node);
        rm.UpdateNodeJoints(node, &actors.frame, parent);
    }
    EXPECT_EQ(before, StateBytes(rm));
    EXPECT_TRUE(actors.trails.empty());

    // Without a model there are no nodes: nothing is asked of the game and nothing is posed.
    zanRenderModel none;
    // With the owner set, the missing model is the one reason left for these calls to do nothing.
    none.owner = owner;
    none.SetTexture(0, 3);
    none.SetVisibility(0, false);
    none.SetRotationOffset(0, 1.0f, 0, 0, 1);
    none.HideSection(0, 0, true);
    none.AddTrailEffect("trails/spark", 0);
    none.Update();
    none.UpdateNodeJoints(0, &actors.frame, parent);
    EXPECT_EQ(0, none.NumNodes());
    EXPECT_EQ(0, actors.frameQueries);
    EXPECT_TRUE(actors.trails.empty());
}

TEST_F(RenderModels, UpdateTransformTurnsHalfAroundZThenByTheOwnersRotationAndScalesPerRow) {
    zanRenderModel rm;
    Load(rm);
    const float a = 0.6f;
    actors.origin = zanVec3(10, 20, 30);
    actors.rotation = zanQuat(a, 1, 0, 0);
    actors.scale = zanVec3(2, 3, 4);
    rm.Offset() = zanVec3(1, -1, 0.5f);
    zanMatrix out;
    rm.UpdateTransform(out);
    // The half turn flips x and y; the owner's rotation turns points about x by -a.
    const float c = std::cos(a);
    const float s = std::sin(a);
    // Each scale factor multiplies a whole row: 2 the first, 3 the second, 4 the third. The last
    // row is the origin plus the offset, (10, 20, 30) + (1, -1, 0.5), which is neither turned nor
    // scaled.
    const float expected[16] = {-2, 0, 0, 0, 0, -3 * c, 3 * s, 0, 0, 4 * s, 4 * c, 0, 11, 19, 30.5f, 1};
    EXPECT_TRUE(MatrixNear(Rows(expected), out, 1e-5f));
}

TEST_F(RenderModels, WithoutAnAnimationFrameEveryNodeTakesTheWorldMatrix) {
    zanRenderModel rm;
    Load(rm);
    actors.origin = zanVec3(10, 20, 30);
    actors.rotation = zanQuat(0.5f, 0, 0, 1);
    // An offset on one node that must not show: without a frame the nodes get the world matrix as
    // it is, with no local pose multiplied in.
    rm.SetRotationOffset(1, 1.0f, 1, 0, 0);
    // Head tracking and big heads apply only to a playing animation.
    actors.tracking = true;
    actors.head.minNode = 0;
    actors.head.maxNode = 3;
    actors.head.turn = 1.0f;
    actors.head.bigHeads = true;
    actors.head.bigHeadScale = 2.0f;
    rm.Update();
    // One query per Update, not one per node.
    EXPECT_EQ(1, actors.frameQueries);
    zanMatrix world;
    rm.UpdateTransform(world);
    for (int n = 0; n < 4; n++) {
        EXPECT_TRUE(MatrixNear(world, rm.nodeStates[n].matrix, 0.0f)) << n;
    }

    // Before the game installs its actors, the owner stands at the offset, half turned.
    zanTest::ServiceSwap<zanSceneActors> noActors(zanRender::cSceneActors, nullptr);
    rm.Offset() = zanVec3(4, 5, 6);
    rm.Update();
    const float halfTurn[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    for (int n = 0; n < 4; n++) {
        EXPECT_TRUE(MatrixNear(Rows(halfTurn), rm.nodeStates[n].matrix, 1e-6f)) << n;
    }
}

TEST_F(RenderModels, AnAnimationFramePosesEachNodeUnderItsParent) {
    zanRenderModel rm;
    Load(rm);
    actors.origin = zanVec3(10, 20, 30);
    actors.rotation = zanQuat(0.5f, 0, 0, 1);
    actors.animating = true;
    actors.frame.deltaTime = 0.25f;
    // At a deltaTime of 0.25 node 0 turns by 0.2 + 0.25 * 0.4 = 0.3 and stands at 1 + 0.25 * 4 = 2
    // along x; node 1 turns by 0.2 and rises to 11. Node 2 only has a translation, so it shows its
    // parents' turns.
    actors.joints = {
        Keys(2, 0.2f, 0.6f, zanVec3(1, 2, 3), zanVec3(5, 6, 7)),
        Keys(1, 0.1f, 0.5f, zanVec3(0, 0, 10), zanVec3(0, 0, 14)),
        Keys(0, 0.0f, 0.0f, zanVec3(3, 0, 0), zanVec3(3, 0, 0)),
    }; // node 3 at rest
    rm.SetRotationOffset(1, 0.5f, 1, 0, 0);
    rm.SetRotationOffset(3, zanQuat(0.7f, 0, 0, 1));
    rm.Update();

    zanMatrix world;
    rm.UpdateTransform(world);
    // A quarter of the way from the frame to the next; a node's own rotation offset after its
    // animated rotation.
    const std::vector<zanMatrix> local = {
        Pose(Turn(0.3f, 2), zanVec3(2, 3, 4)),
        Pose(Turn(0.2f, 1) * Turn(0.5f, 0), zanVec3(0, 0, 11)),
        Pose(zanMatrix(), zanVec3(3, 0, 0)),
        Pose(Turn(0.7f, 2), zanVec3(0, 0, 0)),
    };
    // The tree matters here: node 2 hangs two levels down, so its matrix comes out right only if
    // node 1 was posed first, with its rotation offset included.
    const std::vector<zanMatrix> expected = Walked(local, world);
    for (int n = 0; n < 4; n++) {
        EXPECT_TRUE(MatrixNear(expected[static_cast<size_t>(n)], rm.nodeStates[n].matrix)) << n;
    }
}

TEST_F(RenderModels, ABlendMixesThePreviousAnimationIntoTheFrame) {
    zanRenderModel rm;
    Load(rm);
    // Node 0 turns about z and moves along x: the current animation from 0.05 to 0.15 and
    // from 1 to 3, the previous one from 0.25 to 0.35 and from 10 to 20.
    sceneJointKeys_t keys = Keys(2, 0.05f, 0.15f, zanVec3(1, 0, 0), zanVec3(3, 0, 0));
    keys.prevRotation[0] = zanQuat(0.25f, 0, 0, 1);
    keys.prevRotation[1] = zanQuat(0.35f, 0, 0, 1);
    keys.prevTranslation[0] = zanVec3(10, 0, 0);
    keys.prevTranslation[1] = zanVec3(20, 0, 0);
    actors.joints = {keys};
    // Both animations turn about the same axis, so blending the angles as plain numbers matches
    // blending the quaternions within the tolerance. The same formula then serves for angle and
    // position.
    const auto Mix = [](float c0, float c1, float p0, float p1, float dt, float b, bool blending) {
        const auto Lerp = [](float u, float v, float f) { return u + (v - u) * f; };
        const float current = Lerp(c0, c1, dt);
        if (!blending) {
            return current;
        }
        // The blend factor is used three times, and deltaTime enters only through the current
        // animation. For x at blend 0.25 and deltaTime 0.5, the mixed keys are 7.75 and 15.75, a
        // quarter of the way between them is 9.75, and a quarter of the way from there to the
        // current 2 is 7.8125.
        return Lerp(Lerp(Lerp(p0, c0, b), Lerp(p1, c1, b), b), current, b);
    };
    struct Case {
        const char *what;
        bool blending;
        float blend;
        float deltaTime;
    };
    // The last two rows pin the ends. At blend 0 the result is the previous animation's first key,
    // x = 10, whatever the deltaTime; at blend 1 it is the current animation alone, x = 2.
    const Case cases[] = {
        {"no blend", false, 0.25f, 0.5f},
        {"a quarter into the blend", true, 0.25f, 0.5f},
        {"half way, a quarter into the frame", true, 0.5f, 0.25f},
        {"the blend's start: the previous animation's frame", true, 0.0f, 0.5f},
        {"the blend's end: the current animation", true, 1.0f, 0.5f},
    };
    for (const Case &c : cases) {
        actors.frame.blending = c.blending;
        actors.frame.blend = c.blend;
        actors.frame.deltaTime = c.deltaTime;
        // Starts at node 0 directly instead of through Update, so the frame is the one set here;
        // the identity parent makes the node's matrix equal to its local pose.
        rm.UpdateNodeJoints(0, &actors.frame, zanMatrix());
        const float angle = Mix(0.05f, 0.15f, 0.25f, 0.35f, c.deltaTime, c.blend, c.blending);
        const float x = Mix(1, 3, 10, 20, c.deltaTime, c.blend, c.blending);
        EXPECT_TRUE(MatrixNear(Pose(Turn(angle, 2), zanVec3(x, 0, 0)), rm.nodeStates[0].matrix)) << c.what;
    }
}

// With root motion the horizontal travel of node 0 is taken out of the pose, while z always stays
// at 9. A stationary animation keeps its full translation even with root motion on.
TEST_F(RenderModels, RootMotionLeavesNodeZeroOnlyItsHeight) {
    zanRenderModel rm;
    Load(rm);
    // Every pose stands still at (5, 7, 9); frame 0 of the current animation stood at (2, 3, 4).
    sceneJointKeys_t keys = Keys(2, 0, 0, zanVec3(5, 7, 9), zanVec3(5, 7, 9));
    keys.firstTranslation = zanVec3(2, 3, 4);
    actors.joints = {keys, keys};
    actors.frame.deltaTime = 0.25f;
    actors.frame.blend = 0.5f;
    struct Case {
        const char *what;
        bool rootMotion;
        bool stationary;
        bool blending;
        bool prevRootMotion;
        zanVec3 root;
    };
    // In the fourth row x and y are three quarters of firstTranslation's 2 and 3. That is the
    // share the nested mix in the blend test gives the current animation at blend 0.5: 0.5 + 0.5 *
    // 0.5.
    const Case cases[] = {
        {"no root motion", false, false, false, false, zanVec3(5, 7, 9)},
        {"root motion", true, false, false, false, zanVec3(0, 0, 9)},
        {"root motion, stationary", true, true, false, false, zanVec3(5, 7, 9)},
        {"blending in from an animation without root motion", true, false, true, false,
         zanVec3(1.5f, 2.25f, 9)},
        {"blending in from another with root motion", true, false, true, true, zanVec3(0, 0, 9)},
        {"blending in, stationary", true, true, true, false, zanVec3(5, 7, 9)},
        {"blending without root motion", false, false, true, false, zanVec3(5, 7, 9)},
    };
    for (const Case &c : cases) {
        // All four flags are written for each case, so nothing carries over from the row before.
        actors.frame.rootMotion = c.rootMotion;
        actors.frame.stationary = c.stationary;
        actors.frame.blending = c.blending;
        actors.frame.prevRootMotion = c.prevRootMotion;
        rm.UpdateNodeJoints(0, &actors.frame, zanMatrix());
        EXPECT_TRUE(MatrixNear(Pose(zanMatrix(), c.root), rm.nodeStates[0].matrix)) << c.what;
        // Node 1 keeps its whole translation.
        const zanVec4 &r0 = rm.nodeStates[0].matrix.rows[3];
        const zanVec4 &r1 = rm.nodeStates[1].matrix.rows[3];
        EXPECT_NEAR(5.0f, r1.x - r0.x, 1e-4f) << c.what;
        EXPECT_NEAR(7.0f, r1.y - r0.y, 1e-4f) << c.what;
        EXPECT_NEAR(9.0f, r1.z - r0.z, 1e-4f) << c.what;
    }
}

TEST_F(RenderModels, HeadTrackingTurnsTheHeadNodesOnly) {
    zanRenderModel rm;
    Load(rm);
    actors.animating = true;
    actors.tracking = true;
    actors.frame.deltaTime = 0.5f;
    // Node 1 is turned about x by its animation and moved up by 5; the head's turn comes
    // after the animated rotation.
    actors.joints = {sceneJointKeys_t(), Keys(0, 0.3f, 0.3f, zanVec3(0, 0, 5), zanVec3(0, 0, 5))};
    const zanMatrix animated[4] = {zanMatrix(), Turn(0.3f, 0), zanMatrix(), zanMatrix()};
    const zanVec3 moved[4] = {zanVec3(), zanVec3(0, 0, 5), zanVec3(), zanVec3()};
    const zanMatrix parent = Pose(Turn(0.3f, 1), zanVec3(1, 2, 3));
    // Builds each local pose as animated rotation, then head turn, then scale, with the
    // translation added last so that neither the turn nor the scale moves the node itself.
    const auto Expected = [&](const zanMatrix(&head)[4], const float(&scale)[4]) {
        std::vector<zanMatrix> local;
        for (int n = 0; n < 4; n++) {
            local.push_back(Pose(ScaledRotation(animated[n] * head[n], scale[n]), moved[n]));
        }
        return Walked(local, parent);
    };
    const auto Track = [&](int minNode, int maxNode, const std::vector<uint32_t> &flags, float turn,
                           float tilt, float blend, bool bigHeads = false) {
        // Starts from a default track so no setting leaks from one case into the next. The node
        // flags are passed as a pointer into the caller's vector, which has to live until
        // UpdateNodeJoints returns.
        actors.head = sceneHeadTrack_t();
        actors.head.minNode = minNode;
        actors.head.maxNode = maxNode;
        actors.head.nodeFlags = flags.empty() ? nullptr : flags.data();
        actors.head.numNodeFlags = static_cast<int>(flags.size());
        actors.head.turn = turn;
        actors.head.tilt = tilt;
        actors.head.blend = blend;
        actors.head.bigHeads = bigHeads;
        // Set to 3 in each call, so the cases without big heads also prove that the scale is
        // ignored while the flag is off.
        actors.head.bigHeadScale = 3.0f;
        rm.UpdateNodeJoints(0, &actors.frame, parent);
    };

    constexpr uint32_t reverse = 0x1;
    constexpr uint32_t flipTurn = 0x2;
    constexpr uint32_t turnX = 0x4;
    constexpr uint32_t turnZ = 0x10;
    constexpr uint32_t flipTilt = 0x20;
    constexpr uint32_t tiltX = 0x40;
    constexpr uint32_t both = turnZ | tiltX;
    // Over the head nodes 1 and 2 a turn of 0.8 about z and a tilt of 0.4 about x are shared
    // out: 0.4 and 0.2 a node.
    const zanMatrix I;
    const zanMatrix z4 = Turn(0.4f, 2);
    const zanMatrix z2 = Turn(0.2f, 2);
    const zanMatrix z1 = Turn(0.1f, 2);
    const zanMatrix x2 = Turn(0.2f, 0);
    const zanMatrix xBack = Turn(-0.2f, 0);
    const std::vector<uint32_t> wide(14, turnZ); // nodes -3 to 10
    // Two axes at once: a half angle of 1.5 about x and z each is one turn about their diagonal.
    const zanMatrix xz(2.0f * std::atan2(std::sqrt(2.0f) * std::sin(1.5f), std::cos(1.5f)),
                       zanVec3(1, 0, 1) * (1.0f / std::sqrt(2.0f)));
    struct Case {
        const char *what;
        int minNode, maxNode;
        std::vector<uint32_t> flags; // empty: no list
        float turn, tilt, blend;
        zanMatrix head[4]; // the turn each node gets
    };
    // A node's flags are looked up by its distance from minNode, and the angle is shared by the
    // size of the range, not by the list or the model. So with one flag for two head nodes, node 1
    // still turns by 0.8 / 2 = 0.4 and node 2 not at all; and from -3 to 10 there are 14 nodes, so
    // each real one turns by 1.4 / 14 = 0.1.
    const Case cases[] = {
        {"a turn about z", 1, 2, {turnZ, turnZ}, 0.8f, 0.0f, 1.0f, {I, z4, z4, I}},
        {"a flipped turn", 1, 2, {turnZ | flipTurn, turnZ}, 0.8f, 0.0f, 1.0f, {I, Turn(-0.4f, 2), z4, I}},
        {"turn and tilt", 1, 2, {both, both}, 0.8f, 0.4f, 1.0f, {I, z4 * x2, z4 * x2, I}},
        {"the other way round", 1, 2, {both | reverse, both}, 0.8f, 0.4f, 1.0f, {I, x2 * z4, z4 * x2, I}},
        {"a flipped tilt", 1, 2, {both | flipTilt, both}, 0.8f, 0.4f, 1.0f, {I, z4 * xBack, z4 * x2, I}},
        {"half blended in", 1, 2, {turnZ, turnZ}, 0.8f, 0.0f, 0.5f, {I, z2, z2, I}},
        {"a list short of the head nodes", 1, 2, {turnZ}, 0.8f, 0.4f, 1.0f, {I, z4, I, I}},
        {"no list", 1, 2, {}, 0.8f, 0.4f, 1.0f, {I, I, I, I}},
        {"a range past the model", -3, 10, wide, 1.4f, 0.0f, 1.0f, {z1, z1, z1, z1}},
        {"an empty range", 2, 1, {turnZ, turnZ}, 0.8f, 0.4f, 1.0f, {I, I, I, I}},
        // While the head turns far, a node that only tilts, or has no axis at all, must not
        // shrink for the turn it does not take.
        {"a node that only tilts", 1, 1, {tiltX}, 2.0f, 0.4f, 1.0f, {I, Turn(0.4f, 0), I, I}},
        {"a node without axes", 1, 1, {0}, 3.0f, 0.4f, 1.0f, {I, I, I, I}},
    };
    const float unscaled[4] = {1, 1, 1, 1};
    for (const Case &c : cases) {
        Track(c.minNode, c.maxNode, c.flags, c.turn, c.tilt, c.blend);
        const std::vector<zanMatrix> expected = Expected(c.head, unscaled);
        for (int n = 0; n < 4; n++) {
            EXPECT_TRUE(MatrixNear(expected[static_cast<size_t>(n)], rm.nodeStates[n].matrix))
                << c.what << ", node " << n;
        }
    }

    // Nor may a far turn about two axes at once grow the node. The engine's slerp is a few
    // thousandths off this far out.
    const std::vector<uint32_t> twoAxes = {turnX | turnZ};
    // With a single head node the whole turn of 3 lands on it, which gives the half angle of 1.5
    // about each axis that the diagonal matrix was worked out for.
    Track(1, 1, twoAxes, 3.0f, 0.0f, 1.0f);
    const zanMatrix diagonal[4] = {I, xz, I, I};
    const std::vector<zanMatrix> far = Expected(diagonal, unscaled);
    for (int n = 0; n < 4; n++) {
        EXPECT_TRUE(MatrixNear(far[static_cast<size_t>(n)], rm.nodeStates[n].matrix, 1e-2f))
            << "two axes, node " << n;
    }

    // Big heads scale the head nodes' rotation, not their translation nor the other nodes.
    const std::vector<uint32_t> flags = {turnZ, turnZ};
    Track(1, 2, flags, 0.8f, 0.0f, 1.0f, true);
    const zanMatrix turned[4] = {I, z4, z4, I};
    // Node 2 hangs under node 1 and both are scaled by 3, so through its parent node 2 ends up
    // nine times its size in the world.
    const float big[4] = {1, 3, 3, 1};
    const std::vector<zanMatrix> expected = Expected(turned, big);
    for (int n = 0; n < 4; n++) {
        EXPECT_TRUE(MatrixNear(expected[static_cast<size_t>(n)], rm.nodeStates[n].matrix))
            << "big heads, node " << n;
    }
}

// Unlike the plain render model, this one keeps its state when a model is set again: the array is
// made with the first model and then stays, whatever later models hold. Its state gets the owner's
// transform alone, with no animation file loaded and no frame asked for.
TEST_F(RenderModels, AMorphRenderModelKeepsOneStateAndPlacesOnlyIt) {
    zanRenderModelMorph morph;
    morph.owner = owner;
    morph.SetModel("", "");
    EXPECT_EQ(nullptr, morph.model.Get());
    EXPECT_EQ(nullptr, morph.nodeStates);

    actors.initialTexture = 2;
    morph.SetModel("models/test/morph.bin", "anims/a.bin");
    ASSERT_NE(nullptr, morph.nodeStates);
    EXPECT_EQ(1, morph.NumNodes());
    EXPECT_EQ(2, morph.nodeStates[0].texture);
    EXPECT_TRUE(actors.loadedFiles.empty());
    renderNodeState_t *const state = morph.nodeStates;
    morph.SetTexture(0, 5);
    // The texture set as 5, stored as 4, must survive the same path and both short ones, where a
    // plain render model would go back to the initial texture.
    for (const char *path : {"models/test/morph.bin", "m", ""}) {
        morph.SetModel(path, "");
        EXPECT_EQ(state, morph.nodeStates) << path;
        EXPECT_EQ(4, morph.nodeStates[0].texture) << path;
    }

    // A file that does not load, the first time or when its empty model comes from the cache,
    // leaves the model as it was.
    zanVantorModel *const morphModel = morph.model.Get();
    for (int attempt = 0; attempt < 2; attempt++) {
        morph.SetModel("models/rm/missing.bin", "");
        EXPECT_EQ(morphModel, morph.model.Get()) << attempt;
        EXPECT_EQ(state, morph.nodeStates) << attempt;
    }

    // A model of several nodes still gets the one state.
    {
        PrintCapture quiet;
        morph.SetModel(walkPath, "");
    }
    EXPECT_EQ(zanRender::cModels->FindModel(walkPath), morph.model.Get());
    EXPECT_EQ(state, morph.nodeStates);
    EXPECT_EQ(1, morph.NumNodes());
    // The bounds do follow the new model, though the state stays: 6 is the walk model's upper z.
    EXPECT_EQ(6.0f, morph.bounds.max.z);
    morph.SetVisibility(1, false); // no state 1: the address sanitizer sees any write
    morph.SetTexture(3, 2);

    actors.origin = zanVec3(1, 2, 3);
    // A playing animation would be found if it were asked for, and the count of frame queries at
    // the end shows that it was not.
    actors.animating = true;
    morph.Update();
    zanMatrix expected;
    morph.UpdateTransform(expected);
    EXPECT_TRUE(MatrixNear(expected, morph.nodeStates[0].matrix, 0.0f));
    EXPECT_EQ(4, morph.nodeStates[0].texture);
    EXPECT_EQ(1, morph.nodeStates[0].visible);
    EXPECT_EQ(0, actors.frameQueries);
}

// A model in the cache survives a purge while a render model holds it. The purge before Destroy
// shows the hold, the one after shows that it was let go.
TEST_F(RenderModels, DestroyFreesTheStatesAndReleasesTheModel) {
    {
        zanRenderModel rm;
        Load(rm);
        zanRender::cModels->PurgeUnusedModels();
        EXPECT_NE(nullptr, zanRender::cModels->FindModel(walkPath));
        rm.Destroy();
        EXPECT_EQ(nullptr, rm.nodeStates);
        EXPECT_EQ(nullptr, rm.model.Get());
        EXPECT_EQ(nullptr, rm.occlusionQuery.Get());
        EXPECT_EQ(0, rm.NumNodes());
        // A destroyed render model has no nodes left, so these calls must return without touching
        // the freed states or asking the owner for anything.
        rm.SetTexture(0, 2);
        rm.Update();
        EXPECT_EQ(0, actors.frameQueries);
        zanRender::cModels->PurgeUnusedModels();
        EXPECT_EQ(nullptr, zanRender::cModels->FindModel(walkPath));
    }
    // An owner that never calls Destroy: the render model's end still lets the model go.
    {
        zanRenderModel rm;
        Load(rm, treePath);
    }
    // Counted after the render model's end but before the purge, since letting go of a model does
    // not remove it from the cache; the count must drop when the purge runs.
    const unsigned cached = zanRender::cModels->GetNumAllocatedModels();
    zanRender::cModels->PurgeUnusedModels();
    EXPECT_EQ(nullptr, zanRender::cModels->FindModel(treePath));
    EXPECT_LT(zanRender::cModels->GetNumAllocatedModels(), cached);
}

TEST_F(RenderModels, TrailsAttachToNodesOfTheModelThroughTheOwner) {
    zanRenderModel rm;
    Load(rm);
    // Only 0 and 3 lie within the four nodes. Node 3 has no mesh object and still takes a trail:
    // being a node of the model is enough.
    for (int node : {-1, 0, 3, 4, 100}) {
        rm.AddTrailEffect("trails/spark", node);
    }
    const std::vector<FakeSceneActors::trail_t> attached = {{&rm, "trails/spark", 0},
                                                            {&rm, "trails/spark", 3}};
    EXPECT_EQ(attached, actors.trails);
    actors.numTrails = 3;
    EXPECT_EQ(3, rm.GetNumAttachedTrails());
    rm.RemoveTrailEffect();
    EXPECT_EQ(1, actors.removals);

    // The fake still reports three trails, so the 0 below shows that without an owner the question
    // is not passed on.
    rm.owner = nullptr;
    rm.AddTrailEffect("trails/spark", 0);
    rm.RemoveTrailEffect();
    EXPECT_EQ(0, rm.GetNumAttachedTrails());
    EXPECT_EQ(attached, actors.trails);
    EXPECT_EQ(1, actors.removals);
}

TEST_F(RenderModels, RenderModelsAreMadeByClassName) {
    struct Case {
        const char *name;
        const zanRTTI *info;
        const char *super;
    };
    const Case cases[] = {
        {"zanRenderModel", &zanRenderModel::info, "zanObject"},
        {"zanRenderModelMorph", &zanRenderModelMorph::info, "zanRenderModel"},
    };
    for (const Case &c : cases) {
        // Create hands back a new object that the test has to delete itself, which happens at the
        // end of the loop body.
        zanObject *object = zanObject::Create(c.name);
        ASSERT_NE(nullptr, object) << c.name;
        EXPECT_EQ(c.info, object->GetInfo()) << c.name;
        EXPECT_STREQ(c.super, object->SuperName()) << c.name;
        EXPECT_TRUE(object->InstanceOf(zanStr("zanRenderModel"))) << c.name;
        // The class decides through the virtual slots how many states a model gets.
        auto *rm = static_cast<zanRenderModel *>(object);
        rm->owner = owner;
        rm->SetModel(walkPath, "");
        // The same file gives one state to the morph class and four to the plain one, called
        // through the same base pointer.
        EXPECT_EQ(c.info == &zanRenderModelMorph::info ? 1 : 4, rm->NumNodes()) << c.name;
        rm->Destroy();
        delete object;
    }
}

} // namespace
