// The player's body: spawning and resetting, the tic, the movement dispatch and the events.
#include "game/player/puppet.h"

#include "audio/audio.h"
#include "framework/dict.h"
#include "game/actors/scriptObject.h"
#include "game/ai/ai.h"
#include "game/anim/animState.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/hudInterface.h"
#include "game/base/playView.h"
#include "game/base/playerHost.h"
#include "game/collision/cmodel.h"
#include "game/player/pWeapon.h"
#include "game/player/playerLocal.h"
#include "game/player/playerSettings.h"
#include "game/player/puppetLocal.h"
#include "game/world/world.h"
#include "math/angle.h"
#include "math/zmath.h"
#include "social/socialAchievements.h"

#include <cstdint>
#include <iterator>

namespace {

// Both constants index zanPuppet::reverbEffects and are used there without a range check, so they
// must stay below its six entries.
constexpr int REVERB_UNDERWATER = 2;
constexpr int REVERB_SPIRIT = 5;

constexpr int ANIM_DEATH = 34;
constexpr int ANIM_DEATH_WATER = 2508;
constexpr float DEATH_ANIM_FRAMETIME = 8.0f;
constexpr float DEATH_SINK_SPEED = 0.1024f;

// Armour is 16-bit and may go below 0; a blow beyond its range must not wrap it back positive.
int16_t ArmorAfter(int16_t armor, int amount) {
    // The 64-bit subtraction cannot overflow for any int amount. Armour 100 hit for 40000 leaves
    // -39900, which is held at -32768; a plain cast to 16 bits would give 25636, and the player
    // would gain armour from the blow.
    const int64_t left = static_cast<int64_t>(armor) - amount;
    return static_cast<int16_t>(left < INT16_MIN ? INT16_MIN : (left > INT16_MAX ? INT16_MAX : left));
}

} // namespace

// Rows are found by position: ChooseReverb takes a definition's reverbType as the index, so
// reordering them changes how existing environments sound.
const reverbEffectInfo_t zanPuppet::reverbEffects[6] = {
    {{1.0f, 1.0f, 0.5f, 1.0f, 3.25f, 1.3f, 0.5f, 0.015f, 0.7063f, 0.022f, 0.9943f, 0.0f, 0.0f}},
    {{1.0f, 0.3f, 0.3162f, 0.0224f, 1.49f, 0.54f, 0.0525f, 0.162f, 0.7682f, 0.088f, 0.9943f, 0.0f, 0.0f}},
    {{0.3645f, 1.0f, 0.3162f, 0.01f, 1.49f, 0.1f, 0.5963f, 0.007f, 7.0795f, 0.011f, 0.9943f, 0.0f, 0.0f}},
    {{1.0f, 0.79f, 0.3162f, 0.3548f, 4.18f, 0.21f, 0.3868f, 0.03f, 1.6788f, 0.022f, 0.9943f, 0.0f, 0.0f}},
    {{0.4287f, 0.87f, 0.3162f, 0.631f, 7.11f, 0.38f, 0.1778f, 0.1f, 0.631f, 0.047f, 0.9943f, 0.0f, 0.0f}},
    {{0.0625f, 0.5f, 0.3162f, 0.8404f, 7.56f, 0.91f, 0.4864f, 0.02f, 2.4378f, 0.03f, 0.9943f, 0.0f, 0.0f}},
};

// Every field starts at zero (the header's initialisers) or, for the tilts, at the identity, so
// that a body spawned without a definition reads nothing undefined.
ZAN_DEFINE_CLASS(zanPuppet, zanActor);

zanPuppet::zanPuppet() : zanActor(kind_t::player) {
}

bool zanPuppet::TouchesActors() const {
    return !(playerFlags & PF_DEAD);
}

zanPuppet::~zanPuppet() {
    // A newer body may already have bound itself to the same player record in Spawn. The
    // comparison leaves that binding alone and clears only a pointer to this body.
    if (zanPlayerLocal *player = Player(); player != nullptr && player->actor == this) {
        player->actor = nullptr;
    }
}

void zanPuppet::Spawn() {
    zanActor::Spawn();
    // Only the game's own player record carries the fields the body reads and writes; another
    // player service (a test's) leaves the body unowned.
    zanPlayerLocal &own = zanGamePlayer::Local();
    zanPlayerLocal *player = zanGame::cPlayer == &own ? &own : nullptr;
    owner = player;
    if (player != nullptr) {
        player->actor = this;
    }
    // Without a definition the view height and speeds keep the values the records were built with.
    // The backward speeds are signed: their defaults are negative, the forward ones positive.
    if (definition != nullptr) {
        definition->GetInt("player.modelHeadNode", modelHeadNode, 0);
        definition->GetFloat("player.viewHeight", viewOffsets.viewHeight, 0.0f);
        definition->GetFloat("player.groundForwardSpeed", movement.groundForwardSpeed, 10.24f);
        definition->GetFloat("player.groundBackwardSpeed", movement.groundBackwardSpeed, -10.24f);
        definition->GetFloat("player.groundStrafeSpeed", movement.groundStrafeSpeed, 10.24f);
        definition->GetFloat("player.groundForwardAccel", movement.groundForwardAccel, 0.05f);
        definition->GetFloat("player.groundBackwardAccel", movement.groundBackwardAccel, 0.05f);
        definition->GetFloat("player.groundStrafeAccel", movement.groundStrafeAccel, 0.05f);
        definition->GetFloat("player.groundDeaccel", movement.groundDeaccel, 0.5f);
        definition->GetFloat("player.swimForwardSpeed", movement.swimForwardSpeed, 10.24f);
        definition->GetFloat("player.swimBackwardSpeed", movement.swimBackwardSpeed, -10.24f);
        definition->GetFloat("player.swimStrafeSpeed", movement.swimStrafeSpeed, 10.24f);
        definition->GetFloat("player.swimForwardAccel", movement.swimForwardAccel, 0.05f);
        definition->GetFloat("player.swimBackwardAccel", movement.swimBackwardAccel, 0.05f);
        definition->GetFloat("player.swimStrafeAccel", movement.swimStrafeAccel, 0.05f);
        definition->GetFloat("player.swimDeaccel", movement.swimDeaccel, 0.5f);
    }
    // Reset has to come after the definition is read, because it copies viewHeight into
    // standViewHeight.
    Reset();
}

// Only PF_PREVENTDEATHCAM is cleared among the player flags: PF_DEAD, PF_FALLDEATH, PF_GOD and the
// rest survive a Reset, as do the velocity, the position and the speeds read in Spawn.
void zanPuppet::Reset() {
    movement.moveMode = PMM_GROUND;
    viewOffsets.recoilPitch = 0.0f;
    viewOffsets.landingViewOffset = 0.0f;
    movement.swimSoundTime = 0.0f;
    viewOffsets.jumpPitch = 0.0f;
    viewOffsets.strafeRoll = 0.0f;
    viewOffsets.bobRoll = 0.0f;
    viewOffsets.bobPitch = 0.0f;
    viewOffsets.bobYaw = 0.0f;
    viewOffsets.bobBlend = 0.0f;
    viewOffsets.warpPhase = 0.0f;
    viewOffsets.warpRate = 0.0f;
    movement.underwaterTime = 0.0f;
    movement.bDrowning = false;
    movement.verticalDamping = 1.0f;
    movement.sinkSpeed = 0.0f;
    movement.strokeBoost = 0.0f;
    movement.bFloatAtSurface = false;
    movement.bClimbAltHand = false;
    movement.bClimbStep = false;
    viewOffsets.climbPitchNudge = 0.0f;
    viewOffsets.climbRollNudge = 0.0f;
    viewOffsets.climbRollSway = 0.0f;
    viewOffsets.climbPitchSway = 0.0f;
    // The level is measured instead of zeroed, so that a body reset while standing in water does
    // not look to the next UpdateMovement as if it had just entered it.
    movement.waterLevel = GetWaterLevel();
    movement.standHeight = height;
    viewOffsets.standViewHeight = viewOffsets.viewHeight;
    playerFlags &= ~PF_PREVENTDEATHCAM;
    bDying = false;
    // With no last area, the next UpdateMovement takes whatever area the body is in as newly
    // entered, unless OnBeginLevel or TeleportToLocation records one first.
    lastArea = nullptr;
    lastAreaFlags = 0;
    movement.ceilingPush[0] = 0.0f;
    movement.ceilingPush[1] = 0.0f;
}

void zanPuppet::OnBeginLevel() {
    zanActor::OnBeginLevel();
    if (zanPlayerLocal *player = Player()) {
        // The player record is the source of health at a level's start; what the body held before
        // is overwritten.
        health = player->health;
    }
    // The starting area counts as already entered: the first UpdateMovement sees no change of area
    // and leaves PF_INWARPAREA and AF_ENTEREDAREAEVENT as they are.
    lastArea = sector != nullptr ? sector->area : nullptr;
    lastAreaFlags = lastArea != nullptr ? lastArea->flags : 0;
}

void zanPuppet::ConstructScriptObject(const zanStr &className) {
    // When creation fails, scriptObject stays null; the event methods below test for that and go
    // on without a script.
    scriptObject = zanScriptObject::Create(zanScriptObject::SO_PLAYER);
    if (scriptObject == nullptr) {
        return;
    }
    scriptObject->SetOwner(this);
    scriptObject->Construct(className, DefinitionOrigin());
}

// The first match wins: under water, then spirit time, then the area's environment. Null is a
// valid answer and means no effect; Tick hands it to the back end like any other choice.
const reverbEffectInfo_t *zanPuppetEvents::ChooseReverb(zanPuppet &body) {
    puppetMove_t &movement = zanPuppetLocal::Movement(body);
    if (movement.moveMode == PMM_UNDERWATER) {
        return &zanPuppet::reverbEffects[REVERB_UNDERWATER];
    }
    const zanPlayerLocal *player = body.Player();
    if (player != nullptr && player->spiritualTime > 0.0f) {
        return &zanPuppet::reverbEffects[REVERB_SPIRIT];
    }
    if (body.sector == nullptr || body.sector->area == nullptr || zanGame::cLocal == nullptr) {
        return nullptr;
    }
    const zanArray<environmentInfo_t> &environments = zanGame::cLocal->Defs().environments;
    const unsigned set = body.sector->area->ambienceSet;
    // ambienceSet counts from 1 and 0 means none, so set 3 reads environments[2] and a set equal
    // to Length() is the last valid one.
    if (set == 0 || set > environments.Length()) {
        return nullptr;
    }
    // The type comes from a definition file: one that names none of the six sets gives none.
    const int type = environments[set - 1].reverbType;
    if (type < 0 || type >= static_cast<int>(std::size(zanPuppet::reverbEffects))) {
        return nullptr;
    }
    return &zanPuppet::reverbEffects[type];
}

void zanPuppet::Tick() {
    zanActor::Tick();

    // While the setting is off or the body has no sector, nothing is handed over and handedReverb
    // keeps its value, so the comparison resumes from the last set given.
    if (zanAudio::cvarHardwareReverb.GetBool() && sector != nullptr) {
        const reverbEffectInfo_t *effect = zanPuppetEvents::ChooseReverb(*this);
        // The back end uploads every set it is given: an unchanged one is not given again.
        if (!bReverbHanded || effect != handedReverb) {
            if (zan::cAudio != nullptr) {
                zan::cAudio->SetGlobalEffect(effect);
            }
            handedReverb = effect;
            // Needed beside handedReverb because null is itself a possible choice: without this
            // flag, a first choice of null would equal the initial pointer and never be handed
            // over.
            bReverbHanded = true;
        }
    }

    const int gameFlags = zanGame::cLocal != nullptr ? zanGame::cLocal->GameFlags() : 0;
    // Invincibility stays once it was on: the console command clears the body's flag itself.
    if (gameFlags & GF_INVINCIBILITY) {
        playerFlags |= PF_GOD;
    }
    // Called every tic, but SetFlyingState acts only on a change. A PF_FLY set by other means is
    // taken away here on the next tic unless the game flag is on too.
    SetFlyingState((gameFlags & GF_FLY) != 0);

    // OnDamage already refuses positive blows in god mode; this catches health lowered by any
    // other path. It does not clear PF_DEAD.
    if ((playerFlags & PF_GOD) && health < 1) {
        health = 1;
    }

    if (!zanPlayerSettings::HeadBobOn()) {
        viewOffsets.groundTilt = zanQuat::identity;
        viewOffsets.reflectTilt = zanQuat::identity;
    }

    // The jump's and the climb's pitch tilt the head about the body's right axis.
    const float angle = viewOffsets.jumpPitch + viewOffsets.climbPitch;
    // This builds a unit quaternion about the horizontal axis (cos yaw, -sin yaw, 0). At yaw 0 and
    // angle 0.2, s is about -0.0998, giving x = 0.0998, y = 0 and w = 0.995; angle 0 gives the
    // identity.
    const float s = zanMath::Sin(-angle * 0.5f);
    zanQuat tilt;
    tilt.x = -zanMath::Cos(yaw) * s;
    tilt.y = zanMath::Sin(yaw) * s;
    tilt.z = 0.0f;
    tilt.w = zanMath::Cos(-angle * 0.5f);
    // Quaternion products do not commute: swapping the factors would apply the tilts about
    // different axes.
    qRotation = qRotation * (tilt * viewOffsets.groundTilt);
}

bool zanPuppetBodyProbes::OnGround() const {
    return body.OnGround();
}

float zanPuppetBodyProbes::FloorHeight() const {
    return body.GetFloorHeight();
}

float zanPuppetBodyProbes::WaterHeight() const {
    return body.GetWaterHeight();
}

int32_t zanPuppetBodyProbes::WaterLevel() const {
    return body.GetWaterLevel();
}

// The movement functions reach the world through these probes, not through the body or the
// globals, so the same moves can run against another implementation of the probes.
bool zanPuppetBodyProbes::MoveObject(uint32_t clipFlags) {
    return zanGame::cCModel->MoveObject(&body, clipFlags);
}

uint32_t zanPuppetBodyProbes::ClipResult() const {
    // The call names no body, so ask right after this body's MoveObject, before another object
    // moves through the same collision model.
    return zanGame::cCModel->ClipResult();
}

void zanPuppetBodyProbes::SetSector(sector_t *sector) {
    body.SetSector(sector);
}

void zanPuppetBodyProbes::PassThrough() {
    body.FindSector(body.vOrigin);
    body.LinkArea();
}

void zanPuppetBodyProbes::PlaySound(const zanStr &shader) {
    body.PlaySound(shader);
}

void zanPuppetBodyProbes::NoiseAlert(bool loud) {
    if (loud) {
        body.LoudNoiseAlert();
    } else {
        body.QuietNoiseAlert();
    }
}

void zanPuppetBodyProbes::HolsterWeapon() {
    if (zanPlayerWeapon *weapon = zanPlayerWeapon::CurrentOf(body.Player())) {
        weapon->Holdster();
    }
}

void zanPuppetBodyProbes::RaiseWeapon() {
    if (zanPlayerWeapon *weapon = zanPlayerWeapon::CurrentOf(body.Player())) {
        weapon->Raise();
    }
}

int32_t zanPuppetBodyProbes::Health() const {
    return body.health;
}

void zanPuppetBodyProbes::Drown(int damage) {
    // Armour keeps no air in: the blow reaches health whatever is worn.
    zanPlayerLocal *player = body.Player();
    const int16_t armor = player != nullptr ? player->armor : 0;
    if (player != nullptr) {
        // OnDamage sends a blow to armour only while armour is above 0. With armour 50 and damage
        // 5, armour reads 0 during the blow, health can take the 5, and the 50 is put back
        // afterwards. Any change made to armour during the blow is overwritten.
        player->armor = 0;
    }
    body.InflictGenericDamage(&body, damage);
    if (player != nullptr) {
        player->armor = armor;
    }
}

int32_t zanPuppetBodyProbes::GameTicks() const {
    // -1 tells the movement code that there is no play view to count tics.
    return zanGame::cPlayView != nullptr ? zanGame::cPlayView->GameTicks() : -1;
}

void zanPuppet::UpdateMovement() {
    // This is the level stored at the end of the previous tic; comparing it with the new one at
    // the bottom is how entering or leaving water is noticed.
    const int oldLevel = movement.waterLevel;
    mapArea_t *area = sector != nullptr ? sector->area : nullptr;
    // These flags belong to the area the body starts the tic in. The crawl and antigravity tests
    // after the move still use them, while lastArea takes the area it ends in.
    const uint32_t areaFlags = area != nullptr ? area->flags : 0;
    zanPlayerLocal *player = Player();
    // The move reads the command its player handed the body, with the world's answers about it.
    zanPuppetBodyMove bodyMove(*this, command);
    puppetPmove_t &pm = bodyMove.Pmove();

    // This runs ahead of the lock test because the fall's cinematic locks the player, and the body
    // must keep falling while locked.
    if (movement.moveMode == PMM_FALLDEATH) {
        zanPuppetMove::FallDeathMove(pm);
    }

    if (player == nullptr || !player->bLocked) {
        // An unlocked dead body stops here, so its water level, last area and crawling flag stay
        // as they were. A locked one skips the moves but still reaches the bookkeeping below.
        if (playerFlags & PF_DEAD) {
            return;
        }
        // A death pit flag can only have come from a sector's area, so sector is known to be
        // non-null where the other branch asks for its floor height.
        if (!(areaFlags & AAF_DEATHPIT)) {
            if ((areaFlags & AAF_ANTIGRAVITY) && GetWaterLevel() >= WLT_BETWEEN) {
                movement.moveMode = PMM_ANTIGRAVITY;
            }
        } else if (!(playerFlags & (PF_NOCLIP | PF_FLY | PF_FALLDEATH)) &&
                   vOrigin.z < sector->FloorHeightAt(vOrigin.x, vOrigin.y)) {
            // The flag is also part of the test above, so one fall starts the cinematic once, not
            // on every tic spent below the floor.
            playerFlags |= PF_FALLDEATH;
            movement.moveMode = PMM_FALLDEATH;
            if (zanGame::cPlayerHost != nullptr) {
                zanGame::cPlayerHost->RunCinematic(PCS_FALLDEATH, PCS_LOCK_PLAYER | PCS_UNLOCK_ON_FINISH);
            }
        }

        // A steep climbable floor the body faces into takes it up, however it got there.
        if (movement.moveMode != PMM_CLIMB && sector != nullptr && !(playerFlags & PF_NOCLIP) && OnGround()) {
            const zanVec3 &n = sector->floorPlane.Normal();
            // Forward is (sin yaw, cos yaw), and this is minus its dot product with the floor
            // normal. At yaw 0 a normal with y = -0.9 gives 0.9, so the body faces uphill; y = 0.9
            // gives -0.9 and it faces down the slope.
            const bool facing = -(zanMath::Cos(yaw) * n.y) - zanMath::Sin(yaw) * n.x >= 0.0f;
            // For a unit normal, z of 0.5 or less means a floor at least 60 degrees from level.
            if (n.z <= 0.5f && (sector->flags & AAF_CLIMB) && facing) {
                zanPuppetMove::StartClimbing(pm, sector);
            }
        }

        if (playerFlags & (PF_NOCLIP | PF_FLY)) {
            // Reset every flying tic, so that a body that stops flying resumes with GroundMove and
            // not with a climb or swim it left long ago.
            movement.moveMode = PMM_GROUND;
            zanPuppetMove::FlyMove(pm);
        } else {
            switch (movement.moveMode) {
            case PMM_GROUND:
                zanPuppetMove::GroundMove(pm);
                break;
            case PMM_JUMP:
                zanPuppetMove::JumpMove(pm);
                break;
            case PMM_CLIMB:
                zanPuppetMove::ClimbMove(pm);
                break;
            case PMM_SWIM:
                zanPuppetMove::SwimMove(pm);
                break;
            case PMM_UNDERWATER:
                zanPuppetMove::UnderWaterMove(pm);
                break;
            case PMM_ANTIGRAVITY:
                zanPuppetMove::AntiGravityMove(pm);
                break;
            default: // the fall into a death pit moved above
                break;
            }
            zanPuppetView::UpdateBobbing(*this);
        }

        // Flags are compared as well as the pointer, so a change to the flags of the area the body
        // is standing in counts as entering it anew. Both flags are updated before
        // TriggerRemoteEvent is given the body.
        if (sector != nullptr && sector->area != nullptr &&
            (sector->area != lastArea || sector->area->flags != lastAreaFlags)) {
            flags &= ~AF_ENTEREDAREAEVENT;
            if (sector->area->flags & AAF_TELEPORT) {
                playerFlags |= PF_INWARPAREA;
            } else {
                playerFlags &= ~PF_INWARPAREA;
            }
        }
        if (zanGame::cWorld != nullptr) {
            zanGame::cWorld->TriggerRemoteEvent(this);
        }
    } else if ((playerFlags & PF_DEAD) && movement.moveMode == PMM_UNDERWATER) {
        // Only a locked dead body gets here, since an unlocked one has returned above. OnDeath
        // sets the sink speed beforehand.
        zanPuppetMove::DeathSinkMove(pm);
    }

    if (areaFlags & (AAF_CRAWL | AAF_ENTERCRAWL)) {
        if (!(playerFlags & PF_CRAWLING)) {
            // The standing heights are taken only on the tic crawling begins; taking them again
            // later could store a crawling height as the standing one. The moves have already run,
            // so they first see PF_CRAWLING next tic.
            movement.standHeight = height;
            viewOffsets.standViewHeight = viewOffsets.viewHeight;
            playerFlags |= PF_CRAWLING;
        }
    } else {
        playerFlags &= ~PF_CRAWLING;
    }

    movement.waterLevel = GetWaterLevel();
    // The area the body ends the tic in: the area it started in would leave the warp flag of an
    // area it stepped back out of within one tic.
    lastArea = sector != nullptr ? sector->area : nullptr;
    lastAreaFlags = lastArea != nullptr ? lastArea->flags : 0;

    if ((areaFlags & AAF_ANTIGRAVITY) && GetWaterLevel() > WLT_OVER) {
        // The new level is already stored, so a change skipped here is not reported on a later tic
        // either.
        return;
    }
    if (movement.waterLevel != oldLevel) {
        // EnterWater gets the old level as its argument and can read the new one from the movement
        // record, which is why the record is updated first.
        zanPuppetMove::EnterWater(*this, oldLevel);
    }
}

namespace {

void Flash(hudFlash_t flash) {
    if (zanGame::cHud != nullptr) {
        zanGame::cHud->SetFlash(flash, zanHud::FLASH_START);
    }
}

} // namespace

void zanPuppet::OnDamage(zanWorldObject *source, zanDict *damage, int amount) {
    // Amounts of zero or less skip the god mode, lock, spirit and armour tests and go straight to
    // the actor.
    if (amount > 0) {
        if (playerFlags & (PF_DEAD | PF_GOD)) {
            return;
        }
        zanPlayerLocal *player = Player();
        if (player != nullptr) {
            // A hit during spirit time lands only in its last tic.
            if (player->bLocked || player->spiritualTime > zanGame::TIC_SECONDS) {
                return;
            }
            // Armour takes the whole blow while any is left.
            if (player->armor > 0) {
                Flash(HUD_FLASH_YELLOW);
                // The script runs before the armour is lowered, so it still sees the value from
                // before the blow.
                zanPuppetEvents::OnArmorDamage(*this, source, damage, amount);
                // Nothing spills over to health: armour 10 hit for 30 becomes -20 and health is
                // untouched. The next blow finds armour below 1 and goes through to the actor.
                player->armor = ArmorAfter(player->armor, amount);
                return;
            }
        }
        // A blow from nowhere (a fall, the world) is heard by the enemies around.
        if (source == nullptr) {
            zanAI::AddEvent(AIE_LOUD, vOrigin, AreaID());
        }
        Flash(HUD_FLASH_RED);
    }
    zanActor::OnDamage(source, damage, amount);
}

// Having no callback counts as success; false means there is no script object or the call could
// not be prepared or run. OnDamage ignores the result and lowers armour either way.
bool zanPuppetEvents::OnArmorDamage(zanPuppet &body, zanWorldObject *source, zanDict *damage, int amount) {
    if (body.scriptObject == nullptr) {
        return false;
    }
    if (!body.scriptObject->HasCallback(zanScriptObject::SCB_ONARMORDAMAGE)) {
        return true;
    }
    const int state = body.scriptObject->PrepareFunction(zanScriptObject::SCB_ONARMORDAMAGE);
    if (state == -1) {
        return false;
    }
    // The script takes an actor: anything else that struck (an effect, the world) is the body.
    zanActor *attacker =
        source != nullptr && source->InstanceOf(&zanActor::info) ? static_cast<zanActor *>(source) : &body;
    // The pointer is converted from zanActor, so whoever reads the argument must cast it back to
    // zanActor and to no other type.
    body.scriptObject->SetCallArgument(0, static_cast<void *>(attacker));
    body.scriptObject->SetCallArgument(1, static_cast<void *>(damage));
    body.scriptObject->SetCallArgument(2, amount);
    if (!body.scriptObject->ExecuteFunction(state)) {
        return false;
    }
    body.scriptObject->FinishFunction(state);
    return true;
}

void zanPuppet::OnDeath(zanWorldObject *killer, zanDict *damage) {
    // Saved before zanActor::OnDeath runs, so the choice between a dry and a wet death rests on
    // the mode the body died in, whatever that call changes.
    const int oldMode = movement.moveMode;
    zanActor::OnDeath(killer, damage);
    playerFlags |= PF_DEAD;
    if (zanSocial::cAchievements != nullptr) {
        zanSocial::cAchievements->IncrementStat(0, STAT_PLAYER_DEATH, 1);
    }
    if (playerFlags & PF_PREVENTDEATHCAM) {
        // The flag is good for one death. That death leaves the body flagged dead, but without
        // cinematic, animation, lock or sink speed.
        playerFlags &= ~PF_PREVENTDEATHCAM;
        return;
    }
    const bool water = oldMode == PMM_SWIM || oldMode == PMM_UNDERWATER;
    if (water) {
        movement.sinkSpeed = DEATH_SINK_SPEED;
    }
    if (zanPlayerSettings::ShowDeathCinematics()) {
        if (zanGame::cPlayerHost != nullptr) {
            zanGame::cPlayerHost->RunCinematic(water ? PCS_DROWN : PCS_DEATH,
                                               PCS_LOCK_PLAYER | PCS_UNLOCK_ON_FINISH);
        }
        // On the cinematic path bDying stays false and the player is locked through
        // PCS_LOCK_PLAYER; the lines below serve only deaths without cinematics.
        return;
    }
    if (zanPlayerLocal *player = Player()) {
        // The lock is also what lets UpdateMovement reach DeathSinkMove instead of returning early
        // for a dead body.
        player->bLocked = true;
    }
    if (zanPlayerWeapon *weapon = zanPlayerWeapon::CurrentOf(Player())) {
        weapon->Holdster();
    }
    bDying = true;
    if (animState != nullptr) {
        animState->Set(water ? ANIM_DEATH_WATER : ANIM_DEATH, DEATH_ANIM_FRAMETIME,
                       ANF_NOINTERRUPT | ANF_ROOTMOTION);
    }
}

void zanPuppet::OnPickup(zanActor *pickup) {
    if (pickup == nullptr || (playerFlags & PF_DEAD) || scriptObject == nullptr ||
        !scriptObject->HasCallback(zanScriptObject::SCB_ONPICKUP)) {
        return;
    }
    const int state = scriptObject->PrepareFunction(zanScriptObject::SCB_ONPICKUP);
    if (state == -1) {
        return;
    }
    scriptObject->SetCallArgument(0, static_cast<void *>(pickup));
    if (scriptObject->ExecuteFunction(state)) {
        scriptObject->FinishFunction(state);
    }
}

void zanPuppetMove::OnEnterWater(zanPuppet &body) {
    if (body.scriptObject != nullptr) {
        body.scriptObject->CallFunction(zanScriptObject::SCB_ONENTERWATER);
    }
}

void zanPuppet::OnOutOfBounds() {
    const zanPlayerLocal *player = Player();
    // A locked player or a fall into a death pit is already being handled, so leaving the map then
    // must not report a second death.
    if ((player != nullptr && player->bLocked) || movement.moveMode == PMM_FALLDEATH) {
        return;
    }
    if (zanGame::cPlayerHost != nullptr) {
        zanGame::cPlayerHost->HandlePlayerDeath(false);
    }
}

void zanPuppet::TeleportToLocation(const zanVec3 &point, float toYaw, sector_t *to) {
    if (to == nullptr) {
        return;
    }
    SetSector(to);
    if (zanCModel::PointInsideSector(point, to)) {
        vOrigin = point;
    } else {
        const zanVec3 a = to->vertex[0]->Floor();
        const zanVec3 b = to->vertex[1]->Floor();
        const zanVec3 c = to->vertex[2]->Floor();
        // The mean of the first three floor corners: (0,0,0), (6,0,0) and (0,6,3) give (2,2,1).
        vOrigin = (a + b + c) * (1.0f / 3.0f);
    }
    // Warp points face the way the player came from.
    yaw = toYaw + zanMath::pi;
    zanAngle::Normalize(yaw);
    pitch = 0.0f;
    roll = 0.0f;
    vVelocity = zanVec3::vecZero;
    // Measured after vOrigin is settled, since on a sloped floor the height depends on the spot.
    floorHeight = to->FloorHeightAt(vOrigin.x, vOrigin.y);
    // Recording the arrival area keeps the next UpdateMovement from treating the teleport as a
    // step into a new area.
    lastArea = to->area;
    lastAreaFlags = lastArea != nullptr ? lastArea->flags : 0;
    LinkArea();
}

void zanPuppet::SetFlyingState(bool flying) {
    if (flying && !(playerFlags & PF_FLY)) {
        playerFlags |= PF_FLY;
        vVelocity = zanVec3::vecZero;
    } else if (!flying && (playerFlags & PF_FLY)) {
        playerFlags &= ~PF_FLY;
        // On leaving flight the sector is looked up afresh from the position before ordinary
        // movement relies on it.
        FindSector(vOrigin);
    }
}

void zanPuppet::LoudNoiseAlert() {
    zanAI::AddEvent(AIE_LOUD, vOrigin, AreaID());
}

void zanPuppet::QuietNoiseAlert() {
    zanAI::AddEvent(AIE_QUIET, vOrigin, AreaID());
}

bool zanPuppetMove::InAntiGravity(puppetPmove_t &pm) {
    const sector_t *sector = pm.motion.sector;
    // The strict comparison matches the one that ends UpdateMovement, whereas switching to
    // PMM_ANTIGRAVITY there already happens from WLT_BETWEEN up.
    return sector != nullptr && sector->area != nullptr && (sector->area->flags & AAF_ANTIGRAVITY) &&
           pm.probes.WaterLevel() > WLT_OVER;
}
