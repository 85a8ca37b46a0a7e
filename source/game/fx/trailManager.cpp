// The trail manager: the definition blocks of "trails/", their parsed cache, the spawns on
// effects and model nodes, and the pools of removed trails and edges.
#include "core/cmd.h"
#include "framework/heap.h"
#include "framework/log.h"
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/fx/fx.h"
#include "game/fx/fxManager.h"
#include "game/fx/trail.h"
#include "renderer/renderModel.h"
#include "renderer/renderUtils.h"

bool zanTrailManagerLocal::bPrintStats = false;

namespace {

// Seconds in the files, frames of 1/15 s in memory.
constexpr float FRAMES_PER_SECOND = 14.999999f;
// Effect trails farther than 1024 units from the view are not made at all.
constexpr float MAX_FX_TRAIL_DISTANCE_SQ = 1048576.0f;

void FCmd_stattrail() {
    zanTrailManagerLocal::bPrintStats = !zanTrailManagerLocal::bPrintStats;
}

zanCommandItem cmd_stattrail("stattrail", FCmd_stattrail);

void ReadVertex(const zanDict &vertex, zanVec3 &pos, zanVec3 &color, float &alpha) {
    vertex.GetVector("pos", pos);
    vertex.GetVector("color", color);
    vertex.GetFloat("alpha", alpha, 0.0f);
}

// A trail starts at its source's place with its full life, and emits on its first tic.
void StartTrail(zanTrail *trail, const trailInfo_s *info, zanWorldObject *source, const zanVec3 &origin) {
    trail->vOrigin = origin;
    trail->trailInfo = info;
    trail->life = info->lifeTime;
    trail->emitTimer = 1.0f;
    trail->sourceLink.Add(source->attachedTrails);
    trail->SetOwner(source);
    trail->Spawn();
}

} // namespace

zanTrailManagerLocal::~zanTrailManagerLocal() {
    // At the program's shutdown the object and static zones have been purged under these.
    if (!zanHeap::bShuttingDown) {
        Shutdown();
    }
}

void zanTrailManagerLocal::Init() {
    // A second start must not list every block twice.
    definitions.Clear();
    definitions.LoadFilesInDirectory("trails/", nullptr);
}

void zanTrailManagerLocal::Shutdown() {
    // The game's stop, once the level's objects are gone: a later start reads the definitions
    // again, and the zones' purge at exit runs no destructor that would free these.
    zanTrail *trail = nullptr;
    while (freeTrails.Pop(trail)) {
        delete trail;
    }
    zanTrailEdge *edge = nullptr;
    while (freeEdges.Pop(edge)) {
        delete edge;
    }
    cache.DeleteAll();
    definitions.Clear();
}

void zanTrailManagerLocal::PrintStats() {
    if (!bPrintStats) {
        return;
    }
    zanRenderUtils::PrintStatsText("Trail Pool Size:", ": %i", static_cast<int>(freeTrails.Length()));
    zanRenderUtils::PrintStatsText("Edge Trail Pool Size:", ": %i", static_cast<int>(freeEdges.Length()));
    zanRenderUtils::PrintStatsText("Free Trail In Pool:", ": %i", static_cast<int>(freeTrails.Count()));
    zanRenderUtils::PrintStatsText("Free Edge Trail In Pool:", ": %i", static_cast<int>(freeEdges.Count()));
    zanRenderUtils::AddDebugLineSpacing();
}

trailInfo_s *zanTrailManagerLocal::Load(const zanStr &name) {
    // A key holds 511 characters: a longer name would never match its cut key, and every
    // request for it would parse the definition again into a new node.
    if (name.Length() > zanHashList<trailInfo_s>::MAX_NAME_LENGTH) {
        zan::cLog->Warning("zanTrailManager::Load: the name %.64s... is too long\n", name.c_str());
        return nullptr;
    }
    if (zanHashList<trailInfo_s>::hashKey_t *node = cache.Find(name.c_str())) {
        return &node->data;
    }
    const zanDict *block = definitions.GetEntry(name);
    if (block == nullptr) {
        zan::cLog->Warning("zanTrailManager::Load: %s not found\n", name.c_str());
        return nullptr;
    }
    trailInfo_s *info = cache.Add(name.c_str(), zan::hb_static);
    info->name = name;
    info->bLoaded = false;
    block->GetFloat("lifeTime", info->lifeTime, 0.0f);
    block->GetFloat("fadeOutTime", info->fadeOutTime, 0.0f);
    block->GetFloat("edgeLifeTime", info->edgeLifeTime, 0.0f);
    block->GetFloat("scale", info->scale, 0.0f);
    block->GetBool("bCloseEdges", info->bCloseEdges, false);
    info->lifeTime *= FRAMES_PER_SECOND;
    info->fadeOutTime *= FRAMES_PER_SECOND;
    info->edgeLifeTime *= FRAMES_PER_SECOND;

    zanArray<zanStr> segments;
    block->GetStringList("edge", segments);
    if (segments.Length() == 0) {
        zan::cLog->Warning("zanTrailManager::Load: %s has no edge defs\n", name.c_str());
        return nullptr;
    }
    for (unsigned i = 0; i < segments.Length(); i++) {
        const zanDict *segment = definitions.GetEntry(segments[i]);
        if (segment == nullptr) {
            continue;
        }
        info->edges.Push(trailEdge_t());
        trailEdge_t &edge = info->edges.Last();
        zanStr start;
        zanStr end;
        if (!segment->GetString("vertex_start", start) || !segment->GetString("vertex_end", end)) {
            continue;
        }
        const zanDict *startVertex = definitions.GetEntry(start);
        const zanDict *endVertex = definitions.GetEntry(end);
        if (startVertex != nullptr && endVertex != nullptr) {
            ReadVertex(*startVertex, edge.startPos, edge.startColor, edge.startAlpha);
            ReadVertex(*endVertex, edge.endPos, edge.endColor, edge.endAlpha);
        }
    }
    info->bLoaded = true;
    return info;
}

zanTrail *zanTrailManagerLocal::SpawnOnFx(const zanStr &name, zanFx *fx) {
    if (fx == nullptr || fx->IsStale()) {
        return nullptr;
    }
    const trailInfo_s *info = Load(name);
    if (info == nullptr) {
        return nullptr;
    }
    if (fx->vOrigin.DistanceSq(zanGameFx::ViewOrigin()) > MAX_FX_TRAIL_DISTANCE_SQ) {
        return nullptr;
    }
    zanTrail *trail = GetFreeTrail();
    trail->bFollowFx = true;
    trail->node = -1;
    StartTrail(trail, info, fx, fx->vOrigin);
    return trail;
}

void zanTrailManagerLocal::SpawnOnModel(const zanStr &definition, zanWorldObject *owner,
                                        zanRenderModel *model, int node) {
    if (model == nullptr || owner == nullptr || owner->IsStale()) {
        return;
    }
    // The trail reads this node's matrix every tic.
    if (node < 0 || node >= model->NumNodes()) {
        return;
    }
    const trailInfo_s *info = Load(definition);
    if (info == nullptr) {
        return;
    }
    const zanVec4 &at = model->nodeStates[node].matrix.rows[3];
    zanTrail *trail = GetFreeTrail();
    trail->bFollowFx = false;
    trail->node = node;
    StartTrail(trail, info, owner, zanVec3(at.x, at.y, at.z));
}

void zanTrailManagerLocal::AddFreeTrail(zanTrail *trail) {
    if (trail != nullptr) {
        freeTrails.Set(trail);
    }
}

void zanTrailManagerLocal::AddFreeEdge(zanTrailEdge *edge) {
    if (edge != nullptr) {
        freeEdges.Set(edge);
    }
}

zanTrail *zanTrailManagerLocal::GetFreeTrail() {
    zanTrail *trail = nullptr;
    if (freeTrails.Pop(trail)) {
        return trail;
    }
    return static_cast<zanTrail *>(zanGame::cLocal->Objects().ConstructObject("zanTrail"));
}

zanTrailEdge *zanTrailManagerLocal::GetFreeEdge() {
    zanTrailEdge *edge = nullptr;
    if (freeEdges.Pop(edge)) {
        return edge;
    }
    return static_cast<zanTrailEdge *>(zanGame::cLocal->Objects().ConstructObject("zanTrailEdge"));
}

zanTrailManagerLocal &zanGameFx::Trails() {
    static zanTrailManagerLocal manager;
    return manager;
}
