// The player: the one player's command and persistent state (health and its cap, armour, lives,
// life forces, the weapons and their ammunition, the checkpoint, spirit time, the lock), and its
// body while a level runs. Exactly one exists, behind zanGame::cPlayer; the body's movement reads
// its command every tic:
//
//     zanPlayerLocal &player = zanGamePlayer::Local();
//     if (player.cmd.buttons & BC_JUMP) { ... }
//
// Main thread only.
#pragma once

#include "core/cvar.h"
#include "framework/array.h"
#include "game/base/playerInterface.h"
#include "game/player/scriptPlayer.h"

#include <cstdint>

class zanPuppet;
class zanPlayerWeapon;
struct mapArea_t;

// One tic of input: the actions held and for how long, the turn from mouse and look stick, and
// how far the move stick pushes. Built before each tic, cleared after it; the held counters and
// the stick's turn rates carry over.
class zanPlayerCmdLocal : public zanPlayerCmd {
  public:
    static constexpr int NUM_BUTTONS = 10;

    void BuildCommands() override;
    void Reset() override;
    void SetJoy(const inputEvent_t *event) override;

    void BuildButtons();
    int ButtonHeldTime(int action) const;
    void BuildTurning();
    void BuildJoy();
    void SetJoyTurnThreshold(int lookX, int lookY);

    uint16_t buttons = 0;
    int32_t heldTime[NUM_BUTTONS] = {};
    float turnYaw = 0.0f;
    float turnPitch = 0.0f;
    float joyForward = 0.0f;
    float joyStrafe = 0.0f;
    // mouseX and mouseY are the interface's: the game object writes them.
    int32_t joyLookX = 0;
    int32_t joyLookY = 0;
    int32_t joyMoveForward = 0;
    int32_t joyMoveStrafe = 0;
    float joyTurnRateX = 0.0f;
    float joyTurnRateY = 0.0f;

    static zanCvar cvarMSensitivityX;
    static zanCvar cvarMSensitivityY;
    static zanCvar cvarInvertLook;
    static zanCvar cvarJoyInvertLook;
    static zanCvar cvarMSmooth;
    static zanCvar cvarJoyStickLookSensitivityX;
    static zanCvar cvarJoyStickLookSensitivityY;
    static zanCvar cvarJoyStickMoveSensitivity;
    static zanCvar cvarJoyStickThreshold;
};

class zanPlayerLocal : public zanPlayer, public zanPlayerStatus, public zanScriptPlayer {
  public:
    zanPlayerLocal();

    zanPlayerCmd &Command() override { return cmd; }
    zanGameObject *Body() override;
    void ForgetBody() override { actor = nullptr; }
    int BodySectorIndex() override;
    void SetBodyPlacement(const zanVec3 &origin, int sector, float yaw, float pitch, float roll) override;

    void Reset() override;
    void ClearWeaponRefs() override;
    void SetLocked(bool locked) override { bLocked = locked; }
    bool TeleportToCheckpoint() override;
    void SizeWeapons(int count) override;
    void PrintInfo(FILE *file) override;
    zanQuat WeaponRotation() override;

    void GetSaveState(playerSaveState_t &state) override;
    void RestoreFromSaveFile(const playerSaveState_t &state) override;
    int NumWeapons() override { return NumWeaponSlots(); }
    int NumWeaponSlots() const override { return static_cast<int>(weaponOwned.Length()); }
    bool OwnsWeapon(int weapon) override;
    void SetWeaponOwned(int weapon, bool owned) override;
    ammoInfo_t *Ammo(int weapon, bool alt) override;

    void Reborn() override;
    void Ready() override;
    void Tick() override;
    bool TakeLife() override;
    void RebornFromNewLife() override;
    int CheckpointMap() override { return currentCheckpointMap; }
    void TeleportBody(const zanVec3 &origin, float yaw, int sector) override;

    bool GiveWeapon(int weapon, int ammo) override;
    bool GiveAmmo(ammoInfo_t *ammo, int amount) override;
    void ChangeWeapon(int weapon) override;
    void CancelSpiritualTime(float gameSpeed) override;
    void RaiseWeapon() override;

    zanPlayerStatus *Status() override { return this; }
    zanPuppet *Actor() const override { return actor; }
    int16_t ArmorPoints() const override { return armor; }
    int32_t Coins() const override { return coins; }
    int32_t Lives() const override { return lives; }
    int PendingWeapon() const override { return pendingWeapon; }
    const ammoInfo_t *ShownAmmo() const override;
    bool Locked() const override { return bLocked; }
    bool BodyUnderwater() const override;

    // The weapons and the give rules (player.cpp).
    void SetupWeapons();
    void CycleNextWeapon(bool checkAmmo);
    void CyclePrevWeapon(bool checkAmmo);
    void SwitchToWaterWeapon();
    void SwitchToLandWeapon();
    bool HasWeapon(int index) const override;
    bool HasAmmo(int index) const override;
    bool HasAltAmmo() const override;
    bool HasAltAmmo(int index) const override;
    int GetAmmo(int index) const override;
    int GetAltAmmo(int index) const override;
    void ConsumeAmmo(int count) override;
    bool GiveHealth(int amount, bool mortalWound);
    bool GiveArmor(int amount);
    bool GiveLifeForce(int count);
    uint16_t Buttons() const override { return cmd.buttons; }
    int CurrentWeapon() const override { return currentWeapon; }
    int16_t &Armor() override { return armor; }
    void Lock() override { bLocked = true; }
    void Unlock() override { bLocked = false; }
    bool IsOwnerOf(const zanPlayerWeapon &weapon) const override;
    // The weapon's record (alternate when alt) in the ammunition tables; null outside them.
    ammoInfo_t *AmmoRecord(int index, bool alt) const;
    // The cap the give rules fill a record to: maxBackpack while the backpack is held.
    int AmmoCap(const ammoInfo_t &record) const;
    bool WeaponExists(int index) const;
    bool AllowsUnderwater(int index) const;
    // A selection from a save or a definition kept to an existing, owned weapon.
    void ClampCurrentWeapon();
    void CycleWeapon(int step, bool checkAmmo);

    // The per-tic logic and its events (playerTick.cpp). Tick and TeleportToCheckpoint above.
    void SetSpiritualTime(float time, float blendOut);
    void SetCheckPoint(int tid, int mapID) override;
    // Both arguments >= 0: the victory sequence ends with that warp (CheckVictoryWarp).
    void Victory(int warpTID = -1, int mapID = -1) override;
    bool CheckVictoryWarp() override;
    // The save prompt's yes: the save menu over no other.
    static void MenuConfirm_SaveGame();
    void TickSpiritTime();
    void TickArea(mapArea_t &area);
    void CountSecret(mapArea_t &area);
    // The pending switch's countdown; true on the tic the new weapon raises.
    bool TickWeaponSwitch();
    // The current weapon, null when the index names no built one.
    zanPlayerWeapon *Weapon(int index) const;

    zanPlayerCmdLocal cmd;
    zanPuppet *actor = nullptr;
    zanArray<zanPlayerWeapon *> weapons;
    int16_t health = 0;
    int16_t extraHealth = 100;
    int16_t armor = 0;
    int16_t secretCount = 0;
    int32_t lives = 0;
    int32_t coins = 0;
    bool bBackpack = false;
    int32_t currentCheckpoint = 0;
    int32_t currentCheckpointMap = -1;
    bool bEnteredSaveGameSector = false;
    float spiritualTime = 0.0f;
    float spiritualTimeBlendOut = 0.0f;
    bool bInSpiritMode = false;
    bool bVictory = false;
    int32_t victoryWarpTID = -1;
    int32_t victoryMapID = -1;
    int32_t currentWeapon = 0;
    int32_t pendingWeapon = -1;
    int32_t prevWeaponOnLand = -1;
    int32_t weaponSwitchTime = 0;
    zanArray<bool> weaponOwned;
    bool bLocked = false;
};

namespace zanGamePlayer {
// The one player.
zanPlayerLocal &Local();
} // namespace zanGamePlayer
