// The setting of the camera, cinematics and automap tests: a player whose body is a plain world
// object standing where the test puts it, a play loop stand-in (zanGame::cCameraHost) that
// records what the camera asks of it and gives the play view, and a clean camera, cinematic and
// automap before and after every test. The camera is ticked by hand, one call per play tic.
#pragma once

#include "game/base/playerInterface.h"
#include "game/play/game.h"
#include "game/view/automap.h"
#include "game/view/camera.h"
#include "game/view/cinematics.h"
#include "game/world/worldObject.h"
#include "renderer/renderView.h"
#include "support/testPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class zanTestHost : public zanCameraHost {
  public:
    const char *ChangeMapName() const override { return "maps/next.map"; }
    void HandlePlayerDeath(bool cinematic) override {
        deaths++;
        deathWasCinematic = cinematic;
    }
    void GameOver() override { gameOvers++; }
    void CheckKeys() override { keyChecks++; }
    const zanRenderView &PlayView() const override { return view; }

    int deaths = 0;
    bool deathWasCinematic = false;
    int gameOvers = 0;
    int keyChecks = 0;
    zanRenderView view;
};

class zanCameraTest : public ::testing::Test {
  public:
    // A clean camera, cinematic and automap.
    static void ResetAll() {
        zanGame::cCamera->Reset();
        zanGame::cCinematics->Reset();
        zanAutomap &automap = *zanGame::cAutomap;
        automap.bShown = automap.bVisible = automap.bMapAll = automap.bShowEnemies = false;
        automap.fade = 0.0f;
        automap.zoom = zanAutomap::MIN_ZOOM;
        automap.Reset();
    }

  protected:
    void SetUp() override {
        previousPlayer = zanGame::cPlayer;
        zanGame::cPlayer = &player;
        previousHost = zanGame::cCameraHost;
        zanGame::cCameraHost = &host;
        ResetAll();
    }
    void TearDown() override {
        ResetAll();
        zanGame::cCameraHost = previousHost;
        zanGame::cPlayer = previousPlayer;
    }
    // Ticks until the camera's state differs from the one it has; the tics that took.
    static int TicsInState(int limit = 10000) {
        const int state = zanGame::cCamera->CinematicState();
        int tics = 0;
        while (zanGame::cCamera->CinematicState() == state && tics < limit) {
            zanGame::cCamera->Tick();
            tics++;
        }
        return tics;
    }

    zanTest::RecordPlayer player;
    zanTestHost host;
    zanPlayer *previousPlayer = nullptr;
    zanCameraHost *previousHost = nullptr;
    zanCamera &camera = *zanGame::cCamera;
};
