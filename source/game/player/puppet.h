// The player's body: the actor that walks, jumps, climbs, swims and dies for the player, moved
// every tic by the command its player hands it (TakeCommand) instead of by AI. The map's actor of
// type 0 is one; it binds itself to the player at its spawn and carries the player flags, its
// movement record (the mode, the speeds, the climbing, water and crawling state) and its view
// offsets, private to the player room; the other rooms read the body through its methods.
//
//     if (object->InstanceOf(&zanPuppet::info) &&
//         (static_cast<zanPuppet *>(object)->PlayerFlags() & PF_DEAD)) { ... }
//
// The rooms below know it by its kind (zanWorldObject::kind_t::player) and its TouchesActors
// slot. Main thread only.
#pragma once

#include "game/actors/actor.h"
#include "game/base/playerCmd.h"
#include "game/player/puppetState.h"

#include <cstdint>

class zanPlayerLocal;
class zanPuppetProbes;
class zanRenderView;
struct mapArea_t;
struct puppetPmove_t;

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

class zanPuppet;

// The player room's reach into the body's own state, for its functions, tests and benchmarks
// (defined in game/player/puppetLocal.h); the other rooms use the body's methods.
namespace zanPuppetLocal {
inline puppetMove_t &Movement(zanPuppet &body);
inline const puppetMove_t &Movement(const zanPuppet &body);
inline puppetView_t &ViewOffsets(zanPuppet &body);
inline const puppetView_t &ViewOffsets(const zanPuppet &body);
inline bool &Dying(zanPuppet &body);
inline int32_t &ModelHeadNode(zanPuppet &body);
inline mapArea_t *LastArea(const zanPuppet &body);
inline puppetPmove_t BodyPmove(zanPuppet &body, zanPuppetProbes &probes, const zanPlayerCmd &cmd);
} // namespace zanPuppetLocal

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
    void OnPickup(zanActor *pickup);
    // Warps, checkpoints and map starts: the point when it lies in the sector, else the sector's
    // middle, facing yaw + pi.
    void TeleportToLocation(const zanVec3 &origin, float yaw, sector_t *sector);
    void SetFlyingState(bool flying);
    void LoudNoiseAlert();
    void QuietNoiseAlert();
    // A body that goes while its player still holds it lets go of the player first.
    ~zanPuppet() override;
    // The owner as the player record; null before Spawn bound one.
    zanPlayerLocal *Player() const { return owner; }
    // The tic's command, handed by the player before the objects move: the body moves by this
    // copy and the shown weapon sways with its turn. A body no player owns keeps the idle one
    // and still falls and slides.
    void TakeCommand(const zanPlayerCmd &cmd) { command = cmd; }
    const zanPlayerCmd &Command() const { return command; }

    // Leaving a wall: the body stands and the climb's sways end.
    void StopClimbing();
    // The HUD's air bar.
    float GetOxygenStatus();
    // The view every drawn frame (game/player/puppetView.cpp).
    void SetupView(zanRenderView &view);

    // What the other rooms read of the body, and the script API binds.
    uint32_t &PlayerFlags() { return playerFlags; }
    uint32_t PlayerFlags() const { return playerFlags; }
    int32_t MoveMode() const { return movement.moveMode; }
    bool Dying() const { return bDying; }
    float &ViewHeight() { return viewOffsets.viewHeight; }
    float &RecoilPitch() { return viewOffsets.recoilPitch; }
    float LandingViewOffset() const { return viewOffsets.landingViewOffset; }

    // The six sets an environment's reverbType chooses from; 2 is under water, 5 spirit mode.
    static const reverbEffectInfo_t reverbEffects[6];

  private:
    friend puppetMove_t &zanPuppetLocal::Movement(zanPuppet &body);
    friend const puppetMove_t &zanPuppetLocal::Movement(const zanPuppet &body);
    friend puppetView_t &zanPuppetLocal::ViewOffsets(zanPuppet &body);
    friend const puppetView_t &zanPuppetLocal::ViewOffsets(const zanPuppet &body);
    friend bool &zanPuppetLocal::Dying(zanPuppet &body);
    friend int32_t &zanPuppetLocal::ModelHeadNode(zanPuppet &body);
    friend mapArea_t *zanPuppetLocal::LastArea(const zanPuppet &body);
    friend puppetPmove_t zanPuppetLocal::BodyPmove(zanPuppet &body, zanPuppetProbes &probes,
                                                   const zanPlayerCmd &cmd);

    zanPlayerLocal *owner = nullptr; // set by Spawn; not owned
    zanPlayerCmd command;
    uint32_t playerFlags = 0; // PF_*
    bool bDying = false;
    int32_t modelHeadNode = 0;
    mapArea_t *lastArea = nullptr;
    uint32_t lastAreaFlags = 0;
    puppetMove_t movement;
    puppetView_t viewOffsets;
    // The set last handed to the sound back end, so that an unchanged one is not handed again.
    const reverbEffectInfo_t *handedReverb = nullptr;
    bool bReverbHanded = false;
};
