// The player's sequences and deaths, handed to the cinematics and the play loop.
#include "game/play/playerHostLocal.h"

#include "game/play/playLoop.h"
#include "game/view/automap.h"
#include "game/view/camera.h"
#include "game/view/cinematics.h"

namespace {

// A sequence added to playerSequence_t needs an equal value in cinematicMode_t and a line here,
// since the cast in RunCinematic maps nothing.
static_assert(static_cast<int>(PCS_DEATH) == CIN_PLAYERDEATH &&
              static_cast<int>(PCS_DROWN) == CIN_PLAYERDROWN &&
              static_cast<int>(PCS_FALLDEATH) == CIN_PLAYERFALLDEATH &&
              static_cast<int>(PCS_VICTORY) == CIN_PLAYERVICTORY);
// An unsigned carries no enum type, so the compiler would not notice flag bits that drifted apart
// without this check.
static_assert(PCS_LOCK_PLAYER == CMF_LOCK_PLAYER && PCS_UNLOCK_ON_FINISH == CMF_UNLOCK_PLAYER_ON_FINISH &&
              PCS_SHOW_HIDDEN_OBJECTS == CMF_SHOW_HIDDEN_OBJECTS);

class zanPlayerHostLocal : public zanPlayerHost {
  public:
    void RunCinematic(playerSequence_t sequence, unsigned cameraFlags) override {
        zanGame::cCinematics->RunCinematic(zanGame::cCamera, static_cast<cinematicMode_t>(sequence),
                                           cameraFlags);
    }
    void HandlePlayerDeath(bool takeLife) override { zanGame::cPlayloop->HandlePlayerDeath(takeLife); }
    void StartWarp(zanWorldObject *activator, int tid, int mapID) override {
        zanGame::cPlayloop->StartWarp(activator, tid, mapID);
    }
    // The zanStr built here lives only until Print returns.
    void Print(const char *text, int tics) override { zanGame::cPlayloop->Print(zanStr(text), tics); }
    void ZoomAutomap(float delta) override {
        // Without an automap the zoom is dropped. The cinematics and the play loop get no such
        // test, so both must be installed before the player calls in.
        if (zanGame::cAutomap != nullptr) {
            zanGame::cAutomap->ZoomAutomap(delta);
        }
    }
};

zanPlayerHostLocal playerHostLocal;

} // namespace

// The reference is to a static object, so callers must not delete it.
zanPlayerHost &zanGame::PlayerHost() {
    return playerHostLocal;
}
