#include "game/view/cinematics.h"

#include "core/cmd.h"
#include "framework/log.h"
#include "game/base/gameInterface.h"
#include "game/base/managers.h"
#include "game/base/player.h"
#include "game/view/camera.h"
#include "game/world/playerBody.h"
#include "game/world/worldObject.h"
#include "math/angle.h"
#include "math/vector.h"
#include "math/zmath.h"

#include <array>
#include <cmath>
#include <cstdlib>

zanVec3 zanCinematic::vFallDeathZoomPos1;
zanVec3 zanCinematic::vFallDeathZoomPos2;

namespace {

constexpr float TIC = 1.0f / 60.0f;
constexpr unsigned TEST_FLAGS = CMF_LOCK_PLAYER | CMF_UNLOCK_PLAYER_ON_FINISH;

// The body's animation, its first-person drawing, its collision probes, its model variation and
// its pickups come with the actors; a sequence leaves them out here, at one place each.
void SkipBodySteps(const char *sequence) {
    zan::cLog->DPrintf("%s: the body's animation and drawing are not available yet, skipped\n", sequence);
}

void KillAllEffects() {
    if (zanGame::cFxManager != nullptr) {
        zanGame::cFxManager->KillAll();
    }
}

// The play loop takes the level over after a death; it is told once per sequence.
void PlayerDied(zanCinematic *cin) {
    cin->step = 1;
    if (zanGame::cCameraHost != nullptr) {
        zanGame::cCameraHost->HandlePlayerDeath(true);
    } else {
        zan::cLog->DPrintf("zanCinematic: no play loop to hand the death to, skipped\n");
    }
}

float EaseOut(float time, float duration) {
    const float u = 1.0f - time / duration;
    return 1.0f - u * u;
}

void StartCommon(zanCamera *camera, zanWorldObject *body) {
    camera->fov = zanCamera::DEFAULT_FOV;
    if (body != nullptr) {
        body->pitch = 0.0f;
        body->roll = 0.0f;
    }
}

// Death, drowning: the orbit over 6 seconds, then the play loop's death handling.
void UpdateOrbitDeath(zanCinematic *cin, zanCamera *camera, zanWorldObject *body) {
    if (body != nullptr) {
        camera->TweenRotationTrack(0, body->vOrigin, EaseOut(cin->time, 6.0f));
    }
    cin->time = std::fmin(cin->time + TIC, 6.0f);
    if (cin->step == 0 && (cin->time >= 6.0f || camera->UserInterrupted())) {
        PlayerDied(cin);
    }
}

void Cin_PlayerDeath_Start(zanCinematic *cin, zanCamera *camera) {
    zanWorldObject *body = zanGame::PlayerBody();
    StartCommon(camera, body);
    camera->SetLookAtActor(body);
    // The obstruction probes pick a closer orbit; without them the widest one is taken.
    cin->SetRotationTrack(
        camera, std::array<float, 8>{4.712f, 1.309f, 102.4f, 92.16f, 204.8f, 51.2f, 0.0f, 0.0f}.data());
    SkipBodySteps("Cin_PlayerDeath_Start");
}

void Cin_PlayerDeath_Update(zanCinematic *cin, zanCamera *camera) {
    UpdateOrbitDeath(cin, camera, zanGame::PlayerBody());
}

void Cin_PlayerDeath_Stop(zanCinematic *, zanCamera *) {
    SkipBodySteps("Cin_PlayerDeath_Stop");
    KillAllEffects();
}

void Cin_PlayerDrown_Start(zanCinematic *cin, zanCamera *camera) {
    zanWorldObject *body = zanGame::PlayerBody();
    StartCommon(camera, body);
    camera->SetLookAtActor(body);
    cin->SetRotationTrack(
        camera, std::array<float, 8>{0.0f, 6.28f, 102.4f, 10.24f, 102.4f, 153.6f, 0.0f, 0.0f}.data());
    SkipBodySteps("Cin_PlayerDrown_Start");
}

void Cin_PlayerDrown_Update(zanCinematic *cin, zanCamera *camera) {
    zanWorldObject *body = zanGame::PlayerBody();
    if (body != nullptr) {
        body->vVelocity.z = -0.6912f;
    }
    UpdateOrbitDeath(cin, camera, body);
}

void Cin_PlayerDrown_Stop(zanCinematic *, zanCamera *) {
    SkipBodySteps("Cin_PlayerDrown_Stop");
    KillAllEffects();
}

void Cin_PlayerFallDeath_Start(zanCinematic *cin, zanCamera *camera) {
    zanWorldObject *body = zanGame::PlayerBody();
    StartCommon(camera, body);
    (void)cin;
    if (body == nullptr) {
        return;
    }
    body->vVelocity.z = 0.0f;
    body->vOrigin.z += 256.0f;
    camera->SetLookAtActor(body);
    // Without the body's collision-free probe, the points are taken as if nothing were in the way.
    zanCinematic::vFallDeathZoomPos1 = body->vOrigin + zanVec3(0.0f, 0.0f, 358.4f - 204.8f);
    camera->SetEyeView(zanCinematic::vFallDeathZoomPos1);
    zanCinematic::vFallDeathZoomPos2 = zanCinematic::vFallDeathZoomPos1 + zanVec3(0.0f, 0.0f, -153.6f);
    SkipBodySteps("Cin_PlayerFallDeath_Start");
    body->PlaySound("sounds/shaders/generic_25_vantor_fall_to_death.zsnd");
}

void Cin_PlayerFallDeath_Update(zanCinematic *cin, zanCamera *camera) {
    zanWorldObject *body = zanGame::PlayerBody();
    if (body != nullptr) {
        body->vVelocity.z = -9.216f;
        body->yaw = zanAngle(body->yaw + 2.0f * zanMath::rad);
        camera->SetFocusView(body->vOrigin);
        if (body->vOrigin.z > camera->GetEyeView().z - 102.4f) {
            camera->ZoomEyeViewToPosition(zanCinematic::vFallDeathZoomPos2, 0.125f);
        } else {
            camera->ZoomEyeViewToPosition(zanCinematic::vFallDeathZoomPos1, 0.03125f);
        }
    }
    cin->time += TIC;
    if (cin->step == 0 && (cin->time >= 4.0f || camera->UserInterrupted())) {
        PlayerDied(cin);
    }
}

void Cin_PlayerFallDeath_Stop(zanCinematic *, zanCamera *) {
    SkipBodySteps("Cin_PlayerFallDeath_Stop");
    KillAllEffects();
}

void Cin_PlayerReborn_Start(zanCinematic *cin, zanCamera *camera) {
    zanWorldObject *body = zanGame::PlayerBody();
    StartCommon(camera, body);
    camera->SetFinalView(0);
    camera->SetLookAtActor(body);
    cin->SetRotationTrack(
        camera, std::array<float, 8>{0.0f, 12.56f, 122.88f, 97.28f, 30.72f, 112.64f, 5.12f, 102.4f}.data());
    SkipBodySteps("Cin_PlayerReborn_Start");
}

void Cin_PlayerReborn_Update(zanCinematic *cin, zanCamera *camera) {
    zanWorldObject *body = zanGame::PlayerBody();
    const zanVec3 centre = body != nullptr ? body->vOrigin : zanVec3::vecZero;
    if (cin->step == 0) {
        camera->TweenRotationTrack(0, centre, EaseOut(cin->time, 8.0f));
        cin->time += TIC;
        if (camera->UserInterrupted()) {
            cin->step = 2;
            camera->StopCinematic();
        } else if (cin->time >= 8.0f) {
            cin->step = 1;
            cin->time = 0.0f;
            cin->SetRotationTrack(
                camera, std::array<float, 8>{12.56f, 12.56f, 97.28f, 112.64f, 112.64f, 56.32f, 102.4f, 46.08f}
                            .data());
        }
    } else if (cin->step == 1) {
        camera->TweenRotationTrack(0, centre, EaseOut(cin->time, 3.0f));
        cin->time += TIC;
        if (cin->time >= 3.0f || camera->UserInterrupted()) {
            cin->step = 2;
            camera->StopCinematic();
        }
    }
}

void Cin_PlayerReborn_Stop(zanCinematic *, zanCamera *) {
    // The HUD's counters slide in with the HUD.
    SkipBodySteps("Cin_PlayerReborn_Stop");
    KillAllEffects();
}

void Cin_PlayerAquireKey_Start(zanCinematic *, zanCamera *camera) {
    StartCommon(camera, zanGame::PlayerBody());
    camera->SetFinalView(0);
    camera->ClearLookAtActor();
    // The key pickup's message and the body's key pose come with the pickups.
    SkipBodySteps("Cin_PlayerAquireKey_Start");
}

void Cin_PlayerAquireKey_Update(zanCinematic *cin, zanCamera *camera) {
    zanWorldObject *body = zanGame::PlayerBody();
    cin->time = std::fmin(cin->time + TIC, 4.0f);
    if (body != nullptr) {
        const float s = std::sin(body->yaw) * 61.44f;
        const float c = std::cos(body->yaw) * 61.44f;
        camera->SetEyeView(body->vOrigin + zanVec3(s, c, 61.44f));
        camera->SetFocusView(body->vOrigin + zanVec3(0.0f, 0.0f, 71.68f));
    }
    if (cin->step == 0 && (cin->time >= 4.0f || camera->UserInterrupted())) {
        cin->step = 1;
        // Without a key pickup as the body's target there is no exit warp to start.
        camera->StopCinematic();
    }
}

void Cin_PlayerAquireKey_Stop(zanCinematic *, zanCamera *) {
    SkipBodySteps("Cin_PlayerAquireKey_Stop");
    if (zanGame::cCameraHost != nullptr) {
        zanGame::cCameraHost->CheckKeys();
    }
}

void Cin_PlayerVictory_Start(zanCinematic *cin, zanCamera *camera) {
    zanWorldObject *body = zanGame::PlayerBody();
    StartCommon(camera, body);
    camera->SetFinalView(0);
    camera->SetLookAtActor(body);
    if (body != nullptr) {
        body->vOrigin.z = body->GetFloorHeight();
    }
    cin->SetRotationTrack(
        camera,
        std::array<float, 8>{0.7854f, 0.0f, 107.52f, 107.52f, 38.912f, 38.912f, 38.912f, 38.912f}.data());
    SkipBodySteps("Cin_PlayerVictory_Start");
}

void Cin_PlayerVictory_Update(zanCinematic *cin, zanCamera *camera) {
    zanWorldObject *body = zanGame::PlayerBody();
    if (body != nullptr) {
        camera->TweenRotationTrack(0, body->vOrigin, 0.5f - std::cos(zanMath::pi * cin->time / 5.0f) * 0.5f);
    }
    cin->time = std::fmin(cin->time + TIC, 5.0f);
    if (cin->step == 0 && cin->time >= 5.0f) {
        cin->step = 1;
        // The player's victory warp comes with the player; without it the sequence ends here.
        camera->StopCinematic();
    }
}

void Cin_PlayerVictory_Stop(zanCinematic *, zanCamera *) {
    SkipBodySteps("Cin_PlayerVictory_Stop");
}

const cinematicEvent_t cinematicEvents[NUM_CINEMATICS] = {
    {Cin_PlayerDeath_Start, Cin_PlayerDeath_Stop, Cin_PlayerDeath_Update},
    {Cin_PlayerDrown_Start, Cin_PlayerDrown_Stop, Cin_PlayerDrown_Update},
    {Cin_PlayerFallDeath_Start, Cin_PlayerFallDeath_Stop, Cin_PlayerFallDeath_Update},
    {Cin_PlayerReborn_Start, Cin_PlayerReborn_Stop, Cin_PlayerReborn_Update},
    {Cin_PlayerAquireKey_Start, Cin_PlayerAquireKey_Stop, Cin_PlayerAquireKey_Update},
    {Cin_PlayerVictory_Start, Cin_PlayerVictory_Stop, Cin_PlayerVictory_Update},
};

zanCinematic cinematicLocal;

void FCmd_testcinematic() {
    zanGameInterface *game = zanGame::cLocal;
    // Every sequence works on the body: without a level being played and a body in it, nothing runs.
    if (game == nullptr || game->State() != GS_PLAY || zanGame::PlayerBody() == nullptr) {
        return;
    }
    if (zan::cCommands->GetArgc() == 2) {
        const char *text = zan::cCommands->GetArgv(1);
        char *end = nullptr;
        const long n = strtol(text, &end, 10);
        if (end != text && *end == '\0' && n >= 0 && n < NUM_CINEMATICS) {
            zanGame::cCinematics->RunCinematic(zanGame::cCamera, static_cast<cinematicMode_t>(n), TEST_FLAGS);
            return;
        }
    }
    zan::cLog->Printf("testcinematic <mode (0 - %i)>\n", NUM_CINEMATICS - 1);
}

zanCommandItem cmd_testcinematic("testcinematic", FCmd_testcinematic);

} // namespace

zanCinematic *zanGame::cCinematics = &cinematicLocal;

void zanCinematic::RunCinematic(zanCamera *camera, cinematicMode_t mode, unsigned flags) {
    if (mode < 0 || mode >= NUM_CINEMATICS) {
        zan::cLog->Warning("zanCinematic::RunCinematic: mode %i is outside 0 to %i, ignored\n", mode,
                           NUM_CINEMATICS - 1);
        return;
    }
    event = &cinematicEvents[mode];
    step = 0;
    time = 0.0f;
    bPlaying = true;
    camera->StartCinematic(flags);
    camera->SetFinalView(0);
}

void zanCinematic::Start(zanCamera *camera) {
    if (event != nullptr && event->start != nullptr) {
        event->start(this, camera);
    }
}

void zanCinematic::Update(zanCamera *camera) {
    if (event != nullptr && event->update != nullptr) {
        event->update(this, camera);
    }
}

void zanCinematic::Stop(zanCamera *camera) {
    if (event != nullptr && event->stop != nullptr) {
        event->stop(this, camera);
    }
    Reset();
}

void zanCinematic::Reset() {
    bPlaying = false;
    event = nullptr;
    step = 0;
    time = 0.0f;
}

void zanCinematic::SetRotationTrack(zanCamera *camera, const float *r) {
    camera->SetRotationTrack(0, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
}
