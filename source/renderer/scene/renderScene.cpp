/*
 * Draws one frame of a level by running the scene's passes in a fixed order over one shared frame
 * record. InitScene stores the level and the starting fog there; DrawView then finds the viewer's
 * sector, lets Prepare ease the fog and load the camera, has DrawWorld collect, draw and query the
 * world, and layers the remaining passes on top. The water pass is handed this object, so it can
 * draw a mirrored scene through the same steps in mid-frame. After CleanUpData, DrawView returns
 * at once until a level is set again.
 */
#include "renderer/scene/renderSceneLocal.h"

#include "core/session.h"
#include "renderer/material.h"
#include "renderer/matrixStack.h"
#include "renderer/model.h"
#include "renderer/postProcess.h"
#include "renderer/renderResource.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/renderWiring.h"
#include "renderer/sceneLevel.h"
#include "renderer/sceneWorld.h"
#include "rhi/rhi.h"
#include "rhi/rhiContext.h"
#include "rhi/rhiQuery.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"
#include "rhi/rhiTexture.h"
#include "system/timer.h"

#include <algorithm>

zanSceneWorld *zanRender::cSceneWorld = nullptr;

bool zanRenderScene::bShowCollision = false;
bool zanSceneSwitches::bPrintStats = false;
bool zanSceneSwitches::bShowBounds = false;
bool zanSceneSwitches::bShowStaticBounds = false;
bool zanSceneSwitches::bShowOrigins = false;
bool zanSceneSwitches::bHideMeshes = false;
bool zanSceneSwitches::bHideActors = false;
bool zanSceneSwitches::bHideFx = false;
bool zanSceneSwitches::bNoAnimation = false;
bool zanSceneSwitches::bShowGridBounds = false;
bool zanSceneSwitches::bShowRadius = false;
bool zanSceneSwitches::bShowLinkedAreaNodes = false;

void zanRenderSceneLocal::SetFogColor(float r, float g, float b) {
    frame.fogColor[0] = r;
    frame.fogColor[1] = g;
    frame.fogColor[2] = b;
}

bool sceneFrame_t::ViewAreaHas(uint32_t flag) const {
    const sceneArea_t *area = level != nullptr ? level->SectorArea(viewSector) : nullptr;
    return area != nullptr && (area->flags & flag) != 0;
}

static zanRenderSceneLocal renderSceneLocal;
zanRenderScene *zanRender::cScene = nullptr;

zanRenderScene &zanRender::Scene() {
    return renderSceneLocal;
}

namespace {

// The floor height under (x, y) of a triangle, from the plane through its first corner.
float FloorHeightUnder(const sceneSector_t &s, float x, float y) {
    // The plane n . (p - q) = 0 solved for q.z. With n = (0.6, 0, 0.8), p = (0, 0, 10) and x = 4
    // this gives (8 - 2.4) / 0.8 = 7.
    const zanVec3 &n = s.floorNormal;
    const zanVec3 &p = s.corners[0];
    if (n.z != 0.0f) {
        return (p.z * n.z + (p.y - y) * n.y + (p.x - x) * n.x) / n.z;
    }
    // A vertical triangle has no single height under a point and would divide by zero, so the mean
    // of its corners is used.
    return (s.corners[0].z + s.corners[1].z + s.corners[2].z) / 3.0f;
}

} // namespace

zanRenderSceneLocal::zanRenderSceneLocal() {
    // The session is looked up at each call, since this static object may be built before any
    // session exists; until then the clock reads 0.
    frame.clock = []() -> int64_t { return zan::cSession != nullptr ? zan::cSession->GetElapsedMS() : 0; };
}

void zanRenderSceneLocal::SetupVisibility(const zanRenderView &view) {
    frame.viewSector = frame.viewer.sector;
    frame.meshMask = 255;
    const sceneSector_t *sector = frame.level->Sector(frame.viewSector);
    if (sector == nullptr) {
        frame.viewSector = -1;
        frame.viewHeight = 0.0f;
        return;
    }
    frame.viewHeight = view.origin.z - FloorHeightUnder(*sector, view.origin.x, view.origin.y);
}

void zanRenderSceneLocal::DrawView(zanRenderView &view, const sceneViewer_t &viewer) {
    if (frame.level == nullptr) {
        return;
    }
    frame.viewer = viewer;
    // DrawWorld adds to this, so a mirrored drawing within the frame counts into the same total.
    frame.drawMeshTime = 0;
    grid.BeginFrame();
    surfaces.BeginFrame();
    zanRHIState *state = zanRHI::cState;
    state->SetScissorRectState(true);
    state->SetScissorRect(0, 0, static_cast<int>(zanRenderUtils::WindowWidth()),
                          static_cast<int>(zanRenderUtils::WindowHeight()));
    zanRender::cModels->BlendMorphModels();
    frame.renderPass = sceneFrame_t::PASS_MAIN;
    // The sector comes before Prepare, which looks the area up by it, and the clear comes after
    // Prepare, which sets the clear colour.
    SetupVisibility(view);
    Prepare(view);
    lighting.SetupDirectionalLight(view);
    state->ClearBuffer(RCB_ALL);
    DrawWorld(view);
    surfaces.CopyDepthIfSampled();
    actors.DrawSimpleActorShadows(view);
    sky.DrawSkies(view);
    particles.DrawFxParticles(view);
    trails.DrawTrails(view);
    particles.DrawLensFlares(view);
    water.DrawWater(view, *this);
    // The water pass's reflection view sets the light up for itself; the main view's comes back.
    lighting.SetupDirectionalLight(view);
    actors.DrawWeapons(view);
    BeginLightScatterPass(view);
    if (!bShowCollision) {
        zanRender::cPostProcess->RenderBloom();
        zanRender::cPostProcess->RenderSaturation();
        zanRender::cPostProcess->RenderLightScatter();
        zanRender::cPostProcess->RenderFXAA();
    }
    debug.DrawOverlays(view);
}

// Prepare runs a second time in the frame here: it empties the surface lists and eases the fog by
// one more step, so the main view's world must already have been drawn.
void zanRenderSceneLocal::DrawMirroredScene(zanRenderView &mirrored) {
    Prepare(mirrored);
    lighting.SetupDirectionalLight(mirrored);
    // Cleared after Prepare, so with this frame's fog colour.
    zanRHI::cState->ClearBuffer(RCB_ALL);
    DrawWorld(mirrored);
    sky.DrawSkies(mirrored);
    particles.DrawFxParticles(mirrored);
    trails.DrawTrails(mirrored);
}

void zanRenderSceneLocal::BeginLightScatterPass(zanRenderView &view) {
    if (!lightScatter.BeginOccluders(view)) {
        return;
    }
    sky.DrawSun(view);
    zanSceneLightScatterPass::DrawSceneOccluders();
    actors.DrawWeapons(view);
    lightScatter.EndOccluders();
}

void zanRenderSceneLocal::SetupReflectiveView(zanRenderView &view, const zanQuat &rotation) {
    water.SetupReflectiveView(view, rotation);
}

void zanRenderSceneLocal::Prepare(zanRenderView &view) {
    surfaces.Clear();
    actors.Clear();
    trails.Clear();
    float *fogColor = frame.fogColor;
    if (const sceneArea_t *found = frame.level->SectorArea(frame.viewSector)) {
        const sceneArea_t &area = *found;
        const sceneViewer_t &viewer = frame.viewer;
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
        // The share of the remaining gap closed at each drawing. A transition time of 1 gives
        // 1/15, so a far distance of 1000 heading for 4000 moves to 1200; a time of 1/15 or less,
        // zero included, jumps there at once.
        const float rate = t > 0.0f ? std::clamp((1.0f / t) * 0.06666667f, 0.0f, 1.0f) : 1.0f;
        for (int i = 0; i < 3; i++) {
            fogColor[i] += (static_cast<float>(color[i]) / 255.0f - fogColor[i]) * rate;
        }
        zanRHI::cState->SetClearColor(fogColor[0], fogColor[1], fogColor[2], 1.0f);
        frame.fogFar += (far - frame.fogFar) * rate;
        frame.fogNear += (near - frame.fogNear) * rate;
        // The sky eases by a fixed twentieth per drawing, whatever the area's transition time: an
        // area height of 105.4 aims at 1024, and from 0 the first step reaches 51.2.
        frame.skyHeight += ((area.skyHeight - 5.4f) * 10.24f - frame.skyHeight) * 0.05f;
        frame.meshMask = area.meshMask;
    }
    if (frame.fogFar <= 0.0f) {
        frame.fogNear = view.zNear;
    }
    for (int i = 0; i < 3; i++) {
        zanMaterial::fogColor[i] = fogColor[i];
    }
    zanMaterial::fogFar = frame.fogFar;
    zanMaterial::fogNear = frame.fogNear;
    // The limit falls by half a unit for each unit the eye rises. At an eye height of 279.872 it
    // is skyHeight - 100, and 153.6 lower again unless the view comes from a camera.
    zanMaterial::skyMaxHeight = (view.origin.z - 79.872f) * -0.5f + frame.skyHeight;
    if (!frame.viewer.viewingFromCamera) {
        zanMaterial::skyMaxHeight -= 153.6f;
    }
    // The upload fills the whole block and the stack then takes the same two matrices, so both
    // hold this view before anything is drawn.
    view.CommitToUniformBuffer();
    zanRender::cMatrixStack->LoadProjectionMatrix(view.projection);
    zanRender::cMatrixStack->LoadModelViewMatrix(view.modelView);
    frame.level->CellPos(view.origin, frame.viewColumn, frame.viewRow);
}

void zanRenderSceneLocal::DrawWorld(zanRenderView &view) {
    uint64_t start = 0;
    if (zanSceneSwitches::bPrintStats && zan::cTimer != nullptr) {
        start = zan::cTimer->GetPerformanceCounter();
    }
    grid.CollectVisibleStaticMeshSurfaces(view);
    actors.CollectVisibleObjectSurfaces(view);
    surfaces.ProcessSurfaceList(surfaces.Lists());
    zanRHI::cShaders->SetDefaultShaders();
    // The query boxes are tested against the depth the world has just laid down, so this follows
    // the drawing. Other passes are left out, as their answers would be for another eye.
    if (frame.renderPass == sceneFrame_t::PASS_MAIN && grid.OcclusionOn()) {
        grid.BeginOcclusionTest(view);
        actors.ProcessActorQueries(view);
        zanSceneGridPass::EndOcclusionTest();
    }
    zanRHI::cState->SetDepthMask(1);
    zanRHI::cState->ClearTextureState();
    if (zanSceneSwitches::bPrintStats && zan::cTimer != nullptr) {
        frame.drawMeshTime += static_cast<int64_t>(zan::cTimer->GetPerformanceCounter() - start);
    }
}

void zanRenderSceneLocal::InitScene(zanRenderView &view, const sceneLevel_t &level,
                                    const sceneViewer_t &viewer) {
    // This goes first because it also clears frame.level, and so that the passes let the old
    // level's data go before Init takes up the new one.
    CleanUpData();
    frame.viewColumn = frame.viewRow = 0;
    frame.level = &level;
    frame.viewer = viewer;
    if (const sceneArea_t *found = level.SectorArea(viewer.sector)) {
        const sceneArea_t &area = *found;
        const uint8_t *color = viewer.inWater ? area.waterFogColor : area.fogColor;
        frame.fogFar = viewer.inWater ? area.waterDrawDistance : area.drawDistance;
        frame.fogNear = viewer.inWater ? area.waterFogNear : area.fogNear;
        for (int i = 0; i < 3; i++) {
            frame.fogColor[i] = static_cast<float>(color[i]) / 255.0f;
        }
        frame.skyHeight = (area.skyHeight - 5.4f) * 10.24f;
        view.zFar = frame.fogFar;
    }
    grid.Init(level);
    water.SetupWaterSurfaces(level);
}

void zanRenderSceneLocal::CleanUpData() {
    surfaces.Release();
    actors.Release();
    particles.Release();
    water.Release();
    grid.Release();
    sky.Release();
    frame.level = nullptr;
    // The GPU's pointers are null until the GL context is up, so a clean-up before then skips the
    // shaders.
    if (zanRHI::cShaders != nullptr) {
        zanRHI::cShaders->SetDefaultShaders();
    }
}
