// The trail pass (sceneTrails.cpp): the actors' collection and the effects' particle walk queue
// the trail lists of a drawing; after the particles, every trail of them is drawn as a blended
// ribbon, each pair of consecutive live edges a band of quads between their cross-sections, all
// in one draw of the shared batch.
#pragma once

#include "renderer/sceneTrails.h"

#include <vector>

class zanGameObject;
class zanRenderView;
template <class T> class zanLinklist;

class zanSceneTrailPass {
  public:
    void Clear() { trailLists.clear(); }
    // An effect's list; a null or empty list is not queued.
    void QueueTrails(const zanLinklist<zanGameObject> *list);
    // An actor's list, queued when not null: culled actors' trails are drawn too.
    void QueueActorTrails(const zanLinklist<zanGameObject> *list);
    void DrawTrails(const zanRenderView &view);
    // The ribbons of the queued lists for the view, added to the shared batch and not drawn.
    void AddTrailGeometry(const zanRenderView &view);
    // The cross-section of one edge of the trail: its vertices, in the cross-section's order.
    static void SetupTrailVertices(const sceneTrail_t &trail, const sceneTrailEdge_t &edge);
    const std::vector<const zanLinklist<zanGameObject> *> &TrailLists() const { return trailLists; }

  private:
    // The trail lists of this drawing: the actors' (culled ones' too) and the effects'.
    std::vector<const zanLinklist<zanGameObject> *> trailLists;
    // The record each trail is read into, kept so frames allocate nothing.
    sceneTrail_t trailRecord;
};
