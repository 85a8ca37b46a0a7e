// The demo level's architecture against its collision: the models its grid cells place (under
// models/level/) are built from the sectors, so every triangle lies on the floor's outline or
// inside it, every sector's floor is drawn at the height it is walked on, the walls close the
// outline, and each mesh's box holds its model. Needs the GL test window: models make GPU buffers.
#include "game/base/gameInterface.h"
#include "game/base/objectList.h"
#include "game/world/world.h"
#include "renderer/model.h"
#include "renderer/render2DFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr float EPSILON = 0.01f;
// The outer walls stand this far beyond the floor's edge, and reach at most as far past its ends.
constexpr float WALL_SETBACK = 32.0f;

struct triangle_t {
    zanVec3 p[3];
    zanVec3 normal; // from the winding: the side the triangle is seen from
    std::string material;
};

class DemoLevel : public zan2DTest {
  protected:
    void SetUp() override {
        zan2DTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(zanGame::cWorld->LoadMap("maps/demo.map"));
        const zanWorld &world = *zanGame::cWorld;
        for (uint32_t c = 0; c < world.numGridCells; c++) {
            const mapGridBound_t &cell = world.gridCells[c];
            for (uint32_t m = 0; m < cell.numMeshes; m++) {
                const staticMesh_t &mesh = cell.meshes[m];
                if (strncmp(mesh.modelName, "models/level/", 13) == 0) {
                    architecture.push_back(&mesh);
                }
            }
        }
        for (const staticMesh_t *mesh : architecture) {
            ASSERT_NE(nullptr, mesh->model) << mesh->modelName;
            ASSERT_TRUE(mesh->model->IsValid()) << mesh->modelName;
            zanArray<meshSurface_t> &surfaces = mesh->model->nodes[0].meshObjects[0].surfaces;
            for (unsigned s = 0; s < surfaces.Length(); s++) {
                const meshSurface_t &surface = surfaces[s];
                for (int i = 0; i + 2 < surface.indexCount; i += 3) {
                    triangle_t t;
                    for (int k = 0; k < 3; k++) {
                        const modelVertex_t &v = surface.vertices[surface.indices[i + k]];
                        // The meshes stand at the origin, unscaled: model space is level space.
                        t.p[k] = zanVec3(v.xyz[0], v.xyz[1], v.xyz[2]) + mesh->origin;
                    }
                    t.normal = (t.p[1] - t.p[0]).Cross(t.p[2] - t.p[0]);
                    t.material = surface.materialName.c_str();
                    triangles.push_back(t);
                }
            }
        }
    }
    void TearDown() override {
        zanGame::cLocal->Objects().RemoveAllGameObjects();
        zanGame::cWorld->UnloadMap();
        zan2DTest::TearDown();
    }

    // The point lies in sector s seen from above, its edges included.
    static bool InSector(const sector_t &s, float x, float y) {
        for (int k = 0; k < 3; k++) {
            const mapVertex_t *a = s.vertex[k];
            const mapVertex_t *b = s.vertex[(k + 1) % 3];
            const float ex = b->x - a->x;
            const float ey = b->y - a->y;
            const float cross = ex * (y - a->y) - ey * (x - a->x);
            if (cross < -EPSILON * std::sqrt(ex * ex + ey * ey)) {
                return false;
            }
        }
        return true;
    }
    static bool OnFloor(float x, float y) {
        const zanWorld &world = *zanGame::cWorld;
        for (uint32_t i = 0; i < world.numSectors; i++) {
            if (InSector(world.sectors[i], x, y)) {
                return true;
            }
        }
        return false;
    }
    // On the floor, or within the outer walls' setback of it (their feet and corners).
    static bool ByTheFloor(float x, float y) {
        const float r = WALL_SETBACK + EPSILON;
        for (const float dx : {0.0f, -r, r}) {
            for (const float dy : {0.0f, -r, r}) {
                if (OnFloor(x + dx, y + dy)) {
                    return true;
                }
            }
        }
        return false;
    }
    // The height of the triangle's plane over (x, y); the floor's walls and slopes are not level.
    static float HeightAt(const triangle_t &t, float x, float y) {
        return t.p[0].z - (t.normal.x * (x - t.p[0].x) + t.normal.y * (y - t.p[0].y)) / t.normal.z;
    }
    // The triangle, seen from above, holds the point.
    static bool Covers(const triangle_t &t, float x, float y) {
        for (int k = 0; k < 3; k++) {
            const zanVec3 &a = t.p[k];
            const zanVec3 &b = t.p[(k + 1) % 3];
            if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < -EPSILON) {
                return false;
            }
        }
        return true;
    }

    std::vector<const staticMesh_t *> architecture;
    std::vector<triangle_t> triangles;
};

TEST_F(DemoLevel, EveryCellPlacesItsArchitectureOnTheFloorOrAtItsWalls) {
    ASSERT_EQ(zanGame::cWorld->numGridCells, architecture.size());
    ASSERT_GT(triangles.size(), size_t(zanGame::cWorld->numSectors));
    for (const triangle_t &t : triangles) {
        const zanVec3 middle = (t.p[0] + t.p[1] + t.p[2]) * (1.0f / 3.0f);
        EXPECT_TRUE(ByTheFloor(middle.x, middle.y)) << t.material << " at " << middle.x << ", " << middle.y;
        for (const zanVec3 &p : t.p) {
            EXPECT_TRUE(ByTheFloor(p.x, p.y)) << t.material << " corner " << p.x << ", " << p.y;
        }
    }
    // The boxes the meshes are culled by hold their models.
    for (const staticMesh_t *mesh : architecture) {
        const zanBound box = mesh->bounds + EPSILON;
        const zanBound model = mesh->model->BoundsFromTransform(zanMatrix());
        for (int k = 0; k < 3; k++) {
            EXPECT_TRUE(box.min[k] <= model.min[k] && model.max[k] <= box.max[k])
                << mesh->modelName << " axis " << k;
        }
    }
    // And the cells' boxes, which the scene culls before it looks at a cell's meshes, hold those
    // boxes across, the walls beyond the floor's edge included.
    const zanWorld &world = *zanGame::cWorld;
    for (uint32_t c = 0; c < world.numGridCells; c++) {
        const mapGridBound_t &cell = world.gridCells[c];
        for (uint32_t m = 0; m < cell.numMeshes; m++) {
            const zanBound &box = cell.meshes[m].bounds;
            for (int k = 0; k < 2; k++) {
                EXPECT_TRUE(cell.bounds.min[k] <= box.min[k] && box.max[k] <= cell.bounds.max[k])
                    << "cell " << c << " mesh " << m << " axis " << k;
            }
        }
    }
}

// What a player sees is what he walks on: above the middle of every sector lies a triangle
// facing up at the sector's own floor height there, of the floor, the basin or the bridge.
TEST_F(DemoLevel, EverySectorIsDrawnAtTheHeightItIsWalkedOn) {
    const zanWorld &world = *zanGame::cWorld;
    for (uint32_t i = 0; i < world.numSectors; i++) {
        const sector_t &s = world.sectors[i];
        const float x = (s.vertex[0]->x + s.vertex[1]->x + s.vertex[2]->x) / 3.0f;
        const float y = (s.vertex[0]->y + s.vertex[1]->y + s.vertex[2]->y) / 3.0f;
        const float z = s.FloorHeightAt(x, y);
        int found = 0;
        for (const triangle_t &t : triangles) {
            if (t.normal.z > 0.0f && Covers(t, x, y) && std::fabs(HeightAt(t, x, y) - z) < EPSILON) {
                found++;
            }
        }
        EXPECT_EQ(1, found) << "sector " << i << " at " << x << ", " << y << ", " << z;
    }
}

// Each edge of the outline without a neighbour carries an upright face turned into its sector,
// rising from the floor, set back a little beyond the edge so that an eye standing on the edge
// still sees it; the bridge's edges face out, below its deck, on the edge itself.
TEST_F(DemoLevel, TheWallsCloseTheOutlineFacingIn) {
    const zanWorld &world = *zanGame::cWorld;
    int walls = 0;
    for (uint32_t i = 0; i < world.numSectors; i++) {
        const sector_t &s = world.sectors[i];
        const bool bridge = (s.area->flags & AAF_ONESIDED) != 0;
        const zanVec3 centre((s.vertex[0]->x + s.vertex[1]->x + s.vertex[2]->x) / 3.0f,
                             (s.vertex[0]->y + s.vertex[1]->y + s.vertex[2]->y) / 3.0f, 0.0f);
        for (int k = 0; k < 3; k++) {
            if (s.neighbor[k] != nullptr) {
                continue;
            }
            const zanVec3 a(s.EdgeFrom(k)->x, s.EdgeFrom(k)->y, 0.0f);
            const zanVec3 b(s.EdgeTo(k)->x, s.EdgeTo(k)->y, 0.0f);
            const zanVec3 middle = (a + b) * 0.5f;
            const zanVec3 inward = centre - middle;
            // The line the face stands on, across the edge away from its sector, and how far past
            // the edge's ends the face may reach.
            const float length = std::sqrt((b - a).UnitSq());
            zanVec3 out = zanVec3(b.y - a.y, a.x - b.x, 0.0f) * (1.0f / length);
            if (out.Dot(inward) > 0.0f) {
                out = out * -1.0f;
            }
            const float setback = bridge ? 0.0f : WALL_SETBACK;
            const zanVec3 from = a + out * setback;
            const float past = setback / length + EPSILON;
            int found = 0;
            for (const triangle_t &t : triangles) {
                if (std::fabs(t.normal.z) > EPSILON) {
                    continue;
                }
                // Upright over this edge: its corners on that line, along the edge's length.
                bool over = true;
                for (const zanVec3 &p : t.p) {
                    const zanVec3 flat(p.x, p.y, 0.0f);
                    const float along = (flat - from).Dot(b - a) / (b - a).Dot(b - a);
                    const zanVec3 onLine = from + (b - a) * along;
                    over = over && flat.Distance(onLine) < EPSILON && along > -past && along < 1 + past;
                }
                if (!over) {
                    continue;
                }
                const float facing = t.normal.Dot(inward);
                // A sloped sector's corners differ: the wall rises from the floor at the edge's end.
                const float floorZ = s.vertex[0]->z;
                const float low = std::min(t.p[0].z, std::min(t.p[1].z, t.p[2].z));
                const bool fromTheEdge =
                    std::fabs(low - s.EdgeFrom(k)->z) < EPSILON || std::fabs(low - s.EdgeTo(k)->z) < EPSILON;
                if (bridge ? facing < 0.0f && low < floorZ : facing > 0.0f && fromTheEdge) {
                    found++;
                }
            }
            EXPECT_GT(found, 0) << "sector " << i << " edge " << k;
            walls++;
        }
    }
    EXPECT_GT(walls, 64); // the hall's four sides of 16 squares, and the bridge's
}

} // namespace
