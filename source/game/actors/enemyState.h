// What the actors room reads of an enemy, whose class lives in the AI room above it: how far its
// corpse has decayed (the drawing spreads and fades it) and whether it is regenerating (it then
// strikes nothing and plays no frame sounds). The AI room installs the implementation at start-up;
// until then, or for an actor that is no enemy, the answers are 0 and false.
//
//     if ( zanGame::cEnemyState != nullptr && zanGame::cEnemyState->Regenerating( actor ) ) { return; }
//
// Main thread only.
#pragma once

class zanActor;

class zanEnemyState {
  public:
    virtual ~zanEnemyState() = default;
    virtual bool IsEnemy(const zanActor *actor) const = 0;
    virtual float DecayTime(const zanActor *actor) const = 0;
    virtual bool Regenerating(const zanActor *actor) const = 0;
};

namespace zanGame {
extern zanEnemyState *cEnemyState;
} // namespace zanGame
