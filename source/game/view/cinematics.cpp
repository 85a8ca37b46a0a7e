#include "game/view/cinematics.h"

#include "core/cmd.h"
#include "framework/dict.h"
#include "framework/log.h"
#include "game/actors/actor.h"
#include "game/anim/animState.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/hudInterface.h"
#include "game/base/managers.h"
#include "game/base/playerHost.h"
#include "game/base/playerInterface.h"
#include "game/base/translation.h"
#include "game/collision/cmodel.h"
#include "game/player/pickup.h"
#include "game/view/camera.h"
#include "game/world/playerBody.h"
#include "game/world/worldObject.h"
#include "math/angle.h"
#include "math/vector.h"
#include "math/zmath.h"

#include <cmath>
#include <cstdlib>

zanVec3 zanCinematic::vFallDeathZoomPos1;
zanVec3 zanCinematic::vFallDeathZoomPos2;

namespace {

constexpr float TIC = 1.0f / 60.0f;

// The body's animations, by the IDs of its animation file.
constexpr int ANIM_REST = 0;
constexpr int ANIM_DEATH = 34;
constexpr int ANIM_FALL = 36;
constexpr int ANIM_DROWN = 2507;
constexpr int ANIM_REBORN = 2550;
constexpr int ANIM_KEY = 2810;
constexpr float SEQUENCE_FRAME_TIME = 8.0f;
constexpr float VICTORY_FRAME_TIME = 9.0f;
constexpr float REST_FRAME_TIME = 4.0f;
constexpr unsigned TEST_FLAGS = CMF_LOCK_PLAYER | CMF_UNLOCK_PLAYER_ON_FINISH;

// The rotation tracks of view 0 around the body. The death orbit swings as wide as the room
// around the body allows: the widest whose clearance the body's probes find free, else the view
// from straight above.
struct deathOrbit_t {
    float clearance;
    float track[8];
};
constexpr deathOrbit_t DEATH_ORBITS[] = {
    {122.88f, {4.712f, 1.309f, 102.4f, 92.16f, 204.8f, 51.2f, 0.0f, 0.0f}},
    {81.92f, {4.712f, 1.309f, 61.44f, 51.2f, 204.8f, 61.44f, 0.0f, 0.0f}},
    {40.96f, {4.712f, 1.572f, 20.48f, 10.24f, 204.8f, 81.92f, 0.0f, 0.0f}},
};
constexpr float DEATH_ORBIT_BOXED_IN[8] = {3.141f, 0.0f, 0.0f, 0.0f, 204.8f, 102.4f, 0.0f, 0.0f};
constexpr float DROWN_ORBIT[8] = {0.0f, 6.28f, 102.4f, 10.24f, 102.4f, 153.6f, 0.0f, 0.0f};
constexpr float REBORN_ORBIT[8] = {0.0f, 12.56f, 122.88f, 97.28f, 30.72f, 112.64f, 5.12f, 102.4f};
constexpr float REBORN_CLOSE_ORBIT[8] = {12.56f, 12.56f, 97.28f, 112.64f, 112.64f, 56.32f, 102.4f, 46.08f};
constexpr float VICTORY_ORBIT[8] = {0.7854f, 0.0f, 107.52f, 107.52f, 38.912f, 38.912f, 38.912f, 38.912f};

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

// The body as the actor it is in a level; null for a body that is no actor, of which only the
// world object's part of each sequence is moved.
zanActor *BodyActor(zanWorldObject *body) {
    return body != nullptr && body->InstanceOf(&zanActor::info) ? static_cast<zanActor *>(body) : nullptr;
}

// The first-person body is drawn only while a sequence watches it.
void ShowBody(zanWorldObject *body, bool shown) {
    if (zanActor *actor = BodyActor(body)) {
        actor->flags = shown ? actor->flags & ~AF_NODRAW : actor->flags | AF_NODRAW;
    }
}

void PlayBodyAnimation(zanWorldObject *body, int id, float frameTime, int flags) {
    zanActor *actor = BodyActor(body);
    if (actor != nullptr && actor->animState != nullptr) {
        actor->animState->Set(id, frameTime, flags);
    }
}

// The body's model shows a variation of its own for a pose (the key's, the victory's), and its
// usual one once the sequence is over.
void SetModelVariation(zanWorldObject *body, int variation) {
    if (zanActor *actor = BodyActor(body)) {
        actor->modelVariation = variation;
    }
}

// The nearest spot within distance where the body stands clear of walls and actors (a negative
// distance searches inwards from that far); where it stands when none is, or when it is no actor.
zanVec3 ClearSpot(zanWorldObject *body, float distance) {
    zanVec3 spot = body->vOrigin;
    if (zanActor *actor = BodyActor(body)) {
        actor->GetCollisionFreePosition(spot, distance);
    }
    return spot;
}

// Moves the body as far towards the point as the level lets it, into the sector the move ends in.
// A move the collision model refuses (no sector to start from) leaves the body where it is.
void MoveBodyTowards(zanWorldObject *body, const zanVec3 &point) {
    sector_t *reached = body->GetSectorAtLocation(point, 0);
    if (reached == nullptr || zanGame::cCModel == nullptr) {
        return;
    }
    body->SetSector(reached);
    body->vOrigin = zanGame::cCModel->InterceptVector();
    body->LinkArea();
}

// The orbit's room is the level's: the probes go through actors (the enemy that struck the body
// stands beside it and would leave only the view from the floor), and stop at walls and props.
void ChooseDeathOrbit(zanCinematic *cin, zanCamera *camera, zanWorldObject *body) {
    zanActor *actor = BodyActor(body);
    const uint32_t clipFlags = actor != nullptr ? actor->clipFlags : 0;
    if (actor != nullptr) {
        actor->clipFlags |= CF_NOCLIPACTORS;
    }
    const float *track = DEATH_ORBIT_BOXED_IN;
    for (const deathOrbit_t &orbit : DEATH_ORBITS) {
        if (actor == nullptr || !actor->IsObstructed(orbit.clearance)) {
            track = orbit.track;
            break;
        }
    }
    if (actor != nullptr) {
        actor->clipFlags = clipFlags;
    }
    cin->SetRotationTrack(camera, track);
}

// Where an eye looking at the body from the point sees it: the point itself, or, when a wall or a
// floor stands between, the line from the body to it cut short a little before that.
constexpr float SIGHT_MARGIN = 16.0f;
zanVec3 InSightOfBody(zanWorldObject *body, const zanVec3 &point) {
    const zanVec3 reach = body->SightReach(point);
    if (reach.DistanceSq(point) < 0.01f) {
        return point;
    }
    const zanVec3 from = body->vOrigin + zanVec3(0.0f, 0.0f, body->height * 0.8f);
    const float length = reach.Distance(from);
    return length <= SIGHT_MARGIN ? from : from + (reach - from) * ((length - SIGHT_MARGIN) / length);
}

// The sequence's eye is kept where it sees the body, each tic, while the body stands in the
// level (a body falling through a pit's floor is out of every sector's room).
void KeepBodyInSight(zanCamera *camera, zanWorldObject *body) {
    if (body == nullptr || body->sector == nullptr || body->vOrigin.z < body->GetFloorHeight() - 1.0f) {
        return;
    }
    camera->SetEyeView(InSightOfBody(body, camera->GetEyeView()));
}

// The drowned body sinks from a spot clear of the pool's walls, so the orbit sees it whole.
void SinkFromAClearSpot(zanCinematic *, zanCamera *, zanWorldObject *body) {
    MoveBodyTowards(body, ClearSpot(body, 358.4f));
}

// The point, raised where it lies under the floor of the sector it stands over: an eye there would
// see the pit from under the level, through the back of its sides.
constexpr float EYE_OVER_FLOOR = 32.0f;
zanVec3 OverTheFloor(zanWorldObject *body, zanVec3 point) {
    const sector_t *under = body->GetSectorAtLocation(point, 0);
    if (under != nullptr) {
        point.z = std::fmax(point.z, under->FloorHeightAt(point.x, point.y) + EYE_OVER_FLOOR);
    }
    return point;
}

// The body is lifted for the probes: the eye is placed at a clear spot above the fall, with a
// second one beside it to swing to while the body drops past; the body starts its fall there.
void FallFromAbove(zanCinematic *, zanCamera *camera, zanWorldObject *body) {
    body->vVelocity.z = 0.0f;
    // The fade out of the player's view lets a body over a pit drop through its floor; the fall is
    // shown from the floor up, where the pit's walls stand around it.
    if (body->sector != nullptr) {
        body->vOrigin.z = std::fmax(body->vOrigin.z, body->GetFloorHeight());
    }
    body->vOrigin.z += 256.0f;
    // Each spot is seen from the lifted body, so that neither lies inside the pit's sloping sides.
    zanCinematic::vFallDeathZoomPos1 =
        InSightOfBody(body, OverTheFloor(body, ClearSpot(body, 358.4f) - zanVec3(0.0f, 0.0f, 204.8f)));
    camera->SetEyeView(zanCinematic::vFallDeathZoomPos1);
    const zanVec3 lifted = body->vOrigin;
    body->vOrigin = zanCinematic::vFallDeathZoomPos1;
    const zanVec3 beside = ClearSpot(body, -153.6f);
    body->vOrigin = lifted;
    zanCinematic::vFallDeathZoomPos2 = InSightOfBody(body, OverTheFloor(body, beside));
    MoveBodyTowards(body, zanCinematic::vFallDeathZoomPos1);
    body->PlaySound("sounds/shaders/generic_25_vantor_fall_to_death.zsnd");
}

// The key the body has just touched (the pickup makes itself the body's target), or null.
const zanKeyPickup *HeldKey(const zanWorldObject *body) {
    const zanGameObject *target = body != nullptr ? body->Target() : nullptr;
    return target != nullptr && target->InstanceOf(&zanKeyPickup::info)
               ? static_cast<const zanKeyPickup *>(target)
               : nullptr;
}

const char *Translated(const char *key) {
    const char *text =
        zanGame::cTranslation != nullptr ? zanGame::cTranslation->TranslateString(key) : nullptr;
    return text != nullptr ? text : key;
}

// The key's message names its hub, and the body holds up the key of its type.
void PoseWithKey(zanCinematic *, zanCamera *, zanWorldObject *body) {
    const zanKeyPickup *key = HeldKey(body);
    if (key == nullptr) {
        return;
    }
    int type = 0;
    zanStr mapDef;
    if (key->definition != nullptr) {
        key->definition->GetInt("pickup.key.type", type, 0);
        key->definition->GetString("pickup.key.mapDef", mapDef);
    }
    const int hub =
        zanGame::cLocal != nullptr ? zanGame::cLocal->Defs().defMapInfo.FindIndex(mapDef.c_str()) : -1;
    if (zanGame::cHud != nullptr) {
        // The first text is copied before the second is asked for: a translation may hand out one
        // buffer for every answer.
        const zanStr before = Translated("$str_006");
        const zanStr message = zanStr::Format("%s%i%s", before.c_str(), hub, Translated("$str_007"));
        zanGame::cHud->SetMessage(message.c_str(), 0, 240);
    }
    SetModelVariation(body, type == 2 ? 5 : (type == 1 ? 4 : 3));
}

// A key that leads out of the map it was found on ends its sequence with the warp, which also
// becomes the checkpoint; false when the sequence simply ends.
bool StartKeyExitWarp(zanWorldObject *body) {
    const zanKeyPickup *key = HeldKey(body);
    if (key == nullptr) {
        return false;
    }
    body->SetTarget(nullptr);
    const zanDict *definition = key->definition;
    bool exitWarp = false;
    int fromMap = 0;
    if (definition != nullptr) {
        definition->GetBool("pickup.key.bExitWarp", exitWarp, false);
        definition->GetInt("pickup.key.exitWarpFromMap", fromMap, 0);
    }
    if (!exitWarp || zanGame::cLocal == nullptr || zanGame::cLocal->Progress().currentMapID != fromMap) {
        return false;
    }
    int tid = 0;
    int toMap = 0;
    definition->GetInt("pickup.key.exitWarpTID", tid, 0);
    definition->GetInt("pickup.key.exitWarpToMap", toMap, 0);
    if (zanGame::cPlayer != nullptr) {
        zanGame::cPlayer->SetCheckPoint(tid, toMap);
    }
    if (zanGame::cPlayerHost != nullptr) {
        zanGame::cPlayerHost->StartWarp(body, tid, toMap);
    }
    return true;
}

void PoseForVictory(zanCinematic *, zanCamera *, zanWorldObject *body) {
    body->vOrigin.z = body->GetFloorHeight();
    SetModelVariation(body, 2);
}

void EndVictory() {
    SetModelVariation(zanGame::PlayerBody(), 0);
}

void FinishReborn() {
    PlayBodyAnimation(zanGame::PlayerBody(), ANIM_REST, REST_FRAME_TIME, 0);
    if (zanGame::cHud != nullptr) {
        zanGame::cHud->InvokeSlide(HUD_SLIDE_LIFEFORCE);
        zanGame::cHud->InvokeSlide(HUD_SLIDE_LIVES);
    }
    KillAllEffects();
}

void CheckKeys() {
    if (zanGame::cCameraHost != nullptr) {
        zanGame::cCameraHost->CheckKeys();
    }
}

void EndKey() {
    SetModelVariation(zanGame::PlayerBody(), 0);
    CheckKeys();
}

// A sequence as the camera runs it, with what its start and stop do. Every start resets the field
// of view, levels the body, shows it and starts its animation; every stop hides it again. The
// updates differ in every sequence and stay functions of their own.
struct sequence_t : cinematicEvent_t {
    bool showFinalView; // view 0 from the start
    bool lookAtBody;    // else at no actor
    const float *orbit; // view 0's rotation track, or none
    // The sequence's own start, or none.
    void (*startWithBody)(zanCinematic *cin, zanCamera *camera, zanWorldObject *body);
    int animation; // the body's, with its frame time and flags
    float animationFrameTime;
    int animationFlags;
    void (*finish)(); // the sequence's own stop, or none
};

// The running sequence's row: RunCinematic hands the camera's event out of this table only.
const sequence_t &Running(const zanCinematic *cin) {
    return *static_cast<const sequence_t *>(cin->Event());
}

void StartSequence(zanCinematic *cin, zanCamera *camera) {
    const sequence_t &sequence = Running(cin);
    zanWorldObject *body = zanGame::PlayerBody();
    camera->fov = zanCamera::DEFAULT_FOV;
    if (body != nullptr) {
        body->pitch = 0.0f;
        body->roll = 0.0f;
    }
    if (sequence.showFinalView) {
        camera->SetFinalView(0);
    }
    if (sequence.lookAtBody) {
        camera->SetLookAtActor(body);
    } else {
        camera->ClearLookAtActor();
    }
    if (sequence.orbit != nullptr) {
        cin->SetRotationTrack(camera, sequence.orbit);
    }
    if (body == nullptr) {
        return;
    }
    if (sequence.startWithBody != nullptr) {
        sequence.startWithBody(cin, camera, body);
    }
    ShowBody(body, true);
    PlayBodyAnimation(body, sequence.animation, sequence.animationFrameTime, sequence.animationFlags);
}

void StopSequence(zanCinematic *cin, zanCamera *) {
    const sequence_t &sequence = Running(cin);
    ShowBody(zanGame::PlayerBody(), false);
    if (sequence.finish != nullptr) {
        sequence.finish();
    }
}

// Death, drowning: the orbit over 6 seconds, then the play loop's death handling.
void UpdateOrbitDeath(zanCinematic *cin, zanCamera *camera, zanWorldObject *body) {
    if (body != nullptr) {
        camera->TweenRotationTrack(0, body->vOrigin, EaseOut(cin->time, 6.0f));
        KeepBodyInSight(camera, body);
    }
    cin->time = std::fmin(cin->time + TIC, 6.0f);
    if (cin->step == 0 && (cin->time >= 6.0f || camera->UserInterrupted())) {
        PlayerDied(cin);
    }
}

void Cin_PlayerDeath_Update(zanCinematic *cin, zanCamera *camera) {
    UpdateOrbitDeath(cin, camera, zanGame::PlayerBody());
}

void Cin_PlayerDrown_Update(zanCinematic *cin, zanCamera *camera) {
    zanWorldObject *body = zanGame::PlayerBody();
    if (body != nullptr) {
        body->vVelocity.z = -0.6912f;
    }
    UpdateOrbitDeath(cin, camera, body);
}

// Where the eye watches the body lying on the pit's floor: high above it, a little to the side of
// the fall's first spot, as far as the pit's walls leave in sight.
zanVec3 AboveTheLanding(zanWorldObject *body) {
    zanVec3 side = zanCinematic::vFallDeathZoomPos1 - body->vOrigin;
    side.z = 0.0f;
    if (side.UnitSq() < 1.0f) {
        side = zanVec3(1.0f, 0.0f, 0.0f);
    }
    side.Normalize();
    return InSightOfBody(body, body->vOrigin + side * 40.96f + zanVec3(0.0f, 0.0f, 358.4f));
}

// A floor steeper than this (a pit's side) does not hold the falling body: it slides on down.
constexpr float FALL_SLIDE_NORMAL_Z = 0.7f;

void Cin_PlayerFallDeath_Update(zanCinematic *cin, zanCamera *camera) {
    zanWorldObject *body = zanGame::PlayerBody();
    if (body != nullptr) {
        body->vVelocity.z = -9.216f;
        body->yaw = zanAngle(body->yaw + 2.0f * zanMath::rad);
        // A pit with a floor stops the fall there, and the eye comes down after the body: below the
        // floor there is no level to frame it, only the fog.
        const float floor = body->sector != nullptr ? body->GetFloorHeight() : -1e30f;
        // The floor's collision may hold the body a hair above it.
        bool landed = body->vOrigin.z <= floor + 1.0f;
        if (landed) {
            body->vOrigin.z = floor;
            body->vVelocity.z = 0.0f;
            const zanVec3 &normal = body->sector->floorPlane.Normal();
            if (normal.z < FALL_SLIDE_NORMAL_Z) {
                zanVec3 downhill(normal.x, normal.y, 0.0f);
                downhill.Normalize();
                MoveBodyTowards(body, body->vOrigin + downhill * 9.216f);
                landed = false;
            }
        }
        camera->SetFocusView(body->vOrigin);
        if (landed) {
            camera->ZoomEyeViewToPosition(AboveTheLanding(body), 0.125f);
        } else if (body->vOrigin.z > camera->GetEyeView().z - 102.4f) {
            camera->ZoomEyeViewToPosition(zanCinematic::vFallDeathZoomPos2, 0.125f);
        } else {
            camera->ZoomEyeViewToPosition(zanCinematic::vFallDeathZoomPos1, 0.03125f);
        }
        // On its way between the spots the eye keeps over the floor and in sight of the body.
        camera->SetEyeView(OverTheFloor(body, camera->GetEyeView()));
        KeepBodyInSight(camera, body);
    }
    cin->time += TIC;
    if (cin->step == 0 && (cin->time >= 4.0f || camera->UserInterrupted())) {
        PlayerDied(cin);
    }
}

void Cin_PlayerReborn_Update(zanCinematic *cin, zanCamera *camera) {
    zanWorldObject *body = zanGame::PlayerBody();
    const zanVec3 centre = body != nullptr ? body->vOrigin : zanVec3::vecZero;
    if (cin->step == 0) {
        camera->TweenRotationTrack(0, centre, EaseOut(cin->time, 8.0f));
        KeepBodyInSight(camera, body);
        cin->time += TIC;
        if (camera->UserInterrupted()) {
            cin->step = 2;
            camera->StopCinematic();
        } else if (cin->time >= 8.0f) {
            cin->step = 1;
            cin->time = 0.0f;
            cin->SetRotationTrack(camera, REBORN_CLOSE_ORBIT);
        }
    } else if (cin->step == 1) {
        camera->TweenRotationTrack(0, centre, EaseOut(cin->time, 3.0f));
        KeepBodyInSight(camera, body);
        cin->time += TIC;
        if (cin->time >= 3.0f || camera->UserInterrupted()) {
            cin->step = 2;
            camera->StopCinematic();
        }
    }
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
        if (!StartKeyExitWarp(body)) {
            camera->StopCinematic();
        }
    }
}

void Cin_PlayerVictory_Update(zanCinematic *cin, zanCamera *camera) {
    zanWorldObject *body = zanGame::PlayerBody();
    if (body != nullptr) {
        camera->TweenRotationTrack(0, body->vOrigin, 0.5f - std::cos(zanMath::pi * cin->time / 5.0f) * 0.5f);
    }
    cin->time = std::fmin(cin->time + TIC, 5.0f);
    if (cin->step == 0 && cin->time >= 5.0f) {
        cin->step = 1;
        if (zanGame::cPlayer == nullptr || !zanGame::cPlayer->CheckVictoryWarp()) {
            camera->StopCinematic();
        }
    }
}

// The camera's trio for a row: the common start and stop around the sequence's own update.
constexpr cinematicEvent_t CameraEvent(void (*update)(zanCinematic *, zanCamera *)) {
    return {StartSequence, StopSequence, update};
}

// In the order of cinematicMode_t.
const sequence_t sequences[NUM_CINEMATICS] = {
    {CameraEvent(Cin_PlayerDeath_Update), false, true, nullptr, ChooseDeathOrbit, ANIM_DEATH,
     SEQUENCE_FRAME_TIME, ANF_NOINTERRUPT | ANF_ROOTMOTION, KillAllEffects},
    {CameraEvent(Cin_PlayerDrown_Update), false, true, DROWN_ORBIT, SinkFromAClearSpot, ANIM_DROWN,
     SEQUENCE_FRAME_TIME, ANF_NOINTERRUPT | ANF_ROOTMOTION, KillAllEffects},
    {CameraEvent(Cin_PlayerFallDeath_Update), false, true, nullptr, FallFromAbove, ANIM_FALL,
     SEQUENCE_FRAME_TIME, ANF_LOOP | ANF_NOINTERRUPT | ANF_ROOTMOTION, KillAllEffects},
    {CameraEvent(Cin_PlayerReborn_Update), true, true, REBORN_ORBIT, nullptr, ANIM_REBORN,
     SEQUENCE_FRAME_TIME, ANF_NOINTERRUPT | ANF_ROOTMOTION, FinishReborn},
    {CameraEvent(Cin_PlayerAquireKey_Update), true, false, nullptr, PoseWithKey, ANIM_KEY,
     SEQUENCE_FRAME_TIME, ANF_NOINTERRUPT, EndKey},
    {CameraEvent(Cin_PlayerVictory_Update), true, true, VICTORY_ORBIT, PoseForVictory, ANIM_REST,
     VICTORY_FRAME_TIME, ANF_NOINTERRUPT, EndVictory},
};

zanCinematic cinematicLocal;

// The mode of a "testcinematic <mode>" line, -1 for anything else.
long TestedMode() {
    if (zan::cCommands->GetArgc() != 2) {
        return -1;
    }
    const char *text = zan::cCommands->GetArgv(1);
    char *end = nullptr;
    const long n = strtol(text, &end, 10);
    return end != text && *end == '\0' && n >= 0 && n < NUM_CINEMATICS ? n : -1;
}

void FCmd_testcinematic() {
    zanGameInterface *game = zanGame::cLocal;
    if (game == nullptr || game->State() != GS_PLAY) {
        return;
    }
    const long mode = TestedMode();
    if (mode < 0) {
        zan::cLog->Printf("testcinematic <mode (0 - %i)>\n", NUM_CINEMATICS - 1);
        return;
    }
    // Every sequence works on the player's body, which a played level always has.
    if (zanGame::PlayerBody() == nullptr) {
        zan::cLog->Warning("testcinematic: the player has no body to run the sequence on\n");
        return;
    }
    zanGame::cCinematics->RunCinematic(zanGame::cCamera, static_cast<cinematicMode_t>(mode), TEST_FLAGS);
}

zanCommandItem cmd_testcinematic("testcinematic", FCmd_testcinematic);

} // namespace

zanCinematic *zanGame::cCinematics = nullptr;

zanCinematic &zanGameView::Cinematics() {
    return cinematicLocal;
}

void zanCinematic::RunCinematic(zanCamera *camera, cinematicMode_t mode, unsigned flags) {
    if (mode < 0 || mode >= NUM_CINEMATICS) {
        zan::cLog->Warning("zanCinematic::RunCinematic: mode %i is outside 0 to %i, ignored\n", mode,
                           NUM_CINEMATICS - 1);
        return;
    }
    event = &sequences[mode];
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
