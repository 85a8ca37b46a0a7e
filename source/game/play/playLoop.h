// The play loop: the game loop that runs while a level is loaded. The game object makes it the
// current loop once a map has loaded, starts it, ticks it once a game tic while no menu blocks
// the game and draws it once a frame. It decides what a play tic runs and in what order, how a
// level starts and ends, how the player's death leads to a reload of the checkpoint map or to
// game over, and how warps move the player within a map or across maps with a coloured flash.
//
//     zanGame::cPlayloop->ChangeMap( "maps/hub.map" );          // after the fade
//     zanGame::cPlayloop->StartWarp( body, 12, 3 );              // warp point 12 of map 3
//     zanGame::cPlayloop->Print( "$str_120", 120 );              // a HUD message
//
// Main thread only.
#pragma once

#include "core/cvar.h"
#include "core/gameLoop.h"
#include "framework/zstring.h"
#include "game/base/playView.h"
#include "game/view/camera.h"
#include "math/color.h"
#include "math/vector.h"
#include "renderer/renderView.h"

#include <cstdint>

class zanPlayer;
class zanWorldObject;

// It is the camera's host: the camera, the cinematics and the automap reach it through
// zanGame::cCameraHost.
class zanPlayLoop : public zanGameLoop, public zanCameraHost, public zanPlayView {
  public:
    void Init() override;
    void Start() override;
    void Stop() override;
    void Draw() override;
    void Tick() override;
    bool ProcessInput(const inputEvent_t *event) override;

    // Ignored while a map change is queued; else the change comes after the camera's fade.
    void ChangeMap(const zanStr &map);
    void HandlePlayerDeath(bool takeLife = true) override;
    void PlayerReborn();
    void GameOver() override;
    // Ignored when the activator has no sector or the same warp point is already pending.
    void StartWarp(zanWorldObject *activator, int tid, int mapID);
    void StartFreeWarp(zanWorldObject *activator, const zanVec3 &origin, float yaw, int sector, int mapID);
    // Ends a warp fade: a teleport on this map, or a change to the target map whose next Start
    // completes it.
    void WarpPlayer(zanPlayer *player);
    // A save being loaded starts from the saved checkpoint: no death, warp or game over may
    // carry over into it.
    void ClearPendingStates();
    void Print(const zanStr &text, int tics);
    void Print(int index, int tics);
    void CheckKeys() override;
    void DrawTeleportFlash();
    // The flash colour for the camera state, with its alpha from warpFade (60 gives 255).
    zanColor TeleportFlashColor(bool cameraView) const;
    void PrintStats();

    const char *ChangeMapName() const override { return nextMap.c_str(); }
    const zanRenderView &PlayView() const override { return renderView; }
    int32_t GameTicks() const override { return ticks; }
    float WarpFade() const override { return warpFade; }

    // The view the level is drawn through this frame: the camera's, else the player's.
    zanRenderView renderView;
    int32_t ticks = 0;
    float tickTime = 0.0f;
    bool bPaused = false;
    int64_t statsStart = 0;
    bool bRebornPending = false;
    bool bWarping = false;
    bool bPlayWarpSound = false;
    bool bFreeWarp = false;
    bool bCrossMapWarp = false;
    float warpFade = 0.0f;
    int32_t warpTID = -1;
    int32_t warpMapID = -1;
    uint8_t warpColor[3] = {};
    zanVec3 warpOrigin;
    float warpYaw = 0.0f;
    int32_t warpSector = -1;
    bool bGameOver = false;
    float gameOverTime = 0.0f;
    zanStr nextMap;
    // The far plane the scene gave the level's view at its start.
    float levelZFar = 0.0f;

    static bool bPrintStats;
    static zanCvar cvarDrawHud;

    // Seconds after game over until the game restarts by itself, and until a press restarts it.
    static constexpr float GAME_OVER_RESTART = 4.0f;
    static constexpr float GAME_OVER_PRESS = 1.0f;
};

namespace zanGame {
extern zanPlayLoop *cPlayloop;
}

namespace zanGamePlay {
// The one PlayLoop, which the wiring installs behind zanGame::cPlayloop.
zanPlayLoop &PlayLoop();
} // namespace zanGamePlay
