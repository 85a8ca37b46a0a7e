// The level as the game hands it to the scene renderer: the demo map's record, filled from the
// world and following its changes, its static meshes holding their models while it is loaded,
// the viewer, the overlays' objects and the view from its player start. Needs the GL test window:
// models make GPU buffers.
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
#include "renderer/scene/renderScene.h"
#include "renderer/sceneLevel.h"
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

TEST_F(GameSceneView, TheDemoLevelReachesTheSceneAsItsRecord) {
    sceneLevel_t level;
    zanGameSceneView::FillLevel(level);
    EXPECT_TRUE(level.cells.empty()) << "no level loaded";
    ASSERT_TRUE(zanGame::cWorld->LoadMap("maps/demo.map"));
    zanGameSceneView::FillLevel(level);
    const zanWorld &world = *zanGame::cWorld;
    EXPECT_EQ(4, level.columns);
    EXPECT_EQ(4, level.rows);
    ASSERT_EQ(16u, level.cells.size());
    EXPECT_EQ(world.numSectors, level.sectors.size());
    EXPECT_EQ(world.numAreas, level.areas.size());

    // Cell 0 holds a crate and a pillar; the pillar collides as a cylinder of 24 by 256.
    const int pillar = FindMesh(0, "models/pillar.bin");
    ASSERT_GE(pillar, 0);
    ASSERT_EQ(world.gridCells[0].numMeshes, level.cells[0].meshes.size());
    const sceneMesh_t &mesh = level.cells[0].meshes[static_cast<size_t>(pillar)];
    EXPECT_EQ(sceneMesh_t::MESH_CYLINDER, mesh.flags);
    EXPECT_EQ(0xffffffffu, mesh.drawMask);
    EXPECT_FLOAT_EQ(24.0f, mesh.radius);
    EXPECT_FLOAT_EQ(256.0f, mesh.height);
    EXPECT_EQ(0, mesh.textureNumber);
    EXPECT_EQ(world.gridCells[0].meshes[pillar].index, mesh.visibilityBit);
    EXPECT_EQ(world.gridCells[0].meshes[pillar].model, mesh.model);

    // Every point falls in the cell the world puts it in.
    for (const zanVec3 &p : {zanVec3(300, 260, 0), zanVec3(-5000, 9000, 0), zanVec3(1500, 700, 0)}) {
        int column = -1;
        int row = -1;
        int worldColumn = -2;
        int worldRow = -2;
        level.CellPos(p, column, row);
        zanGame::cWorld->GetCellPosFromOrigin(p, worldColumn, worldRow);
        EXPECT_EQ(worldColumn, column) << p.x << " " << p.y;
        EXPECT_EQ(worldRow, row) << p.x << " " << p.y;
    }

    // The viewer stands in the player start's sector, whose area gives the fog.
    const sceneViewer_t viewer = zanGameSceneView::Viewer();
    ASSERT_GE(viewer.sector, 0);
    const sceneSector_t *sector = level.Sector(viewer.sector);
    ASSERT_NE(nullptr, sector);
    EXPECT_TRUE(sector->bounds.min.x <= 300.0f && sector->bounds.max.x >= 300.0f);
    const sceneArea_t *area = level.SectorArea(viewer.sector);
    ASSERT_NE(nullptr, area);
    EXPECT_EQ(128, area->fogColor[0]);
    EXPECT_EQ(144, area->fogColor[2]);
    EXPECT_FLOAT_EQ(4096.0f, area->drawDistance);
    EXPECT_FLOAT_EQ(1024.0f, area->fogNear);
    EXPECT_FLOAT_EQ(0.0f, area->fogTransitionTime);
    EXPECT_EQ(0xff, area->meshMask);
    EXPECT_EQ(nullptr, level.Sector(-1));
    EXPECT_EQ(nullptr, level.Area(static_cast<int>(world.numAreas)));

    // The eye above the start, facing its yaw: +Y for yaw 0.
    zanRenderView view;
    zanGameSceneView::SetupStartView(view);
    EXPECT_FLOAT_EQ(300.0f, view.origin.x);
    EXPECT_FLOAT_EQ(260.0f, view.origin.y);
    EXPECT_GT(view.origin.z, 0.0f);
    EXPECT_GT(view.planes[zanRenderView::PLANE_NEAR].b, 0.9f);
}

// The scene reads the record the game filled when the level started; a flag the world changes
// and a floor it moves reach it with the next drawn frame, no sooner, and the level's end lets
// it go.
TEST_F(GameSceneView, TheRecordFollowsTheWorldsChangesFromTheNextFrame) {
    ASSERT_TRUE(zanGame::cWorld->LoadMap("maps/demo.map"));
    if (zanRender::cScene == nullptr) {
        GTEST_SKIP() << "no scene renderer in this program";
    }
    zanRenderView view;
    zanGameSceneView::StartLevel(view);
    const sceneLevel_t &level = zanGameSceneView::Level();
    ASSERT_EQ(zanGame::cWorld->numSectors, level.sectors.size());
    const int sector = zanGameSceneView::Viewer().sector;
    ASSERT_GE(sector, 0);
    const int area = level.sectors[static_cast<size_t>(sector)].area;
    ASSERT_GE(area, 0);
    const uint32_t before = level.areas[static_cast<size_t>(area)].flags;
    const float floorBefore = level.sectors[static_cast<size_t>(sector)].corners[0].z;

    zanGame::cWorld->ChangeAreaFlag(area, AAF_DRAWSKY, (before & AAF_DRAWSKY) == 0);
    zanGame::cWorld->ChangeSectorHeight(sector, floorBefore + 16.0f);
    EXPECT_EQ(before, level.areas[static_cast<size_t>(area)].flags) << "not before the frame";
    zanGameSceneView::DrawLevel(view);
    EXPECT_EQ(before ^ AAF_DRAWSKY, level.areas[static_cast<size_t>(area)].flags);
    const sceneSector_t &moved = level.sectors[static_cast<size_t>(sector)];
    EXPECT_FLOAT_EQ(floorBefore + 16.0f, moved.corners[0].z);
    EXPECT_TRUE(moved.noMeshVisibility) << "a moved floor leaves the visibility set";

    zanGameSceneView::StopLevel();
    EXPECT_TRUE(zanGameSceneView::Level().sectors.empty());
}

// The developer overlays' records: the object tree's nodes in their array order, the node the
// player's body is linked into, and the origins of the world objects the level spawned.
TEST_F(GameSceneView, TheOverlaysSeeTheObjectTreeAndTheWorldObjects) {
    zanSceneWorld *scene = zanRender::cSceneWorld;
    ASSERT_NE(nullptr, scene);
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
        EXPECT_FALSE(zanGameSceneView::Viewer().viewingFromCamera);
        camera.StartCinematic(flags);
        EXPECT_FALSE(zanGameSceneView::Viewer().viewingFromCamera) << "still fading out";
        for (int tic = 0; tic < 24; tic++) {
            camera.Tick();
        }
        const sceneViewer_t viewer = zanGameSceneView::Viewer();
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
