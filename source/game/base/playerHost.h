// What the player's body asks of the rooms above it when it dies: one of the player's camera
// sequences, and the play loop's handling of a death. The start-up wiring installs the play
// room's implementation behind zanGame::cPlayerHost; until then the pointer is null and the body
// skips the step.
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
};

// The camera flags the body starts them with: the player is locked while the sequence runs and
// unlocked when it ends.
constexpr unsigned PCS_LOCK_PLAYER = 4;
constexpr unsigned PCS_UNLOCK_ON_FINISH = 8;

class zanPlayerHost {
  public:
    virtual ~zanPlayerHost() = default;
    virtual void RunCinematic(playerSequence_t sequence, unsigned cameraFlags) = 0;
    // takeLife false: the body left the world, which costs no life.
    virtual void HandlePlayerDeath(bool takeLife) = 0;
};

namespace zanGame {
extern zanPlayerHost *cPlayerHost;
}
