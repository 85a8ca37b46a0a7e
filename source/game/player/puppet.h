// The player's body: the actor that walks, jumps, climbs, swims and dies for the player, moved
// every tic from the player's command instead of by AI. The map's actor of type 0 is one; it binds
// itself to the player at its spawn and carries the movement mode, the player flags, the speeds,
// the view offsets and the climbing, water and crawling state.
//
//     if (object->InstanceOf(&zanPuppet::info) &&
//         (static_cast<zanPuppet *>(object)->playerFlags & PF_DEAD)) { ... }
//
// The rooms below know it by its kind (zanWorldObject::kind_t::player) and its TouchesActors
// slot. Main thread only.
#pragma once

#include "game/actors/actor.h"
#include "math/quat.h"

#include <cstdint>

class zanPlayer;
class zanPlayerCmd;
class zanPlayerCmdLocal;
class zanPlayerLocal;
class zanRenderView;
struct mapArea_t;

// The body's movement mode: which mode function moves it this tic.
enum puppetMoveMode_t : int32_t {
    PMM_GROUND = 0,
    PMM_JUMP = 1,
    PMM_CLIMB = 2,
    PMM_SWIM = 3,
    PMM_UNDERWATER = 4,
    PMM_FALLDEATH = 5,
    PMM_ANTIGRAVITY = 6,
};

// Player flags (playerFlags); the names are the ones scripts see.
enum EnumPlayerFlags : uint32_t {
    PF_NOCLIP = 0x1,
    PF_FLY = 0x2,
    PF_DEAD = 0x4,
    PF_GOD = 0x8,
    PF_JUMPING = 0x10,
    PF_HASJUMPED = 0x20,
    PF_INWARPAREA = 0x40,
    PF_CLIMBTHRUST = 0x80,
    PF_NOAIRFRICTION = 0x100,
    PF_CRAWLING = 0x200,
    PF_PREVENTDEATHCAM = 0x400,
    PF_FIREDPROJECTILE = 0x800,
};

// A fall death has started; scripts have no name for it.
constexpr uint32_t PF_FALLDEATH = 0x1000;

// A reverb parameter set in the standard order: density, diffusion, gain, gain HF, decay time,
// decay HF ratio, reflections gain and delay, late reverb gain and delay, air absorption gain HF,
// room roll-off factor, decay HF limit.
struct reverbEffectInfo_t {
    float values[13];
};

class zanPuppet : public zanActor {
    ZAN_DECLARE_CLASS(zanPuppet);

  public:
    zanPuppet();

    // The actor's slots the body overrides.
    void Tick() override;
    void Spawn() override;
    void OnDamage(zanWorldObject *source, zanDict *damage, int amount) override;
    bool OnCollide(zanCModel *model) override;
    void OnOutOfBounds() override;
    void OnDeath(zanWorldObject *killer, zanDict *damage) override;
    void OnBeginLevel() override;
    void UpdateMovement() override;
    void ConstructScriptObject(const zanStr &className) override;
    // A living body picks up and triggers the touchable actors it walks into.
    bool TouchesActors() const override;

    // Spawning and events (game/player/puppet.cpp). Reset puts the movement state back to
    // standing: a new game, a lost life, the end of Spawn.
    void Reset();
    // The script's armour callback; false when the call was refused or failed.
    bool OnArmorDamage(zanWorldObject *source, zanDict *damage, int amount);
    void OnPickup(zanActor *pickup);
    void OnEnterWater();
    // Warps, checkpoints and map starts: the point when it lies in the sector, else the sector's
    // middle, facing yaw + pi.
    void TeleportToLocation(const zanVec3 &origin, float yaw, sector_t *sector);
    void SetFlyingState(bool flying);
    void LoudNoiseAlert();
    void QuietNoiseAlert();
    bool InAntiGravity();
    // The set chosen for the body's place this tic (under water, spirit mode, the area's), null
    // for none.
    const reverbEffectInfo_t *ChooseReverb();
    // A body that goes while its player still holds it lets go of the player first.
    ~zanPuppet() override;
    // The owner as the player record; null before Spawn bound one.
    zanPlayerLocal *Player() const;
    // The set last handed to the sound back end, so that an unchanged one is not handed again.
    const reverbEffectInfo_t *handedReverb = nullptr;
    bool bReverbHanded = false;

    // Land movement (game/player/puppetMove.cpp).
    void GroundMove(zanPlayerCmdLocal *cmd);
    void JumpMove(zanPlayerCmdLocal *cmd);
    void ClimbMove(zanPlayerCmdLocal *cmd);
    void GroundMovementResponse(zanPlayerCmdLocal *cmd);
    void Accelerate(int axis, float speed, float accel);
    void Deaccelerate(int axis, float deaccel);
    void UpdateTurning(zanPlayerCmdLocal *cmd);
    bool TryJump(zanPlayerCmdLocal *cmd);
    void OnLand();
    void LerpJumpPitch(bool force, float degrees, float rate);
    void CenterLerpJumpPitch();
    void StartClimbing(sector_t *sector);
    void StopClimbing();
    float GetCliffDistance(float distance);
    // Whether the body's yaw faces against the floor plane's normal (every yaw faces a level
    // floor), and whether the sector is a climbable wall it faces: flag 0x10, normal z <= 0.5.
    bool FacesInto(const zanPlane &floor) const;
    bool FacesClimbableWall(const sector_t *wall) const;

    // Water, anti-gravity, fly and death movement (game/player/puppetWater.cpp).
    void SwimMove(zanPlayerCmdLocal *cmd);
    void UnderWaterMove(zanPlayerCmdLocal *cmd);
    void AntiGravityMove(zanPlayerCmdLocal *cmd);
    void FlyMove(zanPlayerCmdLocal *cmd);
    void FallDeathMove(zanPlayerCmdLocal *cmd);
    void DeathSinkMove();
    void EnterWater(int previousLevel);
    // The HUD's air bar.
    float GetOxygenStatus();

    // The view (game/player/puppetView.cpp): the bob every tic, the view every drawn frame.
    void UpdateBobbing();
    void SetupView(zanRenderView &view);
    // While dying: the eye slides into the model's head node at eye and turns with it.
    void SetupDeathView(zanRenderView &view, const zanVec3 &eye);

    zanPlayer *owner = nullptr; // set by Spawn; not owned
    float moveSpeed[3] = {};    // right, forward, up; world units per tic
    uint32_t playerFlags = 0;   // PF_*
    bool bDying = false;
    float viewHeight = 0.0f;
    float jumpVelocity = 0.0f;
    float jumpPitch = 0.0f;
    float strafeRoll = 0.0f;
    float bobRoll = 0.0f;
    float bobPitch = 0.0f;
    float bobYaw = 0.0f;
    float bobBlend = 0.0f;
    float climbSpeed = 0.0f;
    float climbThrustTime = 0.0f;
    float climbRollSway = 0.0f;
    float climbPitchSway = 0.0f;
    float climbPitchNudge = 0.0f;
    float climbRollNudge = 0.0f;
    float climbPitch = 0.0f;
    bool bClimbStep = false;
    float landingViewOffset = 0.0f;
    float swimSoundTime = 0.0f;
    float verticalDamping = 0.0f;
    float sinkSpeed = 0.0f;
    float strokeBoost = 0.0f;
    float warpPhase = 0.0f;
    float warpRate = 0.0f;
    float underwaterTime = 0.0f;
    bool bDrowning = false;
    float recoilPitch = 0.0f;
    float standHeight = 0.0f;
    float standViewHeight = 0.0f;
    zanQuat groundTilt;  // the view's tilt along the ground's slope
    zanQuat reflectTilt; // its counter tilt for the water reflection
    float ceilingPush[2] = {};
    float groundForwardSpeed = 0.0f;
    float groundBackwardSpeed = 0.0f;
    float groundStrafeSpeed = 0.0f;
    float groundForwardAccel = 0.0f;
    float groundBackwardAccel = 0.0f;
    float groundStrafeAccel = 0.0f;
    float groundDeaccel = 0.0f;
    float swimForwardSpeed = 0.0f;
    float swimBackwardSpeed = 0.0f;
    float swimStrafeSpeed = 0.0f;
    float swimForwardAccel = 0.0f;
    float swimBackwardAccel = 0.0f;
    float swimStrafeAccel = 0.0f;
    float swimDeaccel = 0.0f;
    bool bClimbAltHand = false;
    bool bFloatAtSurface = false;
    int32_t modelHeadNode = 0;
    int32_t moveMode = PMM_GROUND;
    int32_t waterLevel = 0; // EnumWaterLevel at the end of the last tic
    mapArea_t *lastArea = nullptr;
    uint32_t lastAreaFlags = 0;

    // The six sets an environment's reverbType chooses from; 2 is under water, 5 spirit mode.
    static const reverbEffectInfo_t reverbEffects[6];
};
