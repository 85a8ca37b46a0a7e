// The effects' particles: every live effect is one quad cut from its sprite sheet. First-person
// (weapon-view) particles are drawn at once in a fixed lens; the others are culled by the frustum
// and the cells the main view found occluded, sorted far to near and drawn in runs of one
// texture, depth test and environment colour, one draw of the shared batch each. Effects that
// carry lens flares are remembered for the flare pass after the trails.
#include "renderer/sceneFx.h"

#include "math/zmath.h"
#include "renderer/lensFlares.h"
#include "renderer/material.h"
#include "renderer/matrixStack.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/scene/sceneFrameLocal.h"
#include "renderer/scene/sceneGridLocal.h"
#include "renderer/scene/sceneParticlesLocal.h"
#include "renderer/scene/sceneTrailsLocal.h"
#include "renderer/sprite.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"
#include "system/timer.h"

#include <algorithm>

zanSceneFx *zanRender::cSceneFx = nullptr;

namespace {

// The first-person particles' own lens, whatever the view's field of view.
constexpr float WEAPON_VIEW_FOV = 47.5f;
// How far in front of the view a full-screen particle is held.
constexpr float FULLSCREEN_DISTANCE = 204.8f;
// Heights that keep a flat particle from sinking into the floor it lies on.
constexpr float FLOOR_LIFT = 3.4133334f;
constexpr float DECAL_LIFT = 1.024f;
constexpr float FLOOR_FRAME_BASE = 4.096f;
// How far a wall-facing particle stands off the wall.
constexpr float WALL_OFFSET = 5.12f;

// 0 to 1 as a byte, truncated; a NaN (a draw range of 0) gives 0.
uint8_t UnitToByte(float value) {
    if (!(value > 0.0f)) {
        return 0;
    }
    return value >= 1.0f ? 255 : static_cast<uint8_t>(value * 255.0f);
}

// The particle's alpha faded by its distance d within the draw range, by its visibility type.
float FadeWithDistance(float alpha, fxVisibilityType_e visibilityType, float range, float d) {
    switch (visibilityType) {
    case FXVIS_FADE_FAR:
        return alpha * std::min(1.0f, (range - d) * 5.0f / range);
    case FXVIS_FADE_BOTH: {
        const float half = range * 0.5f;
        return alpha * (half - std::fabs(half - d)) / half;
    }
    case FXVIS_FADE_EDGE:
        return alpha * std::min(1.0f, (range - d) * 10.0f / range);
    default:
        return alpha;
    }
}

// One corner of a quad: its place on the unit square (x and z, y 0) and which ends of the
// frame's texture rectangle it takes.
struct quadCorner_t {
    float x, z;
    bool uMax, vMax;
};

constexpr quadCorner_t PLAIN_QUAD[4] = {
    {1.0f, -1.0f, false, true},
    {-1.0f, -1.0f, true, true},
    {1.0f, 1.0f, false, false},
    {-1.0f, 1.0f, true, false},
};

// Four quarters, each showing the whole frame, mirrored about the centre.
constexpr quadCorner_t MIRRORED_QUAD[16] = {
    {1.0f, -1.0f, false, true}, {0.0f, -1.0f, true, true},   {1.0f, 0.0f, false, false},
    {0.0f, 0.0f, true, false},  {0.0f, -1.0f, true, true},   {-1.0f, -1.0f, false, true},
    {0.0f, 0.0f, true, false},  {-1.0f, 0.0f, false, false}, {1.0f, 0.0f, false, false},
    {0.0f, 0.0f, true, false},  {1.0f, 1.0f, false, true},   {0.0f, 1.0f, true, true},
    {0.0f, 0.0f, true, false},  {-1.0f, 0.0f, false, false}, {0.0f, 1.0f, true, true},
    {-1.0f, 1.0f, false, true},
};

// The uniforms an effect's own program is given, in this order.
enum particleUniform_e { PU_FOG_COLOR, PU_FOG_NEAR, PU_FOG_FAR, PU_ENVIRONMENT_COLOR, PU_GREEN_BLOOD };
const char *const PARTICLE_UNIFORM_NAMES[] = {"uFogColor", "uFogNear", "uFogFar", "uEnvironmentColor",
                                              "uGreenBlood"};

// The effect's own program with its fog, environment colour and blood colour, or, for an effect
// without one, the default programs: never whatever the pass before left bound.
void BindParticleProgram(const particleInstance_t &particle, zanUniformLocations &uniforms) {
    zanRHIShader *shader = particle.shader;
    if (shader == nullptr) {
        zanRHI::cShaders->SetDefaultShaders();
        return;
    }
    const bool wasCurrent = shader->Bind();
    const int *at = uniforms.In(shader);
    if (!wasCurrent) {
        shader->SetUniformAt(at[PU_FOG_COLOR], zanVec3(zanMaterial::fogColor[0], zanMaterial::fogColor[1],
                                                       zanMaterial::fogColor[2]));
        shader->SetUniformAt(at[PU_FOG_NEAR], zanMaterial::fogNear);
        shader->SetUniformAt(at[PU_FOG_FAR], zanMaterial::fogFar);
    }
    const float *e = particle.environmentColor;
    shader->SetUniformAt(at[PU_ENVIRONMENT_COLOR], zanVec4(e[0], e[1], e[2], e[3]));
    shader->SetUniformAt(at[PU_GREEN_BLOOD], particle.greenBlood);
}

void BindParticleTexture(const particleInstance_t &particle) {
    zanRHI::cState->BindTexture(particle.texture != nullptr ? particle.texture->GetRHITexture() : nullptr);
}

bool SameRun(const particleInstance_t &a, const particleInstance_t &b) {
    return a.depthTest == b.depthTest && a.texture == b.texture &&
           std::equal(a.environmentColor, a.environmentColor + 4, b.environmentColor);
}

zanMatrix FrameScale(float width, float height) {
    zanMatrix m;
    m[0] = width;
    m[10] = height;
    return m;
}

} // namespace

zanSceneParticlePass::zanSceneParticlePass(sceneFrame_t &sceneFrame, const zanSceneGridPass &gridPass,
                                           zanSceneTrailPass &trailPass)
    : frame(sceneFrame), grid(gridPass), trails(trailPass), uniforms(PARTICLE_UNIFORM_NAMES) {
}

void zanSceneParticlePass::AddParticleQuad(const zanMatrix &corners, const particleInstance_t &particle) {
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    const bool mirrored = particle.mirrorWidth;
    const quadCorner_t *quad = mirrored ? MIRRORED_QUAD : PLAIN_QUAD;
    const int count = mirrored ? 16 : 4;
    const auto base = static_cast<unsigned>(batch->VertexCounter());
    const zanVec4 &ax = corners.rows[0];
    const zanVec4 &az = corners.rows[2];
    const zanVec4 &t = corners.rows[3];
    const uint8_t *c = particle.color;
    for (int i = 0; i < count; i++) {
        const quadCorner_t &q = quad[i];
        batch->AddVertex(q.x * ax.x + q.z * az.x + t.x, q.x * ax.y + q.z * az.y + t.y,
                         q.x * ax.z + q.z * az.z + t.z, q.uMax ? particle.uMax : particle.uMin,
                         q.vMax ? particle.vMax : particle.vMin, c[0], c[1], c[2], c[3]);
    }
    for (unsigned q = 0; q < static_cast<unsigned>(count); q += 4) {
        batch->AddTriangle(base + q, base + q + 1, base + q + 2);
        batch->AddTriangle(base + q + 2, base + q + 1, base + q + 3);
    }
}

zanMatrix zanSceneParticlePass::GetParticleMatrix(const sceneFx_t &fx, const zanVec3 &position,
                                                  float frameHeight, const zanRenderView &view) {
    zanMatrix local;
    local.RotateY(-fx.angle);
    if (fx.rotationPivotX != 0.0f || fx.rotationPivotY != 0.0f) {
        zanVec4 &t = local.rows[3];
        const zanVec4 &r0 = local.rows[0];
        const zanVec4 &r1 = local.rows[1];
        t.x -= fx.rotationPivotX * r0.x + fx.rotationPivotY * r1.x;
        t.y -= fx.rotationPivotX * r0.y + fx.rotationPivotY * r1.y;
        t.z -= fx.rotationPivotX * r0.z + fx.rotationPivotY * r1.z;
    }
    const float s = fx.scale * 0.01f;
    for (int r = 0; r < 3; r++) {
        local.rows[r].x *= s;
        local.rows[r].y *= s;
        local.rows[r].z *= s;
        local.rows[r].w *= s;
    }
    float z = position.z;
    if (fx.onCollideWall != 0) {
        if (fx.drawType == FXDRAW_FLOOR) {
            z = std::max(z, fx.floorHeight + (fx.decalOffset ? DECAL_LIFT : FLOOR_LIFT));
        } else if (fx.drawType == FXDRAW_FLAT) {
            z = std::max(z, fx.floorHeight + FLOOR_LIFT);
        }
    }
    if (fx.offsetFromFloor) {
        z += s * (frameHeight - FLOOR_FRAME_BASE);
    }
    zanMatrix m = local | fx.drawMatrix;
    zanVec4 &t = m.rows[3];
    if (fx.fullScreen) {
        zanVec3 forward;
        zanVec3::ToAxis(&forward, nullptr, nullptr, view.yaw, view.pitch, 0.0f);
        const zanVec3 at = view.origin + forward * FULLSCREEN_DISTANCE;
        t.x += at.x;
        t.y += at.y;
        t.z += at.z;
    } else {
        t.x += position.x;
        t.y += position.y;
        t.z += z;
    }
    if (fx.drawType == FXDRAW_ROTATION && fx.onCollideWall != 0) {
        const zanVec3 out = zanVec3(0.0f, 1.0f, 0.0f) * fx.rotation;
        t.x -= out.x * WALL_OFFSET;
        t.y -= out.y * WALL_OFFSET;
        t.z -= out.z * WALL_OFFSET;
    }
    return m;
}

bool zanSceneParticlePass::DrawFxParticle(const zanRenderView &view, const sceneFx_t &fx, float range) {
    // A definition without a sheet has nothing to cut its quad from.
    if (!fx.hasDefinition || fx.sprite == nullptr || fx.sprite->sprites.Length() == 0) {
        return false;
    }
    const zanArray<spriteInfo_t> &sprites = fx.sprite->sprites;
    const spriteInfo_t &spriteFrame = sprites[std::min(fx.frame, sprites.Length() - 1)];
    const auto width = static_cast<float>(spriteFrame.width);
    const auto height = static_cast<float>(spriteFrame.height);
    if (!fx.weaponView) {
        const float radius = fx.scale * 0.01f * width;
        if (!view.TestSphere(fx.origin, radius)) {
            return false;
        }
        const zanVec3 extent(radius, radius, radius);
        if (!grid.BoxCellVisible(zanBound(fx.origin - extent, fx.origin + extent))) {
            return false;
        }
    }
    const zanVec3 position = fx.muzzleEffect ? view.origin + fx.muzzleOffset : fx.origin;
    particleInstance_t particle;
    particle.texture = fx.sprite->texture.Get();
    particle.depthTest = fx.depthTest;
    particle.shader = fx.shader;
    particle.drawType = fx.drawType;
    particle.mirrorWidth = fx.mirrorWidth;
    particle.greenBlood = fx.greenBlood ? 1 : 0;
    for (int i = 0; i < 3; i++) {
        particle.color[i] = UnitToByte(fx.color[i]);
    }
    const float d = position.Distance(view.origin);
    particle.color[3] = UnitToByte(FadeWithDistance(fx.alpha, fx.visibilityType, range, d));
    std::copy(fx.environmentColor, fx.environmentColor + 4, particle.environmentColor);
    particle.uMin = spriteFrame.uMin;
    particle.vMin = spriteFrame.vMin;
    particle.uMax = spriteFrame.uMax;
    particle.vMax = spriteFrame.vMax;
    const zanMatrix placement = GetParticleMatrix(fx, position, height, view);
    if (fx.weaponView) {
        BindParticleProgram(particle, uniforms);
        if (frame.renderPass == sceneFrame_t::PASS_REFLECTION) {
            frame.SendClipPlane(particle.shader);
        }
        BindParticleTexture(particle);
        zanRender::cMatrixStack->PushMatrix(zanMatrixStack::MODELVIEW);
        zanRender::cMatrixStack->MultMatrix(placement);
        AddParticleQuad(FrameScale(width, height), particle);
        zanRender::cVertexBatch->DrawElements(true);
        zanRender::cMatrixStack->PopMatrix();
        return true;
    }
    particle.matrix = FrameScale(width, height) * placement;
    const zanVec4 &t = particle.matrix.rows[3];
    particle.distanceSq = zanVec3(t.x, t.y, t.z).DistanceSq(view.origin);
    particleInstances.push_back(particle);
    return true;
}

void zanSceneParticlePass::DrawFxParticles(const zanRenderView &view) {
    // The reflection adds no flares: the main view's stay for the flare pass after the water.
    if (frame.renderPass == sceneFrame_t::PASS_MAIN) {
        lensFlareFx.clear();
    }
    particleInstances.clear();
    zanSceneFx *effects = zanRender::cSceneFx;
    if (zanSceneSwitches::bHideFx || effects == nullptr) {
        return;
    }
    uint64_t start = 0;
    if (zanSceneSwitches::bPrintStats && zan::cTimer != nullptr) {
        start = zan::cTimer->GetPerformanceCounter();
    }
    zanRHIState *state = zanRHI::cState;
    state->SetBlend(true);
    state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    state->SetDepthMask(0);
    state->SetDepth(true);
    state->SetCull(true);
    state->SetCullType(RCT_BACK);
    const float windowWidth = zanRenderUtils::WindowWidth();
    const float windowHeight = zanRenderUtils::WindowHeight();
    zanMatrix weaponProjection;
    weaponProjection.SetViewProjectionInfinite(windowHeight > 0.0f ? windowWidth / windowHeight : 1.0f,
                                               WEAPON_VIEW_FOV, view.zNear, view.zFar);
    zanMatrixStack *matrices = zanRender::cMatrixStack;
    matrices->LoadProjectionMatrix(view.projection);
    matrices->LoadModelViewMatrix(view.modelView);
    const float range = frame.fogFar + frame.viewer.extraDrawDistance;
    sceneFx_t fx;
    for (zanFx *effect = effects->NextFx(nullptr); effect != nullptr; effect = effects->NextFx(effect)) {
        effects->GetFx(effect, fx);
        if (fx.startDelay > 0.0f) {
            continue;
        }
        trails.QueueTrails(fx.trails);
        if (fx.stale || !fx.hasDefinition || fx.visibilityType == FXVIS_HIDDEN ||
            fx.drawType == FXDRAW_HIDDEN) {
            continue;
        }
        if (frame.renderPass == sceneFrame_t::PASS_REFLECTION) {
            if (frame.reflectPlane.PointOnSide(fx.origin) == 1) {
                continue;
            }
            DrawFxParticle(view, fx, range);
            if (fx.weaponView) {
                matrices->LoadProjectionMatrix(view.projection);
            }
            continue;
        }
        if (fx.lensFlares && fx.lensFlareSet != nullptr) {
            lensFlareFx.push_back({fx.lensFlareSet, fx.origin});
        }
        if (fx.weaponView) {
            matrices->LoadProjectionMatrix(weaponProjection);
        }
        const bool drawn = DrawFxParticle(view, fx, range);
        if (fx.weaponView) {
            matrices->LoadProjectionMatrix(view.projection);
        }
        if (drawn && fx.muzzleEffect) {
            effects->Remove(effect);
        }
    }
    if (particleInstances.size() > 1) {
        std::sort(particleInstances.begin(), particleInstances.end(),
                  [](const particleInstance_t &a, const particleInstance_t &b) {
                      return a.distanceSq > b.distanceSq;
                  });
    }
    // Each run's state is set before its quads go in, so that a batch drawn early on reaching the
    // 16-bit vertex limit is drawn with the run's texture and program.
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    for (size_t i = 0; i < particleInstances.size();) {
        const particleInstance_t &first = particleInstances[i];
        BindParticleTexture(first);
        state->SetDepth(first.depthTest);
        BindParticleProgram(first, uniforms);
        // Outside the water reflection every program already holds a plane that clips nothing.
        if (frame.renderPass == sceneFrame_t::PASS_REFLECTION) {
            frame.SendClipPlane(first.shader);
        }
        state->SetCull(first.drawType != FXDRAW_FLAT && first.drawType != FXDRAW_FLOOR &&
                       first.drawType != FXDRAW_ROTATION);
        // The first joins unconditionally: an environment colour that is not a number equals no
        // colour, its own included, and a run that waited for it would never start.
        AddParticleQuad(first.matrix, first);
        size_t j = i + 1;
        while (j < particleInstances.size() && SameRun(first, particleInstances[j])) {
            AddParticleQuad(particleInstances[j].matrix, particleInstances[j]);
            j++;
        }
        if (batch->VertexCount() > 0) {
            batch->DrawElements(true);
        }
        i = j;
    }
    state->SetDepth(true);
    state->SetDepthMask(1);
    if (zanSceneSwitches::bPrintStats && zan::cTimer != nullptr) {
        frame.drawFxTime = static_cast<int64_t>(zan::cTimer->GetPerformanceCounter() - start);
    }
}

void zanSceneParticlePass::Release() {
    std::vector<particleInstance_t>().swap(particleInstances);
    std::vector<lensFlareFx_t>().swap(lensFlareFx);
    uniforms.Forget();
}

void zanSceneParticlePass::DrawLensFlares(const zanRenderView &view) {
    if (lensFlareFx.empty()) {
        return;
    }
    for (const lensFlareFx_t &flare : lensFlareFx) {
        flare.set->Draw(view, flare.origin);
    }
    // The flares leave depth writes off; the passes after them write depth.
    zanRHI::cState->SetDepthMask(1);
}
