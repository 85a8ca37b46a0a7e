// The content managers the game starts and stops: effects, actor effect programs and trails
// (the animation files' cache is the anim room's, game/anim/animManager.h). The start-up wiring
// installs each implementation behind its pointer; until then the pointer is null and the game
// skips the step that needs it.
//
//     if ( zanGame::cFxManager != nullptr ) { zanGame::cFxManager->Init(); }
//
// Main thread only.
#pragma once

class zanActor;
class zanRenderModel;
class zanStr;
class zanFx;
class zanTrail;
class zanTrailEdge;
class zanWorldObject;
class zanVec3;
class zanQuat;
struct sector_t;

// The visual effects: the cache of parsed ".zfx" files, the live effects and the pool of removed
// ones. Everything that spawns an effect (actors, projectiles, emitters, scripts, the weapon)
// goes through SpawnFX.
class zanFXManager {
  public:
    virtual ~zanFXManager() = default;
    // Forgets the live effects and the pool (the game's start: the old objects went with the game).
    virtual void Init() = 0;
    // Frees the parsed files (the game's stop, after the level's objects are gone).
    virtual void Shutdown() = 0;
    // The pool's statistics rows, while statfx has them on.
    virtual void PrintStats() = 0;
    // Whether effects may collide per polygon (g_perpolyparticlecollision, copied each tic).
    virtual void SetPerPolyCollision(bool allowed) = 0;
    // A removed, unreferenced effect goes back to the free pool.
    virtual void AddFreeFx(zanFx *fx) = 0;
    // Removes every live effect (a camera cut or the end of a death sequence).
    virtual void KillAll() = 0;
    // Spawns the entries of the effect file at origin; the most recent effect spawned, or null.
    // source, sector and parent may be null.
    virtual zanFx *SpawnFX(const zanStr &path, zanWorldObject *source, const zanVec3 &velocity,
                           const zanVec3 &origin, const zanQuat &rotation, sector_t *sector, zanFx *parent,
                           bool blood) = 0;
};

// The actor effect programs: named blocks of the ".zafx" files under "actorfx/", compiled once at
// game start, started on an actor by name and advanced one tic at a time.
class zanActorFxManager {
  public:
    virtual ~zanActorFxManager() = default;
    // Compiles every package file under "actorfx/" whose name contains ".zafx" / frees them all.
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // Compiles the blocks of one file; a block hides any earlier block of its name. A file that
    // does not open is skipped; a syntax error is the parser's fatal error.
    virtual void Load(const zanStr &path) = 0;
    // Starts the named program on the actor, replacing the one it runs; an unknown name, or one of
    // 512 characters or more (with a warning), does nothing.
    virtual void RunFxEvent(const zanStr &name, zanActor *actor) = 0;
    // One tic of the actor's program; nothing for a removed actor or one without a program.
    virtual void UpdateFx(zanActor *actor) = 0;
};

class zanTrailManager {
  public:
    virtual ~zanTrailManager() = default;
    // Reads the definition files under "trails/" (the game's init) / frees the definitions, the
    // parsed ones and the pools (the game's stop, after the level's objects are gone).
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // The pools' statistics rows, while stattrail has them on.
    virtual void PrintStats() = 0;
    // A removed, unreferenced trail or edge goes back to its pool.
    virtual void AddFreeTrail(zanTrail *trail) = 0;
    virtual void AddFreeEdge(zanTrailEdge *edge) = 0;
    // Attaches a trail of the definition to a node of the model and links it into the trail list
    // of the model's owner, the object given.
    virtual void SpawnOnModel(const zanStr &definition, zanWorldObject *owner, zanRenderModel *model,
                              int node) = 0;
};

namespace zanGame {
extern zanFXManager *cFxManager;
extern zanActorFxManager *cActorFxManager;
extern zanTrailManager *cTrailManager;
} // namespace zanGame
