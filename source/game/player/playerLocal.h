// The player: the one player's persistent state (health and its cap, armour, lives, life forces,
// the weapons and their ammunition, the checkpoint, spirit time, the lock), and its body while a
// level runs; and the builder of its command. Exactly one of each exists, behind zanGame::cPlayer
// and zanGame::cPlayerCmdBuilder; the player's tic hands the command on to its body and weapon:
//
//     zanPlayerLocal &player = zanGamePlayer::Local();
//     player.StartTick(zanGamePlayer::CmdBuilder().BuildCommands());
//
// Main thread only.
#pragma once

#include "core/cvar.h"
#include "framework/array.h"
#include "game/base/playerCmd.h"
#include "game/base/playerInterface.h"
#include "game/player/scriptPlayer.h"

#include <cstdint>

class zanPuppet;
class zanPlayerWeapon;
struct mapArea_t;

// The one builder of the player's command: it keeps what outlives a tic (the held counters, the
// look stick's turn rates and the mouse-smoothing history, which survives level changes so that
// a turn in progress eases out across them) and what the tic's input events leave (the last mouse
// motion and the stick axes), and makes one command value a tic from them and the input actions.
class zanPlayerCmdBuilderLocal final : public zanPlayerCmdBuilder {
  public:
    void MouseMotion(int dx, int dy) override;
    void SetJoy(const inputEvent_t *event) override;
    const zanPlayerCmd &BuildCommands() override;
    const zanPlayerCmd &BuildIdleCommands() override;
    const zanPlayerCmd &Command() const override { return command; }

    // The steps of BuildCommands, in its order.
    void BuildButtons();
    void BuildTurning();
    void BuildJoy();
    // Spends the tic's mouse motion and axes; the counters and the stick's turn rates stay.
    void Reset();
    void SetJoyTurnThreshold(int lookX, int lookY);

    // The relative motion of the tic's last mouse-motion event.
    int32_t mouseX = 0;
    int32_t mouseY = 0;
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

  private:
    static constexpr unsigned MOUSE_HISTORY = 4;
    struct turnSample_t {
        float yaw;
        float pitch;
    };

    // A fresh tic: nothing pressed, turned or pushed; the held counters as they were.
    void ClearTic();

    zanPlayerCmd command;
    turnSample_t history[MOUSE_HISTORY] = {};
    unsigned historyCount = 0;
};

class zanPlayerLocal : public zanPlayer, public zanPlayerStatus, public zanScriptPlayer {
  public:
    zanPlayerLocal();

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
    void StartTick(const zanPlayerCmd &cmd) override;
    void Tick(const zanPlayerCmd &cmd) override;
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
    uint16_t Buttons() const override { return ticButtons; }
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

    zanPuppet *actor = nullptr;
    // The buttons of the command StartTick was handed, which scripts ask for.
    uint16_t ticButtons = 0;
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
// The one builder of its command.
zanPlayerCmdBuilderLocal &CmdBuilder();
} // namespace zanGamePlayer
