// The player room's reach into its body: the movement and view records and the death and
// head-node fields, which the room's functions, its tests and its benchmarks read and write, and
// the movement modes, which the body's tic calls by its mode. Each mode is a move over one
// record (puppetPmove_t): the body's movement and view records, its place and motion, the tic's
// command as a value and the world's probes behind a small interface, so that a move runs and is
// tested without a body (a fake probe over a floor of the test's own). Only the player room
// includes it; the other rooms use the body's methods.
//
//     zanPuppetBodyMove move(body, body.Command());
//     zanPuppetMove::GroundMove(move.Pmove());
#pragma once

#include "game/player/playerLocal.h"
#include "game/player/puppet.h"

class zanRenderView;
class zanStr;

// The body's place and motion as a move reads and changes them. Each member refers to a field of
// the body (or of a test's own record), so that the collision model, which moves the body, and
// the body's collision answer see every change of the move at once and the move sees theirs.
struct puppetMotion_t {
    zanVec3 &vOrigin;
    zanVec3 &vVelocity;
    zanVec3 &vMovement; // this tic's move, which the collision model carries out
    float &yaw;
    float &pitch;
    float &roll;
    float &floorHeight;
    sector_t *const &sector; // the collision model's: a move only reads it
    uint32_t &playerFlags;   // PF_*
    const float &friction;
    const float &airFriction;
    const float &waterFriction;
    const float &gravity;
    const zanQuat &qRotation; // the body's whole turn, which pitches its axes in water
};

// What a move asks of the world around the body: whether it stands on the ground, the floor and
// the water under it, the collision model's move of it, its sounds and the noise the enemies
// hear, the weapon it puts away to climb, its drowning and the play loop's tic count. The body
// answers in play (zanPuppetBodyProbes).
class zanPuppetProbes {
  public:
    virtual ~zanPuppetProbes() = default;
    virtual bool OnGround() const = 0;
    virtual float FloorHeight() const = 0;
    virtual float WaterHeight() const = 0;
    // An EnumWaterLevel.
    virtual int32_t WaterLevel() const = 0;
    // Moves the body by its vMovement through the collision model with the CF_ flags; false when
    // the model could not move it.
    virtual bool MoveObject(uint32_t clipFlags) = 0;
    // The CR_ bits of the last move.
    virtual uint32_t ClipResult() const = 0;
    // Puts the body back into a sector after a move that only probed.
    virtual void SetSector(sector_t *sector) = 0;
    // The noclip cheat's move went through everything: the body takes the sector and area under
    // its new place.
    virtual void PassThrough() = 0;
    virtual void PlaySound(const zanStr &shader) = 0;
    virtual void NoiseAlert(bool loud) = 0;
    virtual void HolsterWeapon() = 0;
    virtual void RaiseWeapon() = 0;
    virtual int32_t Health() const = 0;
    // A blow of the water's, which no armour takes.
    virtual void Drown(int damage) = 0;
    // The play loop's tic count; -1 while there is no play loop.
    virtual int32_t GameTicks() const = 0;
};

// One tic's move: the records it changes, the tic's command, which it only reads, and the world's
// probes.
struct puppetPmove_t {
    puppetMove_t &move;
    puppetView_t &view;
    puppetMotion_t motion;
    const zanPlayerCmd &cmd;
    zanPuppetProbes &probes;
};

// The world's answers about one body (game/player/puppet.cpp).
class zanPuppetBodyProbes final : public zanPuppetProbes {
  public:
    explicit zanPuppetBodyProbes(zanPuppet &puppet) : body(puppet) {}
    bool OnGround() const override;
    float FloorHeight() const override;
    float WaterHeight() const override;
    int32_t WaterLevel() const override;
    bool MoveObject(uint32_t clipFlags) override;
    uint32_t ClipResult() const override;
    void SetSector(sector_t *sector) override;
    void PassThrough() override;
    void PlaySound(const zanStr &shader) override;
    void NoiseAlert(bool loud) override;
    void HolsterWeapon() override;
    void RaiseWeapon() override;
    int32_t Health() const override;
    void Drown(int damage) override;
    int32_t GameTicks() const override;

  private:
    zanPuppet &body;
};

namespace zanPuppetLocal {
inline puppetMove_t &Movement(zanPuppet &body) {
    return body.movement;
}

inline const puppetMove_t &Movement(const zanPuppet &body) {
    return body.movement;
}

inline puppetView_t &ViewOffsets(zanPuppet &body) {
    return body.viewOffsets;
}

inline const puppetView_t &ViewOffsets(const zanPuppet &body) {
    return body.viewOffsets;
}

inline bool &Dying(zanPuppet &body) {
    return body.bDying;
}

inline int32_t &ModelHeadNode(zanPuppet &body) {
    return body.modelHeadNode;
}

inline mapArea_t *LastArea(const zanPuppet &body) {
    return body.lastArea;
}

// The record of a move over the body's own fields.
inline puppetPmove_t BodyPmove(zanPuppet &body, zanPuppetProbes &probes, const zanPlayerCmd &cmd) {
    return puppetPmove_t{body.movement, body.viewOffsets,
                         puppetMotion_t{body.vOrigin, body.vVelocity, body.vMovement, body.yaw, body.pitch,
                                        body.roll, body.floorHeight, body.sector, body.playerFlags,
                                        body.friction, body.airFriction, body.waterFriction, body.gravity,
                                        body.qRotation},
                         cmd, probes};
}
} // namespace zanPuppetLocal

// A move of the body itself: the record over the body's own fields, probes that answer about the
// same body, and the command it moves by (which must outlive the move).
class zanPuppetBodyMove {
  public:
    zanPuppetBodyMove(zanPuppet &body, const zanPlayerCmd &cmd)
        : probes(body), pm(zanPuppetLocal::BodyPmove(body, probes, cmd)) {}
    zanPuppetBodyMove(const zanPuppetBodyMove &) = delete;
    zanPuppetBodyMove &operator=(const zanPuppetBodyMove &) = delete;
    puppetPmove_t &Pmove() { return pm; }

  private:
    zanPuppetBodyProbes probes;
    puppetPmove_t pm;
};

// Land movement (game/player/puppetMove.cpp), each a move over its record.
namespace zanPuppetMove {
void GroundMove(puppetPmove_t &pm);
void JumpMove(puppetPmove_t &pm);
void ClimbMove(puppetPmove_t &pm);
void GroundMovementResponse(puppetPmove_t &pm);
void UpdateTurning(puppetPmove_t &pm);
bool TryJump(puppetPmove_t &pm);
void OnLand(puppetPmove_t &pm);
void StartClimbing(puppetPmove_t &pm, sector_t *wall);
float GetCliffDistance(puppetPmove_t &pm, float distance);
// Whether the sector is a climbable wall a body turned to yaw faces: AAF_CLIMB, normal z <= 0.5.
bool FacesClimbableWall(float yaw, const sector_t *wall);

// Water, anti-gravity, fly and death movement (game/player/puppetWater.cpp), each a move over
// its record; the water transitions work on the body, which hands its weapon over.
void SwimMove(puppetPmove_t &pm);
void UnderWaterMove(puppetPmove_t &pm);
void AntiGravityMove(puppetPmove_t &pm);
void FlyMove(puppetPmove_t &pm);
void FallDeathMove(puppetPmove_t &pm);
void DeathSinkMove(puppetPmove_t &pm);
void EnterWater(zanPuppet &body, int previousLevel);
// The body's script hears that it went into the water (game/player/puppet.cpp).
void OnEnterWater(zanPuppet &body);
bool InAntiGravity(puppetPmove_t &pm);
} // namespace zanPuppetMove

// The body's answers to its place and to blows (game/player/puppet.cpp).
namespace zanPuppetEvents {
// The set chosen for the body's place this tic (under water, spirit mode, the area's), null for
// none.
const reverbEffectInfo_t *ChooseReverb(zanPuppet &body);
// The script's armour callback; false when the call was refused or failed.
bool OnArmorDamage(zanPuppet &body, zanWorldObject *source, zanDict *damage, int amount);
} // namespace zanPuppetEvents

// The view's bob every tic, and the eye of a dying body, which slides into the model's head node
// at eye and turns with it (game/player/puppetView.cpp).
namespace zanPuppetView {
void UpdateBobbing(zanPuppet &body);
void SetupDeathView(zanPuppet &body, zanRenderView &view, const zanVec3 &eye);
} // namespace zanPuppetView
