// The queued model surfaces of a drawing of the scene (sceneSurfaces.cpp): the static meshes'
// and the actors' in seven lists by their material's sort class, the first-person weapon's in
// seven of their own. Each list is sorted by material, the translucent and water ones far to near,
// and drawn in the order of the sort classes after the grid walk and the actors' collection have
// filled them. A material that samples the window's depth marks the frame, and the scene copies
// the depth after the world for it.
#pragma once

#include "math/bounds.h"
#include "math/matrix.h"

#include <cstdint>
#include <utility>
#include <vector>

class zanMaterial;
class zanRenderView;
class zanRHIShader;
class zanRHITexture;
class zanVantorModel;
struct meshSurface_t;
struct sceneFrame_t;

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

class zanSceneSurfaceLists {
  public:
    static constexpr int NUM_SURFACE_LISTS = 7;

    explicit zanSceneSurfaceLists(sceneFrame_t &sceneFrame) : frame(sceneFrame) {}

    // A new frame: no program has had the clip plane yet, no material has sampled the depth.
    void BeginFrame();
    void Clear();
    // Lets the lists' storage go with the level.
    void Release();
    std::vector<drawSurface_t> *Lists() { return surfaceLists; }
    std::vector<drawSurface_t> *WeaponLists() { return weaponSurfaceLists; }
    const std::vector<drawSurface_t> &List(int sort) const { return surfaceLists[sort]; }
    const std::vector<drawSurface_t> &WeaponList(int sort) const { return weaponSurfaceLists[sort]; }
    // Sorts and draws lists (the scene's or the weapon's) in the current matrices.
    void ProcessSurfaceList(std::vector<drawSurface_t> *lists);
    // Copies the window's depth into the depth texture when a material drawn this frame samples it.
    void CopyDepthIfSampled();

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

  private:
    void ProcessSurfaceSet(std::vector<drawSurface_t> &list);

    sceneFrame_t &frame;
    std::vector<drawSurface_t> surfaceLists[NUM_SURFACE_LISTS];
    std::vector<drawSurface_t> weaponSurfaceLists[NUM_SURFACE_LISTS];
    // Work lists of the far-to-near sort, kept so frames allocate nothing.
    std::vector<std::pair<float, size_t>> sortKeys;
    std::vector<drawSurface_t> sortedSurfaces;
    // The pass and program the clip plane was last sent for; the first draw of each frame sends it.
    int previousPass = -1;
    zanRHIShader *previousProgram = nullptr;
    // A material drawn this frame samples the scene's depth texture.
    bool depthSampled = false;
};
