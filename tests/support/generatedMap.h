// Tests on the generated maps (the build's fixtures/maps): a base folder of the test's own with
// loose files, into which a map is copied and loaded into the game's world; the map, the packages
// and developer mode go when the test ends.
//
//     class CModelTest : public zanTest::GeneratedMapTest {};
//     TEST_F(CModelTest, ...) { Load("room.map"); ... }
#pragma once

#include "core/cvar.h"
#include "core/qar/pakFile.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/world/world.h"

#include "support/looseBase.h"
#include "support/testFolder.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace zanTest {

class GeneratedMapTest : public ::testing::Test {
  protected:
    void SetUp() override { UseBaseFolder(base, true); }

    // The objects the map spawned (its player start's body) go before the level they stand in.
    void TearDown() override {
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanGame::cWorld->UnloadMap();
        zan::cPakFiles->Shutdown();
        zan::cvarDeveloper.Set("0");
    }

    void Load(const std::string &name) {
        base.Write("maps/" + name, ReadFile(ZAN_BUILD_DIR "/fixtures/maps/" + name));
        ASSERT_TRUE(zanGame::cWorld->LoadMap(("maps/" + name).c_str())) << name;
    }

    zanTestFolder base;
};

} // namespace zanTest
