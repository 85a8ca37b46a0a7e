// The six built-in player sequences that ride on the camera: the player's death, drowning, fatal
// fall, rebirth at a checkpoint, the pick-up of a hub key and the victory pose. Each is a trio of
// functions the camera calls when its fade reaches the camera view (start), once per tic while it
// runs (update) and when it has faded back out (stop).
//
//     zanGame::cCinematics->RunCinematic(zanGame::cCamera, CIN_PLAYERDEATH, CMF_LOCK_PLAYER |
//     CMF_UNLOCK_PLAYER_ON_FINISH);
//
// The console command "testcinematic <mode>" runs one on the player's body while a level is
// played; outside a level it does nothing. Death, drowning and fall death hand over to the play
// loop's HandlePlayerDeath once, however the sequence ends. The six share one start and one
// stop, which the table of sequences tailors: the start shows the player's body (its actor flag
// AF_NODRAW cleared) and plays the sequence's animation on it, the stop hides it again. Main
// thread only.
#pragma once

#include "game/view/camera.h"

class zanCinematic;
class zanVec3;

enum cinematicMode_t : int {
    CIN_PLAYERDEATH = 0,
    CIN_PLAYERDROWN = 1,
    CIN_PLAYERFALLDEATH = 2,
    CIN_PLAYERREBORN = 3,
    CIN_PLAYERAQUIREKEY = 4,
    CIN_PLAYERVICTORY = 5,
    NUM_CINEMATICS = 6
};

struct cinematicEvent_t {
    void (*start)(zanCinematic *, zanCamera *);
    void (*stop)(zanCinematic *, zanCamera *);
    void (*update)(zanCinematic *, zanCamera *);
};

class zanCinematic : public zanCameraSequence {
  public:
    // Refuses a mode outside the table with a warning.
    void RunCinematic(zanCamera *camera, cinematicMode_t mode, unsigned flags);
    void Start(zanCamera *camera) override;
    void Update(zanCamera *camera) override;
    void Stop(zanCamera *camera) override;
    void Reset();
    void SetRotationTrack(zanCamera *camera, const float *r);
    bool Playing() const override { return bPlaying; }
    const cinematicEvent_t *Event() const { return event; }

    int step = 0;
    float time = 0.0f;
    const cinematicEvent_t *event = nullptr;
    bool bPlaying = false;

    // The two eye points of the fall-death sequence.
    static zanVec3 vFallDeathZoomPos1;
    static zanVec3 vFallDeathZoomPos2;
};

namespace zanGame {
extern zanCinematic *cCinematics;
}

namespace zanGameView {
// The one Cinematic, which the wiring installs behind zanGame::cCinematics.
zanCinematic &Cinematics();
} // namespace zanGameView
