// The list of every live game object, newest first, and its once-a-tic update: each object is
// ticked and, once it is stale and nobody holds a reference, unlinked and deleted or returned to
// the pool of its kind (effects, trails, trail edges). The game object owns it; objects link
// themselves in at their Spawn through zanGame::cLocal->Objects().
//
//     zanGameObject *object = zanGame::cLocal->Objects().ConstructObject( "zanPuppet" );
//     object->Spawn();
//
// Main thread only.
#pragma once

#include "framework/linklist.h"

class zanGameObject;

class zanGameObjectList {
  public:
    // An instance of a registered game-object class; an unknown or abstract class is a fatal
    // error.
    zanGameObject *ConstructObject(const char *className);
    void Link(zanGameObject *object);
    // Ticks every object (while frozen only the player's body) and frees the removed ones.
    void UpdateGameObjects();
    void RemoveGameObject(zanGameObject *object);
    // The level is going: every object is removed and freed; one that is still referenced (a
    // script's global, say) is detached instead and freed once its count is back to zero.
    void RemoveAllGameObjects();
    // Frees the detached objects nobody holds any more; the update and the level's end call it.
    void FreeReleasedObjects();
    // The game's end: frees every detached object, held or not (no script runs after it).
    void FreeAllDetachedObjects();

    // Walked in list order: Next() from List() until List() again.
    zanLinklist<zanGameObject> &List() { return objects; }
    // Objects ticked by the last update.
    int NumObjects() const { return numObjects; }

    // "freezeobjects": only the player's body is ticked.
    static bool bFreezeObjects;

  private:
    // Deletes an unlinked object, or hands it back to the pool of its kind.
    void FreeGameObject(zanGameObject *object);

    zanLinklist<zanGameObject> objects;
    // Objects of a level gone, still referenced, linked by their objectLink.
    zanLinklist<zanGameObject> detached;
    int numObjects = 0;
};
