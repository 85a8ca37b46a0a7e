// The trail pass over trails a fake game hands it: an edge's cross-section eased from its start
// to its end shape and colours, the bands between pairs of live edges culled by their spheres,
// one draw for all the trails of a frame, blended in front of the world and behind what stands
// before them.
#include "sceneFixture.h"

#include "framework/linklist.h"
#include "math/zmath.h"
#include "renderer/renderModel.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "renderer/sceneActors.h"
#include "renderer/sceneTrails.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "rhi/rhiState.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr zan2DTest::rgb_t FOG = zanSceneDrawTest::FOG;
constexpr float FACE_PLUS_Y = 3.14159265f;

// The game's trails as records the test writes; a list entry's owner is its record's address.
class FakeTrails : public zanSceneTrails {
  public:
    struct trail_t {
        sceneTrail_t record;
        bool isTrail = true;
        zanLinklist<zanGameObject> link{reinterpret_cast<zanGameObject *>(this)};
    };

    // A new trail at the end of the list.
    trail_t &Add(zanLinklist<zanGameObject> &list) {
        trails.emplace_back();
        trail_t &t = trails.back();
        t.link.Add(*list.Prev());
        return t;
    }

    bool GetTrail(const zanGameObject *object, sceneTrail_t &out) override {
        const auto *t = reinterpret_cast<const trail_t *>(object);
        if (!t->isTrail) {
            return false;
        }
        out = t->record;
        return true;
    }

    // Stable addresses: the list entries point at the records.
    std::deque<trail_t> trails;
};

sceneTrailVertex_t Still(const zanVec3 &pos, float r, float g, float b, float a) {
    return {pos, zanVec3(r, g, b), a, pos, zanVec3(r, g, b), a};
}

// An edge at origin with that life, its frame the world's axes scaled.
sceneTrailEdge_t Edge(const zanVec3 &origin, float life, float scale = 1.0f) {
    sceneTrailEdge_t e;
    e.origin = origin;
    e.life = life;
    e.matrix[0] = scale;
    e.matrix[5] = scale;
    e.matrix[10] = scale;
    return e;
}

// A trail of a long life whose edges live 4 frames, over that cross-section.
sceneTrail_t Trail(std::vector<sceneTrailVertex_t> crossSection, bool closed = false) {
    sceneTrail_t t;
    t.life = 100.0f;
    t.fadeOutTime = 2.0f;
    t.edgeLifeTime = 4.0f;
    t.closeEdges = closed;
    t.crossSection = std::move(crossSection);
    return t;
}

struct vertexOut_t {
    zanVec3 p;
    int r, g, b, a;
};

vertexOut_t BatchVertex(unsigned i) {
    const vtx_t &v = zanRender::cVertexBatch->Vertex(i);
    return {zanVec3(v.x, v.y, v.z), v.r, v.g, v.b, v.a};
}

// One cross-section vertex moving from z 10 in (200, 100, 50, 250) to z -10 in (0, 50, 250, 10).
TEST(SceneTrailVertices, AnEdgeEasesFromItsStartToItsEndShapeAsItAndItsTrailAge) {
    const sceneTrailVertex_t v = {zanVec3(0, 0, 10),  zanVec3(200, 100, 50), 250.0f,
                                  zanVec3(0, 0, -10), zanVec3(0, 50, 250),   10.0f};
    struct Case {
        const char *what;
        float edgeLife;
        float trailLife;
        float fadeOutTime;
        float z;
        int r, g, b, a;
    };
    const Case cases[] = {
        {"a new edge has the start shape", 4.0f, 100.0f, 2.0f, 10.0f, 200, 100, 50, 250},
        {"half its life: half way", 2.0f, 100.0f, 2.0f, 0.0f, 100, 75, 150, 130},
        {"a trail still above its fade time does not fade", 4.0f, 2.5f, 2.0f, 10.0f, 200, 100, 50, 250},
        {"half way through the fade", 4.0f, 1.0f, 2.0f, 0.0f, 100, 75, 150, 130},
        {"a trail at life 0 has the end shape", 4.0f, 0.0f, 2.0f, -10.0f, 0, 50, 250, 10},
        {"past its life too", 4.0f, -2.0f, 2.0f, -10.0f, 0, 50, 250, 10},
        {"without a fade time a living trail does not fade", 4.0f, 0.5f, 0.0f, 10.0f, 200, 100, 50, 250},
        {"without a fade time a trail at life 0 has the end shape", 4.0f, 0.0f, 0.0f, -10.0f, 0, 50, 250, 10},
        {"without a fade time, past its life", 4.0f, -1.0f, 0.0f, -10.0f, 0, 50, 250, 10},
    };
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    for (const Case &c : cases) {
        batch->Reset();
        sceneTrail_t trail = Trail({v});
        trail.life = c.trailLife;
        trail.fadeOutTime = c.fadeOutTime;
        zanSceneTrailPass::SetupTrailVertices(trail, Edge(zanVec3(), c.edgeLife));
        ASSERT_EQ(1u, batch->VertexCount()) << c.what;
        const vertexOut_t out = BatchVertex(0);
        EXPECT_NEAR(c.z, out.p.z, 1e-4f) << c.what;
        // Truncation of values computed in floats may land one below a whole number.
        EXPECT_NEAR(c.r, out.r, 1) << c.what;
        EXPECT_NEAR(c.g, out.g, 1) << c.what;
        EXPECT_NEAR(c.b, out.b, 1) << c.what;
        EXPECT_NEAR(c.a, out.a, 1) << c.what;
    }
    // An edge about to run out is drawn almost at the end shape.
    batch->Reset();
    zanSceneTrailPass::SetupTrailVertices(Trail({v}), Edge(zanVec3(), 0.01f));
    const vertexOut_t old = BatchVertex(0);
    EXPECT_NEAR(-10.0f, old.p.z, 0.01f);
    EXPECT_NEAR(250, old.b, 1);
    batch->Reset();
}

// Colours are truncated toward zero, not rounded, and kept to the bytes' range whatever the file
// held; the point is the edge's origin and translation plus the position along its frame's rows.
TEST(SceneTrailVertices, ColoursAreTruncatedIntoBytesAndPointsFollowTheEdgeFrame) {
    const sceneTrailVertex_t v = Still(zanVec3(1, 2, 3), 255.9f, 100.7f, 300.0f, -5.0f);
    sceneTrailEdge_t edge = Edge(zanVec3(100, 200, 300), 4.0f);
    edge.matrix.rows[0] = zanVec4(0, 2, 0, 0);  // x axis
    edge.matrix.rows[1] = zanVec4(-3, 0, 0, 0); // y axis
    edge.matrix.rows[2] = zanVec4(0, 0, 4, 0);  // z axis
    edge.matrix.rows[3] = zanVec4(1, 1, 1, 1);  // translation
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    batch->Reset();
    zanSceneTrailPass::SetupTrailVertices(Trail({v}), edge);
    ASSERT_EQ(1u, batch->VertexCount());
    const vertexOut_t out = BatchVertex(0);
    EXPECT_EQ(255, out.r);
    EXPECT_EQ(100, out.g);
    EXPECT_EQ(255, out.b);
    EXPECT_EQ(0, out.a);
    // 1 (0, 2, 0) + 2 (-3, 0, 0) + 3 (0, 0, 4) = (-6, 2, 12).
    EXPECT_FLOAT_EQ(100.0f + 1.0f - 6.0f, out.p.x);
    EXPECT_FLOAT_EQ(200.0f + 1.0f + 2.0f, out.p.y);
    EXPECT_FLOAT_EQ(300.0f + 1.0f + 12.0f, out.p.z);
    EXPECT_EQ(0.0f, batch->Vertex(0).u);
    EXPECT_EQ(0.0f, batch->Vertex(0).v);
    batch->Reset();
}

class SceneTrails : public zanSceneDrawTest {
  protected:
    void SetUp() override {
        zanSceneDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        trails = std::make_unique<FakeTrails>();
        swap = std::make_unique<zanTest::ServiceSwap<zanSceneTrails>>(zanRender::cSceneTrails, trails.get());
        Look(zanVec3(512, 100, 32), zanQuat(FACE_PLUS_Y, zanVec3::vecUp));
    }
    void TearDown() override {
        swap.reset();
        trails.reset();
        zanSceneDrawTest::TearDown();
    }

    // The cross-section of three vertices 10 apart in z, red when new and blue when old.
    static std::vector<sceneTrailVertex_t> ThreeHigh() {
        std::vector<sceneTrailVertex_t> cs;
        for (float z : {-10.0f, 0.0f, 10.0f}) {
            cs.push_back(
                {zanVec3(0, 0, z), zanVec3(255, 0, 0), 255.0f, zanVec3(0, 0, z), zanVec3(0, 0, 255), 255.0f});
        }
        return cs;
    }
    // The triangles the scene adds for the queued lists, three vertex numbers each.
    std::vector<std::vector<unsigned>> Triangles(zanRenderSceneLocal &s) const {
        zanBatchedVertices *batch = zanRender::cVertexBatch;
        batch->Reset();
        s.Trails().AddTrailGeometry(view);
        std::vector<std::vector<unsigned>> out;
        for (unsigned i = 0; i + 2 < batch->IndexCount(); i += 3) {
            out.push_back({batch->Index(i), batch->Index(i + 1), batch->Index(i + 2)});
        }
        return out;
    }
    static int Counter(const char *name) {
        int value = -1;
        zanRHI::cState->GetDebugInfo().GetInt(name, value, -1);
        return value;
    }
    void ClearToFog() {
        view.CommitToUniformBuffer();
        zanRHI::cState->SetClearColor(FOG.r / 255.0f, FOG.g / 255.0f, FOG.b / 255.0f, 1.0f);
        zanRHI::cState->ClearBuffer(7);
    }
    // Within 2 of the colour on every channel: eased colours are truncated from floats.
    static void ExpectNear(rgb_t expected, rgb_t actual, const char *what) {
        EXPECT_NEAR(expected.r, actual.r, 2) << what << " " << actual;
        EXPECT_NEAR(expected.g, actual.g, 2) << what << " " << actual;
        EXPECT_NEAR(expected.b, actual.b, 2) << what << " " << actual;
    }
    rgb_t PixelAt(const zanVec3 &p) const {
        const zanVec3 s = view.ProjectPoint(p, nullptr);
        return PixelFromTop(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    std::unique_ptr<FakeTrails> trails;
    std::unique_ptr<zanTest::ServiceSwap<zanSceneTrails>> swap;
};

// b vertices per cross-section: 2 (b - 1) triangles a pair, 2 more for a ring; each pair has
// vertices of its own after the earlier pairs'; the walk ends at the first dead edge, while a
// pair out of view is only skipped, and a pair is kept while one of its spheres is in view.
TEST_F(SceneTrails, EachPairOfLiveEdgesInViewIsABandOfItsOwnVertices) {
    using tris = std::vector<std::vector<unsigned>>;
    const zanVec3 ahead(512, 400, 32);
    const zanVec3 behind(512, -400, 32);
    struct Case {
        const char *what;
        std::vector<sceneTrailEdge_t> edges;
        bool closed;
        tris expected;
        unsigned vertices;
    };
    const tris firstPair = {{0, 3, 4}, {0, 4, 1}, {1, 4, 5}, {1, 5, 2}};
    const tris secondPair = {{6, 9, 10}, {6, 10, 7}, {7, 10, 11}, {7, 11, 8}};
    auto join = [](std::initializer_list<tris> parts) {
        tris all;
        for (const tris &p : parts) {
            all.insert(all.end(), p.begin(), p.end());
        }
        return all;
    };
    const std::vector<sceneTrailEdge_t> three = {Edge(ahead, 4.0f), Edge(ahead + zanVec3(50, 0, 0), 3.0f),
                                                 Edge(ahead + zanVec3(100, 0, 0), 2.0f)};
    const Case cases[] = {
        {"three edges", three, false, join({firstPair, secondPair}), 12},
        {"three edges in a ring", three, true,
         join({firstPair, {{2, 5, 3}, {2, 3, 0}}, secondPair, {{8, 11, 9}, {8, 9, 6}}}), 12},
        {"one edge", {Edge(ahead, 4.0f)}, false, {}, 0},
        {"the newest edge is dead", {Edge(ahead, 0.0f), Edge(ahead, 3.0f), Edge(ahead, 2.0f)}, false, {}, 0},
        {"the third edge is dead",
         {Edge(ahead, 4.0f), Edge(ahead, 3.0f), Edge(ahead, -1.0f)},
         false,
         firstPair,
         6},
        {"the first pair behind the eye",
         {Edge(behind, 4.0f), Edge(behind, 3.0f), Edge(ahead, 2.0f)},
         false,
         firstPair,
         6},
        // The spheres' radius is 16 x the length of the scale (1, 1, 1), 27.7; the near plane is 1
        // ahead of the eye.
        {"a pair whose newer sphere reaches over the near plane",
         {Edge(zanVec3(512, 75, 32), 4.0f), Edge(behind, 3.0f)},
         false,
         firstPair,
         6},
        {"a pair whose spheres both stay behind it",
         {Edge(zanVec3(512, 70, 32), 4.0f), Edge(behind, 3.0f)},
         false,
         {},
         0},
    };
    for (const Case &c : cases) {
        zanLinklist<zanGameObject> list;
        FakeTrails::trail_t &t = trails->Add(list);
        t.record = Trail(ThreeHigh(), c.closed);
        t.record.edges = c.edges;
        auto s = std::make_unique<zanRenderSceneLocal>();
        s->Trails().QueueTrails(&list);
        EXPECT_EQ(c.expected, Triangles(*s)) << c.what;
        EXPECT_EQ(c.vertices, zanRender::cVertexBatch->VertexCount()) << c.what;
        t.link.Remove();
    }
    zanRender::cVertexBatch->Reset();
}

// Trails follow each other in the batch in list order, skipping what is not a trail; a pair of
// a cross-section with one open vertex is reported and, once the user continues, adds nothing
// while the frame goes on.
TEST_F(SceneTrails, TrailsShareTheBatchAndABrokenCrossSectionIsReported) {
    const zanVec3 ahead(512, 400, 32);
    zanLinklist<zanGameObject> first;
    zanLinklist<zanGameObject> second;
    FakeTrails::trail_t &a = trails->Add(first);
    a.record = Trail(ThreeHigh());
    a.record.edges = {Edge(ahead, 4.0f), Edge(ahead, 3.0f)};
    trails->Add(first).isTrail = false;
    FakeTrails::trail_t &line = trails->Add(first);
    line.record = Trail({Still(zanVec3(), 255, 255, 255, 255)});
    line.record.edges = {Edge(ahead, 4.0f), Edge(ahead, 3.0f)};
    FakeTrails::trail_t &b = trails->Add(second);
    b.record = Trail(ThreeHigh());
    b.record.edges = {Edge(ahead, 4.0f), Edge(ahead, 3.0f)};

    zanRenderSceneLocal s;
    s.Trails().QueueTrails(&first);
    s.Trails().QueueTrails(nullptr);
    zanLinklist<zanGameObject> empty;
    s.Trails().QueueTrails(&empty);
    s.Trails().QueueTrails(&second);
    EXPECT_EQ(2u, s.Trails().TrailLists().size()) << "null and empty lists are not queued";

    setenv("ZAN_HEADLESS", "Continue", 1);
    testing::internal::CaptureStderr();
    const auto triangles = Triangles(s);
    const std::string reported = testing::internal::GetCapturedStderr();
    setenv("ZAN_HEADLESS", "1", 1);
    EXPECT_NE(std::string::npos, reported.find("nHiTri != 0")) << reported;
    // The first trail's 6 vertices, the line's 2 (no triangle), then the last trail's 6.
    ASSERT_EQ(8u, triangles.size());
    std::set<unsigned> later;
    for (size_t i = 4; i < 8; i++) {
        later.insert(triangles[i].begin(), triangles[i].end());
    }
    EXPECT_EQ((std::set<unsigned>{8, 9, 10, 11, 12, 13}), later);
    EXPECT_EQ(14u, zanRender::cVertexBatch->VertexCount());
    zanRender::cVertexBatch->Reset();
}

// Nothing queued: not a single state is touched.
TEST_F(SceneTrails, WithNoTrailListsNothingChanges) {
    ClearToFog();
    glFinish();
    const int changes = Counter("State Changes");
    const int draws = Counter("Immediate Draw Calls");
    scene.Trails().DrawTrails(view);
    EXPECT_EQ(changes, Counter("State Changes"));
    EXPECT_EQ(draws, Counter("Immediate Draw Calls"));
}

// Fresh edges show the start colour, old ones the end colour, a clear trail nothing; every trail
// of the frame goes in one draw, after which depth writes and culling are back on.
TEST_F(SceneTrails, AllTrailsOfAFrameAreOneBlendedDraw) {
    const float y = 400.0f;
    zanLinklist<zanGameObject> first;
    zanLinklist<zanGameObject> second;
    FakeTrails::trail_t &fresh = trails->Add(first);
    fresh.record = Trail(ThreeHigh());
    fresh.record.edges = {Edge(zanVec3(380, y, 32), 4.0f, 2.0f), Edge(zanVec3(440, y, 32), 4.0f, 2.0f)};
    FakeTrails::trail_t &old = trails->Add(first);
    old.record = Trail(ThreeHigh());
    old.record.edges = {Edge(zanVec3(480, y, 32), 0.001f, 2.0f), Edge(zanVec3(540, y, 32), 0.001f, 2.0f)};
    FakeTrails::trail_t &clear = trails->Add(second);
    clear.record =
        Trail({Still(zanVec3(0, 0, -10), 255, 255, 255, 0), Still(zanVec3(0, 0, 10), 255, 255, 255, 0)});
    clear.record.edges = {Edge(zanVec3(580, y, 32), 4.0f, 2.0f), Edge(zanVec3(640, y, 32), 4.0f, 2.0f)};
    scene.Trails().QueueTrails(&first);
    scene.Trails().QueueTrails(&second);

    ClearToFog();
    zanRHI::cState->SetCull(true);
    const int draws = Counter("Immediate Draw Calls");
    scene.Trails().DrawTrails(view);
    glFinish();
    EXPECT_EQ(draws + 1, Counter("Immediate Draw Calls"));
    ExpectNear(Red, PixelAt(zanVec3(410, y, 32)), "new edges: the start colour");
    ExpectNear(Blue, PixelAt(zanVec3(510, y, 32)), "old edges: the end colour");
    EXPECT_EQ(FOG, PixelAt(zanVec3(610, y, 32))) << "a clear trail";
    EXPECT_EQ(FOG, PixelAt(zanVec3(410, y, 70))) << "above the ribbon";
    EXPECT_EQ(0u, zanRender::cVertexBatch->VertexCount());
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(GL_TRUE, depthWrites);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

// Past the batch's 65,536 vertices the frame's trails take a second draw, and the pair after the
// limit is still drawn from its own vertices.
TEST_F(SceneTrails, TrailsBeyondSixteenBitIndicesStillDrawRight) {
    const float y = 400.0f;
    zanLinklist<zanGameObject> list;
    FakeTrails::trail_t &t = trails->Add(list);
    t.record = Trail({Still(zanVec3(0, 0, -10), 255, 0, 0, 255), Still(zanVec3(0, 0, 0), 255, 0, 0, 255),
                      Still(zanVec3(0, 0, 10), 255, 0, 0, 255)});
    // 11,000 pairs of 6 vertices, so the limit falls in the middle of a pair; all but the last
    // pair lie in one point and cover nothing.
    t.record.edges.assign(11000, Edge(zanVec3(400, y, 32), 4.0f, 2.0f));
    t.record.edges.push_back(Edge(zanVec3(600, y, 32), 4.0f, 2.0f));
    scene.Trails().QueueTrails(&list);

    ClearToFog();
    const int draws = Counter("Immediate Draw Calls");
    scene.Trails().DrawTrails(view);
    glFinish();
    EXPECT_EQ(draws + 2, Counter("Immediate Draw Calls"));
    EXPECT_EQ(Red, PixelAt(zanVec3(500, y, 32)));
    EXPECT_EQ(FOG, PixelAt(zanVec3(500, y, 70)));
}

// An actor whose trails the scene's collection queues, standing behind the eye.
class TrailActors : public zanSceneActors {
  public:
    void GetPlacement(const zanActor *, zanVec3 &origin, zanQuat &rotation, zanVec3 &scale) override {
        origin = zanVec3();
        rotation = zanQuat();
        scale = zanVec3(1, 1, 1);
    }
    int InitialTexture(const zanActor *) override { return -1; }
    int ModelVariation(const zanActor *) override { return 0; }
    animBlock_s *LoadAnimations(const char *) override { return nullptr; }
    void StartFirstAnimation(zanActor *, const animBlock_s *) override {}
    bool GetAnimFrame(const zanActor *, sceneAnimFrame_t &) override { return false; }
    void GetJointKeys(const zanActor *, int, sceneJointKeys_t &out) override { out = sceneJointKeys_t(); }
    bool GetHeadTrack(const zanActor *, sceneHeadTrack_t &) override { return false; }
    void SpawnTrail(zanActor *, zanRenderModel *, const zanStr &, int) override {}
    void RemoveTrails(zanActor *) override {}
    int NumTrails(const zanActor *) override { return 0; }
    zanActor *NextActor(zanActor *previous) override {
        return previous == nullptr ? reinterpret_cast<zanActor *>(this) : nullptr;
    }
    void GetActor(const zanActor *, sceneActor_t &out) override {
        out = sceneActor_t();
        out.origin = zanVec3(512, -400, 0);
        out.bound = zanBound(zanVec3(-8, -8, 0), zanVec3(8, 8, 16));
        out.radius = 8.0f;
        out.renderModel = &model;
        out.modelValid = true;
        out.trails = &trailList;
    }

    zanRenderModel model;
    zanLinklist<zanGameObject> trailList;
};

// In the frame the trails come after the world: a crate in front hides the ribbon behind it.
TEST_F(SceneTrails, TheFrameDrawsTheTrailsBehindTheWorldInFrontOfThem) {
    world->AddMesh(0, "models/crate.bin", zanVec3(512, 250, 0));
    TrailActors actors;
    zanTest::ServiceSwap<zanSceneActors> actorSwap(zanRender::cSceneActors, &actors);
    FakeTrails::trail_t &t = trails->Add(actors.trailList);
    t.record = Trail(ThreeHigh());
    t.record.edges = {Edge(zanVec3(300, 500, 32), 4.0f, 2.0f), Edge(zanVec3(724, 500, 32), 4.0f, 2.0f)};
    scene.InitScene(view, world->level, world->viewer);
    Look(zanVec3(512, 100, 32), zanQuat(FACE_PLUS_Y, zanVec3::vecUp));
    scene.DrawView(view, world->viewer);
    glFinish();
    ASSERT_EQ(1u, scene.Trails().TrailLists().size());
    ExpectNear(Red, PixelAt(zanVec3(350, 500, 32)), "beside the crate");
    const rgb_t hidden = PixelAt(zanVec3(512, 500, 32));
    EXPECT_NE(Red, hidden);
    EXPECT_NE(FOG, hidden) << "the crate";
}

} // namespace
