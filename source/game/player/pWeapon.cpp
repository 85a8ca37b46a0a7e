// The first-person weapon: its state machine around the fixed animations, the script class's
// firing callbacks, the bob and sway in the view's frame, and projectiles from the player's eye.
#include "game/player/pWeapon.h"

#include "core/session.h"
#include "framework/dict.h"
#include "framework/log.h"
#include "game/actors/scriptObject.h"
#include "game/anim/animState.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/managers.h"
#include "game/base/soundShader.h"
#include "game/collision/cmodel.h"
#include "game/player/playerLocal.h"
#include "game/player/puppet.h"
#include "game/player/puppetLocal.h"
#include "math/angle.h"
#include "math/matrix.h"
#include "math/zmath.h"
#include "renderer/renderView.h"

#include <algorithm>
#include <cmath>

ZAN_DEFINE_CLASS(zanPlayerWeapon, zanActor);

// Both tables are indexed by weapon number and are filled by InitWeapons. A null entry means that
// the weapon names no ammunition of that kind, or names one that has no record.
zanArray<ammoInfo_t *> zanPlayerWeapon::ammo;
zanArray<ammoInfo_t *> zanPlayerWeapon::altAmmo;
// A reference, not a copy: the pointers in the two tables lead into this list's nodes, so an
// amount changed through a weapon is changed for every weapon that uses the same record.
zanHashList<ammoInfo_t> &zanPlayerWeapon::weaponAmmo = zanGameDefs::ammoRecords;
zanCvar zanPlayerWeapon::cvarWeaponBob("g_weaponbobbing", CVF_BOOL | CVF_CONFIG, "0",
                                       "Enable weapon bobbing instead of walking/running animations");

namespace {

using zanPuppetLocal::Movement;
using zanPuppetLocal::ViewOffsets;

constexpr float BLEND_TIME = 8.0f;
// Lowering for a switch and holstering play the put-away animation faster.
constexpr float PUT_AWAY_RATE = 0.75f;
// The body's forward speed that walks and runs the weapon.
constexpr float WALK_SPEED = 0.1f;
constexpr float RUN_SPEED = 3.84f;
// Bobbing: the body's speed scaled to an amplitude, capped at 22.5 degrees.
constexpr float BOB_SPEED_SCALE = 0.06f;
constexpr float BOB_MAX_AMPLITUDE = 0.3926991f;
// The fraction of the bob removed on each tick off the ground. After n ticks 0.995^n is left, so
// it takes about 138 ticks to halve.
constexpr float BOB_AIR_DECAY = 0.005f;
// Sway: each angle eases back to rest and follows the turn, within small limits so that a fast
// turn never swings the weapon out of the view.
constexpr float SWAY_RATE = 0.075f;
constexpr float SWAY_YAW_PITCH_LIMIT = 0.06f;
constexpr float SWAY_ROLL_LIMIT = 0.03f;
constexpr float VERTICAL_LAG_RATE = 0.25f;
// The probe from the body to a projectile's spawn point ignores these clip classes.
constexpr unsigned PROJECTILE_PROBE_EXCLUSIONS =
    CF_IGNOREBLOCKERS | CF_NOENTERWATER | CF_NOEXITWATER | CF_NOCLIPSTATICS | CF_NOCLIPACTORS | CF_WALKWALLS;
// The weapon's own lens: at this field of view a spawn point needs no correction.
constexpr float WEAPON_FOV = 47.5f;

float Wrapped(float angle) {
    return zanAngle::Normalize(angle);
}

// A null record counts as holding nothing, so a caller that treats "no record" differently from
// "empty" has to test for null itself, as HandleInput does.
bool HoldsAmmo(const ammoInfo_t *record) {
    return record != nullptr && record->amount > 0;
}

} // namespace

zanPlayerWeapon::zanPlayerWeapon() = default;

zanPlayerLocal *zanPlayerWeapon::Player() const {
    return owner;
}

// Dereferences the owner without a test, so call it only on a weapon that has one. Player() is the
// variant that may return null.
zanPlayer &zanPlayerWeapon::Owner() const {
    return *owner;
}

// Null both when the weapon has no owner and when the owner has no body in the level, so callers
// need only this one test.
zanPuppet *zanPlayerWeapon::Body() const {
    const zanPlayerLocal *player = Player();
    return player != nullptr ? player->actor : nullptr;
}

// Returns null for a negative index, for one past the slots, and for a slot that is still empty.
// The sign is tested before the cast, so a negative number is never used as a large unsigned
// index.
zanPlayerWeapon *zanPlayerWeapon::CurrentOf(const zanPlayerLocal *player) {
    if (player == nullptr || player->currentWeapon < 0 ||
        static_cast<unsigned>(player->currentWeapon) >= player->weapons.Length()) {
        return nullptr;
    }
    return player->weapons[static_cast<unsigned>(player->currentWeapon)];
}

// Runs one step of the state machine, then the actor's own tick and the bob. The branches that
// start a blend and return skip both for that tick. The OnTick callback comes before the lock
// test, so a locked player freezes the animation and state but the script still hears each tick.
void zanPlayerWeapon::Tick() {
    // Every weapon of the level ticks; only the shown one may cost anything.
    if (flags & AF_HIDDEN) {
        return;
    }
    OnTick();
    zanPlayerLocal *player = Player();
    if (player == nullptr || player->bLocked) {
        return;
    }
    // A weapon that is no longer the selected one hides itself here, whatever its state. After
    // Raise the player's currentWeapon must therefore name this weapon by its next tick, or it
    // disappears again.
    if (CurrentOf(player) != this) {
        flags |= AF_HIDDEN;
        StopLoopingSounds();
        return;
    }
    zanPuppet *body = player->actor;
    // FireProjectile sets this flag. It survives while the state is WS_FIRE and is dropped on the
    // first tick in another state, WS_FIREEND included.
    if (body != nullptr && state != WS_FIRE) {
        body->PlayerFlags() &= ~PF_FIREDPROJECTILE;
    }
    // Without an animation there are no flags to drive the state changes below, so only the actor
    // tick and the bob run. HandleInput treats such a weapon as one whose animation has stopped.
    if (animState == nullptr) {
        zanActor::Tick();
        UpdateBob();
        return;
    }
    const bool inWater = body != nullptr && body->InWater();
    const int idle =
        inWater && animState->CheckAnimID(ANIM_IDLE_UNDERWATER) ? ANIM_IDLE_UNDERWATER : ANIM_IDLE;
    // A copy taken before the switch: the decisions below use the flags as they stood when the
    // tick began, even after a Blend call.
    const int animFlags = animState->flags;

    switch (state) {
    case WS_IDLE:
        if (player->pendingWeapon >= 0) {
            state = WS_LOWER;
            animState->Blend(ANIM_LOWER, frameTime * PUT_AWAY_RATE, BLEND_TIME, 0);
            return;
        }
        if (!(animFlags & ANF_BLEND)) {
            animState->Blend(ChooseIdleAnimation(idle), frameTime, BLEND_TIME, ANF_LOOP);
        }
        break;
    case WS_RAISE:
        // Counted from 0, stateTime reaches 2.0 on the fourth tick that sees the completed cycle,
        // and only then is the weapon ready. A pending switch is looked at only while the cycle is
        // incomplete; one that arrives later is picked up by WS_IDLE.
        if (animFlags & ANF_CYCLECOMPLETED) {
            stateTime += 0.5f;
            if (stateTime >= 2.0f) {
                OnRaise();
                stateTime = 0.0f;
                state = WS_IDLE;
                animState->Blend(idle, frameTime, BLEND_TIME, ANF_LOOP);
                return;
            }
        } else if (player->pendingWeapon >= 0) {
            state = WS_LOWER;
            animState->Blend(ANIM_LOWER, frameTime, BLEND_TIME, 0);
            return;
        }
        break;
    case WS_LOWER:
        // The state stays WS_LOWER after hiding. Since a hidden weapon returns at the top of Tick,
        // OnLower runs once, and Raise is what brings the weapon back.
        if (animFlags & ANF_CYCLECOMPLETED) {
            OnLower();
            flags |= AF_HIDDEN;
            StopLoopingSounds();
            return;
        }
        break;
    case WS_FIRE:
    case WS_FIREEND:
        if (!bAllowUnderwater && inWater) {
            state = WS_LOWER;
            animState->Blend(ANIM_LOWER, frameTime * PUT_AWAY_RATE, BLEND_TIME, 0);
            return;
        }
        // Two ticks with the animation stopped (0.5, then 1.0) lead back to idle. The delay leaves
        // HandleInput room to start another shot from the firing state if attack is still held.
        if (animFlags & ANF_STOPPED) {
            stateTime += 0.5f;
            if (stateTime >= 1.0f) {
                stateTime = 0.0f;
                state = WS_IDLE;
                animState->Blend(idle, frameTime, BLEND_TIME, ANF_LOOP);
                return;
            }
        } else if (animState->PlayingID() == idle) {
            stateTime = 0.0f;
            state = WS_IDLE;
        }
        break;
    case WS_HOLSTER:
        // Clearing the flag makes OnHoldster run once per completed cycle instead of on every
        // later tick. Nothing in this switch leaves WS_HOLSTER; Raise does.
        if (animFlags & ANF_CYCLECOMPLETED) {
            OnHoldster();
            animState->flags &= ~ANF_CYCLECOMPLETED;
        }
        break;
    default:
        break;
    }
    zanActor::Tick();
    UpdateBob();
}

int zanPlayerWeapon::ChooseIdleAnimation(int idle) const {
    const zanPuppet *body = Body();
    if (cvarWeaponBob.GetBool() || idle == ANIM_IDLE_UNDERWATER || body == nullptr ||
        Movement(*body).waterLevel == WLT_BETWEEN) {
        return idle;
    }
    const float s = std::fabs(Movement(*body).moveSpeed[1]);
    if (s >= RUN_SPEED) {
        return ANIM_RUN;
    }
    if (s >= WALK_SPEED) {
        return ANIM_WALK;
    }
    return idle;
}

void zanPlayerWeapon::UpdateBob() {
    const zanPlayerLocal *player = Player();
    const zanPuppet *body = Body();
    if (player == nullptr || body == nullptr) {
        return;
    }
    if (cvarWeaponBob.GetBool()) {
        if (body->OnGround()) {
            // At speed 3.84 the amplitude is 0.2304, giving peaks of about 3.7 sideways and 1.8
            // vertically; the cap takes over from a speed of about 6.5. The vertical wave runs at
            // twice the sideways rate. Below 0.001 the last values are held, as the decay applies
            // only off the ground.
            const float a = std::fabs(Movement(*body).moveSpeed[1] * BOB_SPEED_SCALE);
            if (a > 0.001f) {
                const float t =
                    zan::cSession != nullptr ? static_cast<float>(zan::cSession->GetElapsedMS()) : 0.0f;
                const float amplitude = std::min(BOB_MAX_AMPLITUDE, a);
                bobX = zanMath::Sin(0.007f * t) * 16.0f * amplitude;
                bobZ = zanMath::Sin(0.014f * t) * 8.0f * amplitude;
            }
        } else {
            bobX += (0.0f - bobX) * BOB_AIR_DECAY;
            bobZ += (0.0f - bobZ) * BOB_AIR_DECAY;
        }
    }

    // Easing back and following the turn use the same rate, so a steady turn settles at its own
    // value: 0.02 per tick tends to a yaw of 0.02, while 0.1 is held at the limit of 0.06. Roll is
    // subtracted and so leans against the body's roll and strafe.
    yaw = Wrapped(yaw + (0.0f - yaw) * SWAY_RATE);
    pitch = Wrapped(pitch + (0.0f - pitch) * SWAY_RATE);
    roll = Wrapped(roll + (0.0f - roll) * SWAY_RATE);
    const zanPlayerCmd &cmd = body->Command();
    yaw = Wrapped(yaw + Wrapped(cmd.turnYaw * SWAY_RATE));
    pitch = Wrapped(pitch + Wrapped(cmd.turnPitch * SWAY_RATE));
    roll = Wrapped(roll - Wrapped((body->roll * 0.5f + ViewOffsets(*body).strafeRoll) * SWAY_RATE));
    yaw = std::clamp(yaw, -SWAY_YAW_PITCH_LIMIT, SWAY_YAW_PITCH_LIMIT);
    pitch = std::clamp(pitch, -SWAY_YAW_PITCH_LIMIT, SWAY_YAW_PITCH_LIMIT);
    roll = std::clamp(roll, -SWAY_ROLL_LIMIT, SWAY_ROLL_LIMIT);

    // Only upward speed pulls the weapon down. Each tick covers a quarter of the remaining
    // distance: with a velocity of 4 and no landing offset the target is -8, and the lag goes 0,
    // -2, -3.5 and onwards.
    const float rise = body->vVelocity.z > 0.0f ? -2.0f * body->vVelocity.z : 0.0f;
    verticalLag += (rise + ViewOffsets(*body).landingViewOffset - verticalLag) * VERTICAL_LAG_RATE;

    // The sideways bob goes into both horizontal offsets.
    vOrigin = zanVec3(offset.x + bobX, offset.y + bobX, offset.z + verticalLag + bobZ);
}

void zanPlayerWeapon::PlaySound(const zanStr &name) {
    if (zanPuppet *body = Body()) {
        body->PlaySound(name);
    }
}

void zanPlayerWeapon::StopSound() {
    if (zanPuppet *body = Body()) {
        body->StopSound();
    }
}

void zanPlayerWeapon::StopLoopingSounds() {
    if (zanPuppet *body = Body()) {
        body->StopLoopingSounds();
    }
}

void zanPlayerWeapon::Spawn() {
    zanActor::Spawn();
    if (definition != nullptr) {
        const zanVec3 zero(0.0f, 0.0f, 0.0f);
        definition->GetVector("offset", offset, zero);
        definition->GetVector("scale", vScale, zero);
        zanStr model;
        zanStr animation;
        definition->GetString("model", model);
        definition->GetString("anim", animation);
        definition->GetString("readySound", readySound);
        definition->GetBool("allowUnderwater", bAllowUnderwater, false);
        if (!model.IsEmpty()) {
            SetModel(model, animation);
        }
    }
    // Gives the weapon its rest position before the first UpdateBob, which recomputes vOrigin from
    // the offset each time.
    vOrigin = offset;
    flags |= AF_ALWAYSACTIVE;
}

void zanPlayerWeapon::ConstructScriptObject(const zanStr &className) {
    scriptObject = zanScriptObject::Create(zanScriptObject::SO_WEAPON);
    if (scriptObject == nullptr) {
        return;
    }
    // The owner is set before Construct, so that the script's constructor already has its weapon.
    // If Create returns null, the weapon simply runs without callbacks.
    scriptObject->SetOwner(this);
    scriptObject->Construct(className, DefinitionOrigin());
}

// Rebuilds both tables with one entry per weapon number. They get their full length even when
// there is no game object to read definitions from, so indexing by weapon number holds. A count of
// zero or less leaves the previous tables in place.
void zanPlayerWeapon::InitWeapons(int count) {
    if (count <= 0) {
        return;
    }
    ammo.Empty();
    altAmmo.Empty();
    for (int i = 0; i < count; i++) {
        ammo.Push(nullptr);
        altAmmo.Push(nullptr);
    }
    if (zanGame::cLocal == nullptr) {
        return;
    }
    struct table_t {
        zanArray<ammoInfo_t *> &records;
        const char *nameKey;
        const char *initialKey;
        const char *warning;
    };
    const table_t tables[] = {
        {ammo, "ammo", "initialAmmoAmount", "Undefined ammo: %s\n"},
        {altAmmo, "altAmmo", "initialAltAmmoAmount", "Undefined alt ammo: %s\n"},
    };
    // Every number up to the count: weapons after a gap in the numbering keep their ammunition.
    for (int i = 0; i < count; i++) {
        const zanDict *def = zanGame::cLocal->Defs().defWeaponInfo.GetEntry(i);
        if (def == nullptr) {
            continue;
        }
        for (const table_t &table : tables) {
            zanStr name;
            if (!def->GetString(table.nameKey, name)) {
                continue;
            }
            zanHashList<ammoInfo_t>::hashKey_t *node = weaponAmmo.Find(name.c_str());
            if (node == nullptr) {
                zan::cLog->Warning(table.warning, name.c_str());
                continue;
            }
            // Stores the address of the data inside the list's node, so the record must stay in
            // the list for as long as the table is used.
            table.records[static_cast<unsigned>(i)] = &node->data;
            // A record shared by several weapons starts with the last one's amount.
            def->GetInt(table.initialKey, node->data.initialAmount, 0);
        }
    }
}

// Clearing AF_HIDDEN is what lets Tick run the raise at all, since a hidden weapon returns at
// once.
void zanPlayerWeapon::Raise() {
    flags &= ~AF_HIDDEN;
    state = WS_RAISE;
    if (animState != nullptr) {
        animState->Set(ANIM_RAISE, frameTime, 0);
    }
    if (zanGame::cSoundShaders != nullptr && !readySound.IsEmpty()) {
        zanGame::cSoundShaders->PlaySound(readySound, 1.0f, nullptr, vOrigin, false, false);
    }
}

// Only starts the animation; the script hears OnHoldster from Tick once the cycle completes. The
// shorter frame time plays it about a third faster.
void zanPlayerWeapon::Holdster() {
    state = WS_HOLSTER;
    if (animState != nullptr) {
        animState->Set(ANIM_LOWER, frameTime * PUT_AWAY_RATE, 0);
    }
}

// Turns the attack button into callbacks: OnBeginFire on the press, OnFire on each call while
// held, and OnEndFire on the release, followed by OnFire until Tick returns to idle. A press
// during WS_FIREEND waits until the animation has stopped. Raising, lowering and holstering ignore
// the button, apart from the empty-weapon switch, which applies in every state.
void zanPlayerWeapon::HandleInput(const zanPlayerCmd &cmd) {
    zanPlayerLocal *player = Player();
    if (player == nullptr) {
        return;
    }
    const bool attack = (cmd.buttons & BC_ATTACK) != 0;
    // A weapon with no record at all needs no ammunition.
    if (attack && (ammoRecord != nullptr || altAmmoRecord != nullptr) && !HoldsAmmo(ammoRecord) &&
        !HoldsAmmo(altAmmoRecord)) {
        player->CyclePrevWeapon(true);
        return;
    }
    const bool stopped = animState == nullptr || (animState->flags & ANF_STOPPED);
    switch (state) {
    case WS_IDLE:
        if (attack) {
            OnBeginFire();
            state = WS_FIRE;
        }
        break;
    case WS_FIRE:
    case WS_FIREEND:
        if (stopped) {
            if (attack) {
                OnBeginFire();
                state = WS_FIRE;
            } else {
                OnFire();
            }
        } else if (state == WS_FIREEND) {
            OnFire();
        } else if (attack) {
            OnFire();
        } else {
            OnEndFire();
            state = WS_FIREEND;
            OnFire();
        }
        break;
    default:
        break;
    }
}

// The alternate ammunition is used up first. Otherwise the main record is returned even if it is
// empty, and it may be null.
ammoInfo_t *zanPlayerWeapon::GetAmmo() const {
    return HoldsAmmo(altAmmoRecord) ? altAmmoRecord : ammoRecord;
}

void zanPlayerWeapon::FireProjectile(const zanStr &fx, const zanVec3 &local) {
    zanPuppet *body = Body();
    if (body == nullptr) {
        return;
    }
    body->PlayerFlags() |= PF_FIREDPROJECTILE;
    const zanVec3 eye =
        body->vOrigin +
        zanVec3(0.0f, 0.0f, ViewOffsets(*body).viewHeight + ViewOffsets(*body).landingViewOffset);
    const zanMatrix m(body->qRotation);
    const zanVec3 x(m.rows[0].x, m.rows[0].y, m.rows[0].z);
    const zanVec3 y(m.rows[1].x, m.rows[1].y, m.rows[1].z);
    const zanVec3 z(m.rows[2].x, m.rows[2].y, m.rows[2].z);
    // The offset is laid along the rows of the body's rotation: with no rotation, (2, 10, -1) is
    // simply added to the eye position.
    zanVec3 point = eye + x * local.x + y * local.y + z * local.z;
    sector_t *sector = body->GetSectorAtLocation(point, PROJECTILE_PROBE_EXCLUSIONS);
    // A point behind a wall moves back to where the probe stopped.
    if (zanGame::cCModel != nullptr) {
        // The intercept is the result of the GetSectorAtLocation probe just above, so no other
        // trace may come between them. Only x and y are taken from it; the height stays as
        // computed.
        const zanVec3 &stop = zanGame::cCModel->InterceptVector();
        point.x = stop.x;
        point.y = stop.y;
    }
    if (zanGame::cFxManager != nullptr) {
        zanGame::cFxManager->SpawnFX(fx, body, zanVec3(0.0f, 0.0f, 0.0f), point, body->qRotation, sector,
                                     nullptr, true);
    }
}

void zanPlayerWeapon::FireProjectile(const zanStr &fx, float x, float y, float z, bool fovAdjust) {
    if (fovAdjust) {
        // The weapon is drawn through its own narrower lens: a wider view brings the spawn point
        // nearer and higher so that it still leaves the drawn muzzle.
        const float f = zanRenderView::cvarFOV.GetFloat();
        // At 47.5 the factor is 1 and nothing moves. At 90 it is (47.5 / 90)^1.5, about 0.383, so
        // a forward distance of 20 becomes about 7.7 and the point rises by about 1.23.
        const float e = std::pow(WEAPON_FOV / f, f / 60.0f);
        y *= e;
        z += 2.0f * (1.0f - e);
    }
    FireProjectile(fx, zanVec3(x, y, z));
}

zanVec3 zanPlayerWeapon::TransformToOwnerPosition() const {
    const zanPuppet *body = Body();
    return body != nullptr ? body->GetTransformedVector(offset) : offset;
}

// Adds v to the weapon's offset before the body's transform, so v is given in the same frame as
// the offset. Without a body the sum is returned untransformed.
zanVec3 zanPlayerWeapon::TransformToOwnerPosition(const zanVec3 &v) const {
    const zanPuppet *body = Body();
    return body != nullptr ? body->GetTransformedVector(offset + v) : offset + v;
}

// The single way from the weapon to its script; a weapon without a script object ignores each
// event, so callers need no test.
void zanPlayerWeapon::Callback(int callback) {
    if (scriptObject != nullptr) {
        scriptObject->CallFunction(static_cast<zanScriptObject::callback_t>(callback));
    }
}

void zanPlayerWeapon::OnBeginFire() {
    Callback(zanScriptObject::SCB_ONBEGINFIRE);
}
void zanPlayerWeapon::OnFire() {
    Callback(zanScriptObject::SCB_ONFIRE);
}
void zanPlayerWeapon::OnEndFire() {
    Callback(zanScriptObject::SCB_ONENDFIRE);
}
void zanPlayerWeapon::OnLower() {
    Callback(zanScriptObject::SCB_ONLOWER);
}
void zanPlayerWeapon::OnRaise() {
    Callback(zanScriptObject::SCB_ONRAISE);
}
void zanPlayerWeapon::OnHoldster() {
    Callback(zanScriptObject::SCB_ONHOLDSTER);
}
void zanPlayerWeapon::OnTick() {
    Callback(zanScriptObject::SCB_ONTICK);
}
