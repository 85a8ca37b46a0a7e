// The teleport flash as the window shows it: the play loop's fade during a warp on this map,
// drawn over a black frame and read back, so that the grey level of every pixel is the flash's
// alpha and equal channels show its white (the player's view; there is no camera yet).
#include "game/play/game.h"
#include "game/play/playLoop.h"
#include "renderer/render2DFixture.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class TeleportFlash : public zan2DTest {
  public:
    TeleportFlash() {
        windowWidth = 64;
        windowHeight = 48;
    }

  protected:
    void SetUp() override {
        zan2DTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        localSwap.emplace(zanGame::cLocal, &game);
        game.progress.currentMapID = 1;
        loop.Init();
    }
    void TearDown() override {
        if (localSwap) {
            loop.Init();
            localSwap.reset();
        }
        zan2DTest::TearDown();
    }

    zanGameLocal game;
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> playerSwap{zanGame::cPlayer, &player};
    zanPlayLoop &loop = *zanGame::cPlayloop;
    // Only a test that is not skipped puts its game in place.
    std::optional<zanTest::ServiceSwap<zanGameInterface>> localSwap;
};

TEST_F(TeleportFlash, TheFlashFadesInWhiteAndOutAsTheWarpRuns) {
    struct Case {
        int tics;  // since the warp started
        int alpha; // 4.25 per unit of fade, which rises by 2 a tic to 60, then falls by 2
    };
    // At 30 tics the fade is full and the player is placed; from then on it falls.
    const Case cases[] = {{0, 0}, {5, 42}, {15, 127}, {30, 255}, {40, 170}, {59, 8}, {60, 0}, {70, 0}};
    loop.StartFreeWarp(&player.body, zanVec3(10, 20, 30), 0.0f, 4, 1);
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tics);
        for (; run < c.tics; run++) {
            loop.Tick();
        }
        Clear(Black);
        loop.Draw();
        for (int y : {0, windowHeight / 2, windowHeight - 1}) {
            for (int x : {0, windowWidth / 2, windowWidth - 1}) {
                const rgb_t seen = PixelFromTop(x, y);
                const int channels[3] = {seen.r, seen.g, seen.b};
                for (int channel : channels) {
                    EXPECT_NEAR(c.alpha, channel, 1) << x << ", " << y << ": " << seen;
                }
                EXPECT_TRUE(seen.r == seen.g && seen.g == seen.b) << seen;
            }
        }
    }
    EXPECT_EQ(1, player.teleports);
}

} // namespace
