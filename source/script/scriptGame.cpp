#include "script/scriptGame.h"

#include "audio/music.h"
#include "framework/log.h"
#include "framework/zstring.h"
#include "game/actors/actor.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/base/hubProgress.h"
#include "game/base/hudInterface.h"
#include "game/base/managers.h"
#include "game/base/menu.h"
#include "game/base/translation.h"
#include "game/play/playLoop.h"
#include "game/player/pWeapon.h"
#include "game/player/puppet.h"
#include "game/player/scriptPlayer.h"
#include "game/world/actorFactoryInterface.h"
#include "game/world/world.h"
#include "math/quat.h"
#include "math/vector.h"
#include "script/scriptApi.h"
#include "script/scriptFill.h"
#include "script/scriptManager.h"
#include "script/scriptStackValue.h"
#include "script/scriptWorld.h"

#include <angelscript.h>

using zanScriptAPI::method_t;

namespace {

using zanScriptAPI::enumValue_t;
using zanScriptAPI::RefusedAsGone;
using zanScriptAPI::RegisterEnum;
using zanScriptAPI::ReleaseArgument;
using zanScriptAPI::ReturnHandle;

// Text arguments may sit on 4-byte boundaries of the script stack (scriptStackValue.h).
using strConst_t = zanStackConst<zanStr>;

// A text as the player reads it: a "$str_..." key in the current language, any other text as it
// stands.
const char *Translated(const zanStr &text) {
    const char *shown =
        zanGame::cTranslation != nullptr ? zanGame::cTranslation->TranslateString(text.c_str()) : nullptr;
    return shown != nullptr ? shown : text.c_str();
}

// Map names from scripts are checked where they enter, as the console's are before a load: a name
// that could leave the base folder never becomes a pending change, and the level plays on.
bool MapNameInsideBase(const char *function, const zanStr &map) {
    if (zanStr::IsPathInsideBase(map.c_str())) {
        return true;
    }
    zan::cLog->Warning("%s: map '%s' is outside the base folder\n", function, map.c_str());
    return false;
}

// The sector an effect spawned for an actor starts in: the actor's own, none without an actor.
sector_t *SectorOf(const zanActor *actor) {
    return actor != nullptr ? actor->sector : nullptr;
}

// ---------------------------------------------------------------------------------------------
// zGame: forwards to the script manager, the game object, the music player, the play loop, the
// effect manager, the world and the translation.

class zanScriptGame {
  public:
    // The queued record takes a reference of its own on the instigator; the one the script passed
    // goes back.
    void CallDelayedMapScriptByName(const void *name, zanActor *instigator, float delay) {
        zanScript::Manager().CallDelayedMapScript(strConst_t(name)->c_str(), instigator, delay);
        ReleaseArgument(instigator);
    }
    void CallDelayedMapScriptByNumber(int number, zanActor *instigator, float delay) {
        zanScript::Manager().CallDelayedMapScript(number, instigator, delay);
        ReleaseArgument(instigator);
    }
    void HaltMapScript(int number) { zanScript::Manager().HaltMapScript(number); }

    void PlaySound(const void *shader) { zanGame::cLocal->PlaySound(strConst_t(shader)->c_str()); }

    // The music player streams on a thread of its own: it gets a name of its own, not the
    // script's temporary. It refuses a name outside the base folder itself.
    void PlayMusic(const void *file, bool loop) {
        const zanStr name = *strConst_t(file);
        if (zan::cMusic != nullptr) {
            zan::cMusic->Play(name.c_str(), loop);
        }
    }
    void StopMusic() {
        if (zan::cMusic != nullptr) {
            zan::cMusic->Stop();
        }
    }

    // A new game at the restart map: in play the change comes after the fade, so a map script that
    // asks for it runs on until it yields.
    void Restart() { zanGame::cLocal->Requests().Restart(false); }

    // The HUD's message slots and help box show the text translated, as the play loop's prints do.
    void PrintLine(const void *text, int slot, int tics) {
        if (zanGame::cHud != nullptr) {
            // The HUD counts a line's tics down by one: a negative count ends it as 0 does, and
            // the most negative one would wrap.
            zanGame::cHud->SetMessage(Translated(*strConst_t(text)), slot, tics < 0 ? 0 : tics);
        }
    }
    void PrintHelp(const void *text, bool endGame) {
        if (zanGame::cHud != nullptr) {
            zanGame::cHud->SetHelpMessage(Translated(*strConst_t(text)), endGame);
        }
    }
    void StartTimer() {
        if (zanGame::cHud != nullptr) {
            zanGame::cHud->StartTimer();
        }
    }
    void StopTimer() {
        if (zanGame::cHud != nullptr) {
            zanGame::cHud->StopTimer();
        }
    }
    void RemoveTimer() {
        if (zanGame::cHud != nullptr) {
            zanGame::cHud->RemoveTimer();
        }
    }

    // At the game object's next tic, without a fade: the level (and the map script that asked)
    // ends only then.
    void ChangeMap(const void *file) {
        const strConst_t map(file);
        if (MapNameInsideBase("zanScriptObjGame::ChangeMap", *map)) {
            zanGame::cLocal->ChangeMap(map->c_str());
        }
    }
    void ShowMainMenu() { zanGame::cLocal->SetMenu(MENU_MAIN); }

    // Exactly the block's name: the numbered table's lookup by name is case-sensitive.
    int GetMapNumberFromName(const void *name) {
        return zanGame::cLocal->Defs().defMapInfo.FindIndex(strConst_t(name)->c_str());
    }
    int GetCurrentMapID() { return zanGame::cLocal->Progress().currentMapID; }
    int GetDifficulty() { return zanGame::cLocal->GetDifficulty(); }
    // The script's out values are temporaries of its stack: without a hub they are answered 0
    // rather than left holding whatever the stack held.
    bool GetHubKeyInfo(unsigned hub, int &keys, int &keysLeft, int &keyBits) {
        keys = 0;
        keysLeft = 0;
        keyBits = 0;
        return zanGame::cLocal->Progress().GetHubKeyInfo(hub, keys, keysLeft, keyBits);
    }

    void SpawnFxMoving(const void *name, zanActor *actor, const zanVec3 &velocity, const zanVec3 &origin,
                       const zanQuat &rotation) {
        if (!RefusedAsGone(actor)) {
            Spawn(*strConst_t(name), actor, velocity, origin, rotation, SectorOf(actor));
        }
        ReleaseArgument(actor);
    }
    void SpawnFxRotated(const void *name, zanActor *actor, const zanVec3 &origin, const zanQuat &rotation) {
        if (!RefusedAsGone(actor)) {
            Spawn(*strConst_t(name), actor, zanVec3::vecZero, origin, rotation, SectorOf(actor));
        }
        ReleaseArgument(actor);
    }
    // Q(Z, -yaw) (x) Q(X, -pitch) in Hamilton's order, which zanQuat's own product writes the
    // other way round.
    void SpawnFxAngles(const void *name, zanActor *actor, const zanVec3 &origin, float yaw, float pitch) {
        const zanQuat rotation = zanQuat(-pitch, zanVec3::vecRight) * zanQuat(-yaw, zanVec3::vecUp);
        if (!RefusedAsGone(actor)) {
            Spawn(*strConst_t(name), actor, zanVec3::vecZero, origin, rotation, SectorOf(actor));
        }
        ReleaseArgument(actor);
    }
    // A sector index from a script: negative for none, and one past the world's sectors is
    // ignored as well, so the effect starts in no sector rather than in memory after the array.
    void SpawnFxInSector(const void *name, const zanVec3 &origin, int sectorIndex) {
        sector_t *sector = nullptr;
        const zanWorld *world = zanGame::cWorld;
        if (world != nullptr && sectorIndex >= 0 && static_cast<unsigned>(sectorIndex) < world->numSectors) {
            sector = &world->sectors[sectorIndex];
        }
        Spawn(*strConst_t(name), nullptr, zanVec3::vecZero, origin, zanQuat::identity, sector);
    }

  private:
    static void Spawn(const zanStr &name, zanActor *source, const zanVec3 &velocity, const zanVec3 &origin,
                      const zanQuat &rotation, sector_t *sector) {
        if (zanGame::cFxManager != nullptr && zanScriptFill::ObjectRoom()) {
            zanGame::cFxManager->SpawnFX(name, source, velocity, origin, rotation, sector, nullptr, true);
        }
    }
};

zanScriptGame scriptObjGameLocal;

// The translated text, copied into the script's new string. Written out rather than made by the
// SDK's wrapper template, which would use the argument and the result in place at the script
// stack's 4-byte slots (scriptStackValue.h).
void GameGetLocalizedText(asIScriptGeneric *gen) {
    const strConst_t text(gen->GetArgAddress(0));
    const char *translated = zanGame::cTranslation->TranslateString(text->c_str());
    zanScriptStack::Construct<zanStr>(gen->GetAddressOfReturnLocation(),
                                      translated != nullptr ? translated : text->c_str());
}

void RegisterGame(asIScriptEngine *engine) {
    engine->RegisterGlobalProperty("zGame Game", &scriptObjGameLocal);
    static const method_t methods[] = {
        {"void CallDelayedMapScript(const zStr &in, zActor@, const float)",
         asMETHOD(zanScriptGame, CallDelayedMapScriptByName), asCALL_THISCALL},
        {"void CallDelayedMapScript(const int, zActor@, const float)",
         asMETHOD(zanScriptGame, CallDelayedMapScriptByNumber), asCALL_THISCALL},
        {"void HaltMapScript(const int)", asMETHOD(zanScriptGame, HaltMapScript), asCALL_THISCALL},
        {"void PlaySound(const zStr &in)", asMETHOD(zanScriptGame, PlaySound), asCALL_THISCALL},
        {"void PlayMusic(const zStr &in, const bool)", asMETHOD(zanScriptGame, PlayMusic), asCALL_THISCALL},
        {"void StopMusic(void)", asMETHOD(zanScriptGame, StopMusic), asCALL_THISCALL},
        {"void Restart(void)", asMETHOD(zanScriptGame, Restart), asCALL_THISCALL},
        {"void PrintLine(const zStr &in, const int, const int = 120)", asMETHOD(zanScriptGame, PrintLine),
         asCALL_THISCALL},
        {"void PrintHelp(const zStr &in, const bool endGame = false)", asMETHOD(zanScriptGame, PrintHelp),
         asCALL_THISCALL},
        {"void StartTimer(void)", asMETHOD(zanScriptGame, StartTimer), asCALL_THISCALL},
        {"void StopTimer(void)", asMETHOD(zanScriptGame, StopTimer), asCALL_THISCALL},
        {"void RemoveTimer(void)", asMETHOD(zanScriptGame, RemoveTimer), asCALL_THISCALL},
        {"void ChangeMap(const zStr &in)", asMETHOD(zanScriptGame, ChangeMap), asCALL_THISCALL},
        {"void ShowMainMenu(void)", asMETHOD(zanScriptGame, ShowMainMenu), asCALL_THISCALL},
        {"const int GetMapNumberFromName(const zStr &in)", asMETHOD(zanScriptGame, GetMapNumberFromName),
         asCALL_THISCALL},
        {"const int GetCurrentMapID(void)", asMETHOD(zanScriptGame, GetCurrentMapID), asCALL_THISCALL},
        {"const int GetDifficulty(void)", asMETHOD(zanScriptGame, GetDifficulty), asCALL_THISCALL},
        {"bool GetHubKeyInfo(const uint, int &out, int &out, int &out)",
         asMETHOD(zanScriptGame, GetHubKeyInfo), asCALL_THISCALL},
        // The zPuppet forms run the same operations: the body is an actor.
        {"void SpawnFx(const zStr &in, zActor@, const zVec3 &in, const zVec3 &in, const zQuat &in)",
         asMETHOD(zanScriptGame, SpawnFxMoving), asCALL_THISCALL},
        {"void SpawnFx(const zStr &in, zPuppet@, const zVec3 &in, const zVec3 &in, const zQuat &in)",
         asMETHOD(zanScriptGame, SpawnFxMoving), asCALL_THISCALL},
        {"void SpawnFx(const zStr &in, zActor@, const zVec3 &in, const zQuat &in)",
         asMETHOD(zanScriptGame, SpawnFxRotated), asCALL_THISCALL},
        {"void SpawnFx(const zStr &in, zPuppet@, const zVec3 &in, const zQuat &in)",
         asMETHOD(zanScriptGame, SpawnFxRotated), asCALL_THISCALL},
        {"void SpawnFx(const zStr &in, zActor@, const zVec3 &in, const float, const float)",
         asMETHOD(zanScriptGame, SpawnFxAngles), asCALL_THISCALL},
        {"void SpawnFx(const zStr &in, zPuppet@, const zVec3 &in, const float, const float)",
         asMETHOD(zanScriptGame, SpawnFxAngles), asCALL_THISCALL},
        {"void SpawnFx(const zStr &in, const zVec3 &in, const int)", asMETHOD(zanScriptGame, SpawnFxInSector),
         asCALL_THISCALL},
        {"zStr GetLocalizedText(const zStr &in)", asFUNCTION(GameGetLocalizedText), asCALL_GENERIC},
    };
    zanScriptAPI::RegisterMethods(engine, "zGame", methods);
}

// ---------------------------------------------------------------------------------------------
// zActorFactory: the factory behind zanGame::cActorFactory.

zanActor *SpawnedActor(zanWorldObject *object) {
    if (object == nullptr || !object->InstanceOf(&zanActor::info)) {
        return nullptr;
    }
    return ReturnHandle(static_cast<zanActor *>(object));
}

zanActor *FactorySpawnByType(zanActorFactory *self, int type, float x, float y, float z, float yaw,
                             int sector) {
    if (!zanScriptFill::ObjectRoom()) {
        return nullptr;
    }
    return SpawnedActor(self->Spawn(type, x, y, z, yaw, sector));
}

zanActor *FactorySpawnByName(zanActorFactory *self, const void *name, float x, float y, float z, float yaw,
                             int sector) {
    if (!zanScriptFill::ObjectRoom()) {
        return nullptr;
    }
    return SpawnedActor(self->Spawn(*strConst_t(name), x, y, z, yaw, sector));
}

void RegisterActorFactory(asIScriptEngine *engine) {
    // The wiring installs the factory before the script host starts; a host brought up without
    // one gives scripts no ActorFactory to name.
    if (zanGame::cActorFactory != nullptr) {
        engine->RegisterGlobalProperty("zActorFactory ActorFactory", zanGame::cActorFactory);
    }
    static const method_t methods[] = {
        {"zActor @Spawn(const int, const float, const float, const float, const float, const int sector = "
         "-1)",
         asFUNCTION(FactorySpawnByType), asCALL_CDECL_OBJFIRST},
        {"zActor @Spawn(const zStr &in, const float, const float, const float, const float, "
         "const int sector = -1)",
         asFUNCTION(FactorySpawnByName), asCALL_CDECL_OBJFIRST},
    };
    zanScriptAPI::RegisterMethods(engine, "zActorFactory", methods);
}

// ---------------------------------------------------------------------------------------------
// zPlayLoop: the play loop behind zanGame::cPlayloop. Its class has three bases, so its
// operations are reached through functions on the whole object rather than method pointers.

int LoopTicks(const zanPlayLoop *self) {
    return self->ticks;
}

// The boss bar takes a reference of its own on the actor; the script's goes back.
void LoopTagActorForBossBar(zanPlayLoop *, zanActor *actor) {
    if (zanGame::cHud != nullptr && !RefusedAsGone(actor)) {
        zanGame::cHud->TagActorForBossBar(actor);
    }
    ReleaseArgument(actor);
}

void LoopRemoveBossActor(zanPlayLoop *) {
    if (zanGame::cHud != nullptr) {
        zanGame::cHud->RemoveBossActor();
    }
}

void LoopCheckKeys(zanPlayLoop *self) {
    self->CheckKeys();
}

// After the camera's fade; ignored while another change is pending.
void LoopChangeMap(zanPlayLoop *self, const void *file) {
    const strConst_t map(file);
    if (MapNameInsideBase("zanPlayLoop::ChangeMap", *map)) {
        self->ChangeMap(*map);
    }
}

void LoopStartWarp(zanPlayLoop *self, zanActor *activator, int tid, int mapID) {
    if (!RefusedAsGone(activator)) {
        self->StartWarp(activator, tid, mapID);
    }
    ReleaseArgument(activator);
}

void LoopStartFreeWarp(zanPlayLoop *self, zanActor *activator, const zanVec3 &origin, float yaw, int sector,
                       int mapID) {
    if (!RefusedAsGone(activator)) {
        self->StartFreeWarp(activator, origin, yaw, sector, mapID);
    }
    ReleaseArgument(activator);
}

void LoopHandlePlayerDeath(zanPlayLoop *self, bool takeLife) {
    self->HandlePlayerDeath(takeLife);
}

void RegisterPlayLoop(asIScriptEngine *engine) {
    engine->RegisterGlobalProperty("zPlayLoop PlayLoop", zanGame::cPlayloop);
    static const method_t methods[] = {
        {"const int Ticks(void) const", asFUNCTION(LoopTicks), asCALL_CDECL_OBJFIRST},
        {"void TagActorForBossBar(zActor@)", asFUNCTION(LoopTagActorForBossBar), asCALL_CDECL_OBJFIRST},
        {"void RemoveBossActor(void)", asFUNCTION(LoopRemoveBossActor), asCALL_CDECL_OBJFIRST},
        {"void CheckKeys(void)", asFUNCTION(LoopCheckKeys), asCALL_CDECL_OBJFIRST},
        {"void ChangeMap(const zStr &in)", asFUNCTION(LoopChangeMap), asCALL_CDECL_OBJFIRST},
        {"void StartWarp(zActor@, const int, const int)", asFUNCTION(LoopStartWarp), asCALL_CDECL_OBJFIRST},
        {"void StartFreeWarp(zActor@, const zVec3 &in, const float, const int, const int)",
         asFUNCTION(LoopStartFreeWarp), asCALL_CDECL_OBJFIRST},
        {"void HandlePlayerDeath(const bool = true)", asFUNCTION(LoopHandlePlayerDeath),
         asCALL_CDECL_OBJFIRST},
    };
    zanScriptAPI::RegisterMethods(engine, "zPlayLoop", methods);
}

// ---------------------------------------------------------------------------------------------
// zPlayer: the one player (the object the wiring installs behind zanGame::cPlayer), and the
// weapon's way back to it.

zanPuppet *PlayerActor(zanScriptPlayer *self) {
    return ReturnHandle(self->Actor());
}

// Only the player builds weapons and names itself their owner; a weapon made some other way has
// no player to give, and the script stops there instead of using one that is not there.
zanScriptPlayer &WeaponOwner(const zanPlayerWeapon *self) {
    zanScriptPlayer &player = zanGamePlayer::Scripted();
    if (!player.IsOwnerOf(*self)) {
        asGetActiveContext()->SetException("zWeapon.Owner: the weapon has no player");
    }
    return player;
}

void RegisterPlayer(asIScriptEngine *engine) {
    engine->RegisterGlobalProperty("zPlayer Player", &zanGamePlayer::Scripted());
    static const method_t methods[] = {
        {"const uint16 Buttons(void) const", asMETHOD(zanScriptPlayer, Buttons), asCALL_THISCALL},
        {"zPuppet @Actor(void)", asFUNCTION(PlayerActor), asCALL_CDECL_OBJFIRST},
        {"void ConsumeAmmo(const int)", asMETHOD(zanScriptPlayer, ConsumeAmmo), asCALL_THISCALL},
        {"const int GetAmmo(const int) const", asMETHOD(zanScriptPlayer, GetAmmo), asCALL_THISCALL},
        {"const int GetAltAmmo(const int) const", asMETHOD(zanScriptPlayer, GetAltAmmo), asCALL_THISCALL},
        {"const bool HasAmmo(const int) const", asMETHOD(zanScriptPlayer, HasAmmo), asCALL_THISCALL},
        {"const bool HasAltAmmo(const int) const", asMETHODPR(zanScriptPlayer, HasAltAmmo, (int) const, bool),
         asCALL_THISCALL},
        {"const bool HasAltAmmo(void) const", asMETHODPR(zanScriptPlayer, HasAltAmmo, () const, bool),
         asCALL_THISCALL},
        {"const bool HasWeapon(const int) const", asMETHOD(zanScriptPlayer, HasWeapon), asCALL_THISCALL},
        {"const int CurrentWeapon(void) const", asMETHOD(zanScriptPlayer, CurrentWeapon), asCALL_THISCALL},
        {"bool GiveWeapon(const int, const int)", asMETHOD(zanScriptPlayer, GiveWeapon), asCALL_THISCALL},
        {"void Lock(void)", asMETHOD(zanScriptPlayer, Lock), asCALL_THISCALL},
        {"void Unlock(void)", asMETHOD(zanScriptPlayer, Unlock), asCALL_THISCALL},
        {"int16 &Armor(void)", asMETHOD(zanScriptPlayer, Armor), asCALL_THISCALL},
        {"void Victory(const int = -1, const int = -1)", asMETHOD(zanScriptPlayer, Victory), asCALL_THISCALL},
        {"const bool Locked(void) const", asMETHOD(zanScriptPlayer, Locked), asCALL_THISCALL},
    };
    zanScriptAPI::RegisterMethods(engine, "zPlayer", methods);
    // zWeapon exists since the actor types; its Owner has to wait for zPlayer.
    engine->RegisterObjectMethod("zWeapon", "zPlayer &Owner(void)", asFUNCTION(WeaponOwner),
                                 asCALL_CDECL_OBJFIRST);
}

// ---------------------------------------------------------------------------------------------
// The enumerations: the command's button bits and the difficulty levels of g_difficulty.

void RegisterEnums(asIScriptEngine *engine) {
    static const enumValue_t buttons[] = {
        {"BC_ATTACK", BC_ATTACK},           {"BC_JUMP", BC_JUMP},
        {"BC_FORWARD", BC_FORWARD},         {"BC_BACKWARD", BC_BACKWARD},
        {"BC_STRAFELEFT", BC_STRAFELEFT},   {"BC_STRAFERIGHT", BC_STRAFERIGHT},
        {"BC_WEAPONRIGHT", BC_WEAPONRIGHT}, {"BC_WEAPONLEFT", BC_WEAPONLEFT},
        {"BC_MAPZOOMIN", BC_MAPZOOMIN},     {"BC_MAPZOOMOUT", BC_MAPZOOMOUT},
    };
    RegisterEnum(engine, "EnumPlayerButtons", buttons);
    static const enumValue_t difficulties[] = {
        {"DIFFICULTY_EASY", DIFFICULTY_EASY},
        {"DIFFICULTY_NORMAL", DIFFICULTY_NORMAL},
        {"DIFFICULTY_HARD", DIFFICULTY_HARD},
        {"DIFFICULTY_HARDCORE", DIFFICULTY_HARDCORE},
    };
    RegisterEnum(engine, "EnumDifficulty", difficulties);
}

} // namespace

void zanScriptObjGame::Init(asIScriptEngine *engine) {
    // One engine object each, reached through its global: scripts can neither make nor copy another.
    for (const char *type : {"zGame", "zActorFactory", "zPlayLoop", "zPlayer"}) {
        engine->RegisterObjectType(type, 0, asOBJ_REF | asOBJ_NOHANDLE);
    }
    zanScriptObjWorld::RegisterTypes(engine);
    if (zanGame::cLocal != nullptr) {
        engine->RegisterGlobalProperty("zDict GameVariables", &zanGame::cLocal->Defs().gameVars);
    }
    RegisterGame(engine);
    RegisterActorFactory(engine);
    RegisterPlayLoop(engine);
    RegisterPlayer(engine);
    zanScriptObjWorld::RegisterCamera(engine);
    zanScriptObjWorld::RegisterWorld(engine);
    zanScriptObjWorld::RegisterCModel(engine);
    RegisterEnums(engine);
    zanScriptObjWorld::RegisterEnums(engine);
}
