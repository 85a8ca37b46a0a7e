// The sky planes and the sun drawn into the test window over a level held in memory: the cloud
// texture at the top of an open area's view, the planes fading towards their borders, the sun
// brighter than the sky around it, and what an area without the flags or a level without a sky
// material shows.
#include "sceneFixture.h"

#include "math/quat.h"
#include "renderer/matrixStack.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "renderer/sceneSky.h"
#include "support/serviceSwap.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr zan2DTest::rgb_t FOG = zanSceneDrawTest::FOG;
constexpr float FACE_PLUS_Y = 3.14159265f;
constexpr uint32_t SKY = sceneArea_t::AREA_DRAWSKY;
constexpr uint32_t SUN = sceneArea_t::AREA_DRAWSUN;

// The level's sky material as the scene asks for it.
class zanFakeSceneSky : public zanSceneSky {
  public:
    const char *SkyMaterialName() override { return name.c_str(); }
    std::string name = "materials/sky/clouds";

  private:
    zanTest::ServiceSwap<zanSceneSky> swap{zanRender::cSceneSky, this};
};

int Difference(const zan2DTest::rgb_t &a, const zan2DTest::rgb_t &b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

int Brightness(const zan2DTest::rgb_t &p) {
    return p.r + p.g + p.b;
}

class SceneSky : public zanSceneDrawTest {
  protected:
    // The area's flags and its sky height; the sun ahead of a view facing +Y.
    void Open(uint32_t flags, float areaSkyHeight) {
        world->areas[0].flags = flags;
        world->areas[0].skyHeight = areaSkyHeight;
        world->areas[0].drawDistance = 16000.0f;
        world->sunDirection = zanVec3(0.0f, 1.0f, 0.5f);
    }
    // From the middle of the floor facing +Y, tipped up by pitch (radians), seeing far enough for
    // the sun.
    void LookAhead(float pitch = 0.0f) {
        Look(zanVec3(512, 100, 64), zanQuat(FACE_PLUS_Y, zanVec3::vecUp) * zanQuat(pitch, zanVec3::vecRight));
        view.yaw = FACE_PLUS_Y;
        view.pitch = pitch;
        view.zFar = 16000.0f;
        view.SetupMatrices();
        view.MakeClipPlanes();
    }
    void Frame() {
        scene.InitScene(view, world->level, world->viewer);
        scene.DrawView(view, world->viewer);
        glFinish();
    }
    // The sun's pixel, from the top.
    void SunPixel(int &x, int &y) {
        const zanVec3 p = view.ProjectPoint(scene.Sky().GetSunOrigin(view), nullptr);
        x = static_cast<int>(p.x);
        y = static_cast<int>(p.y);
    }

    zanFakeSceneSky sky;
};

TEST_F(SceneSky, AnOpenAreaShowsTheCloudsAtTheTopOfItsView) {
    Open(SKY | SUN, 100.0f);
    LookAhead();
    Frame();
    // The clouds are blue and white over the fog's grey-blue: the top row is sky, thinning
    // towards the planes' borders at its ends; the middle row (the horizon, beyond the planes)
    // is fog.
    for (int x : {10, windowWidth / 2, windowWidth - 10}) {
        const rgb_t p = PixelFromTop(x, 1);
        EXPECT_GT(Difference(p, FOG), 20) << "x " << x << " " << p;
        EXPECT_GT(p.b, p.r) << p;
    }
    EXPECT_EQ(FOG, PixelFromTop(windowWidth / 2, windowHeight / 2 + 10));
}

TEST_F(SceneSky, ThePlanesFadeFromTheirCentreToTheirBorders) {
    Open(SKY, 100.0f);
    // Straight up (almost): the planes' centres are in the middle of the view, their borders
    // beyond its corners.
    LookAhead(1.55f);
    Frame();
    const rgb_t centre = PixelFromTop(windowWidth / 2, windowHeight / 2);
    const rgb_t corner = PixelFromTop(2, 2);
    EXPECT_GT(Difference(centre, FOG), Difference(corner, FOG) + 30) << centre << " " << corner;
    EXPECT_GT(Difference(corner, FOG), 0) << "the corner is still under the planes";
}

TEST_F(SceneSky, TheSunIsBrighterThanTheSkyAroundIt) {
    // A low sky brings the sun down into a level view.
    Open(SUN, -400.0f);
    LookAhead();
    Frame();
    int x = 0;
    int y = 0;
    SunPixel(x, y);
    ASSERT_GT(x, 20);
    ASSERT_LT(x, windowWidth - 20);
    ASSERT_GT(y, 2);
    ASSERT_LT(y, windowHeight / 2);
    const rgb_t sun = PixelFromTop(x, y);
    EXPECT_GT(Brightness(sun), Brightness(FOG) + 300) << sun;
    EXPECT_GT(Brightness(sun), Brightness(PixelFromTop(x + 3, y)));
    EXPECT_EQ(FOG, PixelFromTop(x + 18, y));
    EXPECT_EQ(FOG, PixelFromTop(x - 18, y));
}

TEST_F(SceneSky, WithoutTheFlagsOrASkyMaterialTheAreaShowsLess) {
    struct Case {
        const char *what;
        uint32_t flags;
        const char *material;
        bool clouds;
        bool sun;
    };
    static const Case cases[] = {
        {"both flags", SKY | SUN, "materials/sky/clouds", true, true},
        {"no flags", 0, "materials/sky/clouds", false, false},
        {"the sun's flag alone", SUN, "materials/sky/clouds", false, true},
        {"no sky material", SKY | SUN, "", false, true},
        {"a sky material that is not there", SKY | SUN, "materials/sky/missing", false, true},
    };
    for (const Case &c : cases) {
        sky.name = c.material;
        Open(c.flags, -400.0f);
        // So low a sky puts the planes below the eye, where nothing hides them in a level
        // without models: the clouds show at the bottom of the view, the sun at the top.
        LookAhead();
        Frame();
        int x = 0;
        int y = 0;
        SunPixel(x, y);
        const rgb_t sun = PixelFromTop(x, y);
        EXPECT_EQ(c.sun, Brightness(sun) > Brightness(FOG) + 300) << c.what << " " << sun;
        const rgb_t below = PixelFromTop(windowWidth / 2, windowHeight - 2);
        EXPECT_EQ(c.clouds, !(below == FOG)) << c.what << " " << below;
        EXPECT_EQ(FOG, PixelFromTop(4, 2)) << c.what;
        // A missing material is asked for again next frame: nothing is kept in its place.
        scene.CleanUpData();
    }
}

TEST_F(SceneSky, AViewWithoutASectorDrawsNeitherAndLeavesTheProjection) {
    Open(SKY | SUN, 100.0f);
    world->viewer.sector = -1;
    LookAhead();
    scene.InitScene(view, world->level, world->viewer);
    const zanMatrix before = zanRender::cMatrixStack->CurrentMatrix(zanMatrixStack::PROJECTION);
    scene.Sky().DrawSkies(view);
    const zanMatrix after = zanRender::cMatrixStack->CurrentMatrix(zanMatrixStack::PROJECTION);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(before[i], after[i]) << i;
    }
}

} // namespace
