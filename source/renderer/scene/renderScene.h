// The scene renderer: one frame of the level for a render view. The game calls InitScene when
// a level starts, DrawView once per drawn frame and CleanUpData when the level goes. DrawView
// walks the grid cells from the viewer outward, culls each against the view and against the
// occlusion query it issued for the cell in an earlier frame, queues the surfaces of the static
// meshes that survive in seven lists by their material's sort class, sorts and draws them with
// the level's fog and sun, then issues the cells' queries and draws the debug overlays.
//
//     zanRender::cScene->InitScene(view);      // a level starts
//     zanRender::cScene->DrawView(view);       // each frame
//     zanRender::cScene->CleanUpData();        // the level goes
//
// The level comes through zanRender::cSceneWorld (sceneWorld.h). The console commands
// "statscene", "showcollision", "hidedrawmeshes" and the other overlay switches toggle the
// static flags below on every run. Main thread only.
#pragma once

#include "core/cvar.h"
#include "math/bounds.h"
#include "math/matrix.h"
#include "math/plane.h"
#include "math/vector.h"
#include "renderer/scene/sceneWorld.h"
#include "rhi/rhiQuery.h"
#include "rhi/rhiResource.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class zanMaterial;
class zanRenderView;
class zanRHITexture;
class zanVantorModel;
struct meshSurface_t;

// One queued model surface.
struct drawSurface_t {
    meshSurface_t *surface = nullptr;
    zanVantorModel *model = nullptr;
    zanMatrix matrix;
    int32_t textureIndex = -1; // -1: the material's own texture
    float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool fade = false;
    const zanRenderView *view = nullptr;
    zanBound bound;
};

// A grid cell's occlusion query and the occluded mark the main view leaves on it.
struct gridCellQuery_t {
    int cell = 0;
    zanRefCountPtr<zanRHIOcclusionQuery> query;
    bool occluded = false;
};

class zanRenderScene {
  public:
    virtual ~zanRenderScene() = default;

    virtual void CleanUpData() = 0;
    virtual void DrawView(zanRenderView &view) = 0;
    virtual void InitScene(zanRenderView &view) = 0;

    static bool bPrintStats;
    static bool bShowCollision;
    static bool bShowBounds;
    static bool bShowStaticBounds;
    static bool bShowOrigins;
    static bool bHideMeshes;
    static bool bHideActors;
    static bool bHideFx;
    static bool bNoAnimation;
    static bool bShowGridBounds;
    static bool bShowRadius;
    static bool bShowLinkedAreaNodes;

    static zanCvar cvarUseOcclusionQuery;
    static zanCvar cvarGridBoundOcclusionMultiplier;
    static zanCvar cvarWaterPlaneOcclusionMultiplier;
    static zanCvar cvarWaterRefraction;
    static zanCvar cvarWaterReflection;
    static zanCvar cvarSimpleShadows;
    static zanCvar cvarTestSpiritColors;
};

class zanRenderSceneLocal : public zanRenderScene {
  public:
    static constexpr int NUM_SURFACE_LISTS = 7;
    static constexpr float MESH_VISIBILITY_HEIGHT = 245.76f;

    zanRenderSceneLocal();

    void CleanUpData() override;
    void DrawView(zanRenderView &view) override;
    void InitScene(zanRenderView &view) override;

    void SetupVisibility(const zanRenderView &view);
    void Prepare(zanRenderView &view);
    void SetupDirectionalLight(const zanRenderView &view);
    void DrawWorld(zanRenderView &view);
    void ProcessSurfaceList(std::vector<drawSurface_t> *lists);
    void ProcessSurfaceSet(std::vector<drawSurface_t> &list);

    // Calls visit(column, row) for every grid cell once, in the order that follows the view
    // direction; nothing while the collision view is on.
    void ProcessGridCells(const zanRenderView &view, const std::function<void(int, int)> &visit);
    bool ProcessGridCellMeshes(const zanRenderView &view, int column, int row);
    bool ProcessGridCellOcclusion(const zanRenderView &view, int column, int row);
    void DoOcclusionTest(const zanRenderView &view);
    void CollectVisibleStaticMeshSurfaces(const zanRenderView &view);

    void DrawCollision(const zanRenderView &view) const;
    void DrawStaticBounds(const zanRenderView &view) const;
    void DrawGridBounds(const zanRenderView &view) const;
    void DrawObjectRadius(const zanRenderView &view) const;
    void PrintStats() const;

    // The window's depth as the last DrawView left it after the world; null while the RHI is down.
    static zanRHITexture *SceneDepthTexture();

    // qsort-style comparators: descending material hash; far to near.
    static int SortMeshSurfs(const drawSurface_t &a, const drawSurface_t &b);
    static int SortTranslucentSurfs(const drawSurface_t &a, const drawSurface_t &b);

    // The clock spirit mode animates by, in milliseconds; the session's elapsed time unless a
    // test puts its own.
    std::function<int64_t()> clock;

    uint32_t visibleCells = 0;
    uint32_t visibleMeshes = 0;
    float fogColor[3] = {};
    float fogFar = 0.0f;
    float fogNear = 0.0f;
    float skyHeight = 0.0f;
    int64_t drawMeshTime = 0;
    int64_t drawFxTime = 0;
    std::vector<drawSurface_t> surfaceLists[NUM_SURFACE_LISTS];
    std::vector<gridCellQuery_t> cellQueries;
    // Work lists of the far-to-near sort and the collision view, kept so frames allocate nothing.
    std::vector<std::pair<float, size_t>> sortKeys;
    std::vector<drawSurface_t> sortedSurfaces;
    struct collisionSector_t {
        sceneSector_t sector;
        int index;
        uint32_t areaFlags;
        float water;
    };
    mutable std::vector<collisionSector_t> collisionSectors;
    int32_t meshMask = 255;
    int32_t renderPass = 0;
    float clipPlane[4] = {0.0f, 0.0f, 1.0f, 1e30f};
    zanPlane reflectPlane;
    int32_t viewColumn = 0;
    int32_t viewRow = 0;
    int viewSector = -1;
    float viewHeight = 0.0f;

  private:
    bool ProcessQuery(const zanRenderView &view, zanRHIOcclusionQuery *query, const zanBound &bound);
    bool OcclusionOn() const;
    int CellIndex(int column, int row) const;
};

struct sceneSector_t;
class zanColor;
// A sector's colour in the collision view: the player's sector, its neighbours, then the first
// flag rule that holds; playerSector -1 when the player has none.
zanColor SceneCollisionColor(int index, const sceneSector_t &sector, uint32_t areaFlags, int playerSector,
                             const int *playerNeighbors);

namespace zanRender {
extern zanRenderSceneLocal *cScene;
} // namespace zanRender
