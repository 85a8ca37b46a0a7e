// The play loop's frame of the demo level, drawn into a window under Xvfb and read back: the
// scene from the player start under the camera's fade-in, which starts black and clears over the
// first play tics until the hall's sky shows its clouds. No player is registered, so the level is
// seen from its start.
#include "game/base/playerInterface.h"
#include "game/play/game.h"
#include "game/play/playLoop.h"
#include "game/view/camera.h"
#include "game/world/world.h"
#include "renderer/render2DFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class PlayLoopDraw : public zan2DTest {
  public:
    PlayLoopDraw() {
        windowWidth = 640;
        windowHeight = 480;
    }

  protected:
    void SetUp() override {
        zan2DTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        previousPlayer = zanGame::cPlayer;
        zanGame::cPlayer = nullptr;
        ASSERT_TRUE(zanGame::cWorld->LoadMap("maps/demo.map"));
        loop.Start();
    }
    void TearDown() override {
        if (zanGame::cWorld != nullptr && zanGame::cWorld->bLoaded) {
            loop.Stop();
        }
        if (previousPlayer != nullptr) {
            zanGame::cPlayer = previousPlayer;
        }
        zan2DTest::TearDown();
    }
    static bool Fog(rgb_t p) {
        return std::abs(p.r - 128) <= 3 && std::abs(p.g - 128) <= 3 && std::abs(p.b - 144) <= 3;
    }
    // The cloud texture over the fog: blue its largest channel, and bright (the fade darkens it).
    static bool Cloud(rgb_t p) { return !Fog(p) && p.b >= 150 && p.b >= p.r && p.b >= p.g; }
    // Of the sky's row near the top, the pixels of the clouds; the hall's wall takes its left end.
    int CloudPixels() const {
        int count = 0;
        for (int x = 0; x < windowWidth; x++) {
            count += Cloud(PixelFromTop(x, 20)) ? 1 : 0;
        }
        return count;
    }

    zanPlayLoop &loop = *zanGame::cPlayloop;
    zanCamera &camera = *zanGame::cCamera;
    zanPlayer *previousPlayer = nullptr;
};

TEST_F(PlayLoopDraw, TheLevelFadesInFromBlackUnderTheCamera) {
    ASSERT_EQ(zanCamera::CS_FADEIN_PLAYER, camera.CinematicState());
    Clear(Green);
    loop.Draw();
    // The scene covered the window and the fade covers the scene.
    EXPECT_EQ(Black, PixelFromTop(320, 20));
    EXPECT_EQ(Black, PixelFromTop(320, 300));

    // Half way: the sky is darker than its clouds but no longer black.
    for (int tic = 0; tic < 12; tic++) {
        camera.Tick();
    }
    Clear(Green);
    loop.Draw();
    const rgb_t half = PixelFromTop(320, 20);
    EXPECT_GT(half.b, 30) << half;
    EXPECT_LT(half.b, 120) << half;
    EXPECT_EQ(0, CloudPixels());

    while (camera.CinematicState() != zanCamera::CS_IDLE) {
        camera.Tick();
    }
    Clear(Green);
    loop.Draw();
    EXPECT_GT(CloudPixels(), windowWidth / 2);
    EXPECT_TRUE(Cloud(PixelFromTop(320, 20))) << PixelFromTop(320, 20);
    EXPECT_NE(Green, PixelFromTop(320, 300));
}

} // namespace
