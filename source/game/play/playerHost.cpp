// The player's sequences and deaths, handed to the cinematics and the play loop.
#include "game/play/playerHostLocal.h"

#include "game/play/playLoop.h"
#include "game/view/camera.h"
#include "game/view/cinematics.h"

namespace {

// RunCinematic casts a playerSequence_t straight to cinematicMode_t, so the paired values must
// stay equal; renumbering one enum alone stops the build here instead of starting the wrong
// cinematic.
static_assert(static_cast<int>(PCS_DEATH) == CIN_PLAYERDEATH &&
              static_cast<int>(PCS_DROWN) == CIN_PLAYERDROWN &&
              static_cast<int>(PCS_FALLDEATH) == CIN_PLAYERFALLDEATH);
// The camera flags are handed on as a plain unsigned, untranslated, so both sides must use the
// same bits.
static_assert(PCS_LOCK_PLAYER == CMF_LOCK_PLAYER && PCS_UNLOCK_ON_FINISH == CMF_UNLOCK_PLAYER_ON_FINISH);

class zanPlayerHostLocal : public zanPlayerHost {
  public:
    void RunCinematic(playerSequence_t sequence, unsigned cameraFlags) override {
        zanGame::cCinematics->RunCinematic(zanGame::cCamera, static_cast<cinematicMode_t>(sequence),
                                           cameraFlags);
    }
    // cPlayloop is used untested and must be set before a death arrives.
    void HandlePlayerDeath(bool takeLife) override { zanGame::cPlayloop->HandlePlayerDeath(takeLife); }
};

zanPlayerHostLocal playerHostLocal;

} // namespace

zanPlayerHost &zanGame::PlayerHost() {
    return playerHostLocal;
}
