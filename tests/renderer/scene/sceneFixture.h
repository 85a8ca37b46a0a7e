// A level held in memory for the scene renderer's tests: a grid of cells with placed models,
// sectors and areas, put behind zanRender::cSceneWorld for the test's lifetime in place of the
// game's world.
//
//     zanFakeSceneWorld world;                     // registered until it goes
//     world.SetGrid(3, 1, 512.0f);
//     world.AddMesh(1, "models/crate.bin", zanVec3(700, 256, 0), zanBound(...));
#pragma once

#include "math/bounds.h"
#include "math/matrix.h"
#include "renderer/model.h"
#include "renderer/render2DFixture.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "renderer/sceneWorld.h"
#include "support/serviceSwap.h"

#include <algorithm>
#include <string>
#include <vector>

class zanFakeSceneWorld : public zanSceneWorld {
  public:
    struct mesh_t {
        zanVec3 origin;
        zanBound bounds;
        zanMatrix transform;
        zanVantorModel *model = nullptr;
        uint32_t flags = 0;
        uint32_t drawMask = 0xffffffffu;
        bool visible = true; // in the view sector's visibility set
    };
    struct cell_t {
        zanBound bounds;
        std::vector<mesh_t> meshes;
    };

    zanFakeSceneWorld() { SetGrid(1, 1, 1024.0f); }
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
        columns = c;
        rows = r;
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
    // One area and one floor sector under the whole grid, the viewer standing in it.
    void AddFloorSector(const sceneArea_t &a) {
        areas.assign(1, a);
        sceneSector_t s;
        s.area = 0;
        const float w = columns * cellSize;
        const float h = rows * cellSize;
        s.corners[0] = zanVec3(-w, -h, 0);
        s.corners[1] = zanVec3(3 * w, -h, 0);
        s.corners[2] = zanVec3(-w, 3 * h, 0);
        s.floorNormal = zanVec3(0, 0, 1);
        s.bounds = zanBound(zanVec3(-w, -h, 0), zanVec3(3 * w, 3 * h, 0));
        sectors.push_back(s);
        viewer.sector = 0;
    }

    bool IsLoaded() override { return loaded; }
    int GridColumns() override { return columns; }
    int GridRows() override { return rows; }
    void GetCellPosFromOrigin(const zanVec3 &p, int &column, int &row) override {
        column = std::clamp(static_cast<int>(p.x / cellSize), 0, columns - 1);
        row = std::clamp(static_cast<int>(p.y / cellSize), 0, rows - 1);
    }
    zanBound CellBounds(int cell) override { return cells[static_cast<size_t>(cell)].bounds; }
    int CellMeshCount(int cell) override {
        return static_cast<int>(cells[static_cast<size_t>(cell)].meshes.size());
    }
    bool GetCellMesh(int cell, int index, sceneMesh_t &out) override {
        mesh_t &m = cells[static_cast<size_t>(cell)].meshes[static_cast<size_t>(index)];
        out.origin = m.origin;
        out.bounds = &m.bounds;
        out.transform = &m.transform;
        out.model = m.model;
        out.flags = m.flags;
        out.drawMask = m.drawMask;
        return true;
    }
    bool CheckMeshVisibility(int, int cell, int index) override {
        return cells[static_cast<size_t>(cell)].meshes[static_cast<size_t>(index)].visible;
    }
    void GetSun(zanVec3 &direction, zanVec4 &light, zanVec4 &ambient) override {
        direction = sunDirection;
        light = sunLight;
        ambient = sunAmbient;
    }
    int NumSectors() override { return static_cast<int>(sectors.size()); }
    bool GetSector(int index, sceneSector_t &out) override {
        if (index < 0 || index >= NumSectors()) {
            return false;
        }
        out = sectors[static_cast<size_t>(index)];
        return true;
    }
    bool GetArea(int index, sceneArea_t &out) override {
        if (index < 0 || index >= static_cast<int>(areas.size())) {
            return false;
        }
        out = areas[static_cast<size_t>(index)];
        return true;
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
    int NumBridges(int) override { return 0; }
    int GetBridge(int, int) override { return -1; }
    sceneViewer_t GetViewer() override { return viewer; }
    void ForEachObjectOrigin(const std::function<void(const zanVec3 &)> &visit) override {
        for (const zanVec3 &origin : objectOrigins) {
            visit(origin);
        }
    }
    int NumObjectNodes() override { return static_cast<int>(objectNodes.size()); }
    zanBound ObjectNodeBound(int node) override { return objectNodes[static_cast<size_t>(node)]; }
    int BodyObjectNode() override { return bodyNode; }

    bool loaded = true;
    int columns = 1;
    int rows = 1;
    float cellSize = 1024.0f;
    std::vector<cell_t> cells;
    std::vector<sceneSector_t> sectors;
    std::vector<sceneArea_t> areas;
    sceneViewer_t viewer;
    std::vector<zanVec3> objectOrigins;
    std::vector<zanBound> objectNodes;
    int bodyNode = -1;
    zanVec3 sunDirection{0.0f, 0.0f, 1.0f};
    zanVec4 sunLight{1.0f, 1.0f, 1.0f, 1.0f};
    zanVec4 sunAmbient{0.25f, 0.25f, 0.25f, 1.0f};

  private:
    // The scene draws this world while it lives.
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
