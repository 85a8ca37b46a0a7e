// The script manager: hosts the scripts of the game. At the game's start it compiles the core
// module and runs its entry function, which opens the first screen; the game asks it to run a
// named command (a new game) and to drop the level scripts when the game stops.
//
//     if ( zanGame::cScriptManager != nullptr ) {
//         zanGame::cScriptManager->CallCommand( "void newgame(void)" );
//     }
//
// The script layer's implementation is installed behind the pointer by the start-up wiring; until then
// it is null and the game skips each step that needs it. Main thread only.
#pragma once

class zanScriptManager {
  public:
    virtual ~zanScriptManager() = default;

    // Compiles the core module and runs its entry function.
    virtual void Init() = 0;
    // Runs the function of that declaration in the core module.
    virtual void CallCommand(const char *declaration) = 0;
    // The collector's statistics rows, drawn every frame when asked for.
    virtual void DrawGCStats() = 0;
    virtual void DestroyLevelScripts() = 0;
};

namespace zanGame {
extern zanScriptManager *cScriptManager;
}
