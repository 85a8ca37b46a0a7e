// The grid walk of the static meshes (sceneGrid.cpp): the level's grid cells from the viewer
// outward, each culled against the view and against the occlusion query issued for it in an
// earlier frame, the surfaces of the meshes that survive queued into the surface lists; after
// the world is drawn, the main view issues the cells' queries again (the actors' follow, through
// ProcessQuery). The particles and the debug overlays read which cells were found occluded.
#pragma once

#include "core/cvar.h"
#include "math/bounds.h"
#include "rhi/rhiBuffer.h"
#include "rhi/rhiQuery.h"
#include "rhi/rhiResource.h"

#include <functional>
#include <vector>

class zanRenderView;
class zanSceneSurfaceLists;
struct sceneFrame_t;
struct sceneLevel_t;

// A grid cell's occlusion query and the occluded mark the main view leaves on it.
struct gridCellQuery_t {
    int cell = 0;
    zanRefCountPtr<zanRHIOcclusionQuery> query;
    bool occluded = false;
};

// Every grid cell's occlusion proxy, its bound grown by 8, in one static vertex buffer and one
// index buffer made when the level starts: a query draws its cell's box in the view's own
// matrices, with nothing uploaded and no matrix of its own.
class zanSceneCellBoxes {
  public:
    static constexpr float GROWTH = 8.0f;

    // The boxes of the level's cells; none while the RHI is down.
    void Build(const sceneLevel_t &level);
    void Release();
    // The cell's box as a filled, colourless box; nothing for a cell it has no box for.
    void Draw(int cell) const;
    int Count() const { return count; }

  private:
    zanRefCountPtr<zanRHIBuffer> vertices;
    zanRefCountPtr<zanRHIBuffer> indices;
    int count = 0;
};

class zanSceneGridPass {
  public:
    // Below this eye height over the floor the level's mesh visibility set applies.
    static constexpr float MESH_VISIBILITY_HEIGHT = 245.76f;

    zanSceneGridPass(sceneFrame_t &sceneFrame, zanSceneSurfaceLists &surfaceLists)
        : frame(sceneFrame), drawLists(surfaceLists) {}

    // A query for every cell of the level and the cells' boxes.
    void Init(const sceneLevel_t &level);
    void Release();
    // A new frame: no cell or mesh has passed yet.
    void BeginFrame();
    // Calls visit(column, row) for every grid cell once, in the order that follows the view
    // direction; nothing while the collision view is on.
    void ProcessGridCells(const zanRenderView &view, const std::function<void(int, int)> &visit);
    // The walk of the drawing (none while "hidedrawmeshes" is on): the surfaces of the meshes
    // that pass queued.
    void CollectVisibleStaticMeshSurfaces(const zanRenderView &view);
    // The occlusion test of the main view, in its matrices with colour and depth writes off:
    // Begin sets the state up and issues the cells' queries, End restores the writes.
    bool OcclusionOn() const;
    void BeginOcclusionTest(const zanRenderView &view);
    static void EndOcclusionTest();
    // The cell's box is the proxy drawn when the query is issued; for a cell of -1 (an actor) the
    // bound itself is.
    bool ProcessQuery(const zanRenderView &view, zanRHIOcclusionQuery *query, const zanBound &bound,
                      int cell);
    // The re-issue throttle of threshold t: true when the query keeps its last result this frame.
    static bool KeepPreviousResult(const zanRHIOcclusionQuery &query, float t);
    // Whether the box meets a grid cell the main view did not find occluded.
    bool BoxCellVisible(const zanBound &box) const;

    // What the last walk found: the grid cells and meshes that passed.
    uint32_t VisibleCells() const { return visibleCells; }
    uint32_t VisibleMeshes() const { return visibleMeshes; }
    const std::vector<gridCellQuery_t> &CellQueries() const { return cellQueries; }

    static zanCvar cvarUseOcclusionQuery;
    static zanCvar cvarGridBoundOcclusionMultiplier;

  private:
    bool ProcessGridCellMeshes(const zanRenderView &view, int column, int row);
    bool ProcessGridCellOcclusion(const zanRenderView &view, int column, int row);

    sceneFrame_t &frame;
    zanSceneSurfaceLists &drawLists;
    uint32_t visibleCells = 0;
    uint32_t visibleMeshes = 0;
    std::vector<gridCellQuery_t> cellQueries;
    zanSceneCellBoxes cellBoxes;
    // The cells the main view's mesh walk found inside the frustum, in its order, and whether
    // that walk ran this frame.
    std::vector<int> frustumCells;
    bool cellsWalked = false;
};

// min <= p <= max on every axis.
inline bool SceneBoundContains(const zanBound &b, const zanVec3 &p) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z &&
           p.z <= b.max.z;
}
