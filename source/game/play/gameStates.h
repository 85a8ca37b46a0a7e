// The game's state machine: the state it is in, the one the next tic switches to, the map a
// change loads, and the loop each state runs (the idle loop while no level is loaded, the play
// loop while one runs). Every change waits for the next tic as a pending state, so that nothing
// is torn down in the middle of the tic that asked for it.
//
//     states.RequestMap( "maps/demo.map" );   // the next tic loads it
//     if ( states.Switch() ) { ...the pending change was a map: load it... }
//
// The fields are the play room's: the game object holds the record and its tests set it up.
// Main thread only.
#pragma once

#include "core/gameLoop.h"
#include "framework/zstring.h"
#include "game/base/gameInterface.h"

class zanGameStates {
  public:
    // False, with a warning naming the caller and the map, for a name outside the base folder or
    // a loose file of that name that is a link leading out of it.
    static bool MapCanLoad(const char *caller, const char *file);
    // Queues the map for the next tic; a map that cannot load is refused with a warning and the
    // state stays as it was.
    void RequestMap(const char *caller, const char *file);
    // Makes the pending state current: true when it is a map change, which the caller loads while
    // the idle loop runs; otherwise the new state's loop starts.
    bool Switch();
    zanGameLoop &Current() { return *currentLoop; }
    // The program's play loop.
    static zanGameLoop *ProgramPlayLoop();

    int state = GS_START;
    int pendingState = 0;
    zanStr mapName;
    zanGameLoop idleLoop;
    zanGameLoop *currentLoop = &idleLoop;
    // The loop a loaded level runs in: the play loop (a test may put a loop of its own here).
    zanGameLoop *playLoop = ProgramPlayLoop();
};
