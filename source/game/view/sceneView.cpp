#include "game/view/sceneView.h"

#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/objectList.h"
#include "game/base/playerInterface.h"
#include "game/view/camera.h"
#include "game/world/playerBody.h"
#include "game/world/world.h"
#include "math/quat.h"
#include "math/zmath.h"
#include "rhi/rhi.h"

#include "renderer/renderView.h"
#include "renderer/scene/renderScene.h"
#include "renderer/sceneWorld.h"

// The scene reads the world's area and mesh bits under its own names, copied as they are: each
// of its names is the world's bit.
static_assert(sceneArea_t::AREA_WATER == AAF_WATER);
static_assert(sceneArea_t::AREA_BLOCK == AAF_BLOCK);
static_assert(sceneArea_t::AREA_CLIFF == AAF_CLIFF);
static_assert(sceneArea_t::AREA_CLIMB == AAF_CLIMB);
static_assert(sceneArea_t::AREA_ONESIDED == AAF_ONESIDED);
static_assert(sceneArea_t::AREA_CEILING == AAF_CEILING);
static_assert(sceneArea_t::AREA_CRAWL == AAF_CRAWL);
static_assert(sceneArea_t::AREA_ENTERCRAWL == AAF_ENTERCRAWL);
static_assert(sceneArea_t::AREA_NUMBERED == AAF_NUMBERED);
static_assert(sceneArea_t::AREA_RESTRICTED == AAF_RESTRICTED);
static_assert(sceneArea_t::AREA_SLOPETEST == AAF_SLOPETEST);
static_assert(sceneArea_t::AREA_DEATHPIT == AAF_DEATHPIT);
static_assert(sceneArea_t::AREA_EVENT == AAF_EVENT);
static_assert(sceneArea_t::AREA_DAMAGE == AAF_DAMAGE);
static_assert(sceneArea_t::AREA_DRAWSKY == AAF_DRAWSKY);
static_assert(sceneArea_t::AREA_ANTIGRAVITY == AAF_ANTIGRAVITY);
static_assert(sceneArea_t::AREA_SHALLOWWATER == AAF_SHALLOWWATER);
static_assert(sceneArea_t::AREA_DRAWSUN == AAF_DRAWSUN);
static_assert(sceneMesh_t::MESH_CYLINDER == SMF_CYLINDER);
static_assert(sceneMesh_t::MESH_HIDDENINCINEMATIC == SMF_HIDDENINCINEMATIC);

namespace {

// The player start's eye above its origin when its record gives no height.
constexpr float DEFAULT_EYE_HEIGHT = 64.0f;

const mapActor_t *PlayerStart() {
    zanWorld *world = zanGame::cWorld;
    for (uint32_t i = 0; world != nullptr && i < world->numMapActors; i++) {
        if (world->mapActors[i].type == 0) {
            return &world->mapActors[i];
        }
    }
    return nullptr;
}

class zanGameSceneWorld : public zanSceneWorld {
  public:
    bool IsLoaded() override { return zanGame::cWorld != nullptr && zanGame::cWorld->bLoaded; }
    int GridColumns() override { return zanGame::cWorld->gridColumns; }
    int GridRows() override { return zanGame::cWorld->gridRows; }
    void GetCellPosFromOrigin(const zanVec3 &p, int &column, int &row) override {
        zanGame::cWorld->GetCellPosFromOrigin(p, column, row);
    }
    zanBound CellBounds(int cell) override {
        const mapGridBound_t *c = Cell(cell);
        return c != nullptr ? c->bounds : zanBound();
    }
    int CellMeshCount(int cell) override {
        const mapGridBound_t *c = Cell(cell);
        return c != nullptr ? static_cast<int>(c->numMeshes) : 0;
    }
    bool GetCellMesh(int cell, int mesh, sceneMesh_t &out) override {
        staticMesh_t *m = Mesh(cell, mesh);
        if (m == nullptr) {
            return false;
        }
        out.origin = m->origin;
        out.bounds = &m->bounds;
        out.transform = &m->transform;
        out.model = m->model;
        out.flags = m->flags;
        out.textureNumber = m->textureNumber;
        out.radius = m->cylinderRadius;
        out.height = m->cylinderHeight;
        out.drawMask = m->drawMask;
        return true;
    }
    bool CheckMeshVisibility(int sector, int cell, int mesh) override {
        zanWorld *world = zanGame::cWorld;
        staticMesh_t *m = Mesh(cell, mesh);
        if (sector < 0 || static_cast<uint32_t>(sector) >= world->numSectors || m == nullptr) {
            return true;
        }
        return world->CheckMeshVisibility(&world->sectors[sector], m);
    }
    void GetSun(zanVec3 &direction, zanVec4 &lightColor, zanVec4 &ambientColor) override {
        const zanWorld *world = zanGame::cWorld;
        direction = zanVec3(world->sunDirection.x, world->sunDirection.y, world->sunDirection.z);
        lightColor = world->sunLightColor;
        ambientColor = world->sunAmbientColor;
    }
    int NumSectors() override { return static_cast<int>(zanGame::cWorld->numSectors); }
    bool GetSector(int index, sceneSector_t &out) override {
        zanWorld *world = zanGame::cWorld;
        if (index < 0 || static_cast<uint32_t>(index) >= world->numSectors) {
            return false;
        }
        const sector_t &s = world->sectors[index];
        out.area = s.area != nullptr ? static_cast<int>(s.area - world->areas) : -1;
        out.flags = static_cast<uint16_t>(s.flags);
        for (int i = 0; i < 3; i++) {
            const mapVertex_t *v = s.vertex[i];
            out.corners[i] = v != nullptr ? zanVec3(v->x, v->y, v->z) : zanVec3();
            out.ceilingZ[i] = v != nullptr ? v->ceilingZ : 0.0f;
            out.neighbors[i] = s.neighborIndex[i];
        }
        out.floorNormal = zanVec3(s.floorPlane.a, s.floorPlane.b, s.floorPlane.c);
        out.bounds = s.bounds;
        out.noMeshVisibility = s.bFloorMoved;
        return true;
    }
    bool GetArea(int index, sceneArea_t &out) override {
        zanWorld *world = zanGame::cWorld;
        if (index < 0 || static_cast<uint32_t>(index) >= world->numAreas) {
            return false;
        }
        const mapArea_t &a = world->areas[index];
        out.flags = a.flags;
        for (int i = 0; i < 4; i++) {
            out.fogColor[i] = a.fogColor[i];
            out.waterFogColor[i] = a.waterFogColor[i];
        }
        out.drawDistance = a.fogFar;
        out.waterDrawDistance = a.waterFogFar;
        out.fogNear = a.fogNear;
        out.waterFogNear = a.waterFogNear;
        out.waterHeight = a.waterHeight;
        out.skyHeight = a.skyHeight;
        out.fogTransitionTime = a.fogTransitionTime;
        out.meshMask = a.meshMask;
        return true;
    }
    int NumBridges(int sector) override {
        zanWorld *world = zanGame::cWorld;
        if (sector < 0 || static_cast<uint32_t>(sector) >= world->numSectors) {
            return 0;
        }
        return static_cast<int>(world->sectors[sector].bridges.Length());
    }
    int GetBridge(int sector, int index) override {
        zanWorld *world = zanGame::cWorld;
        if (index < 0 || index >= NumBridges(sector)) {
            return -1;
        }
        return world->SectorIndex(world->sectors[sector].bridges[static_cast<unsigned>(index)]);
    }
    void ForEachObjectOrigin(const std::function<void(const zanVec3 &)> &visit) override {
        if (zanGame::cLocal == nullptr) {
            return;
        }
        zanLinklist<zanGameObject> &objects = zanGame::cLocal->Objects().List();
        for (zanLinklist<zanGameObject> *l = objects.Next(); l != &objects; l = l->Next()) {
            const zanGameObject *object = l->Owner();
            if (object != nullptr && object->InstanceOf(&zanWorldObject::info)) {
                visit(object->vOrigin);
            }
        }
    }
    int NumObjectNodes() override { return zanGame::cWorld->areaTree.Used(); }
    zanBound ObjectNodeBound(int node) override {
        zanSDNodeObj<zanWorldObject> *nodes = zanGame::cWorld->areaTree.Root();
        return nodes != nullptr && node >= 0 && node < NumObjectNodes() ? nodes[node].bound : zanBound();
    }
    int BodyObjectNode() override {
        const zanWorldObject *body = zanGame::PlayerBody();
        return body != nullptr && body->areaNode != nullptr ? body->areaNode->number : -1;
    }
    sceneViewer_t GetViewer() override {
        sceneViewer_t viewer;
        if (zanGame::cPlayer != nullptr && zanGame::cPlayer->Body() != nullptr) {
            viewer.sector = zanGame::cPlayer->BodySectorIndex();
        } else if (const mapActor_t *start = PlayerStart()) {
            viewer.sector = start->sector;
        }
        if (zanGame::cLocal != nullptr) {
            viewer.gameFlags = static_cast<uint32_t>(zanGame::cLocal->GameFlags());
            viewer.extraDrawDistance = zanGame::cLocal->Progress().GetMaxZDrawDistance();
        }
        // A camera sequence sees from its own place: the first-person weapon is not drawn, and
        // what is hidden from it stays hidden unless the sequence shows it.
        if (const zanCamera *camera = zanGame::cCamera) {
            viewer.viewingFromCamera = camera->ViewingFromCamera();
            viewer.cameraShowsHidden = (camera->Flags() & CMF_SHOW_HIDDEN_OBJECTS) != 0;
        }
        return viewer;
    }

  private:
    static mapGridBound_t *Cell(int cell) {
        zanWorld *world = zanGame::cWorld;
        if (cell < 0 || static_cast<uint32_t>(cell) >= world->numGridCells) {
            return nullptr;
        }
        return &world->gridCells[cell];
    }
    static staticMesh_t *Mesh(int cell, int mesh) {
        mapGridBound_t *c = Cell(cell);
        if (c == nullptr || mesh < 0 || static_cast<uint32_t>(mesh) >= c->numMeshes) {
            return nullptr;
        }
        return &c->meshes[mesh];
    }
};

zanGameSceneWorld gameSceneWorld;

// The upper layer registers what the renderer reads through.

bool levelStarted = false;

} // namespace

void zanGameSceneView::SetupStartView(zanRenderView &view) {
    view.FitToScreen();
    view.SetFOV(zanRenderView::cvarFOV.GetFloat());
    zanVec3 origin;
    float yaw = 0.0f;
    if (const mapActor_t *start = PlayerStart()) {
        const float eye = start->height > 0.0f ? start->height : DEFAULT_EYE_HEIGHT;
        origin = zanVec3(start->origin[0], start->origin[1], start->origin[2] + eye);
        yaw = start->yaw;
    }
    view.origin = origin;
    view.yaw = yaw;
    view.pitch = 0.0f;
    // The view faces -Y unturned; a placement's yaw 0 faces +Y.
    view.orientation = zanQuat(yaw + zanMath::pi, zanVec3::vecUp);
    view.SetupMatrices();
    view.MakeClipPlanes();
}

void zanGameSceneView::StartLevel(zanRenderView &view) {
    SetupStartView(view);
    // Without a GPU (the game's headless tests) there is nothing to draw with.
    if (zanRHI::cState == nullptr || zanRender::cScene == nullptr) {
        return;
    }
    zanRender::cScene->InitScene(view);
    levelStarted = true;
}

void zanGameSceneView::DrawLevel(zanRenderView &view) {
    if (levelStarted) {
        zanRender::cScene->DrawView(view);
    }
}

void zanGameSceneView::StopLevel() {
    if (levelStarted) {
        zanRender::cScene->CleanUpData();
        levelStarted = false;
    }
}

zanSceneWorld &zanGameSceneView::SceneWorld() {
    return gameSceneWorld;
}
