// The content managers the game starts and stops: skeletal animations, effects, actor effect
// programs and trails. The start-up wiring installs each implementation behind its pointer; until then
// the pointer is null and the game skips the step that needs it.
//
//     if ( zanGame::cFxManager != nullptr ) { zanGame::cFxManager->Init(); }
//
// Main thread only.
#pragma once

class zanFx;
class zanTrail;
class zanTrailEdge;

class zanAnimManager {
  public:
    virtual ~zanAnimManager() = default;
    // Loads every package file under "anims/" / purges the animation zone.
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
};

class zanFxManager {
  public:
    virtual ~zanFxManager() = default;
    virtual void Init() = 0;
    virtual void PrintStats() = 0;
    // Whether projectile particles may collide per polygon (g_perpolyparticlecollision).
    virtual void SetPerPolyCollision(bool allowed) = 0;
    // A removed effect goes back to the free pool.
    virtual void AddFreeFx(zanFx *fx) = 0;
    // Removes every effect (a camera cut or the end of a death sequence).
    virtual void KillAll() = 0;
};

class zanActorFxManager {
  public:
    virtual ~zanActorFxManager() = default;
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
};

class zanTrailManager {
  public:
    virtual ~zanTrailManager() = default;
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual void PrintStats() = 0;
    virtual void AddFreeTrail(zanTrail *trail) = 0;
    virtual void AddFreeEdge(zanTrailEdge *edge) = 0;
};

namespace zanGame {
extern zanAnimManager *cAnimManager;
extern zanFxManager *cFxManager;
extern zanActorFxManager *cActorFxManager;
extern zanTrailManager *cTrailManager;
} // namespace zanGame
