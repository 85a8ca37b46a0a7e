// The scene renderer's implementation (renderScene.h has the interface): its queued surfaces,
// its grid walk and occlusion queries, the overlay switches the console commands toggle and the
// settings it reads. Only the scene's own files and its tests include this header.
#pragma once

#include "core/cvar.h"
#include "math/bounds.h"
#include "math/matrix.h"
#include "math/plane.h"
#include "math/quat.h"
#include "math/vector.h"
#include "renderer/material.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderScene.h"
#include "renderer/scene/sceneWorld.h"
#include "renderer/sceneTrails.h"
#include "rhi/rhiBuffer.h"
#include "rhi/rhiQuery.h"
#include "rhi/rhiResource.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class zanActor;
class zanColor;
class zanGameObject;
class zanLensFlares;
class zanRHIRenderTarget;
class zanRHIShader;
class zanRHITexture;
class zanTexture;
class zanVantorModel;
struct meshSurface_t;
struct sceneFx_t;
template <class T> class zanLinklist;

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

// A water plane of the level: the extent of its surface and the water below it, and its plane.
struct drawWaterSurface_t {
    int area = -1;
    zanBound bounds;
    zanPlane plane;
};

// A blob-shadow caster of this frame and its fade with distance from the view, 0 to 1.
struct actorShadow_s {
    zanActor *actor = nullptr;
    float fade = 0.0f;
};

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

    // The boxes of the world's cells; none while the RHI is down.
    void Build(zanSceneWorld &world);
    void Release();
    // The cell's box as a filled, colourless box; nothing for a cell it has no box for.
    void Draw(int cell) const;
    int Count() const { return count; }

  private:
    zanRefCountPtr<zanRHIBuffer> vertices;
    zanRefCountPtr<zanRHIBuffer> indices;
    int count = 0;
};

// One queued particle: its texture and the state it is drawn with, its colour and sprite frame,
// and the transform of the quad's unit corners (x and z at +-1, y 0) into the world.
struct particleInstance_t {
    zanTexture *texture = nullptr;
    bool depthTest = false;
    zanRHIShader *shader = nullptr; // null: the default programs
    int drawType = 0;
    bool mirrorWidth = false;
    int32_t greenBlood = 0;
    uint8_t color[4] = {};
    float environmentColor[4] = {};
    float uMin = 0.0f, vMin = 0.0f, uMax = 0.0f, vMax = 0.0f;
    zanMatrix matrix;
    float distanceSq = 0.0f; // from the view, the far-to-near key
};

// An effect whose flares the frame draws after the trails, at its origin.
struct lensFlareFx_t {
    zanLensFlares *set = nullptr;
    zanVec3 origin;
};

class zanRenderSceneLocal : public zanRenderScene {
  public:
    static constexpr int NUM_SURFACE_LISTS = 7;
    static constexpr float MESH_VISIBILITY_HEIGHT = 245.76f;

    zanRenderSceneLocal();

    void CleanUpData() override;
    void DrawView(zanRenderView &view) override;
    void InitScene(zanRenderView &view) override;
    void SetupReflectiveView(zanRenderView &view, const zanQuat &rotation) override;

    // The water (sceneWater.cpp): one plane per water area that reaches above its ceilings,
    // gathered when the level starts; each frame the plane the camera stands over (or the nearest
    // visible one) gets the refraction and the reflection in the screen area its meshes cover.
    void SetupWaterSurfaces();
    void DrawWater(zanRenderView &view);
    const std::vector<drawWaterSurface_t> &WaterSurfaces() const { return waterSurfaces; }
    const zanRenderView &ReflectView() const { return reflectView; }
    // The index of the plane the pass uses for the view; -1 for none.
    int ChooseWaterPlane(const zanRenderView &view) const;
    // The composite's depth factor of a plane's bound, 0 to 128, and the distortion scale it gives.
    static float WaterDepthFactor(const zanBound &bounds);
    static float WaterDistortionScale(float depthFactor);
    // The reflection's alpha, 0 to 128: the depth factor, raised under open sky by the sky's
    // height over the water, fixed low for shallow water.
    static float WaterReflectionAlpha(float depthFactor, uint32_t areaFlags, float skyHeight,
                                      float waterHeight);
    // The reflection's clip plane in the mirrored view's eye space: 4 units under the water
    // plane, facing up.
    static zanVec4 ReflectionClipPlane(const zanRenderView &mirrored, const zanPlane &water);
    // Sends the pass's clip plane to the program just bound: the reflection's in the water
    // reflection, one that clips nothing otherwise.
    void SendClipPlane(zanRHIShader *program);

    void SetupDirectionalLight(const zanRenderView &view);
    void ProcessSurfaceList(std::vector<drawSurface_t> *lists);

    // Calls visit(column, row) for every grid cell once, in the order that follows the view
    // direction; nothing while the collision view is on.
    void ProcessGridCells(const zanRenderView &view, const std::function<void(int, int)> &visit);

    // The clock spirit mode animates by, in milliseconds; the session's elapsed time unless a
    // test puts its own.
    void SetClock(std::function<int64_t()> newClock) { clock = std::move(newClock); }
    // The fog colour the view eases towards the area's, 0-1.
    const float *FogColor() const { return fogColor; }
    void SetFogColor(float r, float g, float b);
    // What the last DrawView found: the grid cells and meshes that passed, the queued surfaces.
    uint32_t VisibleCells() const { return visibleCells; }
    uint32_t VisibleMeshes() const { return visibleMeshes; }
    const std::vector<drawSurface_t> &SurfaceList(int sort) const { return surfaceLists[sort]; }
    const std::vector<drawSurface_t> &WeaponSurfaceList(int sort) const { return weaponSurfaceLists[sort]; }
    const std::vector<zanActor *> &VisibleActors() const { return visibleActors; }
    const std::vector<const zanLinklist<zanGameObject> *> &TrailLists() const { return trailLists; }
    const std::vector<actorShadow_s> &ShadowCasters() const { return shadowCasters; }

    // The actors' surfaces (sceneActors.cpp): queued into the lists, the weapon's drawn in its
    // own projection, the blob shadows under the visible actors that cast them.
    void CollectVisibleObjectSurfaces(const zanRenderView &view);
    void DrawWeapons(const zanRenderView &view);
    void DrawSimpleActorShadows(const zanRenderView &view);
    // In the water reflection, an actor is drawn only over a water plane and in front of the
    // reflecting one: its world bound is not wholly behind the plane and its x-y rectangle
    // meets (edges touching) the rectangle of a water plane's bound.
    static bool ReflectionShowsActor(const zanBound &worldBound, const zanPlane &reflectPlane,
                                     const std::vector<drawWaterSurface_t> &water);

    // The trail pass (sceneTrails.cpp). The actors' collection and the effects' particle walk
    // queue the trail lists of this frame (a null or empty list is not queued); DrawTrails draws
    // every trail of them as blended ribbons in one draw of the shared batch.
    void QueueTrails(const zanLinklist<zanGameObject> *list);
    void DrawTrails(const zanRenderView &view);
    // The ribbons of the queued lists for the view, added to the shared batch and not drawn.
    void AddTrailGeometry(const zanRenderView &view);
    // The cross-section of one edge of the trail: its vertices, in the cross-section's order.
    static void SetupTrailVertices(const sceneTrail_t &trail, const sceneTrailEdge_t &edge);

    // The effects' particles (sceneParticles.cpp): weapon-view ones drawn at once in their own
    // projection, the others sorted far to near and drawn in runs of one texture, depth test and
    // environment colour; then the flares of the effects that carry them.
    void DrawFxParticles(const zanRenderView &view);
    void DrawLensFlares(const zanRenderView &view);
    // The effect's quad to the world: its in-plane turn and pivot, its scale, its draw matrix and
    // its place (lifted off the floor or walls, or held in front of the view, by its definition).
    static zanMatrix GetParticleMatrix(const sceneFx_t &fx, const zanVec3 &position, float frameHeight,
                                       const zanRenderView &view);
    // Appends the quad (4 vertices, or 16 for four mirrored quarters) of unit corners moved by
    // corners to the vertex batch, in the particle's colour and frame.
    static void AddParticleQuad(const zanMatrix &corners, const particleInstance_t &particle);
    const std::vector<particleInstance_t> &ParticleInstances() const { return particleInstances; }
    const std::vector<lensFlareFx_t> &LensFlareFx() const { return lensFlareFx; }

    // The window's depth after the world of the last DrawView whose drawn materials sample it;
    // null while the RHI is down.
    static zanRHITexture *SceneDepthTexture();
    // The window's colour as the water's refraction last copied it; null while the RHI is down.
    static zanRHITexture *SceneFrameBufferTexture();
    // Whether the material binds that texture on one of its units.
    static bool SamplesSceneDepth(const zanMaterial &material);

    // qsort-style comparators: descending material hash; far to near.
    static int SortMeshSurfs(const drawSurface_t &a, const drawSurface_t &b);
    static int SortTranslucentSurfs(const drawSurface_t &a, const drawSurface_t &b);

    // The overlay switches, one set for every scene: each console command of the same name
    // toggles its flag.
    static bool bPrintStats;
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

    // The sky and the sun (sceneSky.cpp): in an area that shows them, three camera-centred
    // planes in the level's sky material and a sun billboard, drawn after the world in a far
    // projection of their own so that they fill only what the world left empty.
    static constexpr uint32_t AREA_DRAWSKY = 0x100000;
    static constexpr uint32_t AREA_DRAWSUN = 0x40000000;
    // The flags the water reads; CEILING is also a sector's own flag for a sector with a ceiling.
    static constexpr uint32_t AREA_WATER = 0x1;
    static constexpr uint32_t AREA_CEILING = 0x40;
    static constexpr uint32_t AREA_ANTIGRAVITY = 0x1000000;
    static constexpr uint32_t AREA_SHALLOWWATER = 0x20000000;
    void DrawSkies(zanRenderView &view);
    void DrawSkyPlane(const zanRenderView &view, float scale, float height, uint8_t alpha);
    zanVec3 GetSunOrigin(const zanRenderView &view) const;
    void DrawSun(zanRenderView &view);
    // "progs/sunspot" when its source was found and it linked; null otherwise.
    static zanRHIShader *SunProgram();
    // The light-scatter occluders (sceneLightScatter.cpp): the sun again, into a half-window
    // target cleared to the fog colour, with the scene and the weapon black over it; and where
    // the sun is on the screen and how strong its rays are, eased from frame to frame.
    void BeginLightScatterPass(zanRenderView &view);
    // The last frame's length in seconds the strength eases by; the session's unless a test
    // puts its own.
    void SetFrameTime(std::function<double()> newFrameTime) { frameTime = std::move(newFrameTime); }
    float SunScreenX() const { return sunScreenX; }
    float SunScreenY() const { return sunScreenY; }
    float SunScreenZ() const { return sunScreenZ; }
    float LightScatterStrength() const { return lightScatterStrength; }
    // The target the pass filled, held until the composite lets it go (null when none is held).
    static zanRHIRenderTarget *LightScatterTarget();
    static void ReleaseLightScatterTarget();

    static zanCvar cvarUseOcclusionQuery;
    static zanCvar cvarGridBoundOcclusionMultiplier;
    static zanCvar cvarWaterPlaneOcclusionMultiplier;
    static zanCvar cvarWaterRefraction;
    static zanCvar cvarWaterReflection;
    static zanCvar cvarSimpleShadows;
    static zanCvar cvarTestSpiritColors;

  private:
    void DrawWaterSurface(const zanRenderView &view);
    void SetupWaterStencil(const zanRenderView &view);
    void DrawRefractionSurfaces(const zanRenderView &view, const drawWaterSurface_t &surface);
    void DrawWaterReflection(const zanRenderView &view, const drawWaterSurface_t &surface);
    void DrawWaterToView(const zanRenderView &view, const drawWaterSurface_t &surface);
    // Gives every program the reflection sent its plane to the plane that clips nothing again.
    void ClearReflectionClipPlanes();

    void SetupVisibility(const zanRenderView &view);
    void Prepare(zanRenderView &view);
    void DrawWorld(zanRenderView &view);
    void ProcessSurfaceSet(std::vector<drawSurface_t> &list);

    bool ProcessGridCellMeshes(const zanRenderView &view, int column, int row);
    bool ProcessGridCellOcclusion(const zanRenderView &view, int column, int row);
    void DoOcclusionTest(const zanRenderView &view);
    void CollectVisibleStaticMeshSurfaces(const zanRenderView &view);
    // Issues the occlusion queries of the actors the last collection found visible.
    void ProcessActorQueries(const zanRenderView &view);

    // One effect: culled by the frustum and the occluded cells, then drawn or queued (true).
    bool DrawFxParticle(const zanRenderView &view, const sceneFx_t &fx, float range);
    // Whether the box around a particle meets a grid cell the main view did not find occluded.
    bool ParticleCellVisible(const zanBound &box);

    void DrawCollision(const zanRenderView &view) const;
    void DrawOrigins(const zanRenderView &view) const;
    void DrawBounds(const zanRenderView &view) const;
    void DrawStaticBounds(const zanRenderView &view) const;
    void DrawGridBounds(const zanRenderView &view) const;
    void DrawObjectRadius(const zanRenderView &view) const;
    void DrawLinkedAreaNodes(const zanRenderView &view) const;
    void PrintStats() const;

    // The cell's box is the proxy drawn when the query is issued; for a cell of -1 (an actor) the
    // bound itself is.
    bool ProcessQuery(const zanRenderView &view, zanRHIOcclusionQuery *query, const zanBound &bound,
                      int cell);
    // The re-issue throttle of threshold t: true when the query keeps its last result this frame.
    static bool KeepPreviousResult(const zanRHIOcclusionQuery &query, float t);
    bool OcclusionOn() const;
    int CellIndex(int column, int row) const;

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
    std::vector<drawSurface_t> weaponSurfaceLists[NUM_SURFACE_LISTS];
    std::vector<zanActor *> visibleActors;
    // The trail lists of this frame for the trail pass: the actors' (culled ones' too) and the
    // effects'.
    std::vector<const zanLinklist<zanGameObject> *> trailLists;
    // The record each trail is read into, kept so frames allocate nothing.
    sceneTrail_t trailRecord;
    std::vector<actorShadow_s> shadowCasters;
    std::vector<drawWaterSurface_t> waterSurfaces;
    std::vector<gridCellQuery_t> cellQueries;
    zanSceneCellBoxes cellBoxes;
    // The cells the main view's mesh walk found inside the frustum, in its order, and whether
    // that walk ran this frame.
    std::vector<int> frustumCells;
    bool cellsWalked = false;
    // The pass and program the clip plane was last sent for; the first draw of each frame sends it.
    int previousPass = -1;
    zanRHIShader *previousProgram = nullptr;
    // A material drawn this frame samples the scene's depth texture.
    bool depthSampled = false;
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
    // The effects' queued particles and lens flares of this frame.
    std::vector<particleInstance_t> particleInstances;
    std::vector<lensFlareFx_t> lensFlareFx;
    int32_t meshMask = 255;
    int32_t renderPass = 0;
    float clipPlane[4] = {0.0f, 0.0f, 1.0f, 1e30f};
    zanPlane reflectPlane;
    // The mirrored camera of the water reflection, and the programs that drew it with its clip
    // plane (storage kept from frame to frame).
    zanRenderView reflectView;
    std::vector<zanRHIShader *> reflectionPrograms;
    int32_t viewColumn = 0;
    int32_t viewRow = 0;
    int viewSector = -1;
    float viewHeight = 0.0f;
    // The sky and the light scatter.
    bool ViewAreaHas(uint32_t flag) const;
    zanRefCountPtr<zanMaterial> skyMaterial;
    std::function<double()> frameTime;
    float sunScreenX = 0.0f;
    float sunScreenY = 0.0f;
    float sunScreenZ = 0.0f;
    float lightScatterStrength = 0.0f;
};

// min <= p <= max on every axis.
inline bool SceneBoundContains(const zanBound &b, const zanVec3 &p) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z &&
           p.z <= b.max.z;
}

// A sector's colour in the collision view: the player's sector, its neighbours, then the first
// flag rule that holds; playerSector -1 when the player has none.
zanColor SceneCollisionColor(int index, const sceneSector_t &sector, uint32_t areaFlags, int playerSector,
                             const int *playerNeighbors);
