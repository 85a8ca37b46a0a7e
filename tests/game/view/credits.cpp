/*
 * Drives the credits roll through the camera: a cinematic started with CMF_SHOW_CREDITS lays out
 * the rows, and camera ticks raise them once it reaches state 3. The tests read positions straight
 * from the shared row array and count game-over calls on the fixture's host. Starting the roll
 * also unlocks cheats, which are static game state, so that test has to put it back.
 */
#include "game/view/credits.h"

#include "support/cameraFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Credits = zanCameraTest;

TEST_F(Credits, RowsStartBelowTheScreenAndRiseAQuarterUnitPerTic) {
    camera.StartCinematic(CMF_SHOW_CREDITS | CMF_NO_INITIAL_FADEOUT);
    const creditEntry_t *rows = zanCredits::Rows();
    for (int i : {0, 1, 100, 383}) {
        EXPECT_FLOAT_EQ(240.0f + 18.0f * i, rows[i].y) << i;
    }
    // The roll moves only once the camera view is clear (state 3).
    while (camera.CinematicState() != 3) {
        camera.Tick();
    }
    // The ticks spent reaching state 3 must not have moved the rows.
    EXPECT_FLOAT_EQ(240.0f, rows[0].y);
    for (int tic = 0; tic < 60; tic++) {
        camera.Tick();
    }
    EXPECT_FLOAT_EQ(240.0f - 15.0f, rows[0].y);
    EXPECT_FLOAT_EQ(240.0f + 18.0f * 383 - 15.0f, rows[383].y);
}

TEST_F(Credits, TheLastRowLeavingCallsGameOverOnEveryTicAfter) {
    camera.StartCinematic(CMF_SHOW_CREDITS | CMF_NO_INITIAL_FADEOUT);
    while (camera.CinematicState() != 3) {
        camera.Tick();
    }
    // Row 383 starts at 240 + 18 x 383 and stops at -h (0 without the font): 4 ticks a unit.
    const int tics = static_cast<int>((240.0f + 18.0f * 383) / 0.25f);
    // (240 + 6894) / 0.25 is 28536 ticks; quarter steps are exact in a float, so the cast loses
    // nothing.
    for (int tic = 0; tic < tics; tic++) {
        camera.Tick();
    }
    // Landing exactly on the stop height is not the end yet; the next tick reports it.
    EXPECT_EQ(0, host.gameOvers);
    camera.Tick();
    EXPECT_EQ(1, host.gameOvers);
    camera.Tick();
    camera.Tick();
    EXPECT_EQ(3, host.gameOvers);
    EXPECT_FLOAT_EQ(0.0f, zanCredits::Rows()[383].y);
    // Row 0 got here after 960 ticks and has stayed put while the later rows caught up.
    EXPECT_FLOAT_EQ(0.0f, zanCredits::Rows()[0].y);
}

TEST_F(Credits, FinishingADifficultyUnlocksItsCheatsWhenTheRollStarts) {
    struct Case {
        int difficulty;
        std::vector<int> unlocked;
    };
    const Case cases[] = {
        {0, {}},
        {1, {1, 8, 23}},
        {2, {1, 2, 3}},
        {3, {0, 1, 2, 3, 4, 8, 10, 23}},
    };
    zanGameInterface &game = *zanGame::cLocal;
    const std::string password = zanGameLocal::cvarCheatPassword.GetValue();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.difficulty);
        // The sets are not cumulative: cheats 8 and 23 from difficulty 1 would otherwise fail the
        // check for difficulty 2.
        memset(zanGameLocal::cheatsEnabled, 0, sizeof(zanGameLocal::cheatsEnabled));
        game.Defs().gameVars.SetAdd("g_difficulty", std::to_string(c.difficulty).c_str());
        camera.Reset();
        // No tick follows, so the unlocking has to happen inside this call.
        camera.StartCinematic(CMF_SHOW_CREDITS | CMF_LOCK_PLAYER);
        for (int i = 0; i < zanGameLocal::NUM_CHEATS; i++) {
            const bool expected = std::find(c.unlocked.begin(), c.unlocked.end(), i) != c.unlocked.end();
            EXPECT_EQ(expected, zanGameLocal::cheatsEnabled[i] != 0) << "cheat " << i;
        }
        // Stored: reading the password back gives the same set.
        zanGameLocal::InitCheats();
        for (int i = 0; i < zanGameLocal::NUM_CHEATS; i++) {
            const bool expected = std::find(c.unlocked.begin(), c.unlocked.end(), i) != c.unlocked.end();
            EXPECT_EQ(expected, zanGameLocal::cheatsEnabled[i] != 0) << "stored cheat " << i;
        }
    }
    zanGameLocal::cvarCheatPassword.Set(password.c_str());
    memset(zanGameLocal::cheatsEnabled, 0, sizeof(zanGameLocal::cheatsEnabled));
}

} // namespace
