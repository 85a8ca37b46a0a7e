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
#include "renderer/sceneLevel.h"
#include "renderer/sceneWorld.h"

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

// The developer overlays' view of the game's world objects.
class zanGameSceneWorld : public zanSceneWorld {
  public:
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
    int NumObjectNodes() override {
        return zanGame::cWorld != nullptr ? zanGame::cWorld->areaTree.Used() : 0;
    }
    zanBound ObjectNodeBound(int node) override {
        zanSDNodeObj<zanWorldObject> *nodes =
            zanGame::cWorld != nullptr ? zanGame::cWorld->areaTree.Root() : nullptr;
        return nodes != nullptr && node >= 0 && node < NumObjectNodes() ? nodes[node].bound : zanBound();
    }
    int BodyObjectNode() override {
        const zanWorldObject *body = zanGame::PlayerBody();
        return body != nullptr && body->areaNode != nullptr ? body->areaNode->number : -1;
    }
};

zanGameSceneWorld gameSceneWorld;

// The level's record the scene reads while it runs, and the world's change it last followed.
sceneLevel_t sceneLevel;
uint32_t sceneRevision = 0;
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

void zanGameSceneView::FillLevel(sceneLevel_t &level) {
    level = sceneLevel_t();
    if (zanGame::cWorld != nullptr) {
        zanGame::cWorld->FillSceneLevel(level);
    }
}

sceneViewer_t zanGameSceneView::Viewer() {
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

void zanGameSceneView::BeginScene(zanRenderView &view) {
    StopLevel();
    // Without a GPU (the game's headless tests) there is nothing to draw with.
    if (zanRHI::cState == nullptr || zanRender::cScene == nullptr || zanGame::cWorld == nullptr ||
        !zanGame::cWorld->bLoaded) {
        return;
    }
    FillLevel(sceneLevel);
    sceneRevision = zanGame::cWorld->sceneRevision;
    zanRender::cScene->InitScene(view, sceneLevel, Viewer());
    levelStarted = true;
}

void zanGameSceneView::StartLevel(zanRenderView &view) {
    SetupStartView(view);
    BeginScene(view);
}

void zanGameSceneView::DrawLevel(zanRenderView &view) {
    if (!levelStarted) {
        return;
    }
    // The record's models belong to the loaded map: a map gone without StopLevel draws nothing.
    const zanWorld *world = zanGame::cWorld;
    if (world == nullptr || !world->bLoaded) {
        return;
    }
    if (world->sceneRevision != sceneRevision) {
        world->RefreshSceneLevel(sceneLevel);
        sceneRevision = world->sceneRevision;
    }
    zanRender::cScene->DrawView(view, Viewer());
}

void zanGameSceneView::StopLevel() {
    if (levelStarted) {
        zanRender::cScene->CleanUpData();
        levelStarted = false;
    }
    sceneLevel = sceneLevel_t();
}

const sceneLevel_t &zanGameSceneView::Level() {
    return sceneLevel;
}

zanSceneWorld &zanGameSceneView::SceneWorld() {
    return gameSceneWorld;
}
