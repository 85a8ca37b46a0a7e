// What the scene's trail pass reads of the game's trails. A trail list is the list an actor or an
// effect keeps of the trails that follow it (sceneActor_t::trails, the effects' records); each
// entry's owner is one trail. The pass hands every trail of such a list to GetTrail, which copies
// what the ribbon is built from into a plain record: the definition's times and cross-section,
// the trail's remaining life and its edges, newest first. The game sits above the renderer, so it
// implements this interface and the start-up wiring installs it behind zanRender::cSceneTrails;
// until it does, the scene draws no trail.
//
//     zanRender::cSceneTrails = &gameSceneTrails;                   // the game, at start-up
//     for (const zanLinklist<zanGameObject> *n = list->Next(); n != list; n = n->Next()) {
//         if (cSceneTrails->GetTrail(n->Owner(), record)) { ...its edges, pair by pair... }
//     }
//
// The trail is opaque here: the renderer only hands back the pointer it found in the list. The
// record's arrays keep their storage from call to call, so a record reused every frame allocates
// nothing once it has grown. Main thread only.
#pragma once

#include "math/matrix.h"
#include "math/vector.h"

#include <vector>

class zanGameObject;
template <class T> class zanLinklist;

// One vertex of the cross-section: where it lies in the edge's frame and its colour when the edge
// is new (start) and when its life has run out (end). Colours and alphas are 0 to 255.
struct sceneTrailVertex_t {
    zanVec3 startPos;
    zanVec3 startColor;
    float startAlpha = 0.0f;
    zanVec3 endPos;
    zanVec3 endColor;
    float endAlpha = 0.0f;
};

// One edge: the place and the frame (rows x, y, z axes already scaled, then a translation) of
// its source when it was left, and its remaining life in frames of 1/15 s.
struct sceneTrailEdge_t {
    zanVec3 origin;
    float life = 0.0f;
    zanMatrix matrix;
};

// One trail as the pass draws it this frame. Times are frames of 1/15 s.
struct sceneTrail_t {
    float life = 0.0f;         // remaining; counts down
    float fadeOutTime = 0.0f;  // the fade toward the end shape over the trail's last frames
    float edgeLifeTime = 0.0f; // the life a new edge starts with
    bool closeEdges = false;   // the cross-section is a ring: its last vertex joins the first
    std::vector<sceneTrailVertex_t> crossSection;
    std::vector<sceneTrailEdge_t> edges; // newest first
};

class zanSceneTrails {
  public:
    virtual ~zanSceneTrails() = default;

    // Fills out from the list entry's owner; false for an entry that is not a trail or a trail
    // without a definition, which the pass skips.
    virtual bool GetTrail(const zanGameObject *trail, sceneTrail_t &out) = 0;
};

namespace zanRender {
extern zanSceneTrails *cSceneTrails;
} // namespace zanRender
