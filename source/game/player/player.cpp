// The one player: its body while a level runs, the resets of a new game and a new life, the
// weapons built for each level and their selection, the give rules of health, armour, lives, life
// forces and ammunition, the fields save games keep and the state dump.
#include "game/player/playerLocal.h"

#include "framework/dict.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/hudInterface.h"
#include "game/base/playerHost.h"
#include "game/player/pWeapon.h"
#include "game/player/playerSettings.h"
#include "game/player/puppet.h"
#include "game/world/actorFactoryInterface.h"
#include "game/world/world.h"
#include "math/angle.h"
#include "social/socialAchievements.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// The single instance lives as long as the program. Local and Scripted hand out references to it,
// and new games and lives reset its fields instead of building another.
zanPlayerLocal localPlayer;

// New games and lost lives start with these.
constexpr int16_t START_HEALTH = 100;
constexpr int32_t START_LIVES = 2;
constexpr int32_t MAX_LIVES = 9;
constexpr int32_t COINS_PER_LIFE = 100;
// This and the next limit serve when there is no body, or when its definition does not set its
// own.
constexpr int DEFAULT_MAX_HEALTH = 250;
constexpr int DEFAULT_MAX_EXTRA_HEALTH = 120;
constexpr int32_t WEAPON_SWITCH_TICS = 10;
constexpr int EXTRA_LIFE_PRINT_TICS = 180;
// The weapon whose first pickup with little ammunition unlocks the legendary-weapon achievement.
constexpr int LEGENDARY_WEAPON_TYPE = 114;
constexpr int LEGENDARY_WEAPON_MAX_AMMO = 3;
// The entry of the cheat-unlock table that infinite lives occupy.
constexpr int CHEAT_INFINITE_LIVES = 4;

// Null stands for no game, a negative index or a number without a definition, so callers test the
// result before reading keys.
const zanDict *WeaponDef(int index) {
    if (zanGame::cLocal == nullptr || index < 0) {
        return nullptr;
    }
    return zanGame::cLocal->Defs().defWeaponInfo.GetEntry(index);
}

// The actor factory returns a general object, so its class is checked before the cast.
zanPlayerWeapon *AsWeapon(zanWorldObject *object) {
    if (object == nullptr || !object->InstanceOf(&zanPlayerWeapon::info)) {
        return nullptr;
    }
    return static_cast<zanPlayerWeapon *>(object);
}

} // namespace

zanPlayerLocal &zanGamePlayer::Local() {
    return localPlayer;
}

zanScriptPlayer &zanGamePlayer::Scripted() {
    return Local();
}

bool zanPlayerLocal::IsOwnerOf(const zanPlayerWeapon &weapon) const {
    return weapon.owner == this;
}

zanPlayerLocal::zanPlayerLocal() = default;

zanGameObject *zanPlayerLocal::Body() {
    return actor;
}

// Without a body the index is -1, which TeleportBody and other index tests can reject.
int zanPlayerLocal::BodySectorIndex() {
    return actor != nullptr ? actor->SectorIndex() : -1;
}

// Writes the placement straight into the body, where TeleportBody goes through the body's own
// teleport. Does nothing while no level has given the player a body.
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
    actor->PlayerFlags() |= PF_FLY;
    // Speed left over from before would carry the body away from the new place.
    actor->vVelocity = zanVec3::vecZero;
}

// The body pointer is dropped before Reborn runs, so Reborn resets the player's fields without
// touching the old body.
void zanPlayerLocal::Reset() {
    actor = nullptr;
    ticButtons = 0;
    Reborn();
}

// The full reset of a new game: lives, coins, checkpoint, owned weapons and ammunition all return
// to their starting values. RebornFromNewLife is the smaller reset, which keeps what the player
// has earned. The weapon tables must already be sized, because the loop covers only the weapons
// they hold.
void zanPlayerLocal::Reborn() {
    if (zanGame::cLocal != nullptr) {
        zanStr startMap;
        zanGame::cLocal->Defs().gameVars.GetString("g_startmap", startMap);
        // The checkpoint is a pair of map index and number. The start map together with checkpoint
        // 0, set below, makes a new game begin there.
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
    for (int i = 0; i < NumWeapons(); i++) {
        const zanDict *def = WeaponDef(i);
        if (def == nullptr) {
            continue;
        }
        bool owned = false;
        def->GetBool("owned", owned, false);
        weaponOwned[static_cast<unsigned>(i)] = owned;
        // Weapons may share a record, which is then set more than once, with the same result each
        // time.
        for (bool alt : {false, true}) {
            if (ammoInfo_t *record = AmmoRecord(i, alt)) {
                record->amount = record->initialAmount;
            }
        }
        // The value of the key, not the position of the definition in the loop, becomes the
        // current weapon. If several definitions carry the key, the last one wins.
        if (def->HasKey("defaultWeapon")) {
            def->GetInt("defaultWeapon", currentWeapon, 0);
        }
    }
    // Has to follow the loop: only then are all the owned flags new, and the default weapon may
    // turn out not to be owned.
    ClampCurrentWeapon();
    if (actor != nullptr) {
        actor->Reset();
        // Written after the body's Reset, so the player's starting health is what counts, whatever
        // Reset left there.
        actor->health = health;
    }
}

// Lives, coins, extraHealth, owned weapons and the checkpoint stay as they are, unlike in Reborn.
// The current weapon also stays, since nothing here takes a weapon away.
void zanPlayerLocal::RebornFromNewLife() {
    bBackpack = false;
    // The backpack's surplus goes with it; alternate ammunition keeps what it had.
    for (int i = 0; i < NumWeapons(); i++) {
        if (ammoInfo_t *record = AmmoRecord(i, false)) {
            // With a max of 50, a record filled to 80 under the backpack drops to 50, and one at
            // 30 stays at 30.
            record->amount = std::min(record->amount, record->max);
        }
    }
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

bool zanPlayerLocal::BodyUnderwater() const {
    return actor != nullptr && actor->MoveMode() == PMM_UNDERWATER;
}

// Compares before it counts down. Starting from 2 lives, the calls return true, true and then
// false, and the refused call leaves the count at -1.
bool zanPlayerLocal::TakeLife() {
    return lives-- > 0;
}

// The resets call this too, so under the cheat they leave the spirit mode fields and the game
// speed alone.
void zanPlayerLocal::CancelSpiritualTime(float gameSpeed) {
    // The cheat keeps spirit mode on for good.
    if (zanGame::cLocal != nullptr && (zanGame::cLocal->GameFlags() & GF_SPIRITMODE)) {
        return;
    }
    // The speed is restored only if spirit mode had been on. Otherwise a plain reset would
    // override a game speed set by something else.
    if (bInSpiritMode && zanGame::cLocal != nullptr) {
        zanGame::cLocal->SetGameSpeed(gameSpeed, 1.0f);
    }
    bInSpiritMode = false;
    spiritualTime = 0.0f;
    spiritualTimeBlendOut = 0.0f;
}

void zanPlayerLocal::TeleportBody(const zanVec3 &origin, float yaw, int sector) {
    // The negative test comes before the unsigned comparison, and both come before the number is
    // used to index the world's sectors.
    if (actor == nullptr || zanGame::cWorld == nullptr || sector < 0 ||
        static_cast<uint32_t>(sector) >= zanGame::cWorld->numSectors) {
        return;
    }
    actor->TeleportToLocation(origin, yaw, &zanGame::cWorld->sectors[sector]);
}

// Sets the number of weapons for all the per-weapon tables at once, so that one index fits the
// owned flags, the weapon actors and the ammunition records alike.
void zanPlayerLocal::SizeWeapons(int count) {
    // The owned flags of weapons that stay are kept.
    zanArray<bool> owned;
    for (int i = 0; i < count; i++) {
        // OwnsWeapon checks against the old length, so growing from 3 to 5 reads false for slots 3
        // and 4, and shrinking drops the tail. The copy must be complete before weaponOwned is
        // replaced.
        owned.Push(OwnsWeapon(i));
    }
    weaponOwned = owned;
    // The old pointers are dropped without a RemoveRef, so weapons still held have to be released
    // through ClearWeaponRefs beforehand.
    weapons.Empty();
    for (int i = 0; i < count; i++) {
        weapons.Push(nullptr);
    }
    zanPlayerWeapon::InitWeapons(count);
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
    // While a level runs the body holds the live health, and the player's field is only the
    // fallback between levels.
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

// Fills only the player's fields. A body that already exists does not receive the restored health
// here.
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
    // The check reads the owned flags, which are not part of this state. They have to be restored
    // earlier, or a saved selection that still looks unowned is replaced by the first owned
    // weapon.
    ClampCurrentWeapon();
    CancelSpiritualTime(1.0f);
    // A game saved in a save area does not ask to save again when it is loaded there.
    bEnteredSaveGameSector = true;
}

// The weapons: one actor per definition for the level, the selection and the switches.

bool zanPlayerLocal::WeaponExists(int index) const {
    // The numbering may have gaps, so an index inside the table can still lack a definition.
    return index >= 0 && index < static_cast<int>(weaponOwned.Length()) && WeaponDef(index) != nullptr;
}

bool zanPlayerLocal::AllowsUnderwater(int index) const {
    const zanDict *def = WeaponDef(index);
    return def != nullptr && def->GetBool("allowUnderwater");
}

// Keeps the selection if it is owned, else takes the lowest owned weapon, else the lowest defined
// one, else 0. With weapons 1 and 3 owned and 4 selected, the result is 1.
void zanPlayerLocal::ClampCurrentWeapon() {
    if (WeaponExists(currentWeapon) && weaponOwned[static_cast<unsigned>(currentWeapon)]) {
        return;
    }
    for (int i = 0; i < NumWeapons(); i++) {
        if (WeaponExists(i) && weaponOwned[static_cast<unsigned>(i)]) {
            currentWeapon = i;
            return;
        }
    }
    // Nothing is owned: the first weapon there is, so that the index stays usable.
    for (int i = 0; i < NumWeapons(); i++) {
        if (WeaponExists(i)) {
            currentWeapon = i;
            return;
        }
    }
    currentWeapon = 0;
}

// Builds the weapon actors anew for the level. A slot whose definition is missing or whose actor
// could not be built as a weapon stays null, so users of the table test for that.
void zanPlayerLocal::SetupWeapons() {
    const int sector = actor != nullptr ? actor->SectorIndex() : -1;
    for (int i = 0; i < NumWeapons(); i++) {
        const unsigned slot = static_cast<unsigned>(i);
        // Releases the reference from an earlier call before the slot is reused, and leaves null
        // behind in case the rest of the loop skips this weapon.
        if (weapons[slot] != nullptr) {
            weapons[slot]->RemoveRef();
            weapons[slot] = nullptr;
        }
        zanDict *def = zanGame::cLocal->Defs().defWeaponInfo.GetEntry(i);
        if (def == nullptr) {
            continue;
        }
        int type = -1;
        def->GetInt("actorType", type, -1);
        zanPlayerWeapon *weapon = AsWeapon(
            zanGame::cActorFactory->Construct("zanPlayerWeapon", def, type, 0.0f, 0.0f, 0.0f, 0.0f, sector));
        if (weapon == nullptr) {
            continue;
        }
        // Each weapon starts hidden, and Ready then shows the selected one alone.
        weapon->flags |= AF_HIDDEN;
        weapon->owner = this;
        // The weapon keeps pointers to the shared records, so the tables from InitWeapons must
        // exist before the weapons are built.
        weapon->ammoRecord = AmmoRecord(i, false);
        weapon->altAmmoRecord = AmmoRecord(i, true);
        // The slot counts as an owner. This reference is given back above on the next build, or in
        // ClearWeaponRefs.
        weapon->AddRef();
        weapons[slot] = weapon;
    }
}

// Prepares the player for a level that is starting. The weapons come first, as the last step needs
// a filled slot to show, and a switch left pending from the previous level is dropped.
void zanPlayerLocal::Ready() {
    SetupWeapons();
    pendingWeapon = -1;
    weaponSwitchTime = 0;
    // A level that starts inside a save area does not ask to save there.
    const sector_t *sector = actor != nullptr ? actor->sector : nullptr;
    bEnteredSaveGameSector =
        sector != nullptr && sector->area != nullptr && (sector->area->flags & AAF_SAVEGAME);
    bVictory = false;
    victoryWarpTID = -1;
    victoryMapID = -1;
    // Must run before the weapon is shown, so that the visible one is the one the index finally
    // names.
    ClampCurrentWeapon();
    if (currentWeapon >= 0 && currentWeapon < static_cast<int>(weapons.Length())) {
        if (zanPlayerWeapon *weapon = weapons[static_cast<unsigned>(currentWeapon)]) {
            weapon->flags &= ~AF_HIDDEN;
        }
    }
}

// Gives back the references taken in SetupWeapons. Clearing each slot makes a second call
// harmless.
void zanPlayerLocal::ClearWeaponRefs() {
    for (unsigned i = 0; i < weapons.Length(); i++) {
        if (weapons[i] != nullptr) {
            weapons[i]->RemoveRef();
            weapons[i] = nullptr;
        }
    }
}

// Only requests the change: the index goes into pendingWeapon with a fresh switch time, and
// currentWeapon is left as it is. Ownership is not tested here, whereas CycleWeapon and
// SwitchToWaterWeapon test it before they call.
void zanPlayerLocal::ChangeWeapon(int weapon) {
    // Indices come from the console and from save games.
    if (weapon < 0 || weapon >= static_cast<int>(weapons.Length()) ||
        weapons[static_cast<unsigned>(weapon)] == nullptr) {
        return;
    }
    if (actor != nullptr && actor->InWater() && !AllowsUnderwater(weapon)) {
        return;
    }
    pendingWeapon = weapon;
    weaponSwitchTime = WEAPON_SWITCH_TICS;
}

void zanPlayerLocal::RaiseWeapon() {
    if (zanPlayerWeapon *weapon = zanPlayerWeapon::CurrentOf(this)) {
        weapon->Raise();
    }
}

// Requests the next usable weapon in the direction of step, which is 1 or -1, wrapping at both
// ends. At most count slots are tried, so the loop ends even if no weapon qualifies.
void zanPlayerLocal::CycleWeapon(int step, bool checkAmmo) {
    const int count = NumWeapons();
    const bool inWater = actor != nullptr && actor->InWater();
    // Starting from the pending weapon lets quick presses add up. With weapon 0 in hand and 2
    // pending, a step of 1 tries 3 next and not 1.
    int index = pendingWeapon >= 0 ? pendingWeapon : currentWeapon;
    for (int tried = 0; tried < count; tried++) {
        index += step;
        if (index >= count) {
            index = 0;
        } else if (index < 0) {
            index = count - 1;
        }
        // Coming round to the weapon in hand means nothing else qualified. A request that was
        // already pending stays as it was.
        if (index == currentWeapon) {
            return;
        }
        if ((checkAmmo && !HasAmmo(index)) || (inWater && !AllowsUnderwater(index)) || !HasWeapon(index) ||
            !WeaponExists(index)) {
            continue;
        }
        if (zanGame::cHud != nullptr) {
            zanGame::cHud->CycleWeaponWheel(step > 0);
        }
        ChangeWeapon(index);
        return;
    }
}

void zanPlayerLocal::CycleNextWeapon(bool checkAmmo) {
    CycleWeapon(1, checkAmmo);
}

void zanPlayerLocal::CyclePrevWeapon(bool checkAmmo) {
    CycleWeapon(-1, checkAmmo);
}

// Tries the weapons from the highest number down and requests the first other one that is owned
// and works underwater. If there is none, the selection and prevWeaponOnLand do not change.
void zanPlayerLocal::SwitchToWaterWeapon() {
    // Only water takes the weapon away: a body floating in an anti-gravity volume, which the
    // water transitions may still see as a dive on the tic it enters, keeps the one in hand.
    if (actor == nullptr || !actor->InWater()) {
        return;
    }
    for (int i = NumWeapons() - 1; i >= 0; i--) {
        if (i != currentWeapon && HasWeapon(i) && AllowsUnderwater(i)) {
            // Remembered so that SwitchToLandWeapon can bring it back. It has to be saved here,
            // while currentWeapon still names the weapon used on land.
            prevWeaponOnLand = currentWeapon;
            ChangeWeapon(i);
            return;
        }
    }
}

// Goes back to the weapon put away by SwitchToWaterWeapon. The memory is used up by the call, so a
// second call does nothing until another dive stores a weapon.
void zanPlayerLocal::SwitchToLandWeapon() {
    if (prevWeaponOnLand < 0) {
        return;
    }
    // Still in water, a weapon that cannot be used there is forgotten, not kept for later.
    if (actor != nullptr && actor->InWater() && !AllowsUnderwater(prevWeaponOnLand)) {
        prevWeaponOnLand = -1;
        return;
    }
    pendingWeapon = prevWeaponOnLand;
    weaponSwitchTime = WEAPON_SWITCH_TICS;
    prevWeaponOnLand = -1;
}

// Ammunition: the records are the game's, shared by the weapons that name them.

ammoInfo_t *zanPlayerLocal::AmmoRecord(int index, bool alt) const {
    const zanArray<ammoInfo_t *> &table = alt ? zanPlayerWeapon::altAmmo : zanPlayerWeapon::ammo;
    if (index < 0 || index >= static_cast<int>(table.Length()) || index >= NumWeaponSlots()) {
        return nullptr;
    }
    return table[static_cast<unsigned>(index)];
}

ammoInfo_t *zanPlayerLocal::Ammo(int weapon, bool alt) {
    return AmmoRecord(weapon, alt);
}

// The limit follows the backpack at the moment of asking, which is why RebornFromNewLife has to
// trim the records when it takes the backpack away.
int zanPlayerLocal::AmmoCap(const ammoInfo_t &record) const {
    return bBackpack ? record.maxBackpack : record.max;
}

bool zanPlayerLocal::HasWeapon(int index) const {
    return index >= 0 && index < NumWeaponSlots() && weaponOwned[static_cast<unsigned>(index)];
}

// True if either kind can be fired, so a weapon with an empty primary record is still offered
// while its alternate holds something.
bool zanPlayerLocal::HasAmmo(int index) const {
    if (index < 0 || index >= NumWeaponSlots()) {
        return false;
    }
    if (HasAltAmmo(index)) {
        return true;
    }
    const ammoInfo_t *primary = AmmoRecord(index, false);
    // A weapon without ammunition can always fire.
    return primary == nullptr || primary->amount > 0;
}

bool zanPlayerLocal::HasAltAmmo() const {
    return HasAltAmmo(currentWeapon);
}

bool zanPlayerLocal::HasAltAmmo(int index) const {
    const ammoInfo_t *alt = AmmoRecord(index, true);
    return alt != nullptr && alt->amount > 0;
}

// Zero covers both an empty record and a weapon without one. HasAmmo tells them apart, returning
// true for the latter.
int zanPlayerLocal::GetAmmo(int index) const {
    const ammoInfo_t *record = AmmoRecord(index, false);
    return record != nullptr ? record->amount : 0;
}

int zanPlayerLocal::GetAltAmmo(int index) const {
    const ammoInfo_t *record = AmmoRecord(index, true);
    return record != nullptr ? record->amount : 0;
}

namespace {

// Amounts come from scripts as any int: a sum or difference is worked out wide and brought back
// into [low, high] instead of wrapping.
int ClampedSum(int amount, int64_t change, int64_t low, int64_t high) {
    // Adding 50 to 90 with a high of 100 gives 100. The bounds have to lie within the range of
    // int, or the cast back would change the value.
    return static_cast<int>(std::clamp(static_cast<int64_t>(amount) + change, low, high));
}

} // namespace

// Takes from one record only, so a shot larger than the alternate amount empties it without
// drawing the rest from the primary. Under the infinite ammunition cheat nothing is taken and no
// switch follows.
void zanPlayerLocal::ConsumeAmmo(int count) {
    ammoInfo_t *primary = AmmoRecord(currentWeapon, false);
    ammoInfo_t *alt = AmmoRecord(currentWeapon, true);
    // The active record, as the weapon counts it: the alternate while it holds ammunition.
    ammoInfo_t *active = alt != nullptr && alt->amount > 0 ? alt : primary;
    if (active == nullptr ||
        (zanGame::cLocal != nullptr && (zanGame::cLocal->GameFlags() & GF_INFINITEAMMO))) {
        return;
    }
    // An empty record is left alone, so a negative count cannot refill it. The count is widened
    // before the sign is turned, because the lowest int has no positive counterpart.
    if (active->amount > 0) {
        // A negative count adds, up to the largest amount an int holds.
        active->amount = ClampedSum(active->amount, -static_cast<int64_t>(count), 0, INT_MAX);
    }
    // Moves on once both kinds are spent. A weapon without a primary record never triggers this,
    // as it can go on firing.
    if (primary != nullptr && primary->amount <= 0 && (alt == nullptr || alt->amount <= 0)) {
        CycleNextWeapon(true);
    }
}

// The give rules of pickups, cheats and scripts.

bool zanPlayerLocal::GiveWeapon(int weapon, int ammo) {
    // A number without a definition stays unowned, so it is never selected.
    if (!WeaponExists(weapon)) {
        return false;
    }
    const unsigned slot = static_cast<unsigned>(weapon);
    ammoInfo_t *primary = AmmoRecord(weapon, false);
    // Ammunition already at its limit refuses the pickup only for a weapon the player owns. A new
    // weapon is taken regardless, and a gift without ammunition skips this test altogether.
    if (ammo > 0 && primary != nullptr) {
        const int cap = AmmoCap(*primary);
        if (primary->amount < cap) {
            primary->amount = ClampedSum(primary->amount, ammo, INT_MIN, cap);
        } else if (weaponOwned[slot]) {
            return false;
        }
    }
    // Runs on the first pickup only. WeaponExists has already passed, so the definition read here
    // is not null.
    if (!weaponOwned[slot]) {
        int type = -1;
        WeaponDef(weapon)->GetInt("actorType", type, -1);
        // The amount compared is what came with the weapon, not the player's total.
        if (ammo <= LEGENDARY_WEAPON_MAX_AMMO && type == LEGENDARY_WEAPON_TYPE &&
            zanSocial::cAchievements != nullptr) {
            zanSocial::cAchievements->Unlock(ACH_LEGENDARY_WEAPON);
        }
        const bool inWater = actor != nullptr && actor->InWater();
        // In water a weapon that does not work there is still given, just not selected.
        if (zanPlayerSettings::AutoSwitchNewWeapon() && (!inWater || AllowsUnderwater(weapon))) {
            pendingWeapon = weapon;
            weaponSwitchTime = WEAPON_SWITCH_TICS;
        }
    }
    // Set last, because the tests above need to know whether the weapon was owned before.
    weaponOwned[slot] = true;
    return true;
}

// A partial fill counts as taken: 35 plus 12 under a limit of 40 becomes 40 and the other 7 are
// lost. At 40 the answer is false and the pickup stays.
bool zanPlayerLocal::GiveAmmo(ammoInfo_t *ammo, int amount) {
    if (ammo == nullptr) {
        return false;
    }
    const int cap = AmmoCap(*ammo);
    if (ammo->amount >= cap) {
        return false;
    }
    ammo->amount = ClampedSum(ammo->amount, amount, INT_MIN, cap);
    return true;
}

// One rule with three modes, chosen by the sign of the amount. The result tells a pickup whether
// it was used.
bool zanPlayerLocal::GiveHealth(int amount, bool mortalWound) {
    // During a level the body's health is the one that counts.
    int h = actor != nullptr ? actor->health : health;
    const zanDict *bodyDef = actor != nullptr ? actor->definition : nullptr;
    bool taken = true;
    // Zero tops health up to extraHealth: 60 becomes 100 when extraHealth is 100. Health already
    // at or above that mark refuses it.
    if (amount == 0) {
        taken = h < extraHealth;
        h = std::max<int>(h, extraHealth);
    } else if (amount < 0) {
        int cap = DEFAULT_MAX_EXTRA_HEALTH;
        if (bodyDef != nullptr) {
            bodyDef->GetInt("player.maxExtraHealth", cap, DEFAULT_MAX_EXTRA_HEALTH);
        }
        // Subtracting the negative amount raises the mark: 100 with -10 becomes 110, and 115 with
        // -10 stops at the default limit of 120. Health is then lifted at least that far. This
        // mode accepts even when the mark is already at its limit.
        extraHealth = static_cast<int16_t>(std::min(extraHealth - amount, cap));
        h = std::max<int>(h, extraHealth);
        if (extraHealth >= cap && zanSocial::cAchievements != nullptr) {
            zanSocial::cAchievements->Unlock(ACH_NOTQUITEMORTAL);
        }
    } else {
        // With mortalWound set, healing stops at extraHealth, and otherwise at the higher maximum
        // from the body's definition. By the default of 250, health 240 plus 25 ends at 250.
        int limit = extraHealth;
        if (!mortalWound) {
            limit = DEFAULT_MAX_HEALTH;
            if (bodyDef != nullptr) {
                bodyDef->GetInt("player.maxHealth", limit, DEFAULT_MAX_HEALTH);
            }
        }
        // Health already above the limit is refused, not pulled down to it.
        taken = h < limit;
        if (taken) {
            h = std::min(h + amount, limit);
        }
    }
    // Both copies are written, so the field and the body agree after each call.
    health = static_cast<int16_t>(h);
    if (actor != nullptr) {
        actor->health = health;
    }
    return taken;
}

bool zanPlayerLocal::GiveArmor(int amount) {
    armor = static_cast<int16_t>(armor + amount);
    return true;
}

// Counts life forces in coins and turns 100 of them into a life. With 95 coins and fewer than 9
// lives, a gift of 10 makes 105, which leaves one more life and 5 coins.
bool zanPlayerLocal::GiveLifeForce(int count) {
    if (lives >= MAX_LIVES) {
        // A reference into the cheat table, so the assignment below is already in place when
        // StoreCheats runs. The test for zero makes the message appear once.
        unsigned char &unlocked = zanGameInterface::cheatsEnabled[CHEAT_INFINITE_LIVES];
        if (coins == COINS_PER_LIFE - 1 && unlocked == 0) {
            unlocked = 1;
            if (zanGame::cLocal != nullptr) {
                zanGame::cLocal->MessageBox("cheat unlocked", "infinite lives");
            }
            zanGameInterface::StoreCheats();
        }
        // At the most lives the coins may fill up to 99 but no further. A gift that would pass
        // that is refused, and its pickup stays in the level.
        if (coins + count > COINS_PER_LIFE - 1) {
            return false;
        }
    }
    coins += count;
    if (zanSocial::cAchievements != nullptr) {
        zanSocial::cAchievements->IncrementStat(0, STAT_LIFE_FORCE, count);
    }
    if (coins >= COINS_PER_LIFE) {
        if (zanGame::cPlayerHost != nullptr) {
            zanGame::cPlayerHost->Print("$str_186", EXTRA_LIFE_PRINT_TICS);
        }
        if (zanGame::cHud != nullptr) {
            zanGame::cHud->InvokeSlide(HUD_SLIDE_LIVES);
        }
        if (actor != nullptr) {
            actor->PlaySound("sounds/shaders/generic_234.zsnd");
        }
        // Subtracting instead of clearing keeps the surplus. The refusal above means this point is
        // reached only with fewer than 9 lives.
        coins -= COINS_PER_LIFE;
        lives = std::min(lives + 1, MAX_LIVES);
    }
    if (zanGame::cHud != nullptr) {
        zanGame::cHud->InvokeSlide(HUD_SLIDE_LIFEFORCE);
    }
    return true;
}

// Prints the player's own fields. Health comes from the field here, while GetSaveState prefers the
// body's.
void zanPlayerLocal::PrintInfo(FILE *file) {
    if (file == nullptr) {
        return;
    }
    fprintf(file, "\n------------Player Info-------------\n");
    fprintf(file, "health = %i\n", health);
    fprintf(file, "extraHealth = %i\n", extraHealth);
    fprintf(file, "armor = %i\n", armor);
    fprintf(file, "secretCount = %i\n", secretCount);
    fprintf(file, "lives = %i\n", lives);
    fprintf(file, "coins = %i\n", coins);
    fprintf(file, "bBackpack = %i\n", bBackpack ? 1 : 0);
    fprintf(file, "currentCheckpoint = %i\n", currentCheckpoint);
    fprintf(file, "currentCheckpointMap = %i\n", currentCheckpointMap);
    fprintf(file, "bEnteredSaveGameSector = %i\n", bEnteredSaveGameSector ? 1 : 0);
    fprintf(file, "spiritualTime = %f\n", static_cast<double>(spiritualTime));
    fprintf(file, "spiritualTimeBlendOut = %f\n", static_cast<double>(spiritualTimeBlendOut));
    fprintf(file, "bInSpiritMode = %i\n", bInSpiritMode ? 1 : 0);
    fprintf(file, "currentWeapon = %i\n", currentWeapon);
    fprintf(file, "pendingWeapon = %i\n", pendingWeapon);
    fprintf(file, "prevWeaponOnLand = %i\n", prevWeaponOnLand);
    fprintf(file, "weaponSwitchTime = %i\n", weaponSwitchTime);
    fprintf(file, "bLocked = %i\n", bLocked ? 1 : 0);
}

// A hidden weapon counts as none, so the caller gets a default rotation instead of the pose of
// something that is not shown.
zanQuat zanPlayerLocal::WeaponRotation() {
    const zanPlayerWeapon *weapon = zanPlayerWeapon::CurrentOf(this);
    return weapon != nullptr && !(weapon->flags & AF_HIDDEN) ? weapon->qRotation : zanQuat();
}
