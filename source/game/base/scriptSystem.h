// The script manager: hosts the scripts of the game. At the game's start it compiles the core
// module and runs its entry function, which opens the first screen; the game asks it to run a
// named command (a new game), the play loop loads each level's script module, starts its map
// script 0 and advances the queued map scripts once a play tic, and both drop the level scripts
// when they stop.
//
//     if ( zanGame::cScriptManager != nullptr ) {
//         zanGame::cScriptManager->CallCommand( "void newgame(void)" );
//     }
//
// The script layer's implementation is installed behind the pointer by the start-up wiring; until then
// it is null and the game skips each step that needs it. Main thread only.
#pragma once

class zanActor;

class zanScriptManager {
  public:
    virtual ~zanScriptManager() = default;

    // Compiles the core module and runs its entry function.
    virtual void Init() = 0;
    // Runs the function of that declaration in the core module.
    virtual void CallCommand(const char *declaration) = 0;
    // The collector's statistics rows, drawn every frame when asked for.
    virtual void DrawGCStats() = 0;
    // Builds the level's script module from the file; false for an empty or missing path.
    virtual bool LoadLevelScript(const char *path) = 0;
    // Runs map script "mapscript_<number>_root" at once, when the level's module is loaded.
    virtual void CallMapScript(int number, zanActor *instigator) = 0;
    // Queues the map script; number 0 with no delay runs at once.
    virtual void CallDelayedMapScript(int number, zanActor *instigator, float delay) = 0;
    // Advances the queued map scripts by one play tic (1/60 s).
    virtual void UpdateLevelScripts() = 0;
    // Aborts every queued map script and discards the level's module.
    virtual void DestroyLevelScripts() = 0;
    // Frees the script objects nothing reaches any more (the instances bound to removed actors,
    // which the collector would free later), so that their handles let go of the game objects.
    virtual void CollectGarbage() = 0;
};

namespace zanGame {
extern zanScriptManager *cScriptManager;
}
