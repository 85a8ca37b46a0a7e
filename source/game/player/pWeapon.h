// The first-person weapon: one actor per weapon definition, built at every level start and owned
// by the player; only the current one shows. It raises, idles, walks, runs and bobs with the body,
// sways with its turning, hands firing to its script class and spawns projectiles as effects:
//
//     zanPlayerWeapon *weapon = player.weapons[player.currentWeapon];
//     weapon->Raise();
//     weapon->HandleInput(cmd);              // each tic, from the player's tick
//
// The scene draws it in the view's own frame: its origin, angles and scale are view-relative. The
// static tables tie each weapon definition to its ammunition records. Main thread only.
#pragma once

#include "core/cvar.h"
#include "framework/array.h"
#include "framework/hashList.h"
#include "framework/zstring.h"
#include "game/actors/actor.h"
#include "math/vector.h"

#include <cstdint>

class zanPlayer;
class zanPlayerLocal;
struct zanPlayerCmd;
class zanPuppet;
struct ammoInfo_t;

// The weapon's state machine; 5 and 6 are not used.
enum weaponState_t : int32_t {
    WS_IDLE = 0,
    WS_RAISE = 1,
    WS_LOWER = 2,
    WS_FIRE = 3,
    WS_HOLSTER = 4,
    WS_FIREEND = 7,
};

class zanPlayerWeapon : public zanActor {
    ZAN_DECLARE_CLASS(zanPlayerWeapon);

  public:
    // The weapon keeps the body's full speed in spirit mode.
    bool KeepsFullSpeed() const override { return true; }
    // The animations every weapon model carries (251 only where it swims).
    static constexpr int ANIM_IDLE = 39;
    static constexpr int ANIM_WALK = 40;
    static constexpr int ANIM_RUN = 41;
    static constexpr int ANIM_RAISE = 47;
    static constexpr int ANIM_LOWER = 48;
    static constexpr int ANIM_IDLE_UNDERWATER = 251;

    zanPlayerWeapon();

    void Tick() override;
    void PlaySound(const zanStr &name) override;
    void StopSound() override;
    void StopLoopingSounds() override;
    void Spawn() override;
    void ConstructScriptObject(const zanStr &className) override;

    // Builds the ammunition tables for count weapon definitions; after the definitions load.
    static void InitWeapons(int count);

    void Raise();
    void Holdster();
    // The tic's attack button: fires, keeps firing, or gives up a weapon out of ammunition.
    void HandleInput(const zanPlayerCmd &cmd);
    // The active record: the alternate while it holds ammunition, else the primary; may be null.
    ammoInfo_t *GetAmmo() const;
    void FireProjectile(const zanStr &fx, const zanVec3 &offset);
    void FireProjectile(const zanStr &fx, float x, float y, float z, bool fovAdjust = false);
    zanVec3 TransformToOwnerPosition() const;
    zanVec3 TransformToOwnerPosition(const zanVec3 &v) const;
    zanPlayer &Owner() const;
    // The player's weapon at its currentWeapon; null outside the slots or for an empty one.
    static zanPlayerWeapon *CurrentOf(const zanPlayerLocal *player);
    // The sway (with the turn of the command the body moves by), the bob and the view-relative
    // origin; each tic after the actor tick.
    void UpdateBob();

    // The script class's weapon callbacks, when it has them.
    void OnBeginFire();
    void OnFire();
    void OnEndFire();
    void OnLower();
    void OnRaise();
    void OnHoldster();
    void OnTick();

    float frameTime = 4.0f;
    zanPlayerLocal *owner = nullptr;
    float bobX = 0.0f;
    float bobZ = 0.0f;
    float verticalLag = 0.0f;
    int32_t state = WS_IDLE;
    zanVec3 offset;
    zanStr readySound;
    float stateTime = 0.0f;
    ammoInfo_t *ammoRecord = nullptr;
    ammoInfo_t *altAmmoRecord = nullptr;
    bool bAllowUnderwater = false;

    // Per weapon definition: its primary and alternate records (several may share one).
    static zanArray<ammoInfo_t *> ammo;
    static zanArray<ammoInfo_t *> altAmmo;
    // The ammunition records by name ("defs/ammoInfo.txt"): the game's table, zanGameDefs::ammoRecords.
    static zanHashList<ammoInfo_t> &weaponAmmo;
    static zanCvar cvarWeaponBob;

  private:
    zanPlayerLocal *Player() const;
    // The owner's body; null while the level has none.
    zanPuppet *Body() const;
    // The walk, run or idle animation by the body's forward speed, or the idle one while bobbing
    // or wading.
    int ChooseIdleAnimation(int idle) const;
    void Callback(int callback);
};
