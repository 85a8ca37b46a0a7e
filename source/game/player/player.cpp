// The one player: its body while a level runs, the resets of a new game and a new life, and the
// fields save games keep.
#include "game/player/playerLocal.h"

#include "framework/stub.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/collision/puppet.h"
#include "game/world/world.h"
#include "math/angle.h"

namespace {

zanPlayerLocal localPlayer;

// New games and lost lives start with these.
constexpr int16_t START_HEALTH = 100;
constexpr int32_t START_LIVES = 2;

} // namespace

zanPlayerLocal &zanGamePlayer::Local() {
    return localPlayer;
}

zanPlayerLocal::zanPlayerLocal() = default;

zanGameObject *zanPlayerLocal::Body() {
    return actor;
}

int zanPlayerLocal::BodySectorIndex() {
    return actor != nullptr ? actor->SectorIndex() : -1;
}

void zanPlayerLocal::SetBodyPlacement(const zanVec3 &origin, int sector, float yaw, float pitch, float roll) {
    if (actor == nullptr) {
        return;
    }
    actor->vOrigin = origin;
    actor->SetSector(static_cast<unsigned>(sector));
    actor->yaw = yaw;
    actor->pitch = pitch;
    actor->roll = roll;
    // Flying, the body stays where it was put instead of falling from there.
    actor->playerFlags |= PF_FLY;
    actor->vVelocity = zanVec3::vecZero;
}

void zanPlayerLocal::Reset() {
    actor = nullptr;
    cmd.Reset();
    Reborn();
}

void zanPlayerLocal::Reborn() {
    if (zanGame::cLocal != nullptr) {
        zanStr startMap;
        zanGame::cLocal->Defs().gameVars.GetString("g_startmap", startMap);
        currentCheckpointMap = zanGame::cLocal->Defs().defMapInfo.FindIndex(startMap.c_str());
    }
    currentWeapon = 0;
    pendingWeapon = -1;
    prevWeaponOnLand = -1;
    weaponSwitchTime = 0;
    lives = START_LIVES;
    coins = 0;
    armor = 0;
    health = START_HEALTH;
    extraHealth = START_HEALTH;
    bBackpack = false;
    bLocked = false;
    CancelSpiritualTime(1.0f);
    bVictory = false;
    victoryWarpTID = -1;
    victoryMapID = -1;
    secretCount = 0;
    bEnteredSaveGameSector = false;
    currentCheckpoint = 0;
    ZAN_STUB("zanPlayer::Reborn", "the owned weapons and their ammunition");
    if (actor != nullptr) {
        actor->Reset();
        actor->health = health;
    }
}

void zanPlayerLocal::RebornFromNewLife() {
    ZAN_STUB("zanPlayer::RebornFromNewLife", "the backpack's ammunition cut back");
    bBackpack = false;
    armor = 0;
    health = START_HEALTH;
    CancelSpiritualTime(1.0f);
    bVictory = false;
    victoryWarpTID = -1;
    victoryMapID = -1;
    pendingWeapon = -1;
    prevWeaponOnLand = -1;
    weaponSwitchTime = 0;
    bEnteredSaveGameSector = false;
    if (actor != nullptr) {
        actor->Reset();
        actor->health = health;
    }
}

bool zanPlayerLocal::TakeLife() {
    return lives-- > 0;
}

void zanPlayerLocal::CancelSpiritualTime(float gameSpeed) {
    // The cheat keeps spirit mode on for good.
    if (zanGame::cLocal != nullptr && (zanGame::cLocal->GameFlags() & GF_SPIRITMODE)) {
        return;
    }
    if (bInSpiritMode && zanGame::cLocal != nullptr) {
        zanGame::cLocal->SetGameSpeed(gameSpeed, 1.0f);
    }
    bInSpiritMode = false;
    spiritualTime = 0.0f;
    spiritualTimeBlendOut = 0.0f;
}

void zanPlayerLocal::TeleportBody(const zanVec3 &origin, float yaw, int sector) {
    if (actor == nullptr || zanGame::cWorld == nullptr || sector < 0 ||
        static_cast<uint32_t>(sector) >= zanGame::cWorld->numSectors) {
        return;
    }
    actor->TeleportToLocation(origin, yaw, &zanGame::cWorld->sectors[sector]);
}

void zanPlayerLocal::SizeWeapons(int count) {
    // The owned flags of weapons that stay are kept.
    zanArray<bool> owned;
    for (int i = 0; i < count; i++) {
        owned.Push(OwnsWeapon(i));
    }
    weaponOwned = owned;
    weapons.Empty();
    for (int i = 0; i < count; i++) {
        weapons.Push(nullptr);
    }
}

bool zanPlayerLocal::OwnsWeapon(int weapon) {
    return weapon >= 0 && weapon < static_cast<int>(weaponOwned.Length()) && weaponOwned[weapon];
}

void zanPlayerLocal::SetWeaponOwned(int weapon, bool owned) {
    if (weapon >= 0 && weapon < static_cast<int>(weaponOwned.Length())) {
        weaponOwned[weapon] = owned;
    }
}

void zanPlayerLocal::GetSaveState(playerSaveState_t &state) {
    state.health = actor != nullptr ? actor->health : health;
    state.extraHealth = extraHealth;
    state.armor = armor;
    state.secretCount = secretCount;
    state.lives = lives;
    state.coins = coins;
    state.currentCheckpoint = currentCheckpoint;
    state.currentCheckpointMap = currentCheckpointMap;
    state.currentWeapon = currentWeapon;
    state.bBackpack = bBackpack;
}

void zanPlayerLocal::RestoreFromSaveFile(const playerSaveState_t &state) {
    health = state.health;
    extraHealth = state.extraHealth;
    armor = state.armor;
    secretCount = state.secretCount;
    lives = state.lives;
    coins = state.coins;
    currentCheckpoint = state.currentCheckpoint;
    currentCheckpointMap = state.currentCheckpointMap;
    currentWeapon = state.currentWeapon;
    bBackpack = state.bBackpack;
    CancelSpiritualTime(1.0f);
    // A game saved in a save area does not ask to save again when it is loaded there.
    bEnteredSaveGameSector = true;
}

// The weapons, their ammunition and the per-tic logic arrive with the first-person weapon.

void zanPlayerLocal::Ready() {
    ZAN_STUB("zanPlayer::Ready", "the weapons built for the level");
}

void zanPlayerLocal::Tick() {
    ZAN_STUB("zanPlayer::Tick", "the player's per-tic logic");
}

void zanPlayerLocal::ClearWeaponRefs() {
    for (unsigned i = 0; i < weapons.Length(); i++) {
        weapons[i] = nullptr;
    }
}

bool zanPlayerLocal::TeleportToCheckpoint() {
    ZAN_STUB("zanPlayer::TeleportToCheckpoint", "the checkpoint actors");
    return false;
}

void zanPlayerLocal::PrintInfo(FILE *) {
    ZAN_STUB("zanPlayer::PrintInfo", "the player's state dump");
}

ammoInfo_t *zanPlayerLocal::Ammo(int, bool) {
    return nullptr;
}

bool zanPlayerLocal::GiveWeapon(int, int) {
    ZAN_STUB("zanPlayer::GiveWeapon", "the weapons");
    return false;
}

bool zanPlayerLocal::GiveAmmo(ammoInfo_t *, int) {
    ZAN_STUB("zanPlayer::GiveAmmo", "the weapons' ammunition");
    return false;
}

void zanPlayerLocal::ChangeWeapon(int) {
    ZAN_STUB("zanPlayer::ChangeWeapon", "the weapons");
}
