// The game: the single object behind zanGame::cLocal that start-up initialises and the session
// drives once a tic and once a frame. It holds the list of every live game object (newest
// first), the file lookups and the game's tables.
//
//     object->Spawn();                                    // links it into zanGame::cLocal->objectList
//     for ( auto *n = list.Next(); n != &list; n = n->Next() ) { n->Owner()->Tick(); }
//
// Main thread only.
#pragma once

#include "core/gameLoop.h"
#include "framework/array.h"
#include "framework/linklist.h"
#include "framework/zstring.h"

class zanGameObject;

class zanGameLocal : public zanGameLoop {
  public:
    zanGameLocal();

    // The game objects, linked through their objectLink, newest first.
    zanLinklist<zanGameObject> objectList;
    // Objects ticked by the last update.
    int numObjects;

    // File lookups: numbered sound, music and effect names that data refers to by number.
    zanArray<zanStr> soundLookup;
    zanArray<zanStr> musicLookup;
    zanArray<zanStr> fxLookup;
};

namespace zanGame {
extern zanGameLocal *cLocal;
}
