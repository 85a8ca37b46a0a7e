// The water of the level: one plane per water area, gathered when the level starts, and the pass
// after the lens flares that gives one of them (the one the camera stands over, or else the
// nearest visible one) its two optional effects. Refraction redraws the frame's copy over the
// water distorted by an animated refraction map; reflection draws the scene again from the camera
// mirrored in the plane, into a target of a quarter of the window's width and height, and blends
// it over the water. A stencil mask of the water meshes keeps both inside the water's screen area.
#include "core/cvar.h"
#include "framework/log.h"
#include "math/angle.h"
#include "math/color.h"
#include "math/zmath.h"
#include "renderer/matrixStack.h"
#include "renderer/model.h"
#include "renderer/renderResource.h"
#include "renderer/renderTargetCache.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/scene/renderSceneLocal.h"
#include "renderer/scene/sceneFrameLocal.h"
#include "renderer/scene/sceneSurfacesLocal.h"
#include "renderer/scene/sceneWaterLocal.h"
#include "renderer/sceneLevel.h"
#include "renderer/shader.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "rhi/rhiContext.h"
#include "rhi/rhiRenderTarget.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"
#include "rhi/rhiTexture.h"
#include "system/window.h"

#include <algorithm>
#include <cmath>

zanCvar zanSceneWaterPass::cvarWaterPlaneOcclusionMultiplier(
    "r_waterplaneocclusionmultiplier", CVF_FLOAT | CVF_CONFIG, "10.0", 1.0f, 10.0f,
    "Multiplies the threshold to re-issue an occlusion query for water planes");
zanCvar zanSceneWaterPass::cvarWaterRefraction("r_water_refraction", CVF_BOOL | CVF_CONFIG, "0",
                                               "Draws underwater geometry with a refraction effect");
zanCvar zanSceneWaterPass::cvarWaterReflection("r_water_reflection", CVF_BOOL | CVF_CONFIG, "0",
                                               "Creates a reflection of the scene from water surfaces");

namespace {

// Planes whose heights differ by less than this are one water level.
constexpr float SAME_HEIGHT = 0.00001f;
// A plane's bound is grown by this on every side once gathered.
constexpr float PLANE_GROWTH = 5.0f;
// The camera counts as standing over a plane within this margin of its bound.
constexpr float OVER_PLANE_MARGIN = 32.0f;
// The water meshes are drawn this far under their placement.
constexpr float WATER_MESH_DROP = 8.0f;
// The reflection keeps what lies above this far under the water.
constexpr float REFLECTION_CLIP_DEPTH = 4.0f;
// The mask needs a stencil buffer of this many bits.
constexpr int STENCIL_BITS = 8;

const zanVec4 CLEAR_CLIP_PLANE(0.0f, 0.0f, 1.0f, 1e30f);

// A target the pass holds, released when the renderer shuts down (while the GL context is
// there) rather than at process exit.
class zanWaterTargetHolder : public zanRenderResource {
  public:
    void OnRHIRelease() override { target.Release(); }
    zanRefCountPtr<zanRHIRenderTarget> target;
};

enum refractionUniform_e { REFRACTION_MAP, REFRACTION_STAGE, REFRACTION_TIME, REFLECTION_SCALE };
const char *const REFRACTION_UNIFORMS[] = {"uRefractionMap", "uRefractionStage", "uRefractionTime",
                                           "uReflectionScale"};
zanShader g_cRefractionShader("progs/refraction", REFRACTION_UNIFORMS);
zanGlobalTexture<RTC_REPEAT, RTF_LINEAR> g_cRefractionTexture("textures/special/refractionmap.png");
zanGlobalRenderResource<zanWaterTargetHolder> g_pRefractionTarget;
zanGlobalRenderResource<zanWaterTargetHolder> g_pReflectionTarget;

float Normalized(float angle) {
    zanAngle::Normalize(angle);
    return angle;
}

// A target of the size from the cache with a colour texture of its size on attachment 0; null
// when the RHI cannot make one.
zanRHIRenderTarget *FetchColorTarget(int width, int height, uint8_t flags) {
    zanRHIRenderTarget *target = zanRenderTargetCache::FetchRenderTargetCache(width, height, flags);
    if (target != nullptr) {
        target->AddColorAttachment(
            0, zanRenderTargetCache::FetchTextureCache(target, RPF_RGBA8, RTF_LINEAR, RTC_CLAMP_TO_EDGE, 1),
            RPF_RGBA8, 0);
    }
    return target;
}

zanRHITexture *ColorTexture(zanRHIRenderTarget *target) {
    return target != nullptr ? target->GetColorTexture(0) : nullptr;
}

// One quad over the window, its texture's v running from v0 at the top to v1 at the bottom.
void DrawWindowQuad(float v0, float v1, uint8_t alpha) {
    const float w = zanRenderUtils::WindowWidth();
    const float h = zanRenderUtils::WindowHeight();
    zanColor color = zanColor::white;
    color.a = alpha;
    zanRender::cVertexBatch->AddQuad(0.0f, 0.0f, 0.0f, w, h, 0.0f, v0, 1.0f, v1, color);
    zanRender::cVertexBatch->DrawElements(true);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The water planes of the level
// ---------------------------------------------------------------------------------------------

void zanSceneWaterPass::Release() {
    std::vector<drawWaterSurface_t>().swap(waterSurfaces);
}

void zanSceneWaterPass::SetupWaterSurfaces(const sceneLevel_t &level) {
    waterSurfaces.clear();
    if (level.sectors.empty()) {
        return;
    }
    // An area is taken when the water reaches open air in one of its sectors: a sector without a
    // ceiling, or one whose ceiling rises above the water somewhere.
    for (int a = 0; static_cast<size_t>(a) < level.areas.size(); a++) {
        const sceneArea_t &area = level.areas[static_cast<size_t>(a)];
        if ((area.flags & sceneArea_t::AREA_WATER) == 0 ||
            (area.flags & sceneArea_t::AREA_ANTIGRAVITY) != 0) {
            continue;
        }
        const float w = area.waterHeight;
        bool open = false;
        for (size_t s = 0; s < level.sectors.size() && !open; s++) {
            const sceneSector_t &sector = level.sectors[s];
            if (sector.area != a) {
                continue;
            }
            open = (sector.flags & sceneArea_t::AREA_CEILING) == 0 || sector.ceilingZ[0] > w ||
                   sector.ceilingZ[1] > w || sector.ceilingZ[2] > w;
        }
        if (open) {
            drawWaterSurface_t surface;
            surface.area = a;
            waterSurfaces.push_back(surface);
        }
    }
    for (size_t i = 0; i < waterSurfaces.size(); i++) {
        drawWaterSurface_t &surface = waterSurfaces[i];
        const float w = level.areas[static_cast<size_t>(surface.area)].waterHeight;
        zanBound &b = surface.bounds;
        b = zanBound();
        float depth = 0.0f;
        for (const sceneSector_t &sector : level.sectors) {
            if (sector.area != surface.area) {
                continue;
            }
            const bool ceiling = (sector.flags & sceneArea_t::AREA_CEILING) != 0;
            for (int k = 0; k < 3; k++) {
                if (!ceiling || sector.ceilingZ[k] > w) {
                    b.AddPoint(sector.corners[k]);
                }
            }
            // A running value, divided with each sector's three depths: the later sectors
            // weigh more. Kept as the level's water has always been measured.
            depth =
                (depth + (w - sector.corners[0].z) + (w - sector.corners[1].z) + (w - sector.corners[2].z)) /
                3.0f;
        }
        b.max.z = w;
        b.min.z = w - depth;
        // Water at one level shares one vertical extent; the planes before this one are grown
        // already, so this one inherits their grown extent.
        for (size_t j = 0; j < waterSurfaces.size(); j++) {
            if (j == i) {
                continue;
            }
            const sceneArea_t &other = level.areas[static_cast<size_t>(waterSurfaces[j].area)];
            if (std::fabs(other.waterHeight - w) >= SAME_HEIGHT) {
                continue;
            }
            zanBound &o = waterSurfaces[j].bounds;
            if (o.max.z > b.max.z) {
                b.max.z = o.max.z;
            } else {
                o.max.z = b.max.z;
            }
            if (o.min.z > b.min.z) {
                o.min.z = b.min.z;
            } else {
                b.min.z = o.min.z;
            }
        }
        b += PLANE_GROWTH;
        surface.plane = zanPlane(zanVec3::vecUp, zanVec3(b.min.x, b.min.y, w));
    }
}

// ---------------------------------------------------------------------------------------------
// The mirrored view
// ---------------------------------------------------------------------------------------------

void zanSceneWaterPass::SetupReflectiveView(const zanRenderView &view, const zanQuat &rotation) {
    zanRenderView &r = reflectView;
    r.width = view.width;
    r.height = view.height;
    r.aspect = view.aspect;
    r.zNear = view.zNear;
    r.zFar = view.zFar;
    // The extents follow the aspect, so the aspect comes first.
    r.SetFOV(view.fov);
    r.yaw = view.yaw;
    r.pitch = zanAngle(-static_cast<float>(view.pitch));
    r.roll = zanAngle(-static_cast<float>(view.roll));
    r.origin = view.origin;
    // Built in the camera's own order (yaw, then pitch in the turned frame): the mirror of a
    // camera is that camera with its pitch and roll negated, and any other order would turn a
    // pitched, yawed view's reflection away from the surface it lies on.
    const float y = Normalized(static_cast<float>(r.yaw) + zanMath::pi);
    const float p = Normalized(-static_cast<float>(r.pitch));
    r.orientation = zanQuat(y, zanVec3::vecUp) * zanQuat(p, zanVec3::vecRight) * rotation;
}

zanVec4 zanSceneWaterPass::ReflectionClipPlane(const zanRenderView &mirrored, const zanPlane &water) {
    const zanVec3 &n = water.Normal();
    const float w = ((mirrored.origin.z - water.d) + REFLECTION_CLIP_DEPTH) * n.z;
    const zanMatrix &m = mirrored.rotation;
    const float v[4] = {n.x, n.y, n.z, w};
    float out[4];
    for (int c = 0; c < 4; c++) {
        out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + v[3] * m[12 + c];
    }
    return zanVec4(out[0], out[1], out[2], out[3]);
}

void sceneFrame_t::SendClipPlane(zanRHIShader *program) {
    if (program == nullptr) {
        return;
    }
    if (renderPass != sceneFrame_t::PASS_REFLECTION) {
        program->SetUniform(RSP_CLIPPLANE0, CLEAR_CLIP_PLANE);
        return;
    }
    program->SetUniform(RSP_CLIPPLANE0, zanVec4(clipPlane[0], clipPlane[1], clipPlane[2], clipPlane[3]));
    if (std::find(reflectionPrograms.begin(), reflectionPrograms.end(), program) ==
        reflectionPrograms.end()) {
        reflectionPrograms.push_back(program);
    }
}

void sceneFrame_t::SetClipPlane(const zanVec4 &plane) {
    clipPlane[0] = plane.x;
    clipPlane[1] = plane.y;
    clipPlane[2] = plane.z;
    clipPlane[3] = plane.w;
}

void sceneFrame_t::ClearReflectionClipPlanes() {
    if (reflectionPrograms.empty()) {
        return;
    }
    for (zanRHIShader *program : reflectionPrograms) {
        program->Bind();
        program->SetUniform(RSP_CLIPPLANE0, CLEAR_CLIP_PLANE);
    }
    reflectionPrograms.clear();
    zanRHI::cShaders->SetDefaultShaders();
}

// ---------------------------------------------------------------------------------------------
// The pass
// ---------------------------------------------------------------------------------------------

float zanSceneWaterPass::WaterDepthFactor(const zanBound &bounds) {
    float a = (bounds.max.z - bounds.min.z) * 0.35f;
    // Shallow water is weighted up, so that it still shows some distortion and reflection.
    if (a < 12.0f) {
        a *= 4.0f;
    } else if (a < 32.0f) {
        a *= 2.0f;
    } else if (a < 56.0f) {
        a *= 1.5f;
    }
    return std::clamp(a, 0.0f, 128.0f);
}

float zanSceneWaterPass::WaterDistortionScale(float depthFactor) {
    return std::clamp(depthFactor / 34000.0f, 0.00001f, 0.0025f);
}

float zanSceneWaterPass::WaterReflectionAlpha(float depthFactor, uint32_t areaFlags, float sky,
                                              float waterHeight) {
    if ((areaFlags & sceneArea_t::AREA_SHALLOWWATER) != 0) {
        return 32.0f;
    }
    if ((areaFlags & sceneArea_t::AREA_DRAWSUN) != 0 && (areaFlags & sceneArea_t::AREA_CEILING) == 0) {
        const float d = (sky - waterHeight - 255.0f) * 0.8f;
        if (d > 0.0f && d < 255.0f) {
            return std::clamp(depthFactor + d, 0.0f, 128.0f);
        }
    }
    return depthFactor;
}

int zanSceneWaterPass::ChooseWaterPlane(const zanRenderView &view) const {
    int best = -1;
    float bestDistance = 1e30f;
    for (size_t i = 0; i < waterSurfaces.size(); i++) {
        const drawWaterSurface_t &surface = waterSurfaces[i];
        // The flag may go during play (a drained pool); the height stays the level start's.
        const sceneArea_t *area = frame.level != nullptr ? frame.level->Area(surface.area) : nullptr;
        if (area == nullptr || (area->flags & sceneArea_t::AREA_WATER) == 0) {
            continue;
        }
        if (!view.TestBoundingBox(surface.bounds) || surface.plane.PointOnSide(view.origin) == PSIDE_BACK) {
            continue;
        }
        const zanBound g = surface.bounds + OVER_PLANE_MARGIN;
        const zanVec3 &o = view.origin;
        if (o.x >= g.min.x && o.x <= g.max.x && o.y >= g.min.y && o.y <= g.max.y) {
            return static_cast<int>(i);
        }
        const float distance = o.Distance((g.min + g.max) * 0.5f);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void zanSceneWaterPass::DrawWater(zanRenderView &view, zanRenderSceneLocal &scene) {
    const bool refraction = cvarWaterRefraction.GetBool();
    const bool reflection = cvarWaterReflection.GetBool();
    if ((!refraction && !reflection) || zanRenderScene::bShowCollision ||
        surfaces.List(zanMaterial::SORT_WATER).empty() || waterSurfaces.empty()) {
        return;
    }
    // Without the stencil the effects would cover the whole window instead of the water.
    if (zan::cWindow == nullptr || zan::cWindow->GetStencilBits() < STENCIL_BITS) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            zan::cLog->Warning("zanRenderSceneLocal::DrawWater: the window has no %d-bit stencil buffer; the "
                               "water effects stay off\n",
                               STENCIL_BITS);
        }
        return;
    }
    zanRHIState *state = zanRHI::cState;
    if (refraction) {
        zanRHITexture *copy = zanSceneSurfaceLists::SceneFrameBufferTexture();
        if (copy != nullptr && copy->Get2DTexture() != nullptr) {
            copy->Get2DTexture()->CopyRenderTarget(nullptr, 0, 0, 0);
        }
    }
    state->SetDepth(true);
    const int chosen = ChooseWaterPlane(view);
    if (chosen < 0) {
        return;
    }
    const drawWaterSurface_t &surface = waterSurfaces[static_cast<size_t>(chosen)];
    SetupWaterStencil(view);
    // Also with reflection alone: the refraction map distorts the reflection.
    DrawRefractionSurfaces(view, surface);
    if (reflection) {
        DrawWaterReflection(view, surface, scene);
    }
    DrawWaterToView(view, surface);
    frame.renderPass = sceneFrame_t::PASS_MAIN;
    g_pRefractionTarget.target.Release();
    if (reflection) {
        // The reflection uploaded its own camera; what the frame draws next reads the main one.
        view.CommitToUniformBuffer();
    }
    zanRender::cMatrixStack->LoadProjectionMatrix(view.projection);
    zanRender::cMatrixStack->LoadModelViewMatrix(view.modelView);
}

void zanSceneWaterPass::DrawWaterSurface(const zanRenderView &view) {
    zanMatrixStack *stack = zanRender::cMatrixStack;
    for (const drawSurface_t &entry : surfaces.List(zanMaterial::SORT_WATER)) {
        if (entry.surface == nullptr || entry.surface->vertexBuffer.Get() == nullptr ||
            entry.surface->indexBuffer.Get() == nullptr || !view.TestBoundingBox(entry.bound)) {
            continue;
        }
        zanMatrix lowered = entry.matrix;
        lowered[14] -= WATER_MESH_DROP;
        stack->PushMatrix(zanMatrixStack::MODELVIEW);
        stack->MultMatrix(lowered);
        zanRHI::cState->DrawIndexedGeometry(RGT_TRIANGLES, entry.surface->vertexBuffer.Get(),
                                            entry.surface->indexBuffer.Get(), zanVantorModel::vertexLayout, 4,
                                            static_cast<uint32_t>(entry.surface->indexCount), 0);
        stack->PopMatrix();
    }
}

void zanSceneWaterPass::SetupWaterStencil(const zanRenderView &view) {
    zanRHIState *state = zanRHI::cState;
    zanRHI::cShaders->SetDefaultShaders();
    state->ClearTextureState();
    state->SetStencil(true);
    state->SetStencilMask(255);
    state->SetClearStencil(0);
    state->ClearBuffer(RCB_STENCIL);
    state->SetCull(true);
    state->SetCullType(RCT_BACK);
    state->SetDepthMask(0);
    state->SetColorMask(0);
    state->SetStencilOperation(RCF_ALWAYS, RCF_ALWAYS, 1, 255, RSO_REPLACE, RSO_KEEP, RSO_REPLACE,
                               RSO_REPLACE, RSO_KEEP, RSO_REPLACE);
    zanRenderUtils::BindWhiteTexture();
    zanRender::cMatrixStack->LoadProjectionMatrix(view.projection);
    zanRender::cMatrixStack->LoadModelViewMatrix(view.modelView);
    // Every water pixel in front of what the world drew takes 1.
    DrawWaterSurface(view);
    state->SetColorMask(1);
    state->SetDepthMask(1);
    state->SetStencil(false);
}

void zanSceneWaterPass::DrawRefractionSurfaces(const zanRenderView &view, const drawWaterSurface_t &surface) {
    // Advanced once a pass, not by the clock: the ripples run with the frame rate.
    static float refractionTime = 0.0f;
    const zanPlane &plane = surface.plane;
    const float e = plane.Distance(view.origin);
    const float f = view.zFar;
    refractionTime += (e / (-0.35f * f) + 2.0f) * 16.0f * 0.5f;
    const float q = std::clamp(e / (-0.8f * f) + 1.0f, 0.5f, 1.0f);

    zanRHIState *state = zanRHI::cState;
    state->ClearTextureState();
    zanRHIShader *program = g_cRefractionShader.Get();
    if (program != nullptr) {
        program->Bind();
        const int *at = g_cRefractionShader.Uniforms();
        program->SetUniformAt(at[REFRACTION_STAGE], 0);
        program->SetUniformAt(at[REFRACTION_TIME], refractionTime);
        program->SetUniformAt(at[REFLECTION_SCALE], q * 0.5f);
    }
    state->SetBlend(false);
    state->SetCull(true);
    state->SetCullType(RCT_BACK);
    zanRender::cMatrixStack->LoadProjectionMatrix(view.projection);
    zanRender::cMatrixStack->LoadModelViewMatrix(view.modelView);

    zanRefCountPtr<zanRHIRenderTarget> &target = g_pRefractionTarget.target;
    target = FetchColorTarget(static_cast<int>(zanRenderUtils::WindowWidth()),
                              static_cast<int>(zanRenderUtils::WindowHeight()), 1);
    if (target.Get() == nullptr) {
        return;
    }
    state->BindRenderTarget(target.Get(), RAB_ALL);
    state->ClearBuffer(RCB_COLOR);
    state->SetColorMask(1);
    state->SetDepthMask(0);
    state->SetActiveTexture(0);
    const zanTexture *map = g_cRefractionTexture.GetTexture();
    state->BindTexture(map != nullptr ? map->GetRHITexture() : nullptr);
    state->SetViewport(0, 0, target->GetWidth(), target->GetHeight());
    DrawWaterSurface(view);
    state->UnBindRenderTarget();
    state->SetDepthMask(1);
    state->ResetViewPort();
}

void zanSceneWaterPass::DrawWaterReflection(const zanRenderView &view, const drawWaterSurface_t &surface,
                                            zanRenderSceneLocal &scene) {
    if (surfaces.List(zanMaterial::SORT_WATER).empty()) {
        return;
    }
    const zanPlane &plane = surface.plane;
    const float h = plane.Distance(view.origin);
    reflectView.origin.z = plane.d - h;
    reflectView.SetupMatrices();
    reflectView.MakeClipPlanes();
    const zanVec4 clip = ReflectionClipPlane(reflectView, plane);
    frame.SetClipPlane(clip);
    frame.reflectPlane = plane;
    zanRender::cMatrixStack->LoadProjectionMatrix(reflectView.projection);
    zanRender::cMatrixStack->LoadModelViewMatrix(reflectView.modelView);

    // Let go first, so that the cache hands the same target back frame after frame.
    zanRefCountPtr<zanRHIRenderTarget> &target = g_pReflectionTarget.target;
    target.Release();
    const int width = static_cast<int>(zanRenderUtils::WindowWidth()) >> 2;
    const int height = static_cast<int>(zanRenderUtils::WindowHeight()) >> 2;
    target = FetchColorTarget(width, height, 3);
    if (target.Get() == nullptr) {
        return;
    }
    zanRHIState *state = zanRHI::cState;
    state->BindRenderTarget(target.Get(), RAB_ALL);
    state->SetDepthMask(1);
    state->SetColorMask(1);
    state->SetViewport(0, 0, target->GetWidth(), target->GetHeight());

    frame.renderPass = sceneFrame_t::PASS_REFLECTION;
    scene.DrawMirroredScene(reflectView);
    frame.ClearReflectionClipPlanes();

    state->UnBindRenderTarget();
    state->ResetViewPort();
}

void zanSceneWaterPass::DrawWaterToView(const zanRenderView &view, const drawWaterSurface_t &surface) {
    const float depthFactor = WaterDepthFactor(surface.bounds);
    const float scale = WaterDistortionScale(depthFactor);
    zanRHIState *state = zanRHI::cState;
    zanRHIShader *program = g_cRefractionShader.Get();
    const int *at = program != nullptr ? g_cRefractionShader.Uniforms() : nullptr;
    if (program != nullptr) {
        program->Bind();
        program->SetUniformAt(at[REFRACTION_MAP], 1);
        program->SetUniformAt(at[REFRACTION_STAGE], 1);
        program->SetUniformAt(at[REFLECTION_SCALE], scale);
    }
    state->SetActiveTexture(1);
    state->BindTexture(ColorTexture(g_pRefractionTarget.target.Get()));
    state->SetActiveTexture(0);

    zanRenderUtils::SetOrtho();
    state->SetBlend(true);
    state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    state->SetDepthMask(1);
    state->SetDepth(false);
    // From here on only the water's pixels change.
    state->SetStencil(true);
    state->SetStencilOperation(RCF_EQUAL, RCF_EQUAL, 1, 255, RSO_KEEP, RSO_KEEP, RSO_KEEP, RSO_KEEP, RSO_KEEP,
                               RSO_KEEP);
    state->SetStencilMask(0);
    state->SetCull(false);

    // Render-target textures start at the bottom row: v runs 1 to 0 to show the copy upright,
    // and the other way for the mirrored image, which comes upside down.
    const bool flip = zanRHI::cCtx != nullptr && zanRHI::cCtx->ReversedDC();
    if (cvarWaterRefraction.GetBool()) {
        state->BindTexture(zanSceneSurfaceLists::SceneFrameBufferTexture());
        DrawWindowQuad(flip ? 1.0f : 0.0f, flip ? 0.0f : 1.0f, 255);
    }
    zanRHITexture *reflected = ColorTexture(g_pReflectionTarget.target.Get());
    if (cvarWaterReflection.GetBool() && reflected != nullptr) {
        const float h = surface.plane.Distance(view.origin);
        const float r = (h / (0.5f * view.zFar) + 1.0f) * 2.0f;
        const sceneArea_t *area = frame.level != nullptr ? frame.level->Area(surface.area) : nullptr;
        const float alpha = area != nullptr ? WaterReflectionAlpha(depthFactor, area->flags, frame.skyHeight,
                                                                   area->waterHeight)
                                            : depthFactor;
        state->BindTexture(reflected);
        if (program != nullptr) {
            program->SetUniformAt(at[REFLECTION_SCALE], scale * r);
        }
        DrawWindowQuad(flip ? 0.0f : 1.0f, flip ? 1.0f : 0.0f, static_cast<uint8_t>(alpha));
        state->UnbindTexture(reflected);
    }
    state->SetDepthMask(1);
    state->SetStencil(false);
    state->SetDepth(true);
    state->ClearTextureState();
    zanRHI::cShaders->SetDefaultShaders();
}
