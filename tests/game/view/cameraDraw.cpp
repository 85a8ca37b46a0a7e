// The camera's fade and letterbox and the automap, drawn into a window under Xvfb and read back.
#include "renderer/render2DFixture.h"
#include "support/cameraFixture.h"
#include "support/levelStrip.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class CameraDraw : public zan2DTest {
  public:
    CameraDraw() {
        windowWidth = 640;
        windowHeight = 480;
    }

  protected:
    void SetUp() override {
        zan2DTest::SetUp();
        previousPlayer = zanGame::cPlayer;
        zanGame::cPlayer = &player;
        previousHost = zanGame::cCameraHost;
        zanGame::cCameraHost = &host;
        zanCameraTest::ResetAll();
    }
    void TearDown() override {
        zanCameraTest::ResetAll();
        zanGame::cCameraHost = previousHost;
        zanGame::cPlayer = previousPlayer;
        player.body.sector = nullptr;
        zan2DTest::TearDown();
    }
    bool Near(rgb_t a, rgb_t b) const {
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
    }
    // Whether any pixel of the box around (x, y) from the top has the colour.
    bool Around(int x, int y, rgb_t colour, int reach = 2) const {
        for (int dy = -reach; dy <= reach; dy++) {
            for (int dx = -reach; dx <= reach; dx++) {
                if (Near(PixelFromTop(x + dx, y + dy), colour)) {
                    return true;
                }
            }
        }
        return false;
    }

    zanTest::RecordPlayer player;
    zanTestHost host;
    zanPlayer *previousPlayer = nullptr;
    zanCameraHost *previousHost = nullptr;
    zanCamera &camera = *zanGame::cCamera;
};

TEST_F(CameraDraw, LetterboxBarsAreAFifthOfTheHeightEach) {
    camera.StartCinematic(CMF_NO_INITIAL_FADEOUT | CMF_LOCK_PLAYER);
    while (camera.CinematicState() != zanCamera::CS_RUNNING) {
        camera.Tick();
    }
    Clear(Green);
    camera.DrawFade();
    // 480 / 5 = 96 rows of black at the top and at the bottom, the picture between.
    for (int x : {0, 320, 639}) {
        EXPECT_EQ(Black, PixelFromTop(x, 0));
        EXPECT_EQ(Black, PixelFromTop(x, 95));
        EXPECT_EQ(Green, PixelFromTop(x, 96));
        EXPECT_EQ(Green, PixelFromTop(x, 383));
        EXPECT_EQ(Black, PixelFromTop(x, 384));
        EXPECT_EQ(Black, PixelFromTop(x, 479));
    }
    // Without the letterbox, no bars.
    camera.Reset();
    camera.StartCinematic(CMF_NO_INITIAL_FADEOUT | CMF_NO_LETTERBOX);
    while (camera.CinematicState() != zanCamera::CS_RUNNING) {
        camera.Tick();
    }
    Clear(Green);
    camera.DrawFade();
    EXPECT_EQ(Green, PixelFromTop(320, 10));
}

TEST_F(CameraDraw, TheFadeDarkensToBlack) {
    camera.StartCinematic(CMF_LOCK_PLAYER);
    struct Step {
        int tics;
        int green; // the green channel over the picture, 255 x (1 - fade)
    };
    for (const Step &s : {Step{0, 255}, Step{12, 127}, Step{11, 11}, Step{1, 0}}) {
        for (int tic = 0; tic < s.tics; tic++) {
            camera.Tick();
        }
        Clear(Green);
        camera.DrawFade();
        // In the middle: no bar while fading out to black.
        EXPECT_NEAR(s.green, PixelFromTop(320, 240).g, 3) << "fade " << camera.Fade();
    }
}

TEST_F(CameraDraw, TheAutomapShowsThePlayerAtTheCentreAndTheNorthMark) {
    zanLevelStrip level(16);
    player.body.sector = &level[4];
    struct Case {
        float yaw;
        int northX, northY; // a point on the north arrow's shaft, in 640 x 480 pixels
    };
    const float pi = 3.14159265f;
    for (const Case &c : {Case{0.0f, 320, 368}, Case{pi / 2, 280, 408}}) {
        SCOPED_TRACE(c.yaw);
        host.view.origin = zanVec3(4 * 128.0f + 64.0f, 30.0f, 40.0f);
        host.view.yaw = c.yaw;
        host.view.fov = 74.0f;
        zanAutomap &automap = *zanGame::cAutomap;
        automap.bShown = true;
        for (int tic = 0; tic < 50; tic++) {
            automap.Update();
        }
        Clear(Black);
        automap.Draw();
        // The yellow chevron's tip is on the centre of the window.
        EXPECT_TRUE(Around(320, 240, {255, 255, 0}, 3));
        // The N at (320, 408): its left stroke at x 313.
        EXPECT_TRUE(Around(313, 408, {255, 0, 255}, 1));
        EXPECT_TRUE(Around(c.northX, c.northY, {255, 0, 255}, 1));
        // The mapped strip's walls in their area's red.
        EXPECT_TRUE(Around(320, 240, Red, 40));
        automap.bShown = false;
        automap.fade = 0.0f;
        automap.bVisible = false;
    }
}

} // namespace
