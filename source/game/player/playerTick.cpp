// The player's per-tic logic: health in step with the body, spirit time, the area's events
// (secrets, checkpoints, the save prompt, warps), the weapon buttons and switches, the current
// weapon's input and the death hand-over; and the operations those events lead to (checkpoints,
// the victory warp, the save prompt's yes).
#include "game/player/playerLocal.h"

#include "framework/log.h"
#include "framework/zstring.h"
#include "game/anim/animState.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/playerHost.h"
#include "game/player/pWeapon.h"
#include "game/player/puppet.h"
#include "game/world/world.h"
#include "social/socialAchievements.h"
#include "social/socialManager.h"

namespace {

// The spirit-mode cheat's own spirit time.
constexpr float CHEAT_SPIRIT_TIME = 30.0f;
constexpr float CHEAT_SPIRIT_BLENDOUT = 16.0f;
constexpr float CHEAT_GAME_SPEED = 0.2f;
constexpr float CHEAT_SPEED_LERP = 60.0f;

// The body's death animations, which the death hand-over waits for.
constexpr int ANIM_DEATH = 34;
constexpr int ANIM_DEATH_ALT = 2508;

// The area flag of a secret; it has no script name.
constexpr uint32_t AREA_SECRET = 0x800;
// A map's secrets are the bits of a 16-bit mask.
constexpr int MAX_SECRET_NUMBER = 15;
constexpr int SECRETS_FOR_ACHIEVEMENT = 30;

constexpr float AUTOMAP_ZOOM_STEP = 128.0f;
constexpr int32_t WEAPON_SWITCH_DELAY = 10;
constexpr int CHECKPOINT_ACTOR_TYPE = 4000;

constexpr int SECRET_MESSAGE_TICS = 200;
constexpr int CHECKPOINT_MESSAGE_TICS = 120;

constexpr unsigned VICTORY_CAMERA_FLAGS = PCS_LOCK_PLAYER | PCS_UNLOCK_ON_FINISH | PCS_SHOW_HIDDEN_OBJECTS;

bool SpiritCheatOn() {
    return zanGame::cLocal != nullptr && (zanGame::cLocal->GameFlags() & GF_SPIRITMODE) != 0;
}

bool SavingAllowed() {
    return zanSocial::cManager == nullptr || zanSocial::cManager->CanUserSave();
}

void Print(const char *text, int tics) {
    if (zanGame::cPlayerHost != nullptr) {
        zanGame::cPlayerHost->Print(text, tics);
    }
}

void StartWarp(zanWorldObject *activator, int tid, int mapID) {
    if (zanGame::cPlayerHost != nullptr) {
        zanGame::cPlayerHost->StartWarp(activator, tid, mapID);
    }
}

int CurrentMapID() {
    return zanGame::cLocal != nullptr ? zanGame::cLocal->Progress().currentMapID : -1;
}

// The body has died and its death animation has run out (or something else replaced it).
bool DeathAnimationDone(const zanPuppet &body) {
    const zanAnimState *anim = body.animState;
    if (anim == nullptr || anim->Stopped()) {
        return true;
    }
    const int playing = anim->PlayingID();
    return playing != ANIM_DEATH && playing != ANIM_DEATH_ALT;
}

} // namespace

zanPlayerWeapon *zanPlayerLocal::Weapon(int index) const {
    if (index < 0 || static_cast<unsigned>(index) >= weapons.Length()) {
        return nullptr;
    }
    return weapons[index];
}

const ammoInfo_t *zanPlayerLocal::ShownAmmo() const {
    const zanPlayerWeapon *weapon = Weapon(currentWeapon);
    return weapon != nullptr ? weapon->GetAmmo() : nullptr;
}

void zanPlayerLocal::StartTick(const zanPlayerCmd &cmd) {
    ticButtons = cmd.buttons;
    if (actor != nullptr) {
        actor->TakeCommand(cmd);
    }
}

void zanPlayerLocal::Tick(const zanPlayerCmd &cmd) {
    if (actor == nullptr) {
        return;
    }
    health = actor->health;

    if (bLocked) {
        // Only a dying body leads to the death handling: a player locked by a key or victory
        // sequence or by a script is alive and must not lose a life.
        if (actor->Dying() && DeathAnimationDone(*actor) && zanGame::cPlayerHost != nullptr) {
            zanGame::cPlayerHost->HandlePlayerDeath(true);
        }
        return;
    }

    TickSpiritTime();

    if (actor->sector != nullptr && actor->sector->area != nullptr) {
        TickArea(*actor->sector->area);
    }

    zanPlayerWeapon *weapon = Weapon(currentWeapon);
    if (actor->MoveMode() == PMM_UNDERWATER && weapon != nullptr && !weapon->bAllowUnderwater &&
        weapon->state != WS_LOWER) {
        SwitchToWaterWeapon();
    }
    // Surfacing gives the land weapon back; a body that leaves the water another way (out of a
    // volume's side, or falling out of it) gets it back as soon as it is out.
    if (prevWeaponOnLand >= 0 && actor->MoveMode() != PMM_UNDERWATER && !actor->InWater()) {
        SwitchToLandWeapon();
    }

    if (cmd.buttons & BC_WEAPONLEFT) {
        CyclePrevWeapon(true);
    }
    if (cmd.buttons & BC_WEAPONRIGHT) {
        CycleNextWeapon(true);
    }
    if (zanGame::cPlayerHost != nullptr) {
        if (cmd.buttons & BC_MAPZOOMIN) {
            zanGame::cPlayerHost->ZoomAutomap(-AUTOMAP_ZOOM_STEP);
        }
        if (cmd.buttons & BC_MAPZOOMOUT) {
            zanGame::cPlayerHost->ZoomAutomap(AUTOMAP_ZOOM_STEP);
        }
    }

    if (!TickWeaponSwitch()) {
        weapon = Weapon(currentWeapon);
        if (weapon != nullptr) {
            weapon->HandleInput(cmd);
        }
    }

    // A warp from the air waits for the landing unless the area lets it start there.
    if ((actor->PlayerFlags() & PF_INWARPAREA) && actor->sector != nullptr &&
        actor->sector->area != nullptr) {
        const mapArea_t &area = *actor->sector->area;
        if ((area.flags & AAF_TELEPORTAIR) || actor->OnGround()) {
            StartWarp(actor, area.args[0], area.args[1]);
            actor->PlayerFlags() &= ~PF_INWARPAREA;
        }
    }
}

void zanPlayerLocal::TickSpiritTime() {
    const bool cheat = SpiritCheatOn();
    if (spiritualTime > 0.0f && !cheat) {
        spiritualTime -= zanGame::TIC_SECONDS;
        // The speed eases back over the blend-out, so it is asked for that many tics early.
        if (bInSpiritMode && zanGame::TIC_SECONDS * spiritualTimeBlendOut >= spiritualTime) {
            if (zanGame::cLocal != nullptr) {
                zanGame::cLocal->SetGameSpeed(1.0f, spiritualTimeBlendOut);
            }
            bInSpiritMode = false;
            spiritualTime = 0.0f;
            spiritualTimeBlendOut = 0.0f;
        }
    } else if (spiritualTime <= 0.0f && cheat) {
        bInSpiritMode = true;
        spiritualTime = CHEAT_SPIRIT_TIME;
        spiritualTimeBlendOut = CHEAT_SPIRIT_BLENDOUT;
        if (zanGame::cLocal != nullptr) {
            zanGame::cLocal->SetGameSpeed(CHEAT_GAME_SPEED, CHEAT_SPEED_LERP);
        }
    }
}

void zanPlayerLocal::TickArea(mapArea_t &area) {
    if (area.flags & AREA_SECRET) {
        CountSecret(area);
    }

    const bool saveArea = (area.flags & AAF_SAVEGAME) != 0;
    if ((area.flags & (AAF_CHECKPOINT | AAF_SAVEGAME)) && area.args[2] != currentCheckpoint) {
        currentCheckpoint = area.args[2];
        currentCheckpointMap = CurrentMapID();
        // A save area shows its prompt instead of the checkpoint's message.
        if (!(saveArea && SavingAllowed())) {
            actor->PlaySound("sounds/shaders/generic_3_energy_pickup.zsnd");
            Print("$str_109", CHECKPOINT_MESSAGE_TICS);
        }
    }

    if (!saveArea) {
        bEnteredSaveGameSector = false;
    } else if (!bEnteredSaveGameSector) {
        if (SavingAllowed() && zanGame::cLocal != nullptr) {
            zanGame::cLocal->ConfirmMenu(zanStr("$str_107"), zanStr("$str_108"), &MenuConfirm_SaveGame);
        }
        bEnteredSaveGameSector = true;
    }
}

void zanPlayerLocal::CountSecret(mapArea_t &area) {
    hubInfo_t *hub = zanGame::cLocal != nullptr ? zanGame::cLocal->Progress().currentHub : nullptr;
    if (hub == nullptr) {
        // The flag goes so that the warning comes once per area.
        area.flags &= ~AREA_SECRET;
        zan::cLog->Warning("Secret area triggered but no hub is associated with this map.\n");
        return;
    }
    const int number = area.args[5] & 0xFF;
    if (number > MAX_SECRET_NUMBER) {
        // The map's mask has no bit for it; the flag goes so that the warning comes once.
        area.flags &= ~AREA_SECRET;
        zan::cLog->Warning("zanPlayer::Tick: secret number %i of map %i is above %i; not counted\n", number,
                           CurrentMapID(), MAX_SECRET_NUMBER);
        return;
    }
    const short mapID = static_cast<short>(CurrentMapID());
    for (unsigned i = 0; i < hub->mapIDs.Length() && i < hub->mapValues.Length(); i++) {
        if (hub->mapIDs[i] != mapID) {
            continue;
        }
        const uint16_t bit = static_cast<uint16_t>(1u << number);
        if (hub->mapValues[i] & bit) {
            return;
        }
        hub->mapValues[i] = static_cast<uint16_t>(hub->mapValues[i] | bit);
        secretCount++;
        if (zanSocial::cAchievements != nullptr) {
            zanSocial::cAchievements->SetProgress(ACH_TREASURE_HUNTER, secretCount, SECRETS_FOR_ACHIEVEMENT);
        }
        actor->PlaySound("sounds/shaders/high_priest_teleport.zsnd");
        Print("$str_110", SECRET_MESSAGE_TICS);
        return;
    }
    // A map its hub does not list has no mask to count the secret in.
}

bool zanPlayerLocal::TickWeaponSwitch() {
    const zanPlayerWeapon *weapon = Weapon(currentWeapon);
    if (weapon == nullptr || weapon->state == WS_HOLSTER || weapon->animState == nullptr ||
        !weapon->animState->Stopped() || pendingWeapon < 0 || weaponSwitchTime <= 0) {
        return false;
    }
    if (weaponSwitchTime-- != 1) {
        return false;
    }
    weaponSwitchTime = 0;
    const int32_t next = pendingWeapon;
    pendingWeapon = -1;
    zanPlayerWeapon *raised = Weapon(next);
    if (raised != nullptr) {
        currentWeapon = next;
    } else {
        // A slot without a built weapon: the old one comes back up.
        raised = Weapon(currentWeapon);
    }
    raised->Raise();
    return true;
}

void zanPlayerLocal::SetSpiritualTime(float time, float blendOut) {
    bInSpiritMode = true;
    spiritualTime = time;
    spiritualTimeBlendOut = blendOut;
}

void zanPlayerLocal::SetCheckPoint(int tid, int mapID) {
    currentCheckpoint = tid;
    currentCheckpointMap = mapID;
}

bool zanPlayerLocal::TeleportToCheckpoint() {
    if (actor == nullptr) {
        return false;
    }
    zanActor *checkpoint = nullptr;
    if (currentCheckpoint >= 0 && zanGame::cWorld != nullptr) {
        checkpoint = zanGame::cWorld->GetActorByTID(currentCheckpoint, -1);
    }
    if (checkpoint != nullptr && checkpoint->defType == CHECKPOINT_ACTOR_TYPE &&
        checkpoint->sector != nullptr) {
        actor->TeleportToLocation(checkpoint->vOrigin, checkpoint->yaw, checkpoint->sector);
        return true;
    }
    const mapActor_t *start = actor->mapActor;
    if (start == nullptr || zanGame::cWorld == nullptr || start->sector < 0 ||
        static_cast<uint32_t>(start->sector) >= zanGame::cWorld->numSectors) {
        return false;
    }
    actor->TeleportToLocation(zanVec3(start->origin[0], start->origin[1], start->origin[2]), start->yaw,
                              &zanGame::cWorld->sectors[start->sector]);
    return true;
}

void zanPlayerLocal::Victory(int warpTID, int mapID) {
    if (warpTID >= 0 && mapID >= 0) {
        bVictory = true;
        victoryWarpTID = warpTID;
        victoryMapID = mapID;
    }
    if (zanGame::cPlayerHost != nullptr) {
        zanGame::cPlayerHost->RunCinematic(PCS_VICTORY, VICTORY_CAMERA_FLAGS);
    }
}

bool zanPlayerLocal::CheckVictoryWarp() {
    if (!bVictory || actor == nullptr) {
        return false;
    }
    StartWarp(actor, victoryWarpTID, victoryMapID);
    return true;
}

void zanPlayerLocal::MenuConfirm_SaveGame() {
    if (zanGame::cLocal != nullptr) {
        zanGame::cLocal->ClearMenu(true);
        zanGame::cLocal->SetMenu(MENU_SAVE);
    }
}
