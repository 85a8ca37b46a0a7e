// The actor effect programs' implementation: the compiled blocks by name, newest first, and the
// interpreter that runs one tic of an actor's program. The start-up wiring installs it behind
// zanGame::cActorFxManager (game/base/managers.h).
//
//     zanGameActors::ActorFx().Load("actorfx/hit.zafx");
//     actor->RunFxEvent("flash");                 // then once per tic:
//     zanGame::cActorFxManager->UpdateFx(actor);
//
// A program is a flat array of floats: an opcode, then its operands, ending with FX_END. Times
// count in frames of 4 tics. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/hashList.h"
#include "framework/zstring.h"
#include "game/base/managers.h"

class zanLexer;

enum actorFxOpcode_e : int {
    FX_IDLE = 0,
    FX_WAIT = 1,        // t
    FX_RANDOM_WAIT = 2, // a, b
    FX_TRANS = 3,       // v
    FX_FADE_TRANS = 4,  // v, t
    FX_COLOR = 5,       // r, g, b, strength
    FX_FADE_COLOR = 6,  // r, g, b, strength, t
    FX_SCALE = 7,       // x, y, z, w
    FX_FADE_SCALE = 8,  // x, y, z, w, t
    FX_PLAY_SOUND = 9,  // index into the Sounds lookup
    FX_REPEAT = 10,
    FX_END = 11, // the block's closing brace
};

struct actorFxFile_s {
    zanStr file; // where the block came from
    zanArray<float> program;
};

class zanActorFxManagerLocal : public zanActorFxManager {
  public:
    // A key holds fewer characters; longer names are refused, never cut.
    static constexpr int MAX_NAME = zanHashList<actorFxFile_s>::MAX_NAME_LENGTH;
    // Timers move by this much per tic.
    static constexpr float TIC_STEP = 0.25f;

    void Init() override;
    void Shutdown() override;
    void Load(const zanStr &path) override;
    void RunFxEvent(const zanStr &name, zanActor *actor) override;
    void UpdateFx(zanActor *actor) override;

    // The block a start of the name runs; null when there is none.
    const actorFxFile_s *Find(const zanStr &name) const;

  private:
    void ParseBlock(zanLexer *lexer, actorFxFile_s *block, const char *name);
    // Runs instant commands until a wait, a fade or the end. timed: a wait or fade finished on
    // this call, so a repeat may go round again within the tic.
    static void Interpret(zanActor *actor, bool timed);

    zanHashList<actorFxFile_s> blocks;
};

namespace zanGameActors {
// The one manager.
zanActorFxManagerLocal &ActorFx();
} // namespace zanGameActors
