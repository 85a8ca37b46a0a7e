// A level held in memory for the scene renderer's tests: the record of a grid of cells with
// placed models, sectors and areas that a test hands the scene, the viewer it hands each frame,
// and the world objects the overlays read, put behind zanRender::cSceneWorld for the test's
// lifetime in place of the game's.
//
//     zanFakeSceneWorld world;                     // the overlays' world until it goes
//     world.SetGrid(3, 1, 512.0f);
//     world.AddMesh(1, "models/crate.bin", zanVec3(700, 256, 0));
//     scene.InitScene(view, world.level, world.viewer);
#pragma once

#include "math/bounds.h"
#include "math/matrix.h"
#include "renderer/model.h"
#include "renderer/render2DFixture.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "renderer/sceneLevel.h"
#include "renderer/sceneWorld.h"
#include "support/serviceSwap.h"

#include <algorithm>
#include <string>
#include <vector>

class zanFakeSceneWorld : public zanSceneWorld {
  public:
    using mesh_t = sceneMesh_t;
    using cell_t = sceneCell_t;
    // The visibility set's room: every sector of a test level has a row, every mesh a bit.
    static constexpr int VISIBILITY_ROWS = 64;
    static constexpr int VISIBILITY_STRIDE = 32;

    zanFakeSceneWorld() {
        visibilityBits.assign(static_cast<size_t>(VISIBILITY_ROWS * VISIBILITY_STRIDE), 0xff);
        level.visibility = visibilityBits.data();
        level.visibilityStride = VISIBILITY_STRIDE;
        level.visibilityRows = VISIBILITY_ROWS;
        level.sunDirection = zanVec3(0.0f, 0.0f, 1.0f);
        level.sunLightColor = zanVec4(1.0f, 1.0f, 1.0f, 1.0f);
        level.sunAmbientColor = zanVec4(0.25f, 0.25f, 0.25f, 1.0f);
        SetGrid(1, 1, 1024.0f);
    }
    ~zanFakeSceneWorld() override {
        for (cell_t &cell : cells) {
            for (mesh_t &mesh : cell.meshes) {
                if (mesh.model != nullptr) {
                    mesh.model->ReleaseReference();
                }
            }
        }
    }
    zanFakeSceneWorld(const zanFakeSceneWorld &) = delete;
    zanFakeSceneWorld &operator=(const zanFakeSceneWorld &) = delete;

    // columns x rows square cells of the size from (0, 0), z -1000 to 1000.
    void SetGrid(int c, int r, float size) {
        level.columns = c;
        level.rows = r;
        level.gridMin = zanVec2(0.0f, 0.0f);
        level.gridSize = zanVec2(c * size, r * size);
        cellSize = size;
        cells.assign(static_cast<size_t>(c * r), cell_t());
        for (int j = 0; j < r; j++) {
            for (int i = 0; i < c; i++) {
                cells[static_cast<size_t>(j * c + i)].bounds = zanBound(
                    zanVec3(i * size, j * size, -1000.0f), zanVec3((i + 1) * size, (j + 1) * size, 1000.0f));
            }
        }
    }
    // A model placed at origin, scaled; its bound is the model's own, scaled and moved.
    mesh_t &AddMesh(int cell, const char *model, const zanVec3 &origin,
                    const zanVec3 &scale = zanVec3(1, 1, 1)) {
        return AddMesh(cell, zanRender::cModels->Load(model, false), origin, scale);
    }
    // The world takes a reference to the model.
    mesh_t &AddMesh(int cell, zanVantorModel *model, const zanVec3 &origin,
                    const zanVec3 &scale = zanVec3(1, 1, 1)) {
        mesh_t mesh;
        mesh.origin = origin;
        mesh.model = model;
        mesh.drawMask = 0xffffffffu;
        mesh.visibilityBit = nextVisibilityBit++;
        if (mesh.model != nullptr) {
            mesh.model->AddReference();
        }
        zanMatrix m;
        m[0] = scale.x;
        m[5] = scale.y;
        m[10] = scale.z;
        m[12] = origin.x;
        m[13] = origin.y;
        m[14] = origin.z;
        mesh.transform = m;
        mesh.bounds = mesh.model != nullptr && mesh.model->IsValid()
                          ? mesh.model->BoundsFromTransform(m)
                          : zanBound(origin - zanVec3(8, 8, 0), origin + zanVec3(8, 8, 16));
        cells[static_cast<size_t>(cell)].meshes.push_back(mesh);
        return cells[static_cast<size_t>(cell)].meshes.back();
    }
    // Whether the visibility set shows the mesh from every sector.
    void SetVisible(const mesh_t &mesh, bool visible) {
        const int bit = mesh.visibilityBit;
        for (int row = 0; row < VISIBILITY_ROWS; row++) {
            uint8_t &byte = visibilityBits[static_cast<size_t>(row * VISIBILITY_STRIDE + bit / 8)];
            byte = static_cast<uint8_t>(visible ? byte | (1 << (bit % 8)) : byte & ~(1 << (bit % 8)));
        }
    }
    // One area and one floor sector under the whole grid, the viewer standing in it.
    void AddFloorSector(const sceneArea_t &a) {
        areas.assign(1, a);
        sceneSector_t s;
        s.area = 0;
        const float w = level.columns * cellSize;
        const float h = level.rows * cellSize;
        s.corners[0] = zanVec3(-w, -h, 0);
        s.corners[1] = zanVec3(3 * w, -h, 0);
        s.corners[2] = zanVec3(-w, 3 * h, 0);
        s.floorNormal = zanVec3(0, 0, 1);
        s.bounds = zanBound(zanVec3(-w, -h, 0), zanVec3(3 * w, 3 * h, 0));
        sectors.push_back(s);
        viewer.sector = 0;
    }
    // A triangle (counter-clockwise seen from above) on the floor, in a new area of those flags.
    int AddSector(const zanVec3 &a, const zanVec3 &b, const zanVec3 &c, uint32_t areaFlags) {
        sceneArea_t area = areas.empty() ? sceneArea_t() : areas[0];
        area.flags = areaFlags;
        area.waterHeight = -50.0f; // under the floor: the water pass stays hidden
        areas.push_back(area);
        sceneSector_t s;
        s.area = static_cast<int>(areas.size()) - 1;
        s.corners[0] = a;
        s.corners[1] = b;
        s.corners[2] = c;
        s.floorNormal = zanVec3(0, 0, 1);
        s.bounds = zanBound();
        for (const zanVec3 &p : s.corners) {
            s.bounds.AddPoint(p);
        }
        sectors.push_back(s);
        return static_cast<int>(sectors.size()) - 1;
    }
    void ForEachObjectOrigin(const std::function<void(const zanVec3 &)> &visit) override {
        for (const zanVec3 &origin : objectOrigins) {
            visit(origin);
        }
    }
    int NumObjectNodes() override { return static_cast<int>(objectNodes.size()); }
    zanBound ObjectNodeBound(int node) override { return objectNodes[static_cast<size_t>(node)]; }
    int BodyObjectNode() override { return bodyNode; }

    // The record the scene is handed, and its parts by the names the tests change them by.
    sceneLevel_t level;
    std::vector<cell_t> &cells = level.cells;
    std::vector<sceneSector_t> &sectors = level.sectors;
    std::vector<sceneArea_t> &areas = level.areas;
    zanVec3 &sunDirection = level.sunDirection;
    zanVec4 &sunLight = level.sunLightColor;
    zanVec4 &sunAmbient = level.sunAmbientColor;
    float cellSize = 1024.0f;
    sceneViewer_t viewer;
    std::vector<zanVec3> objectOrigins;
    std::vector<zanBound> objectNodes;
    int bodyNode = -1;

  private:
    std::vector<uint8_t> visibilityBits;
    int nextVisibilityBit = 0;
    // The overlays see this world's objects while it lives.
    zanTest::ServiceSwap<zanSceneWorld> worldSwap{zanRender::cSceneWorld, this};
};

// A small window over one floor sector in a fogged area, lit by the ambient light alone (a pixel
// is its texture times its material's colour), with the scene renderer and a view to draw it.
class zanSceneDrawTest : public zan2DTest {
  public:
    static constexpr rgb_t FOG = {40, 60, 80};

  protected:
    zanSceneDrawTest() {
        windowWidth = 160;
        windowHeight = 120;
    }
    void SetUp() override {
        zan2DTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        world = new zanFakeSceneWorld();
        sceneArea_t area;
        area.fogColor[0] = FOG.r;
        area.fogColor[1] = FOG.g;
        area.fogColor[2] = FOG.b;
        area.drawDistance = 8000.0f;
        area.fogNear = 6000.0f;
        world->AddFloorSector(area);
        world->sunLight = zanVec4(0.0f, 0.0f, 0.0f, 1.0f);
        world->sunAmbient = zanVec4(1.0f, 1.0f, 1.0f, 1.0f);
    }
    void TearDown() override {
        if (world != nullptr) {
            scene.CleanUpData();
            delete world;
            world = nullptr;
        }
        zanSceneGridPass::cvarUseOcclusionQuery.Set("1");
        zan2DTest::TearDown();
    }
    // The eye at origin with that orientation, seeing 74 degrees across, out to 8000 units.
    void Look(const zanVec3 &origin, const zanQuat &orientation) {
        view.width = static_cast<float>(windowWidth);
        view.height = static_cast<float>(windowHeight);
        view.aspect = view.width / view.height;
        view.zNear = 1.0f;
        view.zFar = 8000.0f;
        view.SetFOV(74.0f);
        view.origin = origin;
        view.orientation = orientation;
        view.SetupMatrices();
        view.MakeClipPlanes();
    }

    zanFakeSceneWorld *world = nullptr;
    zanRenderSceneLocal scene;
    zanRenderView view;
};
