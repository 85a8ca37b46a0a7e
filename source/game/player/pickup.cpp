/*
 * Spawn reads what a pickup gives from its definition, and Tick turns it and renews its effect. A
 * touch runs through Body and PlayerOf, which yield null unless a player's body touched a pickup
 * that is still live, then through a give rule of the player or, for keys, of the hub progress.
 * Take follows only when that rule accepts, so a refused pickup stays in the level with its state
 * unchanged. Subclasses extend the base Spawn and have to call it first, since it sets the touch
 * flags and the shared sound, message and effect fields.
 */
#include "game/player/pickup.h"

#include "framework/dict.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/hudInterface.h"
#include "game/base/managers.h"
#include "game/base/playView.h"
#include "game/base/playerHost.h"
#include "game/player/pWeapon.h"
#include "game/player/playerLocal.h"
#include "game/player/puppet.h"
#include "math/angle.h"
#include "math/zmath.h"
#include "renderer/renderView.h"

ZAN_DEFINE_CLASS(zanPickup, zanActor);
ZAN_DEFINE_CLASS(zanLifeForcePickup, zanPickup);
ZAN_DEFINE_CLASS(zanWeaponPickup, zanPickup);
ZAN_DEFINE_CLASS(zanAmmoPickup, zanPickup);
ZAN_DEFINE_CLASS(zanHealthPickup, zanPickup);
ZAN_DEFINE_CLASS(zanKeyPickup, zanPickup);
ZAN_DEFINE_CLASS(zanBackpackPickup, zanPickup);
ZAN_DEFINE_CLASS(zanSpiritualPickup, zanPickup);
ZAN_DEFINE_CLASS(zanArmorPickup, zanPickup);

namespace {

// The effect shows within 4096 units of the view.
constexpr float FX_RANGE_SQ = 16777216.0f;
// The effect is renewed every fourth tic of the play loop's count.
constexpr int FX_TIC_PERIOD = 4;
constexpr int MESSAGE_TICS = 120;
constexpr unsigned KEY_CAMERA_FLAGS = PCS_LOCK_PLAYER | PCS_UNLOCK_ON_FINISH;
constexpr int KEY_BITS = 32;

// Accepts null so that a touch handler can chain it onto Body and test a single result.
zanPlayerLocal *PlayerOf(zanPuppet *body) {
    return body != nullptr ? body->Player() : nullptr;
}

} // namespace

// Clearing the solid flag lets bodies walk into the pickup, while the touch flag still reports the
// contact. Without a definition the fields keep their initial values, and an empty sound, message
// or effect name is skipped later.
void zanPickup::Spawn() {
    zanActor::Spawn();
    flags &= ~AF_SOLID;
    flags |= AF_CANBETOUCHED;
    if (mapActor != nullptr) {
        flags |= AF_NOMOVEMENT;
    }
    if (definition == nullptr) {
        return;
    }
    definition->GetString("pickup.pickupSound", pickupSound);
    definition->GetString("pickup.pickupMessage", pickupMessage);
    definition->GetString("pickup.fx", fx);
    definition->GetFloat("pickup.fxOffset", fxOffset, 0.0f);
}

void zanPickup::OnBeginLevel() {
    zanActor::OnBeginLevel();
    if (mapActor != nullptr) {
        flags |= AF_NOMOVEMENT;
    }
}

void zanPickup::Tick() {
    if (IsStale()) {
        return;
    }
    // One degree a tic gives a full turn in 360 tics. Normalizing keeps the angle from growing for
    // as long as the level runs.
    yaw += zanMath::Deg2Rad(1.0f);
    zanAngle::Normalize(yaw);
    zanActor::Tick();
    // The actor's tic may have removed it (its script).
    if (IsStale() || (flags & AF_HIDDEN) || fx.IsEmpty() || zanGame::cPlayView == nullptr ||
        zanGame::cFxManager == nullptr) {
        return;
    }
    // The cheap tic test comes first, so the distance is worked out on one tic in four. Both sides
    // of the distance test are squared, which saves a root: 4096 * 4096 = 16777216.
    if (zanGame::cPlayView->GameTicks() % FX_TIC_PERIOD != 0 ||
        vOrigin.DistanceSq(zanGame::cPlayView->PlayView().origin) > FX_RANGE_SQ) {
        return;
    }
    zanGame::cFxManager->SpawnFX(fx, this, zanVec3::vecZero, vOrigin + zanVec3(0.0f, 0.0f, fxOffset),
                                 qRotation, sector, nullptr, true);
}

void zanPickup::OnRestore() {
    // Only marked placements are restored: this one was taken in the saved game.
    Remove();
}

// The class test has to come before the static cast, because other world objects can touch a
// pickup too.
zanPuppet *zanPickup::Body(zanWorldObject *toucher) const {
    if (IsStale() || toucher == nullptr || !toucher->InstanceOf(&zanPuppet::info)) {
        return nullptr;
    }
    return static_cast<zanPuppet *>(toucher);
}

// The plain pickup has no give rule, so whatever touches it takes it.
void zanPickup::OnTouch(zanWorldObject *toucher) {
    Take(toucher);
}

// Runs once per pickup: the stale test stops a second call after the removal. Sound and message
// are optional, and a toucher that is not a body still uses the pickup up.
void zanPickup::Take(zanWorldObject *toucher) {
    if (IsStale()) {
        return;
    }
    if (toucher != nullptr && !pickupSound.IsEmpty()) {
        toucher->PlaySound(pickupSound);
    }
    if (!pickupMessage.IsEmpty() && zanGame::cPlayerHost != nullptr) {
        zanGame::cPlayerHost->Print(pickupMessage.c_str(), MESSAGE_TICS);
    }
    MarkPersistentBit(false);
    // The base class is named on purpose. A virtual call would enter the subclass's OnTouch again,
    // which would give the content a second time and come back here.
    zanActor::OnTouch(toucher);
    flags &= ~AF_SOLID;
    Remove();
    if (zanGame::cHud != nullptr) {
        zanGame::cHud->SetFlash(HUD_FLASH_BLUE, zanHud::FLASH_START);
    }
    // The body is told last, when the pickup has already been marked as used and removed.
    if (toucher != nullptr && toucher->InstanceOf(&zanPuppet::info)) {
        static_cast<zanPuppet *>(toucher)->OnPickup(this);
    }
}

void zanLifeForcePickup::Spawn() {
    zanPickup::Spawn();
    if (definition != nullptr) {
        definition->GetInt("pickup.lifeforce.amount", amount, 1);
    }
}

void zanLifeForcePickup::OnTouch(zanWorldObject *toucher) {
    zanPlayerLocal *player = PlayerOf(Body(toucher));
    if (player != nullptr && player->GiveLifeForce(amount)) {
        Take(toucher);
    }
}

void zanWeaponPickup::Spawn() {
    zanPickup::Spawn();
    if (definition == nullptr) {
        return;
    }
    definition->GetString("pickup.weapon.definition", weaponDefinition);
    definition->GetInt("pickup.weapon.giveAmmo", giveAmmo, 0);
}

void zanWeaponPickup::OnTouch(zanWorldObject *toucher) {
    zanPlayerLocal *player = PlayerOf(Body(toucher));
    if (player == nullptr || zanGame::cLocal == nullptr) {
        return;
    }
    // The name is resolved at the touch. A negative index, as for a name that is not found, is
    // refused by GiveWeapon, and the pickup then stays.
    const int weapon = zanGame::cLocal->Defs().defWeaponInfo.FindIndex(weaponDefinition.c_str());
    if (player->GiveWeapon(weapon, giveAmmo)) {
        Take(toucher);
    }
}

void zanAmmoPickup::Spawn() {
    zanPickup::Spawn();
    if (definition == nullptr) {
        return;
    }
    zanStr name;
    definition->GetString("pickup.ammo.definition", name);
    // The record belongs to the shared table, not to the pickup, so ammunition given through it
    // counts for each weapon that names the same record.
    zanHashList<ammoInfo_t>::hashKey_t *record = zanPlayerWeapon::weaponAmmo.Find(name.c_str());
    ammoInfo = record != nullptr ? &record->data : nullptr;
    definition->GetInt("pickup.ammo.amount", amount, 1);
}

void zanAmmoPickup::OnTouch(zanWorldObject *toucher) {
    zanPlayerLocal *player = PlayerOf(Body(toucher));
    if (player != nullptr && ammoInfo != nullptr && player->GiveAmmo(ammoInfo, amount)) {
        Take(toucher);
    }
}

void zanHealthPickup::Spawn() {
    zanPickup::Spawn();
    if (definition == nullptr) {
        return;
    }
    definition->GetInt("pickup.health.amount", amount, 1);
    definition->GetBool("pickup.health.mortalwound", mortalWound, false);
}

// The sign of the amount selects the rule in GiveHealth: positive heals, zero fills up to
// extraHealth and negative raises extraHealth itself.
void zanHealthPickup::OnTouch(zanWorldObject *toucher) {
    zanPlayerLocal *player = PlayerOf(Body(toucher));
    if (player != nullptr && player->GiveHealth(amount, mortalWound)) {
        Take(toucher);
    }
}

void zanKeyPickup::Spawn() {
    zanPickup::Spawn();
    if (definition != nullptr) {
        definition->GetString("pickup.key.mapDef", mapDef);
    }
}

// The remainder of a negative number is negative in C++, so 32 is added and the remainder taken
// again: -1 gives -1, then 31, and stays 31. A tag of 35 gives 3.
int zanKeyPickup::KeyBit(int tid) {
    return ((tid % KEY_BITS) + KEY_BITS) % KEY_BITS;
}

// Keys go to the hub progress instead of the player's fields. Outside a hub, or when mapDef names
// no known hub, the key stays where it is.
void zanKeyPickup::OnTouch(zanWorldObject *toucher) {
    zanPuppet *body = Body(toucher);
    // A key spawned at run time belongs to no placement and is never taken.
    if (body == nullptr || mapActor == nullptr || zanGame::cLocal == nullptr) {
        return;
    }
    zanHubProgress &progress = zanGame::cLocal->Progress();
    if (progress.currentHub == nullptr) {
        return;
    }
    const int hub = zanGame::cLocal->Defs().defMapInfo.FindIndex(mapDef.c_str());
    if (hub < 0 || hub >= static_cast<int>(progress.hubs.Length())) {
        return;
    }
    // Tags 3 and 35 both give bit 3, mask 8, so keys of one hub need tags that differ modulo 32 to
    // be counted separately.
    const int bit = 1 << KeyBit(TID());
    hubInfo_t &keyHub = progress.hubs[hub];
    // A key already held still shows its sequence; only the count stays.
    if ((keyHub.keyBits & bit) == 0) {
        // The bit is stored in the hub that mapDef names, while the count is lowered in the hub
        // being played. Testing the bit first keeps the same key from being counted twice.
        keyHub.keyBits |= bit;
        progress.currentHub->keysLeft--;
    }
    // Take comes last, so the key is not yet removed when the body targets it and the cinematic
    // starts.
    body->SetTarget(this);
    if (zanGame::cPlayerHost != nullptr) {
        zanGame::cPlayerHost->RunCinematic(PCS_ACQUIREKEY, KEY_CAMERA_FLAGS);
    }
    Take(toucher);
}

void zanBackpackPickup::OnTouch(zanWorldObject *toucher) {
    zanPlayerLocal *player = PlayerOf(Body(toucher));
    if (player == nullptr || player->bBackpack) {
        return;
    }
    // The flag alone raises the limits: AmmoCap reads it at each give, and no ammunition is added
    // here.
    player->bBackpack = true;
    Take(toucher);
}

void zanSpiritualPickup::Spawn() {
    zanPickup::Spawn();
    if (definition == nullptr) {
        return;
    }
    definition->GetFloat("pickup.spiritual.speed", speed, 0.0f);
    definition->GetFloat("pickup.spiritual.time", time, 0.0f);
    definition->GetFloat("pickup.spiritual.blendIn", blendIn, 0.0f);
    definition->GetFloat("pickup.spiritual.blendOut", blendOut, 0.0f);
}

void zanSpiritualPickup::OnTouch(zanWorldObject *toucher) {
    zanPlayerLocal *player = PlayerOf(Body(toucher));
    if (player == nullptr) {
        return;
    }
    // The blend-out travels with the duration, for the end of the effect, while the blend-in
    // belongs to the speed change that starts now. There is no refusal, so a second pickup during
    // the effect is taken too.
    player->SetSpiritualTime(time, blendOut);
    if (zanGame::cLocal != nullptr) {
        zanGame::cLocal->SetGameSpeed(speed, blendIn);
    }
    Take(toucher);
}

void zanArmorPickup::Spawn() {
    zanPickup::Spawn();
    if (definition != nullptr) {
        definition->GetInt("pickup.armor.amount", amount, 0);
    }
}

void zanArmorPickup::OnTouch(zanWorldObject *toucher) {
    zanPlayerLocal *player = PlayerOf(Body(toucher));
    if (player == nullptr) {
        return;
    }
    // GiveArmor accepts every amount, so its result is not tested.
    player->GiveArmor(amount);
    Take(toucher);
}
