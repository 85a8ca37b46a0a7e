// What the player asks of the rooms above it: one of the player's camera sequences, the play
// loop's handling of a death, its warps and messages, and the automap's zoom. The start-up
// wiring installs the play room's implementation behind zanGame::cPlayerHost; until then the
// pointer is null and the player skips the step.
//
//     if (zanGame::cPlayerHost != nullptr) {
//         zanGame::cPlayerHost->RunCinematic(PCS_FALLDEATH, PCS_LOCK_PLAYER | PCS_UNLOCK_ON_FINISH);
//     }
//
// Main thread only.
#pragma once

// The sequences, numbered as the camera's table numbers them.
enum playerSequence_t : int {
    PCS_DEATH = 0,
    PCS_DROWN = 1,
    PCS_FALLDEATH = 2,
    PCS_ACQUIREKEY = 4,
    PCS_VICTORY = 5,
};

// The camera flags the body starts them with: the player is locked while the sequence runs and
// unlocked when it ends.
constexpr unsigned PCS_LOCK_PLAYER = 4;
constexpr unsigned PCS_UNLOCK_ON_FINISH = 8;
// The victory sequence shows the objects hidden from the camera.
constexpr unsigned PCS_SHOW_HIDDEN_OBJECTS = 0x80;

class zanWorldObject;

class zanPlayerHost {
  public:
    virtual ~zanPlayerHost() = default;
    virtual void RunCinematic(playerSequence_t sequence, unsigned cameraFlags) = 0;
    // takeLife false: the body left the world, which costs no life.
    virtual void HandlePlayerDeath(bool takeLife) = 0;
    // The warp to the warp point tid of map mapID (the current one or another).
    virtual void StartWarp(zanWorldObject *, int, int) {}
    // A HUD message (a translation key or a text) for that many tics.
    virtual void Print(const char *, int) {}
    // Zooms the automap by delta while it is shown.
    virtual void ZoomAutomap(float) {}
};

namespace zanGame {
extern zanPlayerHost *cPlayerHost;
}
