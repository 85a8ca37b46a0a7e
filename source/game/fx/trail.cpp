// Trails and their edges: following the source, emitting cross-sections and running out.
#include "game/fx/trail.h"

#include "game/base/gameInterface.h"
#include "game/fx/fx.h"
#include "game/world/worldObject.h"
#include "renderer/renderModel.h"

ZAN_DEFINE_CLASS(zanTrail, zanGameObject);
ZAN_DEFINE_CLASS(zanTrailEdge, zanGameObject);

namespace {

// One tic's step of every trail time, in frames of 1/15 s.
float TicStep() {
    return 0.25f * zanGame::GameSpeed();
}

// The followed node's world matrix; null when the actor has no model or the model no longer has
// that node (a script may have given it a smaller one since the trail was attached).
const zanMatrix *NodeMatrix(zanGameObject *owner, int node) {
    const actorBody_t *body = static_cast<zanWorldObject *>(owner)->Body();
    const zanRenderModel *model = body != nullptr ? body->renderModel : nullptr;
    if (model == nullptr || node < 0 || node >= model->NumNodes()) {
        return nullptr;
    }
    return &model->nodeStates[node].matrix;
}

void UnlinkEdges(zanLinklist<zanTrailEdge> &edges) {
    while (edges.Next() != &edges) {
        edges.Next()->Remove();
    }
}

} // namespace

zanTrail::zanTrail() : sourceLink(this), edgeList(nullptr) {
}

zanTrail::~zanTrail() {
    sourceLink.Remove();
    UnlinkEdges(edgeList);
    SetOwner(nullptr);
}

void zanTrail::SetOwner(zanGameObject *object) {
    SwapReference(owner, object);
}

void zanTrail::Spawn() {
    zanGameObject::Spawn();
}

void zanTrail::Tick() {
    if (bStale) {
        return;
    }
    const float step = TicStep();
    // A source that went away stops the emission; the edges already out fade on their own.
    if (owner != nullptr && !owner->IsStale()) {
        emitTimer += step;
        bool emit = true;
        if (bFollowFx) {
            vOrigin = owner->vOrigin;
            emit = emitTimer >= 1.0f;
        } else if (const zanMatrix *m = NodeMatrix(owner, node)) {
            vOrigin = zanVec3(m->rows[3].x, m->rows[3].y, m->rows[3].z);
        } else {
            emit = false;
        }
        if (emit && trailInfo != nullptr) {
            emitTimer = 0.0f;
            for (unsigned i = 0; i < trailInfo->edges.Length(); i++) {
                AddEdge(&trailInfo->edges[i]);
            }
        }
    } else if (edgeList.Next() == &edgeList) {
        Remove();
        return;
    }
    life -= step;
    if (life < 0.0f) {
        Remove();
    }
}

void zanTrail::AddEdge(const trailEdge_t *segment) {
    zanTrailEdge *edge = zanGameFx::Trails().GetFreeEdge();
    edge->life = trailInfo->edgeLifeTime;
    edge->edgeDef = segment;
    edge->vOrigin = vOrigin;
    edge->trailLink.Add(edgeList);
    edge->Spawn();

    zanMatrix &m = edge->matrix;
    if (bFollowFx) {
        m = static_cast<zanFx *>(owner)->GetOrientationMatrix();
    } else if (const zanMatrix *nodeMatrix = NodeMatrix(owner, node)) {
        m = *nodeMatrix;
        m.rows[3] = zanVec4(0.0f, 0.0f, 0.0f, nodeMatrix->rows[3].w);
    } else {
        m = zanMatrix();
    }
    const float size = trailInfo->scale * 10.24f;
    for (int row = 0; row < 3; row++) {
        m.rows[row].x *= size;
        m.rows[row].y *= size;
        m.rows[row].z *= size;
    }
}

void zanTrail::Remove() {
    for (zanLinklist<zanTrailEdge> *n = edgeList.Next(); n != &edgeList; n = n->Next()) {
        n->Owner()->Remove();
    }
    UnlinkEdges(edgeList);
    SetOwner(nullptr);
    zanGameObject::Remove();
}

void zanTrail::OnRemove() {
    sourceLink.Remove();
    zanGameObject::OnRemove();
}

zanTrailEdge::zanTrailEdge() : trailLink(this) {
}

zanTrailEdge::~zanTrailEdge() {
    trailLink.Remove();
}

void zanTrailEdge::Spawn() {
    zanGameObject::Spawn();
}

void zanTrailEdge::Tick() {
    if (bStale) {
        return;
    }
    life -= TicStep();
    if (life < 0.0f) {
        Remove();
    }
}

void zanTrailEdge::Remove() {
    zanGameObject::Remove();
}

void zanTrailEdge::OnRemove() {
    trailLink.Remove();
    zanGameObject::OnRemove();
}
