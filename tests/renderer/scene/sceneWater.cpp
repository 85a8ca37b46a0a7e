// The scene's water: the planes gathered from small levels held in memory, the mirrored view and
// its clip plane, which plane a view takes, the composite's numbers, and in the test window the
// demo level's pool (its architecture model, a tall crate standing in it) drawn with each effect:
// the pixels they change lie in the water's stencil mask, and the reflection shows the crate.
#include "sceneFixture.h"

#include "math/angle.h"
#include "math/quat.h"
#include "math/zmath.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint32_t WATER = sceneArea_t::AREA_WATER;
constexpr uint32_t CEILING = sceneArea_t::AREA_CEILING;
constexpr uint32_t ANTIGRAVITY = sceneArea_t::AREA_ANTIGRAVITY;
constexpr uint32_t SHALLOW = sceneArea_t::AREA_SHALLOWWATER;
constexpr uint32_t SUN = sceneArea_t::AREA_DRAWSUN;

// A square of two triangles in an area: its floor height, and its ceiling when it has one.
struct square_t {
    int area;
    float x0, y0, x1, y1;
    float floor;
    bool hasCeiling = false;
    float ceiling = 0.0f;
};

// The areas and squares of a small level's record.
class WaterLevel {
  public:
    WaterLevel() {
        world.areas.clear();
        world.sectors.clear();
    }
    int Area(uint32_t flags, float waterHeight) {
        sceneArea_t a;
        a.flags = flags;
        a.waterHeight = waterHeight;
        world.areas.push_back(a);
        return static_cast<int>(world.areas.size()) - 1;
    }
    void Square(const square_t &q) {
        const zanVec3 c[4] = {zanVec3(q.x0, q.y0, q.floor), zanVec3(q.x1, q.y0, q.floor),
                              zanVec3(q.x1, q.y1, q.floor), zanVec3(q.x0, q.y1, q.floor)};
        Triangle(q, c[0], c[1], c[2]);
        Triangle(q, c[0], c[2], c[3]);
    }
    void Triangle(const square_t &q, const zanVec3 &a, const zanVec3 &b, const zanVec3 &c) {
        sceneSector_t s;
        s.area = q.area;
        s.flags = q.hasCeiling ? static_cast<uint16_t>(CEILING) : 0;
        s.corners[0] = a;
        s.corners[1] = b;
        s.corners[2] = c;
        for (float &z : s.ceilingZ) {
            z = q.hasCeiling ? q.ceiling : 1024.0f;
        }
        s.floorNormal = zanVec3(0, 0, 1);
        world.sectors.push_back(s);
    }

    zanFakeSceneWorld world;
};

// The eye at origin with the camera's angles (yaw 0 faces +Y, pitch down positive), its
// orientation built as the camera builds it.
void LookWithAngles(zanRenderView &view, const zanVec3 &origin, float yaw, float pitch, float roll) {
    view.width = 160.0f;
    view.height = 120.0f;
    view.aspect = view.width / view.height;
    view.zNear = 1.0f;
    view.zFar = 8000.0f;
    view.SetFOV(74.0f);
    view.origin = origin;
    view.yaw = yaw;
    view.pitch = pitch;
    view.roll = roll;
    view.orientation = zanQuat(zanAngle(static_cast<float>(view.yaw) + zanMath::pi), zanVec3::vecUp) *
                       zanQuat(zanAngle(-static_cast<float>(view.pitch)), zanVec3::vecRight);
    view.SetupMatrices();
    view.MakeClipPlanes();
}

// --- The planes of a level ------------------------------------------------------------------------

TEST(SceneWaterPlanes, OneForEachWaterAreaWithAnOpenSector) {
    struct Case {
        const char *what;
        uint32_t flags;
        bool hasCeiling;
        float ceiling; // the ceilings of the area's squares
        bool withSquares;
        size_t planes;
    };
    static const Case cases[] = {
        {"open to the sky", WATER, false, 0.0f, true, 1},
        {"a ceiling above the water", WATER, true, 150.0f, true, 1},
        {"a ceiling at the water: submerged", WATER, true, 100.0f, true, 0},
        {"a ceiling under the water: submerged", WATER, true, 60.0f, true, 0},
        {"anti-gravity water", WATER | ANTIGRAVITY, false, 0.0f, true, 0},
        {"no water", 0, false, 0.0f, true, 0},
        {"a water area without sectors", WATER, false, 0.0f, false, 0},
    };
    for (const Case &c : cases) {
        WaterLevel level;
        const int dry = level.Area(0, 0.0f);
        level.Square({dry, 0, 0, 128, 128, 0.0f});
        const int water = level.Area(c.flags, 100.0f);
        if (c.withSquares) {
            level.Square({water, 128, 0, 256, 128, 40.0f, c.hasCeiling, c.ceiling});
        }
        zanRenderSceneLocal scene;
        scene.Water().SetupWaterSurfaces(level.world.level);
        ASSERT_EQ(c.planes, scene.Water().WaterSurfaces().size()) << c.what;
        if (c.planes == 1) {
            EXPECT_EQ(water, scene.Water().WaterSurfaces()[0].area) << c.what;
        }
    }
}

TEST(SceneWaterPlanes, OneOpenSectorIsEnoughAndOnlyTheOpenCornersSpanThePlane) {
    WaterLevel level;
    const int water = level.Area(WATER, 100.0f);
    // Under a low ceiling from x 0 to 128; open beyond, to x 256.
    level.Square({water, 0, 0, 128, 128, 40.0f, true, 80.0f});
    level.Square({water, 128, 0, 256, 128, 40.0f});
    zanRenderSceneLocal scene;
    scene.Water().SetupWaterSurfaces(level.world.level);
    ASSERT_EQ(1u, scene.Water().WaterSurfaces().size());
    const drawWaterSurface_t &s = scene.Water().WaterSurfaces()[0];
    EXPECT_FLOAT_EQ(128.0f - 5.0f, s.bounds.min.x);
    EXPECT_FLOAT_EQ(256.0f + 5.0f, s.bounds.max.x);
    EXPECT_FLOAT_EQ(-5.0f, s.bounds.min.y);
    EXPECT_FLOAT_EQ(133.0f, s.bounds.max.y);
    EXPECT_FLOAT_EQ(105.0f, s.bounds.max.z);
    EXPECT_FLOAT_EQ(0.0f, s.plane.a);
    EXPECT_FLOAT_EQ(0.0f, s.plane.b);
    EXPECT_FLOAT_EQ(1.0f, s.plane.c);
    EXPECT_FLOAT_EQ(100.0f, s.plane.d);
}

TEST(SceneWaterPlanes, TheDepthIsARunningValueThatWeighsLaterSectorsMore) {
    // Each sector's three depths are added to the running value and the sum divided by 3.
    struct Case {
        const char *what;
        std::vector<float> floors; // one square (two sectors) per floor height, in order
        float depth;
    };
    const auto step = [](float a, float depth) { return (a + 3.0f * depth) / 3.0f; };
    const float deepThenShallow = step(step(step(step(0, 60), 60), 30), 30);
    const float shallowThenDeep = step(step(step(step(0, 30), 30), 60), 60);
    const Case cases[] = {
        {"one square 60 deep", {40.0f}, step(step(0, 60), 60)},
        {"deep, then shallow", {40.0f, 70.0f}, deepThenShallow},
        {"shallow, then deep", {70.0f, 40.0f}, shallowThenDeep},
        {"a floor above the water", {130.0f}, step(step(0, -30), -30)},
    };
    for (const Case &c : cases) {
        WaterLevel level;
        const int water = level.Area(WATER, 100.0f);
        float x = 0.0f;
        for (float floor : c.floors) {
            level.Square({water, x, 0, x + 128, 128, floor});
            x += 128.0f;
        }
        zanRenderSceneLocal scene;
        scene.Water().SetupWaterSurfaces(level.world.level);
        ASSERT_EQ(1u, scene.Water().WaterSurfaces().size()) << c.what;
        const zanBound &b = scene.Water().WaterSurfaces()[0].bounds;
        EXPECT_NEAR(100.0f - c.depth - 5.0f, b.min.z, 0.001f) << c.what;
        EXPECT_FLOAT_EQ(105.0f, b.max.z) << c.what;
    }
    EXPECT_NE(deepThenShallow, shallowThenDeep);
}

TEST(SceneWaterPlanes, PlanesAtOneHeightShareTheirExtentTheLaterGrownFurther) {
    // A square is two sectors: the first plane 60 deep measures 80, the second 20 deep 26.67.
    const float first = (60.0f + 180.0f) / 3.0f;
    const float second = (20.0f + 60.0f) / 3.0f;
    struct Case {
        const char *what;
        float secondHeight;
        float secondMin, secondMax;
    };
    const float nextFloat = std::nextafter(100.0f, 200.0f);
    const Case cases[] = {
        // The second takes the first's grown top and its deeper bottom, then grows by 5 itself.
        {"the same height", 100.0f, 100.0f - first - 10.0f, 110.0f},
        {"within 0.00001", nextFloat, 100.0f - first - 10.0f, 110.0f},
        {"half a unit apart", 100.5f, 100.5f - second - 5.0f, 105.5f},
    };
    for (const Case &c : cases) {
        WaterLevel level;
        const int a = level.Area(WATER, 100.0f);
        const int b = level.Area(WATER, c.secondHeight);
        level.Square({a, 0, 0, 128, 128, 40.0f});
        level.Square({b, 512, 0, 640, 128, c.secondHeight - 20.0f});
        zanRenderSceneLocal scene;
        scene.Water().SetupWaterSurfaces(level.world.level);
        ASSERT_EQ(2u, scene.Water().WaterSurfaces().size()) << c.what;
        const zanBound &p = scene.Water().WaterSurfaces()[0].bounds;
        const zanBound &q = scene.Water().WaterSurfaces()[1].bounds;
        // The first keeps its own extent: it is no deeper or higher than the second before growing.
        EXPECT_NEAR(100.0f - first - 5.0f, p.min.z, 0.001f) << c.what;
        EXPECT_NEAR(105.0f, p.max.z, 0.001f) << c.what;
        EXPECT_NEAR(c.secondMin, q.min.z, 0.001f) << c.what;
        EXPECT_NEAR(c.secondMax, q.max.z, 0.001f) << c.what;
        // x and y are each plane's own.
        EXPECT_FLOAT_EQ(507.0f, q.min.x) << c.what;
        EXPECT_FLOAT_EQ(133.0f, p.max.x) << c.what;
    }
}

TEST(SceneWaterPlanes, AShallowerFirstPlaneTakesTheDeeperBottomOfALaterOne) {
    WaterLevel level;
    const int a = level.Area(WATER, 100.0f);
    const int b = level.Area(WATER, 100.0f);
    level.Square({a, 0, 0, 128, 128, 80.0f});
    level.Square({b, 512, 0, 640, 128, 40.0f});
    zanRenderSceneLocal scene;
    scene.Water().SetupWaterSurfaces(level.world.level);
    ASSERT_EQ(2u, scene.Water().WaterSurfaces().size());
    const float deep = (60.0f + 180.0f) / 3.0f;
    // The second's bottom goes to the first, not grown again; the second grows from it.
    EXPECT_NEAR(100.0f - deep, scene.Water().WaterSurfaces()[0].bounds.min.z, 0.001f);
    EXPECT_NEAR(100.0f - deep - 5.0f, scene.Water().WaterSurfaces()[1].bounds.min.z, 0.001f);
}

TEST(SceneWaterPlanes, ALevelWithoutSectorsHasNoPlanes) {
    WaterLevel level;
    level.Area(WATER, 100.0f);
    zanRenderSceneLocal scene;
    scene.Water().SetupWaterSurfaces(level.world.level);
    EXPECT_TRUE(scene.Water().WaterSurfaces().empty());
}

// --- The mirrored view ----------------------------------------------------------------------------

TEST(SceneWaterMirror, TheReflectiveViewMirrorsTheCameraInTheWater) {
    struct Case {
        float yaw, pitch, roll; // radians
    };
    static const Case cases[] = {
        {0.0f, 0.0f, 0.0f},  {0.0f, 0.4f, 0.0f},   {0.7f, 0.3f, 0.0f},  {-2.5f, -0.2f, 0.0f},
        {1.2f, 0.5f, 0.25f}, {3.0f, 0.35f, -0.4f}, {-3.1f, 0.6f, 3.0f},
    };
    const float water = 48.0f;
    const zanPlane plane(zanVec3::vecUp, zanVec3(0, 0, water));
    // Points above the water, ahead of every view.
    const zanVec3 points[] = {zanVec3(0, 0, 60), zanVec3(40, 30, 120), zanVec3(-50, 20, 90)};
    for (const Case &c : cases) {
        const std::string what = "yaw " + std::to_string(c.yaw) + " pitch " + std::to_string(c.pitch) +
                                 " roll " + std::to_string(c.roll);
        zanRenderSceneLocal scene;
        zanRenderView view;
        // Well away from the points, looking at them: 400 back along the view's direction.
        LookWithAngles(view, zanVec3(0, 0, 0), c.yaw, c.pitch, c.roll);
        const zanVec3 forward(-view.rotation[2], -view.rotation[6], -view.rotation[10]);
        LookWithAngles(view, zanVec3(0, 0, 80) - forward * 400.0f, c.yaw, c.pitch, c.roll);
        scene.SetupReflectiveView(view, zanQuat::identity);
        zanRenderView mirrored = scene.Water().ReflectView();
        EXPECT_FLOAT_EQ(static_cast<float>(view.yaw), static_cast<float>(mirrored.yaw)) << what;
        float pitch = -c.pitch;
        float roll = -c.roll;
        EXPECT_NEAR(zanAngle::Normalize(pitch), static_cast<float>(mirrored.pitch), 1e-6f) << what;
        EXPECT_NEAR(zanAngle::Normalize(roll), static_cast<float>(mirrored.roll), 1e-6f) << what;
        EXPECT_EQ(view.origin.x, mirrored.origin.x) << what;
        EXPECT_EQ(view.fov, mirrored.fov) << what;
        EXPECT_EQ(view.zFar, mirrored.zFar) << what;

        // The water pass puts the mirrored eye under the water; a point above the water is then
        // where the main view sees its mirror image, upside down.
        mirrored.origin.z = water - (view.origin.z - water);
        mirrored.SetupMatrices();
        mirrored.MakeClipPlanes();
        for (const zanVec3 &p : points) {
            const zanVec3 image(p.x, p.y, 2.0f * water - p.z);
            const zanVec3 seen = view.ProjectPoint(image, nullptr);
            const zanVec3 reflected = mirrored.ProjectPoint(p, nullptr);
            ASSERT_GT(seen.x, 0.0f) << what;
            ASSERT_LT(seen.x, view.width) << what;
            EXPECT_NEAR(seen.x, reflected.x, 0.05f) << what;
            EXPECT_NEAR(seen.y, view.height - reflected.y, 0.05f) << what;
        }

        // The clip plane, in the mirrored eye's space: 4 at the surface, 0 four units under it.
        const zanVec4 clip = zanSceneWaterPass::ReflectionClipPlane(mirrored, plane);
        const zanMatrix &m = mirrored.modelView;
        for (const float z : {water, water - 4.0f, water + 100.0f}) {
            const zanVec3 p(30.0f, -20.0f, z);
            const zanVec3 eye(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12],
                              p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                              p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
            const float distance = eye.x * clip.x + eye.y * clip.y + eye.z * clip.z + clip.w;
            EXPECT_NEAR(z - water + 4.0f, distance, 0.01f) << what << " z " << z;
        }
    }
}

// --- The plane a view takes ----------------------------------------------------------------------

TEST(SceneWaterChoice, InsideTheGrownBoundFirstElseTheNearestTiesKeepingTheEarlier) {
    struct Case {
        const char *what;
        zanVec3 origin;
        bool longSecond; // the second plane runs on to y 2000, its centre far off
        bool drainFirst; // the first area loses its water flag
        int expected;
    };
    // Plane 0: x -300..-100, plane 1: x 100..300, both from y 400; plane 2 behind the view; all
    // with water at 0 over a floor at -50, seen facing +Y.
    static const Case cases[] = {
        {"equally near: the earlier", zanVec3(0, 0, 50), false, false, 0},
        {"nearer the first", zanVec3(-40, 0, 50), false, false, 0},
        {"nearer the second", zanVec3(40, 0, 50), false, false, 1},
        {"over the second, the first's centre nearer", zanVec3(200, 380, 50), true, false, 1},
        {"the same place, not over it: the nearer", zanVec3(200, 300, 50), true, false, 0},
        {"over the first, within the 32 margin", zanVec3(-320, 380, 50), false, false, 0},
        {"on the surface", zanVec3(40, 0, 0), false, false, 1},
        {"under the water", zanVec3(40, 0, -1), false, false, -1},
        {"the first drained", zanVec3(-40, 0, 50), false, true, 1},
    };
    for (const Case &c : cases) {
        WaterLevel level;
        const int first = level.Area(WATER, 0.0f);
        const int second = level.Area(WATER, 0.0f);
        const int behind = level.Area(WATER, 0.0f);
        level.Square({first, -300, 400, -100, 600, -50.0f});
        level.Square({second, 100, 400, 300, c.longSecond ? 2000.0f : 600.0f, -50.0f});
        level.Square({behind, -50, -600, 50, -500, -50.0f});
        zanRenderSceneLocal scene;
        scene.UseLevel(level.world.level, level.world.viewer);
        scene.Water().SetupWaterSurfaces(level.world.level);
        ASSERT_EQ(3u, scene.Water().WaterSurfaces().size());
        if (c.drainFirst) {
            level.world.areas[static_cast<size_t>(first)].flags = 0;
        }
        zanRenderView view;
        LookWithAngles(view, c.origin, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(c.expected, scene.Water().ChooseWaterPlane(view)) << c.what;
    }
}

TEST(SceneWaterChoice, TiedPlanesAreEquallyFar) {
    // The tie above is a real one: the second plane's merged extent puts both centres at one height.
    WaterLevel level;
    level.Square({level.Area(WATER, 0.0f), -300, 400, -100, 600, -50.0f});
    level.Square({level.Area(WATER, 0.0f), 100, 400, 300, 600, -50.0f});
    zanRenderSceneLocal scene;
    scene.Water().SetupWaterSurfaces(level.world.level);
    const zanBound &a = scene.Water().WaterSurfaces()[0].bounds;
    const zanBound &b = scene.Water().WaterSurfaces()[1].bounds;
    EXPECT_FLOAT_EQ((a.min.z + a.max.z) * 0.5f, (b.min.z + b.max.z) * 0.5f);
}

// --- The composite's numbers ----------------------------------------------------------------------

TEST(SceneWaterComposite, TheDepthFactorAndTheDistortionScale) {
    struct Case {
        float extent; // bound maximum z minus minimum z
        float factor;
        float scale;
    };
    static const Case cases[] = {
        {10.0f, 14.0f, 14.0f / 34000.0f},        // 3.5, under 12: x 4
        {0.0f, 0.0f, 0.00001f},                  // no depth: the lower bound
        {-20.0f, 0.0f, 0.00001f},                // an upside-down bound
        {40.0f, 28.0f, 28.0f / 34000.0f},        // 14: x 2
        {100.0f, 52.5f, 52.5f / 34000.0f},       // 35: x 1.5
        {200.0f, 70.0f, 70.0f / 34000.0f},       // 70: as it is
        {85.0f / 0.35f, 85.0f, 0.0025f},         // from 85 on the scale stays at its top
        {1000.0f, 128.0f, 0.0025f},              // the factor's top
        {34.2f, 47.88f, 47.88f / 34000.0f},      // 11.97: x 4
        {34.4f, 24.08f, 24.08f / 34000.0f},      // 12.04: x 2
        {159.9f, 83.9475f, 83.9475f / 34000.0f}, // 55.965: x 1.5
        {160.1f, 56.035f, 56.035f / 34000.0f},   // 56.035: as it is
    };
    for (const Case &c : cases) {
        const zanBound b(zanVec3(0, 0, 10.0f), zanVec3(0, 0, 10.0f + c.extent));
        const float factor = zanSceneWaterPass::WaterDepthFactor(b);
        EXPECT_NEAR(c.factor, factor, 0.001f) << c.extent;
        EXPECT_NEAR(c.scale, zanSceneWaterPass::WaterDistortionScale(factor), 1e-8f) << c.extent;
    }
}

TEST(SceneWaterComposite, TheReflectionsAlpha) {
    struct Case {
        const char *what;
        float factor;
        uint32_t flags;
        float sky; // the eased sky height; the water is at 100
        float alpha;
    };
    // D = (sky - 100 - 255) x 0.8: 100 for a sky at 480.
    static const Case cases[] = {
        {"shallow water, whatever its depth", 90.0f, WATER | SHALLOW | SUN, 480.0f, 32.0f},
        {"under a sky 100 over the water", 20.0f, WATER | SUN, 480.0f, 120.0f},
        {"under a sky 100 over the water, clamped", 60.0f, WATER | SUN, 480.0f, 128.0f},
        {"a sky too high", 20.0f, WATER | SUN, 700.0f, 20.0f},
        {"a sky at the water", 20.0f, WATER | SUN, 355.0f, 20.0f},
        {"a ceiling over it", 20.0f, WATER | SUN | CEILING, 480.0f, 20.0f},
        {"no sun", 20.0f, WATER, 480.0f, 20.0f},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(c.alpha, zanSceneWaterPass::WaterReflectionAlpha(c.factor, c.flags, c.sky, 100.0f),
                    0.001f)
            << c.what;
    }
}

// --- The demo level's pool in the test window ----------------------------------------------------

// The demo pool's corner (grid cell 15 of the demo level: its basin, kerb, walls and water at 48)
// with a tall crate standing in the water, and one more square of the pool as its water area.
class SceneWaterPool : public zanSceneDrawTest {
  protected:
    static constexpr float WATER_HEIGHT = 48.0f;

    void SetUp() override {
        zanSceneDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        world->SetGrid(4, 4, 512.0f);
        world->AddMesh(15, "models/level/demo_15.bin", zanVec3(0, 0, 0));
        ASSERT_NE(nullptr, world->cells[15].meshes[0].model);
        ASSERT_TRUE(world->cells[15].meshes[0].model->IsValid()) << "models/level/demo_15.bin";
        const int s =
            world->AddSector(zanVec3(1536, 1536, 0), zanVec3(2048, 1536, 0), zanVec3(2048, 2048, 0), WATER);
        const int pool = world->sectors[static_cast<size_t>(s)].area;
        world->areas[static_cast<size_t>(pool)].waterHeight = WATER_HEIGHT;
        sceneSector_t other = world->sectors[static_cast<size_t>(s)];
        other.corners[1] = zanVec3(2048, 2048, 0);
        other.corners[2] = zanVec3(1536, 2048, 0);
        world->sectors.push_back(other);
        scene.SetClock([]() -> int64_t { return 0; });
        // Over the pool's near edge, looking across it and down at the water.
        LookWithAngles(view, zanVec3(1700, 1560, 170), 0.0f, 0.45f, 0.0f);
        view.width = static_cast<float>(windowWidth);
        view.height = static_cast<float>(windowHeight);
        view.SetupMatrices();
        view.MakeClipPlanes();
        scene.SetupReflectiveView(view, zanQuat::identity);
    }
    void TearDown() override {
        zanSceneWaterPass::cvarWaterReflection.Set("0");
        zanSceneWaterPass::cvarWaterRefraction.Set("0");
        zanSceneDrawTest::TearDown();
    }
    void AddCrate() { world->AddMesh(15, "models/crate.bin", zanVec3(1700, 1800, 0), zanVec3(1, 1, 4)); }

    struct frame_t {
        std::vector<uint8_t> colour; // RGBA, bottom row first
        std::vector<uint8_t> stencil;
    };
    frame_t Frame(bool reflection, bool refraction) {
        zanSceneWaterPass::cvarWaterReflection.Set(reflection ? "1" : "0");
        zanSceneWaterPass::cvarWaterRefraction.Set(refraction ? "1" : "0");
        scene.InitScene(view, world->level, world->viewer);
        view.zFar = 8000.0f;
        view.SetupMatrices();
        view.MakeClipPlanes();
        scene.SetupReflectiveView(view, zanQuat::identity);
        scene.DrawView(view, world->viewer);
        glFinish();
        frame_t f;
        f.colour.resize(static_cast<size_t>(windowWidth * windowHeight * 4));
        f.stencil.resize(static_cast<size_t>(windowWidth * windowHeight));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, f.colour.data());
        glReadPixels(0, 0, windowWidth, windowHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, f.stencil.data());
        return f;
    }
    static int PixelDifference(const frame_t &a, const frame_t &b, size_t pixel) {
        int d = 0;
        for (size_t k = 0; k < 3; k++) {
            d += std::abs(a.colour[pixel * 4 + k] - b.colour[pixel * 4 + k]);
        }
        return d;
    }
    // The summed difference over the 5 x 5 pixels around a window point (y from the top).
    int AreaDifference(const frame_t &a, const frame_t &b, const zanVec3 &at) const {
        int sum = 0;
        for (int dy = -2; dy <= 2; dy++) {
            for (int dx = -2; dx <= 2; dx++) {
                const int x = static_cast<int>(at.x) + dx;
                const int y = windowHeight - 1 - (static_cast<int>(at.y) + dy);
                if (x >= 0 && x < windowWidth && y >= 0 && y < windowHeight) {
                    sum += PixelDifference(a, b, static_cast<size_t>(y * windowWidth + x));
                }
            }
        }
        return sum;
    }
};

TEST_F(SceneWaterPool, TheEffectsChangeOnlyThePixelsInTheWatersStencilMask) {
    AddCrate();
    const frame_t off = Frame(false, false);
    ASSERT_EQ(1u, scene.Water().WaterSurfaces().size());
    ASSERT_FALSE(scene.Surfaces().List(zanMaterial::SORT_WATER).empty()) << "the pool's surface is in view";
    struct Case {
        const char *what;
        bool reflection, refraction;
    };
    static const Case cases[] = {
        {"reflection", true, false}, {"refraction", false, true}, {"both", true, true}};
    for (const Case &c : cases) {
        const frame_t on = Frame(c.reflection, c.refraction);
        size_t changed = 0;
        size_t outside = 0;
        size_t masked = 0;
        for (size_t p = 0; p < on.stencil.size(); p++) {
            masked += on.stencil[p] == 1 ? 1 : 0;
            if (PixelDifference(on, off, p) != 0) {
                changed++;
                outside += on.stencil[p] == 1 ? 0 : 1;
            }
        }
        EXPECT_GT(masked, on.stencil.size() / 10) << c.what << ": the water covers part of the view";
        EXPECT_LT(masked, on.stencil.size()) << c.what << ": not all of it";
        // The reflection adds an image of its own; the refraction only moves the picture under the
        // water a little, which shows where it is not of one colour.
        EXPECT_GT(changed, c.reflection ? masked / 4 : 0) << c.what;
        EXPECT_EQ(0u, outside) << c.what << ": " << changed << " pixels changed";
    }
    // Off again, the frame is the one without the effects.
    const frame_t again = Frame(false, false);
    EXPECT_EQ(off.colour, again.colour);
}

TEST_F(SceneWaterPool, TheReflectionShowsWhatStandsAboveTheSurface) {
    const frame_t plainOff = Frame(false, false);
    const frame_t plainOn = Frame(true, false);
    AddCrate();
    const frame_t crateOff = Frame(false, false);
    const frame_t crateOn = Frame(true, false);
    // Where the main view sees the mirror image of the crate's upper half, and where it sees the
    // image of the empty water beside it.
    const zanVec3 image = view.ProjectPoint(zanVec3(1700, 1800, 2.0f * WATER_HEIGHT - 160.0f), nullptr);
    const zanVec3 beside = view.ProjectPoint(zanVec3(1900, 1700, 2.0f * WATER_HEIGHT - 160.0f), nullptr);
    ASSERT_GT(image.y, 0.0f);
    ASSERT_LT(image.y, static_cast<float>(windowHeight - 1));
    // Without the reflection the crate does not cover that point; with it, its image shows there.
    EXPECT_EQ(0, AreaDifference(plainOff, crateOff, image));
    const int shown = AreaDifference(plainOn, crateOn, image);
    EXPECT_GT(shown, 25 * 6);
    // Beside it only the ripples move on from frame to frame.
    EXPECT_GT(shown, 4 * AreaDifference(plainOn, crateOn, beside));
}

} // namespace
