// What the scene's developer overlays read of the game's moving world objects: their origins
// ("showorigins") and the world's object tree with the node the player's body is linked into
// ("showlinkedareanodes"). The level itself reaches the scene as its record (sceneLevel.h); these
// are asked only while an overlay is on. The game sits above the renderer, so it implements this
// interface and the start-up wiring installs it behind zanRender::cSceneWorld; until it does, the
// overlays find no objects.
//
//     zanRender::cSceneWorld = &gameSceneWorld;                    // the game, at start-up
//     zanRender::cSceneWorld->ForEachObjectOrigin(draw);           // an overlay
//
// Main thread only.
#pragma once

#include "math/bounds.h"
#include "math/vector.h"

#include <functional>

class zanSceneWorld {
  public:
    virtual ~zanSceneWorld() = default;

    // The origin of every world object of the game, in the game's object list order; the bounds
    // of the nodes of the world's object tree, in their array order, and the node the player's
    // body is linked into, -1 for none.
    virtual void ForEachObjectOrigin(const std::function<void(const zanVec3 &)> &visit) = 0;
    virtual int NumObjectNodes() = 0;
    virtual zanBound ObjectNodeBound(int node) = 0;
    virtual int BodyObjectNode() = 0;
};

namespace zanRender {
extern zanSceneWorld *cSceneWorld;
} // namespace zanRender
