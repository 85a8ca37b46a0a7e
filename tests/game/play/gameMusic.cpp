// The music a level's areas ask for, as the world hands it to the game each tic.
#include "game/play/game.h"
#include "game/world/world.h"
#include "game/world/worldLocal.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MusicRecordingGame : public zanGameLocal {
  public:
    void PlayMusic(int index) override { played.push_back(index); }
    std::vector<int> played;
};

// An index the world remembers is started once; 255 (stop) and 254 (the previous piece) never
// match what it remembers, so they are handed on every tic.
TEST(GameMusic, AnAreaStartsItsPieceOnceAndStopAndPreviousEveryTic) {
    MusicRecordingGame game;
    zanTest::ServiceSwap<zanGameInterface> swap(zanGame::cLocal, &game);
    zanWorldLocal world;
    mapArea_t area{};
    sector_t sector;
    sector.area = &area;
    struct Step {
        uint8_t musicIndex;
        std::vector<int> played;
    };
    const Step steps[] = {
        {3, {3}},
        {3, {3}},
        {255, {3, -1}},
        {255, {3, -1, -1}},
        {254, {3, -1, -1, -2}},
        {254, {3, -1, -1, -2, -2}},
        {3, {3, -1, -1, -2, -2, 3}},
    };
    for (const Step &step : steps) {
        area.musicIndex = step.musicIndex;
        world.CheckMusic(&sector);
        EXPECT_EQ(step.played, game.played) << int(step.musicIndex);
    }
    sector_t noArea;
    noArea.area = nullptr;
    world.CheckMusic(&noArea);
    world.CheckMusic(nullptr);
    EXPECT_EQ(6u, game.played.size());
}

// Under water the dive's own piece plays: the area's is forgotten, so surfacing starts it again.
TEST(GameMusic, UnderWaterTheAreasPieceIsForgottenAndStartsAgainOnSurfacing) {
    MusicRecordingGame game;
    zanTest::ServiceSwap<zanGameInterface> swap(zanGame::cLocal, &game);
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> playerSwap(zanGame::cPlayer, &player);
    zanWorldLocal world;
    mapArea_t area{};
    area.musicIndex = 3;
    sector_t sector;
    sector.area = &area;
    world.CheckMusic(&sector);
    player.underwater = true;
    world.CheckMusic(&sector);
    world.CheckMusic(&sector);
    EXPECT_EQ(std::vector<int>{3}, game.played) << "nothing is played under water";
    player.underwater = false;
    world.CheckMusic(&sector);
    world.CheckMusic(&sector);
    EXPECT_EQ((std::vector<int>{3, 3}), game.played);
}

} // namespace
