// The renderer's view of the trails: a trail's definition, its remaining life and its edges as
// the plain record the trail pass builds its ribbon from.
#include "game/fx/trailScene.h"

#include "framework/linklist.h"
#include "game/fx/trail.h"

namespace {

class zanSceneTrailsLocal : public zanSceneTrails {
  public:
    bool GetTrail(const zanGameObject *object, sceneTrail_t &out) override {
        // The trail list of an object links plain game objects, so the type is tested before the
        // cast. Both false returns leave out untouched.
        if (object == nullptr || !object->InstanceOf(&zanTrail::info)) {
            return false;
        }
        const auto *trail = static_cast<const zanTrail *>(object);
        const trailInfo_s *info = trail->trailInfo;
        if (info == nullptr) {
            return false;
        }
        // Times stay in frames of 1/15 s: a lifeTime of 0.5 in the file starts here at about 7.5.
        out.life = trail->life;
        out.fadeOutTime = info->fadeOutTime;
        out.edgeLifeTime = info->edgeLifeTime;
        out.closeEdges = info->bCloseEdges;
        // The record may be reused, and push_back would add to the last trail's segments.
        out.crossSection.clear();
        for (unsigned i = 0; i < info->edges.Length(); i++) {
            const trailEdge_t &e = info->edges[i];
            out.crossSection.push_back(
                {e.startPos, e.startColor, e.startAlpha, e.endPos, e.endColor, e.endAlpha});
        }
        out.edges.clear();
        const zanLinklist<zanTrailEdge> &edges = trail->edgeList;
        // Newest first, one edge per segment at each emission. With two segments, two emissions
        // read as new second, new first, old second, old first, so segments run backwards against
        // crossSection.
        for (const zanLinklist<zanTrailEdge> *n = edges.Next(); n != &edges; n = n->Next()) {
            const zanTrailEdge *edge = n->Owner();
            out.edges.push_back({edge->vOrigin, edge->life, edge->matrix});
        }
        return true;
    }
};

zanSceneTrailsLocal sceneTrailsLocal;

} // namespace

zanSceneTrails &zanGameFx::SceneTrails() {
    return sceneTrailsLocal;
}
