#include "renderer/scene/renderSceneLocal.h"

#include "core/session.h"
#include "renderer/material.h"
#include "renderer/matrixStack.h"
#include "renderer/model.h"
#include "renderer/postProcess.h"
#include "renderer/renderResource.h"
#include "renderer/renderUtilsLocal.h"
#include "renderer/renderView.h"
#include "renderer/scene/sceneWorld.h"
#include "rhi/rhi.h"
#include "rhi/rhiContext.h"
#include "rhi/rhiQuery.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"
#include "rhi/rhiTexture.h"
#include "system/timer.h"

#include <algorithm>

zanSceneWorld *zanRender::cSceneWorld = nullptr;

bool zanRenderSceneLocal::bPrintStats = false;
bool zanRenderScene::bShowCollision = false;
bool zanRenderSceneLocal::bShowBounds = false;
bool zanRenderSceneLocal::bShowStaticBounds = false;
bool zanRenderSceneLocal::bShowOrigins = false;
bool zanRenderSceneLocal::bHideMeshes = false;
bool zanRenderSceneLocal::bHideActors = false;
bool zanRenderSceneLocal::bHideFx = false;
bool zanRenderSceneLocal::bNoAnimation = false;
bool zanRenderSceneLocal::bShowGridBounds = false;
bool zanRenderSceneLocal::bShowRadius = false;
bool zanRenderSceneLocal::bShowLinkedAreaNodes = false;

// The re-issue threshold's unit is the render layer's r_maxocclusionunit: one variable, so the
// console and the configuration change the value every reader uses.
zanCvar zanRenderSceneLocal::cvarUseOcclusionQuery("r_useocclusionquery", CVF_BOOL | CVF_CONFIG, "1", "TODO");
zanCvar zanRenderSceneLocal::cvarGridBoundOcclusionMultiplier(
    "r_gridboundocclusionmultiplier", CVF_FLOAT | CVF_CONFIG, "10.0", 1.0f, 10.0f,
    "Multiplies the threshold to re-issue an occlusion query for grid bounds");
zanCvar zanRenderSceneLocal::cvarWaterPlaneOcclusionMultiplier(
    "r_waterplaneocclusionmultiplier", CVF_FLOAT | CVF_CONFIG, "10.0", 1.0f, 10.0f,
    "Multiplies the threshold to re-issue an occlusion query for water planes");
zanCvar zanRenderSceneLocal::cvarWaterRefraction("r_water_refraction", CVF_BOOL | CVF_CONFIG, "0",
                                                 "Draws underwater geometry with a refraction effect");
zanCvar zanRenderSceneLocal::cvarWaterReflection("r_water_reflection", CVF_BOOL | CVF_CONFIG, "0",
                                                 "Creates a reflection of the scene from water surfaces");
zanCvar zanRenderSceneLocal::cvarSimpleShadows("r_simpleactorshadows", CVF_BOOL | CVF_CONFIG, "1",
                                               "Renders simple character shadows");
zanCvar zanRenderSceneLocal::cvarTestSpiritColors("r_testspiritcolors", CVF_BOOL, "0",
                                                  "Activates spirit mode lighting");

namespace {

// A window-sized texture the scene copies the frame into: its depth for the materials that
// sample "_depthbuffer" (the copy is made after the world is drawn, in the frames that draw such
// a material), its colour for the passes that read what is behind them.
class zanSceneTextureResource : public zanRenderResource {
  public:
    zanSceneTextureResource(rhiPixelFormat_t pixelFormat, rhiTexFilterMode_t filterMode)
        : format(pixelFormat), filter(filterMode) {}
    void OnRHIInit() override {
        const int width = static_cast<int>(zanRenderUtilsLocal::WindowWidth());
        const int height = static_cast<int>(zanRenderUtilsLocal::WindowHeight());
        if (width > 0 && height > 0) {
            texture = zanRHI::cState->Allocate2DTexture(nullptr, RTC_CLAMP_TO_EDGE, filter, format, 2, width,
                                                        height, 1, 1);
        }
        if (format == RPF_DEPTH) {
            zanMaterial::sceneDepthTexture = texture.Get();
        }
    }
    void OnRHIRelease() override {
        if (format == RPF_DEPTH && zanMaterial::sceneDepthTexture == texture.Get()) {
            zanMaterial::sceneDepthTexture = nullptr;
        }
        texture.Release();
    }
    zanRHITexture *GetTexture() const { return texture.Get(); }

  private:
    rhiPixelFormat_t format;
    rhiTexFilterMode_t filter;
    zanRefCountPtr<zanRHITexture> texture;
};

zanGlobalRenderResource<zanSceneTextureResource> g_pSceneDepthResource(RPF_DEPTH, RTF_NEAREST);
zanGlobalRenderResource<zanSceneTextureResource> g_pSceneFrameBufferResource(RPF_RGBA8, RTF_LINEAR);

} // namespace

void zanRenderSceneLocal::SetFogColor(float r, float g, float b) {
    fogColor[0] = r;
    fogColor[1] = g;
    fogColor[2] = b;
}

zanRHITexture *zanRenderSceneLocal::SceneDepthTexture() {
    return g_pSceneDepthResource.GetTexture();
}

zanRHITexture *zanRenderSceneLocal::SceneFrameBufferTexture() {
    return g_pSceneFrameBufferResource.GetTexture();
}

bool zanRenderSceneLocal::SamplesSceneDepth(const zanMaterial &material) {
    for (unsigned i = 0; i < material.GetSamplerCount(); i++) {
        if (material.Sampler(static_cast<int>(i)).source == materialSampler_t::SOURCE_DEPTH) {
            return true;
        }
    }
    return false;
}

static zanRenderSceneLocal renderSceneLocal;
zanRenderScene *zanRender::cScene = &renderSceneLocal;

namespace {

// The floor height under (x, y) of a triangle, from the plane through its first corner.
float FloorHeightUnder(const sceneSector_t &s, float x, float y) {
    const zanVec3 &n = s.floorNormal;
    const zanVec3 &p = s.corners[0];
    if (n.z != 0.0f) {
        return (p.z * n.z + (p.y - y) * n.y + (p.x - x) * n.x) / n.z;
    }
    return (s.corners[0].z + s.corners[1].z + s.corners[2].z) / 3.0f;
}

} // namespace

zanRenderSceneLocal::zanRenderSceneLocal() {
    clock = []() -> int64_t { return zan::cSession != nullptr ? zan::cSession->GetElapsedMS() : 0; };
}

int zanRenderSceneLocal::CellIndex(int column, int row) const {
    return row * zanRender::cSceneWorld->GridColumns() + column;
}

bool zanRenderSceneLocal::OcclusionOn() const {
    return cvarUseOcclusionQuery.GetBool() && zanRHI::cCtx != nullptr && zanRHI::cCtx->HasOcclusionQueries();
}

void zanRenderSceneLocal::SetupVisibility(const zanRenderView &view) {
    zanSceneWorld *world = zanRender::cSceneWorld;
    const sceneViewer_t viewer = world->GetViewer();
    viewSector = viewer.sector;
    meshMask = 255;
    sceneSector_t sector;
    if (viewSector < 0 || !world->GetSector(viewSector, sector)) {
        viewSector = -1;
        viewHeight = 0.0f;
        return;
    }
    viewHeight = view.origin.z - FloorHeightUnder(sector, view.origin.x, view.origin.y);
}

void zanRenderSceneLocal::DrawView(zanRenderView &view) {
    zanSceneWorld *world = zanRender::cSceneWorld;
    if (world == nullptr || !world->IsLoaded()) {
        return;
    }
    drawMeshTime = 0;
    visibleCells = 0;
    visibleMeshes = 0;
    depthSampled = false;
    previousPass = -1;
    zanRHIState *state = zanRHI::cState;
    state->SetScissorRectState(true);
    state->SetScissorRect(0, 0, static_cast<int>(zanRenderUtilsLocal::WindowWidth()),
                          static_cast<int>(zanRenderUtilsLocal::WindowHeight()));
    zanRender::cModels->BlendMorphModels();
    renderPass = 0;
    SetupVisibility(view);
    Prepare(view);
    SetupDirectionalLight(view);
    state->ClearBuffer(7);
    DrawWorld(view);
    // Nothing reads the copy unless a material drawn in this frame samples it; the copy is a
    // window-sized read-back, so the frames without one skip it.
    zanRHITexture *depth = g_pSceneDepthResource.GetTexture();
    if (depthSampled && depth != nullptr && depth->Get2DTexture() != nullptr) {
        depth->Get2DTexture()->CopyRenderTarget(nullptr, 0, 0, 0);
    }
    DrawSimpleActorShadows(view);
    DrawSkies(view);
    DrawFxParticles(view);
    DrawTrails(view);
    DrawLensFlares(view);
    DrawWater(view);
    // The water pass's reflection view sets the light up for itself; the main view's comes back.
    SetupDirectionalLight(view);
    DrawWeapons(view);
    BeginLightScatterPass(view);
    if (!bShowCollision) {
        zanRender::cPostProcess->RenderBloom();
        zanRender::cPostProcess->RenderSaturation();
        zanRender::cPostProcess->RenderLightScatter();
        zanRender::cPostProcess->RenderFXAA();
    }
    DrawCollision(view);
    DrawOrigins(view);
    DrawBounds(view);
    DrawStaticBounds(view);
    DrawGridBounds(view);
    DrawObjectRadius(view);
    DrawLinkedAreaNodes(view);
    PrintStats();
}

void zanRenderSceneLocal::Prepare(zanRenderView &view) {
    for (std::vector<drawSurface_t> &list : surfaceLists) {
        list.clear();
    }
    for (std::vector<drawSurface_t> &list : weaponSurfaceLists) {
        list.clear();
    }
    visibleActors.clear();
    trailLists.clear();
    zanSceneWorld *world = zanRender::cSceneWorld;
    sceneSector_t sector;
    sceneArea_t area;
    if (viewSector >= 0 && world->GetSector(viewSector, sector) && world->GetArea(sector.area, area)) {
        const sceneViewer_t viewer = world->GetViewer();
        float far = 0.0f;
        float near = 0.0f;
        const uint8_t *color = nullptr;
        if (!viewer.locked && viewer.inWater) {
            far = area.waterDrawDistance;
            color = area.waterFogColor;
            near = area.waterFogNear;
        } else {
            far = area.drawDistance + viewer.extraDrawDistance;
            color = area.fogColor;
            near = area.fogNear;
        }
        far += zanRenderView::cvarZFarExtent.GetFloat();
        const float t = area.fogTransitionTime;
        const float rate = t > 0.0f ? std::clamp((1.0f / t) * 0.06666667f, 0.0f, 1.0f) : 1.0f;
        for (int i = 0; i < 3; i++) {
            fogColor[i] += (static_cast<float>(color[i]) / 255.0f - fogColor[i]) * rate;
        }
        zanRHI::cState->SetClearColor(fogColor[0], fogColor[1], fogColor[2], 1.0f);
        fogFar += (far - fogFar) * rate;
        fogNear += (near - fogNear) * rate;
        skyHeight += ((area.skyHeight - 5.4f) * 10.24f - skyHeight) * 0.05f;
        meshMask = area.meshMask;
    }
    if (fogFar <= 0.0f) {
        fogNear = view.zNear;
    }
    for (int i = 0; i < 3; i++) {
        zanMaterial::fogColor[i] = fogColor[i];
    }
    zanMaterial::fogFar = fogFar;
    zanMaterial::fogNear = fogNear;
    zanMaterial::skyMaxHeight = (view.origin.z - 79.872f) * -0.5f + skyHeight;
    if (!world->GetViewer().viewingFromCamera) {
        zanMaterial::skyMaxHeight -= 153.6f;
    }
    view.CommitToUniformBuffer();
    zanRender::cMatrixStack->LoadProjectionMatrix(view.projection);
    zanRender::cMatrixStack->LoadModelViewMatrix(view.modelView);
    world->GetCellPosFromOrigin(view.origin, viewColumn, viewRow);
}

void zanRenderSceneLocal::DrawWorld(zanRenderView &view) {
    uint64_t start = 0;
    if (bPrintStats && zan::cTimer != nullptr) {
        start = zan::cTimer->GetPerformanceCounter();
    }
    frustumCells.clear();
    cellsWalked = false;
    if (!bHideMeshes) {
        CollectVisibleStaticMeshSurfaces(view);
        cellsWalked = renderPass == 0;
    }
    CollectVisibleObjectSurfaces(view);
    ProcessSurfaceList(surfaceLists);
    zanRHI::cShaders->SetDefaultShaders();
    if (renderPass == 0) {
        DoOcclusionTest(view);
    }
    zanRHI::cState->SetDepthMask(1);
    zanRHI::cState->ClearTextureState();
    if (bPrintStats && zan::cTimer != nullptr) {
        drawMeshTime += static_cast<int64_t>(zan::cTimer->GetPerformanceCounter() - start);
    }
}

int zanRenderSceneLocal::SortMeshSurfs(const drawSurface_t &a, const drawSurface_t &b) {
    const uint32_t ha = a.surface->material->GetSortHash();
    const uint32_t hb = b.surface->material->GetSortHash();
    if (ha < hb) {
        return 1;
    }
    return ha > hb ? -1 : 0;
}

int zanRenderSceneLocal::SortTranslucentSurfs(const drawSurface_t &a, const drawSurface_t &b) {
    const auto distance = [](const drawSurface_t &s) {
        const zanBound moved = s.surface->bounds * s.matrix;
        const zanVec3 centre = (moved.min + moved.max) * 0.5f;
        const zanVec3 d = centre - s.view->origin;
        return d.x * d.x + d.y * d.y + d.z * d.z;
    };
    const float da = distance(a);
    const float db = distance(b);
    if (da > db) {
        return -1;
    }
    return da < db ? 1 : 0;
}

void zanRenderSceneLocal::ProcessSurfaceList(std::vector<drawSurface_t> *lists) {
    for (int i = 0; i < NUM_SURFACE_LISTS; i++) {
        if (i == zanMaterial::SORT_WATER && renderPass == 1) {
            continue;
        }
        std::vector<drawSurface_t> &list = lists[i];
        if (list.size() >= 2) {
            std::sort(list.begin(), list.end(),
                      [](const drawSurface_t &a, const drawSurface_t &b) { return SortMeshSurfs(a, b) < 0; });
            if (i == zanMaterial::SORT_TRANSLUCENT || i == zanMaterial::SORT_WATER) {
                // The distance of each surface is computed once; the order is that of the comparator.
                std::vector<std::pair<float, size_t>> &keys = sortKeys;
                keys.resize(list.size());
                for (size_t k = 0; k < list.size(); k++) {
                    const drawSurface_t &s = list[k];
                    const zanBound moved = s.surface->bounds * s.matrix;
                    const zanVec3 d = (moved.min + moved.max) * 0.5f - s.view->origin;
                    keys[k] = {d.x * d.x + d.y * d.y + d.z * d.z, k};
                }
                std::sort(keys.begin(), keys.end(),
                          [](const auto &a, const auto &b) { return a.first > b.first; });
                std::vector<drawSurface_t> &sorted = sortedSurfaces;
                sorted.clear();
                for (const auto &key : keys) {
                    sorted.push_back(list[key.second]);
                }
                list.swap(sorted);
            }
        }
        ProcessSurfaceSet(list);
    }
}

void zanRenderSceneLocal::ProcessSurfaceSet(std::vector<drawSurface_t> &list) {
    for (drawSurface_t &entry : list) {
        if (entry.surface == nullptr || entry.surface->vertexBuffer.Get() == nullptr ||
            entry.surface->indexBuffer.Get() == nullptr) {
            continue;
        }
        zanMaterial *material = nullptr;
        if (entry.fade) {
            if (renderPass == 2) {
                continue;
            }
            material = zanRender::cMaterials->GetWhiteAlphaMaterial();
        } else {
            material = entry.surface->material.Get();
        }
        if (material == nullptr || material->ProgramFailed()) {
            continue;
        }
        if (!depthSampled && SamplesSceneDepth(*material)) {
            depthSampled = true;
        }
        zanRender::cMatrixStack->PushMatrix(zanMatrixStack::MODELVIEW);
        if (material->GetSortClass() == zanMaterial::SORT_WATER) {
            zanMatrix lowered = entry.matrix;
            lowered[14] -= 8.0f;
            zanRender::cMatrixStack->MultMatrix(lowered);
        } else {
            zanRender::cMatrixStack->MultMatrix(entry.matrix);
        }
        float *environment = material->EnvironmentColor();
        for (int i = 0; i < 4; i++) {
            environment[i] = entry.color[i];
        }
        if (renderPass == 2) {
            material->SetRenderState();
            if (material->GetSortClass() == zanMaterial::SORT_MASKED) {
                material->BindImages(-1);
            }
        } else {
            material->Bind(entry.textureIndex);
        }
        if (renderPass != previousPass) {
            previousPass = renderPass;
            previousProgram = nullptr;
        }
        zanRHIShader *program = material->GetProgram();
        if (program != nullptr && program != previousProgram) {
            previousProgram = program;
            SendClipPlane(program);
        }
        zanRHI::cState->DrawIndexedGeometry(RGT_TRIANGLES, entry.surface->vertexBuffer.Get(),
                                            entry.surface->indexBuffer.Get(), zanVantorModel::vertexLayout, 4,
                                            static_cast<uint32_t>(entry.surface->indexCount), 0);
        zanRender::cMatrixStack->PopMatrix();
        material->UpdateAnim();
    }
}

void zanRenderSceneLocal::InitScene(zanRenderView &view) {
    zanSceneWorld *world = zanRender::cSceneWorld;
    CleanUpData();
    viewColumn = viewRow = 0;
    if (world == nullptr || !world->IsLoaded()) {
        return;
    }
    const sceneViewer_t viewer = world->GetViewer();
    sceneSector_t sector;
    sceneArea_t area;
    if (viewer.sector >= 0 && world->GetSector(viewer.sector, sector) && world->GetArea(sector.area, area)) {
        const uint8_t *color = viewer.inWater ? area.waterFogColor : area.fogColor;
        fogFar = viewer.inWater ? area.waterDrawDistance : area.drawDistance;
        fogNear = viewer.inWater ? area.waterFogNear : area.fogNear;
        for (int i = 0; i < 3; i++) {
            fogColor[i] = static_cast<float>(color[i]) / 255.0f;
        }
        skyHeight = (area.skyHeight - 5.4f) * 10.24f;
        view.zFar = fogFar;
    }
    const int cells = world->GridColumns() * world->GridRows();
    cellQueries.resize(static_cast<size_t>(cells > 0 ? cells : 0));
    for (int i = 0; i < cells; i++) {
        cellQueries[static_cast<size_t>(i)].cell = i;
        cellQueries[static_cast<size_t>(i)].occluded = false;
        if (zanRHI::cState != nullptr) {
            cellQueries[static_cast<size_t>(i)].query = zanRHI::cState->AllocateOcclusionQuery();
        }
    }
    cellBoxes.Build(*world);
    SetupWaterSurfaces();
}

void zanRenderSceneLocal::CleanUpData() {
    for (std::vector<drawSurface_t> &list : surfaceLists) {
        std::vector<drawSurface_t>().swap(list);
    }
    for (std::vector<drawSurface_t> &list : weaponSurfaceLists) {
        std::vector<drawSurface_t>().swap(list);
    }
    std::vector<zanActor *>().swap(visibleActors);
    std::vector<particleInstance_t>().swap(particleInstances);
    std::vector<lensFlareFx_t>().swap(lensFlareFx);
    std::vector<drawWaterSurface_t>().swap(waterSurfaces);
    for (gridCellQuery_t &entry : cellQueries) {
        entry.query.Release();
    }
    std::vector<gridCellQuery_t>().swap(cellQueries);
    cellBoxes.Release();
    skyMaterial.Release();
    previousPass = -1;
    previousProgram = nullptr;
    if (zanRHI::cShaders != nullptr) {
        zanRHI::cShaders->SetDefaultShaders();
    }
}
