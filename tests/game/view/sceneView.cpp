// The level as the scene renderer reads it through the game: the demo map's records behind
// zanRender::cSceneWorld, its static meshes holding their models while it is loaded, and the
// view from its player start. Needs the GL test window: models make GPU buffers.
#include "game/view/sceneView.h"

#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/view/camera.h"
#include "game/world/playerBody.h"
#include "game/world/world.h"
#include "math/zmath.h"
#include "renderer/model.h"
#include "renderer/render2DFixture.h"
#include "renderer/renderView.h"
#include "renderer/sceneWorld.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class GameSceneView : public zan2DTest {
  protected:
    void TearDown() override {
        // The level's actors are linked into the sectors and trees about to be freed.
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanGame::cWorld->UnloadMap();
        zan2DTest::TearDown();
    }
    // The mesh of the cell whose model has the path.
    static int FindMesh(int cell, const char *path) {
        const mapGridBound_t &c = zanGame::cWorld->gridCells[cell];
        for (uint32_t m = 0; m < c.numMeshes; m++) {
            if (strcmp(c.meshes[m].modelName, path) == 0) {
                return static_cast<int>(m);
            }
        }
        return -1;
    }
};

TEST_F(GameSceneView, TheDemoLevelReachesTheSceneAsItsRecords) {
    zanSceneWorld *scene = zanRender::cSceneWorld;
    ASSERT_NE(nullptr, scene);
    EXPECT_FALSE(scene->IsLoaded());
    ASSERT_TRUE(zanGame::cWorld->LoadMap("maps/demo.map"));
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(4, scene->GridColumns());
    EXPECT_EQ(4, scene->GridRows());

    // Cell 0 holds a crate and a pillar; the pillar collides as a cylinder of 24 by 256.
    const int pillar = FindMesh(0, "models/pillar.bin");
    ASSERT_GE(pillar, 0);
    sceneMesh_t mesh;
    ASSERT_TRUE(scene->GetCellMesh(0, pillar, mesh));
    EXPECT_EQ(0x1u, mesh.flags);
    EXPECT_EQ(0xffffffffu, mesh.drawMask);
    EXPECT_FLOAT_EQ(24.0f, mesh.radius);
    EXPECT_FLOAT_EQ(256.0f, mesh.height);
    EXPECT_EQ(0, mesh.textureNumber);
    EXPECT_FALSE(scene->GetCellMesh(0, 99, mesh));
    EXPECT_FALSE(scene->GetCellMesh(-1, 0, mesh));

    // The viewer stands in the player start's sector, whose area gives the fog.
    const sceneViewer_t viewer = scene->GetViewer();
    ASSERT_GE(viewer.sector, 0);
    sceneSector_t sector;
    ASSERT_TRUE(scene->GetSector(viewer.sector, sector));
    EXPECT_TRUE(sector.bounds.min.x <= 300.0f && sector.bounds.max.x >= 300.0f);
    sceneArea_t area;
    ASSERT_TRUE(scene->GetArea(sector.area, area));
    EXPECT_EQ(128, area.fogColor[0]);
    EXPECT_EQ(144, area.fogColor[2]);
    EXPECT_FLOAT_EQ(4096.0f, area.drawDistance);
    EXPECT_FLOAT_EQ(1024.0f, area.fogNear);
    EXPECT_FLOAT_EQ(0.0f, area.fogTransitionTime);
    EXPECT_EQ(0xff, area.meshMask);
    EXPECT_FALSE(scene->GetSector(-1, sector));
    EXPECT_FALSE(scene->GetArea(static_cast<int>(zanGame::cWorld->numAreas), area));

    // The eye above the start, facing its yaw: +Y for yaw 0.
    zanRenderView view;
    zanGameSceneView::SetupStartView(view);
    EXPECT_FLOAT_EQ(300.0f, view.origin.x);
    EXPECT_FLOAT_EQ(260.0f, view.origin.y);
    EXPECT_GT(view.origin.z, 0.0f);
    EXPECT_GT(view.planes[zanRenderView::PLANE_NEAR].b, 0.9f);
}

// The developer overlays' records: the object tree's nodes in their array order, the node the
// player's body is linked into, and the origins of the world objects the level spawned.
TEST_F(GameSceneView, TheOverlaysSeeTheObjectTreeAndTheWorldObjects) {
    zanSceneWorld *scene = zanRender::cSceneWorld;
    ASSERT_TRUE(zanGame::cWorld->LoadMap("maps/demo.map"));
    const zanSDNode<zanWorldObject> &tree = zanGame::cWorld->areaTree;
    ASSERT_GT(tree.Used(), 1);
    EXPECT_EQ(tree.Used(), scene->NumObjectNodes());
    EXPECT_EQ(tree.Root()[1].bound.max.x, scene->ObjectNodeBound(1).max.x);
    EXPECT_EQ(tree.Root()[1].bound.min.y, scene->ObjectNodeBound(1).min.y);
    const zanWorldObject *body = zanGame::PlayerBody();
    ASSERT_NE(nullptr, body);
    ASSERT_NE(nullptr, body->areaNode);
    EXPECT_EQ(body->areaNode->number, scene->BodyObjectNode());
    bool bodySeen = false;
    int origins = 0;
    scene->ForEachObjectOrigin([&](const zanVec3 &origin) {
        origins++;
        bodySeen = bodySeen || (origin.x == body->vOrigin.x && origin.y == body->vOrigin.y);
    });
    EXPECT_TRUE(bodySeen);
    EXPECT_GT(origins, 1);
}

// The scene draws no first-person weapon while a camera sequence shows the view, and hides what
// the sequence does not ask to show.
TEST_F(GameSceneView, TheViewerSaysWhenTheCameraShowsTheView) {
    zanCamera &camera = *zanGame::cCamera;
    for (const unsigned flags : {0u, static_cast<unsigned>(CMF_SHOW_HIDDEN_OBJECTS)}) {
        SCOPED_TRACE(flags);
        camera.Reset();
        EXPECT_FALSE(zanRender::cSceneWorld->GetViewer().viewingFromCamera);
        camera.StartCinematic(flags);
        EXPECT_FALSE(zanRender::cSceneWorld->GetViewer().viewingFromCamera) << "still fading out";
        for (int tic = 0; tic < 24; tic++) {
            camera.Tick();
        }
        const sceneViewer_t viewer = zanRender::cSceneWorld->GetViewer();
        EXPECT_TRUE(viewer.viewingFromCamera);
        EXPECT_EQ(flags != 0, viewer.cameraShowsHidden);
    }
    camera.Reset();
}

TEST_F(GameSceneView, StaticMeshesHoldTheirModelsWhileTheLevelIsLoaded) {
    ASSERT_TRUE(zanGame::cWorld->LoadMap("maps/demo.map"));
    zanVantorModel *crate = zanRender::cModels->FindModel("models/crate.bin");
    ASSERT_NE(nullptr, crate);
    EXPECT_TRUE(crate->IsValid());
    int crates = 0;
    for (uint32_t c = 0; c < zanGame::cWorld->numGridCells; c++) {
        const mapGridBound_t &cell = zanGame::cWorld->gridCells[c];
        for (uint32_t m = 0; m < cell.numMeshes; m++) {
            EXPECT_NE(nullptr, cell.meshes[m].model) << cell.meshes[m].modelName;
            crates += cell.meshes[m].model == crate ? 1 : 0;
        }
    }
    EXPECT_EQ(8, crates);
    // The cache's reference and one per crate placed.
    EXPECT_EQ(1 + crates, crate->GetReferenceCount());
    zanGame::cLocal->Objects().RemoveAllGameObjects();
    zanGame::cWorld->UnloadMap();
    EXPECT_EQ(1, crate->GetReferenceCount());
    // A second load finds them in the cache.
    ASSERT_TRUE(zanGame::cWorld->LoadMap("maps/demo.map"));
    EXPECT_EQ(crate, zanRender::cModels->FindModel("models/crate.bin"));
    EXPECT_EQ(1 + crates, crate->GetReferenceCount());
}

} // namespace
