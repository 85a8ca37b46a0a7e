// The effect manager: the cache of parsed effect files (kept for the whole run), the live list
// of effects and the pool of removed ones, and the spawn rules (blood, distance, random gate,
// one instance per actor, at most 200 live effects per entry).
//
//     zanGame::cFxManager = &zanGameFx::Manager();        // zanGame::WireRooms
//     zanGame::cFxManager->SpawnFX("fx/sparks.zfx", nullptr, zanVec3(), at, zanQuat(), s, nullptr, true);
//
// Main thread only.
#pragma once

#include "core/cvar.h"
#include "framework/hashList.h"
#include "framework/linklist.h"
#include "framework/stack.h"
#include "game/base/managers.h"
#include "game/fx/fxInfo.h"

class zanLexer;

class zanFXManagerLocal : public zanFXManager {
  public:
    void Init() override;
    void Shutdown() override { FreeAll(); }
    void PrintStats() override;
    void SetPerPolyCollision(bool allowed) override { bAllowPerPolyCollision = allowed; }
    void AddFreeFx(zanFx *fx) override;
    void KillAll() override;
    zanFx *SpawnFX(const zanStr &path, zanWorldObject *source, const zanVec3 &velocity, const zanVec3 &origin,
                   const zanQuat &rotation, sector_t *sector, zanFx *parent, bool blood) override;

    // The file's entries, parsed on the first request; a file that yields no text caches empty.
    // Null for a path of 512 characters or more (with a warning): the cache could not find it again.
    zanArray<fxinfo_t> *Load(const zanStr &path);
    // The event grammar, into the slots (onImpact has NUM_IMPACT_TYPES, the others one).
    void ParseEvent(fxEvent_t *slots, int numSlots, zanLexer &lexer);
    zanFx *GetFreeFx();
    // Links a spawned effect into the live list by its entry's run and its distance from the view.
    void LinkLive(zanFx *fx);
    // Unlinks an effect that is leaving, keeping its entry's run head.
    void UnlinkLive(zanFx *fx);

    // Destroys the cache and the pooled objects, once the level's objects are gone (the game's
    // stop, a test's end): the static zone's purge frees the nodes but runs no destructor, and
    // the entries' strings and arrays live outside it.
    void FreeAll();

    zanLinklist<zanFx> &LiveList() { return fxList; }
    bool AllowPerPolyCollision() const { return bAllowPerPolyCollision; }
    unsigned FreeCount() const { return freeFx.Count(); }

    static bool bPrintStats;
    // Missing files the cache remembers as empty; past them a missing path is looked for again
    // at each spawn, so that paths a script makes up cannot fill the memory.
    static constexpr unsigned MAX_MISSING_CACHED = 1024;

  private:
    zanHashList<fxFile_s> files;
    unsigned missingCached = 0;
    zanLinklist<zanFx> fxList;
    zanStack<zanFx *> freeFx{128};
    bool bAllowPerPolyCollision = false;
};

namespace zanGameFx {
zanFXManagerLocal &Manager();
// A random integer bound by v, from one draw n of the game generator (always taken): with
// m = (int)v, n % (m + 1) for m > 0, else -(n % (1 - m)). v beyond the generator's range gives
// what its edge gives (the conversion of a huge float would be undefined).
int RandomBound(float v);
// The origin of the view the level is drawn through; the zero vector without a play loop.
zanVec3 ViewOrigin();
// "g_violencelevel", saved, 0 to 2: 2 refuses blood entries, 1 turns blood green. The gameplay
// menu binds it by name.
extern zanCvar cvarViolenceLevel;
int ViolenceLevel();
} // namespace zanGameFx

// The effect objects' links to the rest of the game (game/fx/fx.cpp).
namespace zanGameFx {
// The last effect with bFlash, held as a counted reference until the next one replaces it, until
// it leaves with the level, or until ReleaseGlare (the manager's Init). Null when there is none.
zanFx *Glare();
void ReleaseGlare();
} // namespace zanGameFx
