// The scene renderer's rules that need no GPU: the order of the grid walk, the sun and spirit
// mode, the collision view's colours and the debug switches.
#include "sceneFixture.h"

#include "core/cmd.h"
#include "core/cvar.h"
#include "math/color.h"
#include "math/quat.h"
#include "math/zmath.h"
#include "renderer/material.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "renderer/sceneFx.h"

#include "support/serviceSwap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

using cell_t = std::pair<int, int>;

// Everything the view depends on is filled in before SetupMatrices and MakeClipPlanes run, so the
// near plane the walk tests read belongs to this angle and origin. Set any new property above
// those two calls.
zanRenderView ViewTurned(float angle, const zanVec3 &origin) {
    zanRenderView view;
    view.width = 320.0f;
    view.height = 240.0f;
    view.aspect = view.width / view.height;
    view.SetFOV(74.0f);
    view.origin = origin;
    view.orientation = zanQuat(angle, zanVec3::vecUp);
    view.SetupMatrices();
    view.MakeClipPlanes();
    return view;
}

// Collects the cells in the order the grid calls back, each as (column, row). Neither sorts nor
// drops repeats, so a cell visited twice shows up twice, and a walk that visits nothing gives an
// empty list.
std::vector<cell_t> Walk(zanRenderSceneLocal &scene, const zanRenderView &view) {
    std::vector<cell_t> order;
    scene.Grid().ProcessGridCells(view, [&](int column, int row) { order.emplace_back(column, row); });
    return order;
}

} // namespace

// From the middle of a 3 x 3 grid, each of the four view directions gives the walk of its row
// of the table: forward along the dominant axis first, then behind, one line after another.
TEST(SceneGridWalk, EachDirectionVisitsEveryCellOnceFromTheViewOutward) {
    zanFakeSceneWorld world;
    world.SetGrid(3, 3, 100.0f);
    zanRenderSceneLocal scene;
    scene.UseLevel(world.level, world.viewer);
    // With cells 100 units wide, 150 / 100 puts the eye in column 1, row 1, which is why each
    // table starts with {1, 1}.
    const zanVec3 centre(150.0f, 150.0f, 50.0f);
    // Facing +x, the view's own row 1 comes first as columns 1, 2, 0: own cell, ahead, behind.
    // Rows 2 and 0 follow with the same column order.
    const std::vector<cell_t> xPositive = {{1, 1}, {2, 1}, {0, 1}, {1, 2}, {2, 2},
                                           {0, 2}, {1, 0}, {2, 0}, {0, 0}};
    const std::vector<cell_t> xNegative = {{1, 1}, {0, 1}, {2, 1}, {1, 0}, {0, 0},
                                           {2, 0}, {1, 2}, {0, 2}, {2, 2}};
    // For the y directions the lines are columns, and the pairs still read (column, row): column 1
    // runs through rows 1, 2, 0. The side line that comes first is the one a quarter turn from the
    // view direction, in the sense that takes +x to +y: row 2 for +x, column 0 for +y, row 0 for
    // -x and column 2 for -y.
    const std::vector<cell_t> yPositive = {{1, 1}, {1, 2}, {1, 0}, {0, 1}, {0, 2},
                                           {0, 0}, {2, 1}, {2, 2}, {2, 0}};
    const std::vector<cell_t> yNegative = {{1, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 0},
                                           {2, 2}, {0, 1}, {0, 0}, {0, 2}};
    // One bit for each direction met: 1 for +x, 2 for -x, 4 for +y, 8 for -y.
    int seen = 0;
    for (int quarter = 0; quarter < 4; quarter++) {
        const zanRenderView view = ViewTurned(quarter * zanMath::pi * 0.5f, centre);
        // The expected table is picked from the near plane's normal and not from the turn's
        // number, so the test does not assume which way angle zero faces. On a tie between the
        // axes x is taken.
        const zanPlane &near = view.planes[zanRenderView::PLANE_NEAR];
        const std::vector<cell_t> order = Walk(scene, view);
        // The set drops repeats, so nine entries in both the list and the set mean that no cell
        // was missed and none came twice.
        const std::set<cell_t> unique(order.begin(), order.end());
        EXPECT_EQ(9u, order.size()) << quarter;
        EXPECT_EQ(9u, unique.size()) << quarter;
        if (std::fabs(near.a) >= std::fabs(near.b)) {
            EXPECT_EQ(near.a >= 0.0f ? xPositive : xNegative, order) << quarter;
            seen |= near.a >= 0.0f ? 1 : 2;
        } else {
            EXPECT_EQ(near.b >= 0.0f ? yPositive : yNegative, order) << quarter;
            seen |= near.b >= 0.0f ? 4 : 8;
        }
    }
    // 1 + 2 + 4 + 8 = 15. Without this check, turns that faced the same way twice would pass while
    // a table went unused.
    EXPECT_EQ(15, seen) << "the four turns face the four directions";
}

TEST(SceneGridWalk, TheCollisionViewAndABrokenDirectionVisitNothing) {
    zanFakeSceneWorld world;
    world.SetGrid(2, 2, 100.0f);
    zanRenderSceneLocal scene;
    scene.UseLevel(world.level, world.viewer);
    zanRenderView view = ViewTurned(0.0f, zanVec3(50, 50, 10));
    // The flag is static and outlives this scene, so it has to be cleared again before the next
    // walk and for the tests that run later.
    zanRenderSceneLocal::bShowCollision = true;
    EXPECT_TRUE(Walk(scene, view).empty());
    zanRenderSceneLocal::bShowCollision = false;
    // The same view now reaches all four cells, which shows that the flag alone emptied the walk
    // before.
    EXPECT_EQ(4u, Walk(scene, view).size());
    // Ordered comparisons with a NaN are false, so the sizes of a and b cannot settle on a
    // dominant axis.
    view.planes[zanRenderView::PLANE_NEAR].a = std::nanf("");
    EXPECT_TRUE(Walk(scene, view).empty());
}

class SceneLighting : public testing::Test {
  protected:
    // The console variable is static, so a "1" left by a spirit mode test would carry over into
    // the next test's lighting.
    void TearDown() override { zanSceneLightingPass::cvarTestSpiritColors.Set("0"); }
    zanFakeSceneWorld world;
    zanRenderSceneLocal scene;
};

TEST_F(SceneLighting, TheLevelsSunReachesTheMaterialsTurnedIntoTheView) {
    world.sunDirection = zanVec3(0.0f, 0.6f, 0.8f);
    world.sunLight = zanVec4(0.9f, 0.8f, 0.7f, 1.0f);
    world.sunAmbient = zanVec4(0.1f, 0.2f, 0.3f, 1.0f);
    zanRenderView view; // identity rotation: the direction passes unchanged
    // The order is the same throughout these tests: change the world or viewer, call UseLevel,
    // then SetupDirectionalLight, and only then read the material's static values.
    scene.UseLevel(world.level, world.viewer);
    scene.Lighting().SetupDirectionalLight(view);
    EXPECT_FLOAT_EQ(0.6f, zanMaterial::sunDirectionTransform[1]);
    EXPECT_FLOAT_EQ(0.8f, zanMaterial::sunDirectionTransform[2]);
    EXPECT_FLOAT_EQ(0.7f, zanMaterial::sunLightColor[2]);
    EXPECT_FLOAT_EQ(0.3f, zanMaterial::sunAmbientColor[2]);
    // A view turned a quarter about z turns the direction with it.
    view = ViewTurned(zanMath::pi * 0.5f, zanVec3());
    scene.UseLevel(world.level, world.viewer);
    scene.Lighting().SetupDirectionalLight(view);
    const float *d = zanMaterial::sunDirectionTransform;
    EXPECT_NEAR(1.0f, d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1e-4f);
    const zanMatrix &r = view.rotation;
    // The x of the direction times the rotation is r[0] * 0 + r[4] * 0.6 + r[8] * 0.8; the first
    // term is left out because the sun's x is 0.
    EXPECT_NEAR(r[4] * 0.6f + r[8] * 0.8f, d[0], 1e-5f);
}

// A flash straight ahead of an unturned view: the sun (0, 0.6, 0.8) less the flash's direction
// (0, 1, 0), and the light and the shade with the flash's colours added, each scaled to length 1.
TEST_F(SceneLighting, AFlashPullsTheSunTowardsItselfAndTintsTheLight) {
    // Offers no effects to walk, only a glare, so the flash is the one thing this service adds to
    // the lighting.
    class glareFx_t : public zanSceneFx {
      public:
        zanFx *NextFx(zanFx *) override { return nullptr; }
        void GetFx(zanFx *, sceneFx_t &) override {}
        void Remove(zanFx *) override {}
        bool GetGlare(sceneGlare_t &out) override {
            out.origin = zanVec3(0.0f, 100.0f, 0.0f);
            out.whiteColor[0] = 0.1f;
            out.whiteColor[1] = 0.2f;
            out.whiteColor[2] = 0.3f;
            return true;
        }
    } flash;
    // Declared after the flash, so it is destroyed first, while the flash still exists.
    zanTest::ServiceSwap<zanSceneFx> swap(zanRender::cSceneFx, &flash);
    world.sunDirection = zanVec3(0.0f, 0.6f, 0.8f);
    world.sunLight = zanVec4(0.9f, 0.8f, 0.7f, 1.0f);
    world.sunAmbient = zanVec4(0.1f, 0.2f, 0.3f, 1.0f);
    zanRenderView view;
    scene.UseLevel(world.level, world.viewer);
    scene.Lighting().SetupDirectionalLight(view);
    // The direction is (0, 0.6 - 1, 0.8) = (0, -0.4, 0.8), with squared length 0.16 + 0.64 = 0.8.
    // The light sums to (1, 1, 1), hence the root of 3. The shade keeps the proportions 0.1 : 0.2
    // : 0.3, since adding an equal triple only doubles it and the scaling takes the 2 out again.
    const float expected[3][3] = {
        {0.0f, -0.4f / std::sqrt(0.8f), 0.8f / std::sqrt(0.8f)},                     // the sun's direction
        {1.0f / std::sqrt(3.0f), 1.0f / std::sqrt(3.0f), 1.0f / std::sqrt(3.0f)},    // the light
        {0.1f / std::sqrt(0.14f), 0.2f / std::sqrt(0.14f), 0.3f / std::sqrt(0.14f)}, // the shade
    };
    const float *got[3] = {zanMaterial::sunDirectionTransform, zanMaterial::sunLightColor,
                           zanMaterial::sunAmbientColor};
    for (int v = 0; v < 3; v++) {
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(expected[v][i], got[v][i], 3e-3f) << v << " " << i;
        }
    }
}

TEST_F(SceneLighting, SpiritModeAtTimeZeroGivesItsFixedLightAndAmbient) {
    scene.SetClock([]() -> int64_t { return 0; });
    zanRenderView view;
    for (const bool disco : {false, true}) {
        // Each pass turns spirit mode on by one route only: first the console variable with no
        // game flag, then flag 0x80 with the variable at "0".
        world.viewer.gameFlags = disco ? 0x80u : 0u;
        zanSceneLightingPass::cvarTestSpiritColors.Set(disco ? "0" : "1");
        // Reset in each pass because the first one overwrites the fog. 0.5 is well away from 190 /
        // 255, about 0.745, so a fog left alone can be told from one that took the light's colour.
        zanMaterial::fogColor[0] = zanMaterial::fogColor[1] = zanMaterial::fogColor[2] = 0.5f;
        scene.UseLevel(world.level, world.viewer);
        scene.Lighting().SetupDirectionalLight(view);
        for (int i = 0; i < 3; i++) {
            EXPECT_FLOAT_EQ(190.0f / 255.0f, zanMaterial::sunLightColor[i]) << disco << i;
            EXPECT_FLOAT_EQ(64.0f / 255.0f, zanMaterial::sunAmbientColor[i]) << disco << i;
            // Outside disco mode the fog takes the light's colour; disco leaves it.
            EXPECT_FLOAT_EQ(disco ? 0.5f : 190.0f / 255.0f, zanMaterial::fogColor[i]) << disco << i;
        }
        // (sin 0, cos 0, sin 0) normalised.
        EXPECT_NEAR(0.0f, zanMaterial::sunDirectionTransform[0], 1e-6f);
        EXPECT_NEAR(1.0f, zanMaterial::sunDirectionTransform[1], 3e-3f);
    }
    // Later the colours move.
    scene.SetClock([]() -> int64_t { return 3000; });
    // The loop ended in disco mode with the variable at "0", so both are set back to the other
    // route before the clock's new time is tried.
    world.viewer.gameFlags = 0;
    zanSceneLightingPass::cvarTestSpiritColors.Set("1");
    scene.UseLevel(world.level, world.viewer);
    scene.Lighting().SetupDirectionalLight(view);
    EXPECT_NE(190.0f / 255.0f, zanMaterial::sunLightColor[0]);
}

TEST(SceneCollisionView, TheFirstRuleThatHoldsGivesTheColour) {
    struct Case {
        const char *what;
        int index;
        uint16_t sectorFlags;
        uint32_t areaFlags;
        zanColor expected;
    };
    // The player stands in sector 3. Sector 6 is in the last slot, after a -1 entry, so the search
    // must go on past the -1 to find it.
    const int neighbors[3] = {4, -1, 6};
    // Most rows set two conditions at once and expect the colour of the one ranked higher. Index 9
    // is neither the player's sector nor a neighbour, so only the flags decide there.
    const Case cases[] = {
        {"the player's sector, whatever its flags", 3, 0x2000, 0x1, zanColor(224, 224, 224, 255)},
        {"a neighbour of the player's", 6, 0, 0x1, zanColor(80, 80, 80, 255)},
        {"numbered beats restricted", 9, 0, 0x800 | 0x1000, zanColor(0, 128, 255, 255)},
        {"a sector flag 0x2000 beats climbing", 9, 0x2000, 0x10, zanColor(128, 128, 128, 255)},
        {"climb and water: climb wins", 9, 0, 0x10 | 0x1, zanColor(255, 0, 255, 255)},
        {"event beats shallow water", 9, 0, 0x10000 | 0x20000000, zanColor(0, 255, 0, 255)},
        {"water", 9, 0, 0x1, zanColor(64, 64, 255, 255)},
        {"sector flag 0x2", 9, 0x2, 0, zanColor(64, 255, 192, 255)},
        {"damage", 9, 0, 0x80000, zanColor(255, 0, 0, 255)},
        {"nothing", 9, 0, 0, zanColor(255, 128, 128, 255)},
    };
    for (const Case &c : cases) {
        sceneSector_t s;
        s.flags = c.sectorFlags;
        const zanColor got = SceneCollisionColor(c.index, s, c.areaFlags, 3, neighbors);
        EXPECT_TRUE(got.r == c.expected.r && got.g == c.expected.g && got.b == c.expected.b) << c.what;
    }
    // Without a player sector no sector takes the player's or the neighbours' colours.
    sceneSector_t s;
    // Both indices are -1, so a bare comparison of the two would match and give the player's 224.
    // Red 64 is the water colour of area flag 0x1, and the null neighbour list must not be read on
    // the way.
    const zanColor got = SceneCollisionColor(-1, s, 0x1, -1, nullptr);
    EXPECT_EQ(64, got.r);
}

TEST(SceneCommands, EveryRunTogglesWhateverItsArguments) {
    const struct {
        const char *command;
        bool *flag;
    } commands[] = {
        {"statscene", &zanSceneSwitches::bPrintStats},
        {"showcollision", &zanRenderSceneLocal::bShowCollision},
        {"showbounds", &zanSceneSwitches::bShowBounds},
        {"showstaticbounds", &zanSceneSwitches::bShowStaticBounds},
        {"showorigins", &zanSceneSwitches::bShowOrigins},
        {"hidedrawmeshes", &zanSceneSwitches::bHideMeshes},
        {"hidedrawactors", &zanSceneSwitches::bHideActors},
        {"hidedrawfx", &zanSceneSwitches::bHideFx},
        {"disableanimation", &zanSceneSwitches::bNoAnimation},
        {"showgridbounds", &zanSceneSwitches::bShowGridBounds},
        {"showobjectradius", &zanSceneSwitches::bShowRadius},
        {"showlinkedareanodes", &zanSceneSwitches::bShowLinkedAreaNodes},
    };
    for (const auto &c : commands) {
        // The starting value is read, not assumed, because the switches are static and shared with
        // other tests.
        const bool before = *c.flag;
        zan::cCommands->Execute(c.command);
        EXPECT_NE(before, *c.flag) << c.command;
        // If the "1" were taken as a value to set, a switch that began off would stay on here.
        // Toggling twice also leaves each switch as it was found.
        zan::cCommands->Execute((std::string(c.command) + " 1 extra").c_str());
        EXPECT_EQ(before, *c.flag) << c.command << " with arguments";
    }
}
