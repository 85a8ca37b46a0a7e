// Trails: ribbons left behind a moving effect or a model node. A zanTrail follows its source and
// emits its cross-section (the segments of its definition, in the source's local frame) as one
// zanTrailEdge per segment, each keeping the source's frame and position of that moment and a
// short life; the scene's trail pass joins a trail's edges into quads. Definitions are blocks of
// the files under "trails/":
//
//     swordTrail { lifeTime 0.5 edgeLifeTime 0.25 scale 1 edge_1 "swordEdge" }
//     swordEdge { vertex_start "swordTip" vertex_end "swordHilt" }
//     swordTip { pos "0 0 10" color "255 255 255" alpha 255 }
//
// Times are seconds in the files and frames of 1/15 s in memory. Trails and edges are pooled.
// Main thread only.
#pragma once

#include "core/defManager.h"
#include "framework/array.h"
#include "framework/hashList.h"
#include "framework/linklist.h"
#include "framework/stack.h"
#include "game/base/gameObject.h"
#include "game/base/managers.h"
#include "math/matrix.h"
#include "math/vector.h"

class zanFx;

// One segment of a cross-section.
struct trailEdge_t {
    zanVec3 startPos;
    zanVec3 startColor; // 0..255
    float startAlpha = 0.0f;
    zanVec3 endPos;
    zanVec3 endColor;
    float endAlpha = 0.0f;
};

struct trailInfo_s {
    float lifeTime = 0.0f;     // frames
    float fadeOutTime = 0.0f;  // frames
    float edgeLifeTime = 0.0f; // frames
    float scale = 0.0f;
    bool bCloseEdges = false;
    zanArray<trailEdge_t> edges;
    zanStr name;
    bool bLoaded = false;
};

class zanTrailEdge;

class zanTrail : public zanGameObject {
    ZAN_DECLARE_CLASS(zanTrail);

  public:
    zanTrail();
    // Unlinks from the source's list and lets go of the source.
    ~zanTrail() override;

    void Tick() override;
    void OnRemove() override;
    // Removes every edge, lets go of the source, then goes stale.
    void Remove() override;
    void Spawn() override;

    void AddEdge(const trailEdge_t *segment);
    void SetOwner(zanGameObject *object);
    zanGameObject *Owner() const { return owner; }

    // Node in the followed object's attachedTrails (its owner is this trail).
    zanLinklist<zanGameObject> sourceLink;
    // The live edges, newest first.
    zanLinklist<zanTrailEdge> edgeList;
    float life = 0.0f;
    float emitTimer = 0.0f;
    const trailInfo_s *trailInfo = nullptr;

  private:
    zanGameObject *owner = nullptr; // counted

  public:
    int node = -1; // the model node followed; -1 on an effect
    bool bFollowFx = false;
};

class zanTrailEdge : public zanGameObject {
    ZAN_DECLARE_CLASS(zanTrailEdge);

  public:
    zanTrailEdge();
    ~zanTrailEdge() override;

    void Tick() override;
    void OnRemove() override;
    void Remove() override;
    void Spawn() override;

    zanLinklist<zanTrailEdge> trailLink;
    const trailEdge_t *edgeDef = nullptr;
    float life = 0.0f;
    zanMatrix matrix; // the source's frame at emission, scaled by the trail's size
};

class zanTrailManagerLocal : public zanTrailManager {
  public:
    // As Shutdown, unless the program is shutting down (the zones then go whole).
    ~zanTrailManagerLocal() override;

    void Init() override;
    void Shutdown() override;
    void PrintStats() override;
    void AddFreeTrail(zanTrail *trail) override;
    void AddFreeEdge(zanTrailEdge *edge) override;
    void SpawnOnModel(const zanStr &definition, zanWorldObject *owner, zanRenderModel *model,
                      int node) override;

    // The parsed definition, cached by name; null (with a warning) when the definition is missing
    // or has no segments, or for a name of 512 characters or more.
    trailInfo_s *Load(const zanStr &name);
    // A trail on a live effect within 1024 units of the view; null otherwise.
    zanTrail *SpawnOnFx(const zanStr &name, zanFx *fx);
    zanTrail *GetFreeTrail();
    zanTrailEdge *GetFreeEdge();

    static bool bPrintStats;

  private:
    zanDefManager definitions;
    zanStack<zanTrail *> freeTrails{128};
    zanStack<zanTrailEdge *> freeEdges{128};
    zanHashList<trailInfo_s> cache;
};

namespace zanGameFx {
zanTrailManagerLocal &Trails();
} // namespace zanGameFx
