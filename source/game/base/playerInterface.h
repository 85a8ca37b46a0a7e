// The player as the game object sees it: its tic, which takes the tic's command as a value, the
// body in the level (null when the level has none), the weapon tables sized from the weapon
// definitions, and the few operations the game's start, stop, map loads and state dump call. The
// start-up wiring installs the player's implementation behind zanGame::cPlayer; until then the
// pointer is null and the game skips each step.
//
//     zanGame::cPlayer->StartTick(cmd);    // the body moves by cmd in the objects' update
//     objects.UpdateGameObjects();
//     zanGame::cPlayer->Tick(cmd);
//
// Main thread only.
#pragma once

#include "math/quat.h"

#include <cstdint>
#include <cstdio>

class zanGameObject;
class zanPuppet;
class zanVec3;
struct ammoInfo_t;
struct zanPlayerCmd;

// The player's fields a save game keeps (the owned weapons and the ammunition are asked for one
// weapon at a time).
struct playerSaveState_t {
    int16_t health = 0;
    int16_t extraHealth = 0;
    int16_t armor = 0;
    int16_t secretCount = 0;
    int32_t lives = 0;
    int32_t coins = 0;
    int32_t currentCheckpoint = 0;    // TID of the checkpoint actor
    int32_t currentCheckpointMap = 0; // map ID, negative for none
    int32_t currentWeapon = 0;
    bool bBackpack = false;
};

// What the HUD shows of the player: its body, its counters and its weapons.
class zanPlayerStatus {
  public:
    virtual ~zanPlayerStatus() = default;
    // The body of the level that runs; null outside a level.
    virtual zanPuppet *Actor() const = 0;
    virtual bool Locked() const = 0;
    virtual int16_t ArmorPoints() const = 0;
    virtual int32_t Coins() const = 0;
    virtual int32_t Lives() const = 0;
    virtual int CurrentWeapon() const = 0;
    // The weapon a switch is under way to, -1 for none.
    virtual int PendingWeapon() const = 0;
    // The ammunition the current weapon shows (its alternate while that holds some); null without
    // a weapon.
    virtual const ammoInfo_t *ShownAmmo() const = 0;
    virtual int NumWeaponSlots() const = 0;
    virtual bool HasWeapon(int index) const = 0;
};

class zanPlayer {
  public:
    virtual ~zanPlayer() = default;

    // What the HUD shows; null for a player that has nothing to show (a test's record).
    virtual zanPlayerStatus *Status() { return nullptr; }

    // The player's body, null when the level has no player start.
    virtual zanGameObject *Body() = 0;
    // The level is going: the body goes with the level's objects.
    virtual void ForgetBody() = 0;
    // The body's sector index, -1 without a body or sector; SetBodyPlacement moves the body to
    // a point and sector with these angles and sets its fly flag so that it stays there.
    virtual int BodySectorIndex() = 0;
    virtual void SetBodyPlacement(const zanVec3 &origin, int sector, float yaw, float pitch, float roll) = 0;

    // Drops the body, then the new-game reset.
    virtual void Reset() = 0;
    virtual void ClearWeaponRefs() = 0;
    virtual void SetLocked(bool locked) = 0;
    // A camera sequence or the body's death holds the player: enemies leave it be meanwhile.
    virtual bool Locked() const = 0;
    // The body swims under the surface (its under-water movement mode); false without a body.
    virtual bool BodyUnderwater() const { return false; }
    virtual bool TeleportToCheckpoint() = 0;
    // n weapon slots, all empty, and n owned flags (new ones false).
    virtual void SizeWeapons(int count) = 0;
    // The "Player Info" block of a state dump.
    virtual void PrintInfo(FILE *file) = 0;

    // Save games. GetSaveState fills the saved fields; RestoreFromSaveFile takes them back and
    // ends a running spirit time unless the spirit-mode cheat is on.
    virtual void GetSaveState(playerSaveState_t &state) = 0;
    virtual void RestoreFromSaveFile(const playerSaveState_t &state) = 0;
    // The weapon slots SizeWeapons made, and their owned flags; indices outside are ignored.
    virtual int NumWeapons() = 0;
    virtual bool OwnsWeapon(int weapon) = 0;
    virtual void SetWeaponOwned(int weapon, bool owned) = 0;
    // The weapon's ammunition record (alternate when alt), null when it has none. Several
    // weapons may share one record.
    virtual ammoInfo_t *Ammo(int weapon, bool alt) = 0;

    // The level. Reborn: the new-game reset; Ready: weapons built for the level that starts;
    // StartTick: before the game objects move, the body takes a copy of the tic's command, which
    // its move and the shown weapon's sway read; Tick: the per-tic logic after they moved, from
    // the same command's buttons (a dead player calls the play loop's HandlePlayerDeath from here).
    virtual void Reborn() = 0;
    virtual void Ready() = 0;
    virtual void StartTick(const zanPlayerCmd &cmd) = 0;
    virtual void Tick(const zanPlayerCmd &cmd) = 0;
    // Removes one life; false when none was left.
    virtual bool TakeLife() = 0;
    // After a lost life: health 100, armour 0, backpack off, ammunition cut back.
    virtual void RebornFromNewLife() = 0;
    // The checkpoint's map ID, negative for none.
    virtual int CheckpointMap() = 0;
    // The warp point tid of map mapID becomes the checkpoint.
    virtual void SetCheckPoint(int /*tid*/, int /*mapID*/) {}
    // The end of the victory sequence: true when a victory with a warp was recorded and its warp
    // has started, false when the sequence simply ends.
    virtual bool CheckVictoryWarp() { return false; }
    // Places the body at a point in a sector facing yaw (the warps); nothing without a body.
    virtual void TeleportBody(const zanVec3 &origin, float yaw, int sector) = 0;

    // The cheats. GiveWeapon adds ammunition up to the cap and marks the weapon owned, false
    // when it was owned and full; GiveAmmo adds up to the cap, false when already there;
    // ChangeWeapon queues a switch; CancelSpiritualTime ends spirit time at that game speed.
    virtual bool GiveWeapon(int weapon, int ammo) = 0;
    virtual bool GiveAmmo(ammoInfo_t *ammo, int amount) = 0;
    virtual void ChangeWeapon(int weapon) = 0;
    virtual void CancelSpiritualTime(float gameSpeed) = 0;
    // The current weapon shows and comes up again (the body left a climb that put it away).
    virtual void RaiseWeapon() = 0;

    // The shown weapon's turn (its sway), which a muzzle effect follows halfway; the identity
    // without a weapon.
    virtual zanQuat WeaponRotation() { return zanQuat(); }
};

namespace zanGame {
extern zanPlayer *cPlayer;
}
