// The level's sky material as the scene renderer reads it through the game: the name the demo
// map's text block gives, and none without a level. Needs the GL test window: the level's models
// make GPU buffers.
#include "game/view/skyScene.h"

#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/world/world.h"
#include "renderer/render2DFixture.h"
#include "renderer/sceneSky.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GameSceneSky : public zan2DTest {
  protected:
    void TearDown() override {
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanGame::cWorld->UnloadMap();
        zan2DTest::TearDown();
    }
};

TEST_F(GameSceneSky, TheDemoLevelNamesItsSkyMaterialAndNoLevelNamesNone) {
    zanSceneSky *sky = zanRender::cSceneSky;
    ASSERT_EQ(&zanGameSceneView::SceneSky(), sky) << "installed by the wiring";
    EXPECT_STREQ("", sky->SkyMaterialName());
    ASSERT_TRUE(zanGame::cWorld->LoadMap("maps/demo.map"));
    EXPECT_STREQ("materials/sky/clouds", sky->SkyMaterialName());
    zanGame::cLocal->Objects().RemoveAllGameObjects();
    zanGame::cWorld->UnloadMap();
    EXPECT_STREQ("", sky->SkyMaterialName());
}

} // namespace
