// The sky of outdoor areas: three stacked planes centred on the viewer in the level's sky
// material, each fading to clear at its border and scrolling with the viewer's position, and the
// sun, a billboard of "progs/sunspot" far out along the level's sun direction. Both come after
// the world and before the effects, in a projection that reaches further than the level's fog.
#include "renderer/sceneSky.h"
#include "core/session.h"
#include "math/angle.h"
#include "math/color.h"
#include "renderer/lensFlares.h"
#include "renderer/material.h"
#include "renderer/matrixStack.h"
#include "renderer/renderUtils.h"
#include "renderer/renderView.h"
#include "renderer/scene/sceneFrameLocal.h"
#include "renderer/scene/sceneSkyLocal.h"
#include "renderer/shader.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"

#include <algorithm>
#include <cmath>

zanSceneSky *zanRender::cSceneSky = nullptr;

namespace {

// The sky's own lens: the planes and the sun lie well beyond the fog's far distance.
constexpr float SKY_NEAR = 0.1f;
constexpr float SKY_FAR = 12000.0f;
// A plane keeps its base size up to this height above or below the eye, and grows with it above.
constexpr float PLANE_BASE_HEIGHT = 768.0f;
constexpr float PLANE_HALF_WIDTH = 960.0f;
constexpr float PLANE_HALF_DEPTH = 1280.0f;
// One texture repeat per this many world units of the viewer's travel.
constexpr float TEXTURE_SPAN = 1280.0f;
// The sun's distance along its direction, the eye height the sky is measured from, and the
// billboard's half size.
constexpr float SUN_DISTANCE = 8192.0f;
constexpr float SKY_EYE_HEIGHT = 79.872f;
constexpr float SUN_HALF_SIZE = 768.0f;
// A view looking exactly level would see the planes edge on at the horizon: a hair of tilt
// keeps the projection of their far border away from the singular case.
constexpr float LEVEL_TILT = 0.0174532924f * 0.01f;

const char *const SUN_UNIFORMS[] = {"uCameraTransform"};
zanShader g_cSunShader("progs/sunspot", SUN_UNIFORMS);
// What the pass sets on the sky material's program beside the material's own uniforms.
const char *const SKY_UNIFORMS[] = {"uTime", "uSkyPlane"};
constexpr int SKY_TIME = 0;
constexpr int SKY_PLANE = 1;

zanMatrix Transposed(const zanMatrix &m) {
    zanMatrix t;
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            t[r * 4 + c] = m[c * 4 + r];
        }
    }
    return t;
}

float NormalizedAngle(float angle) {
    zanAngle::Normalize(angle);
    return angle;
}

} // namespace

zanSceneSkyPass::zanSceneSkyPass(sceneFrame_t &sceneFrame) : frame(sceneFrame), skyUniforms(SKY_UNIFORMS) {
}

zanRHIShader *zanSceneSkyPass::SunProgram() {
    // A program whose source is missing stands in for the default program, which would draw the
    // billboard's quad untransformed: it has no source of its own.
    return g_cSunShader.IsUsable() ? g_cSunShader.Get() : nullptr;
}

zanVec3 zanSceneSkyPass::GetSunOrigin(const zanRenderView &view) const {
    const zanVec3 &direction = frame.level->sunDirection;
    const zanVec3 &o = view.origin;
    return zanVec3(o.x + direction.x * SUN_DISTANCE, o.y + direction.y * SUN_DISTANCE,
                   (frame.skyHeight - (o.z - SKY_EYE_HEIGHT)) + (o.z + SUN_DISTANCE));
}

void zanSceneSkyPass::DrawSkies(zanRenderView &view) {
    if (frame.viewSector < 0) {
        return;
    }
    zanRHIState *state = zanRHI::cState;
    zanMatrixStack *stack = zanRender::cMatrixStack;
    const float width = zanRenderUtils::WindowWidth();
    const float height = zanRenderUtils::WindowHeight();
    zanMatrix projection;
    projection.SetViewProjectionInfinite(height > 0.0f ? width / height : 1.0f, view.fov, SKY_NEAR, SKY_FAR);
    stack->PushMatrix(zanMatrixStack::PROJECTION);
    stack->LoadMatrix(projection);

    const char *skyName = zanRender::cSceneSky != nullptr ? zanRender::cSceneSky->SkyMaterialName() : nullptr;
    if (frame.ViewAreaHas(sceneArea_t::AREA_DRAWSKY) && skyName != nullptr && skyName[0] != '\0') {
        state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
        zanMatrix m = view.rotation;
        if (static_cast<float>(view.pitch) == 0.0f) {
            m.RotateX(LEVEL_TILT);
        }
        stack->PushMatrix(zanMatrixStack::MODELVIEW);
        stack->LoadMatrix(m);
        // A level whose sky material is missing asks again each frame: the reference stays
        // empty rather than holding the default material's checker as the sky.
        if (skyMaterial.Get() == nullptr &&
            !zanRender::cMaterials->LoadMaterial(skyMaterial, zanStr(skyName))) {
            skyMaterial.Release();
        }
        zanMaterial *material = skyMaterial.Get();
        if (material != nullptr) {
            material->Bind(-1);
            zanRHIShader *program = material->GetProgram();
            const int *at = program != nullptr ? skyUniforms.In(program) : nullptr;
            if (program != nullptr) {
                program->SetUniformAt(at[SKY_TIME], static_cast<int>(frame.clock()));
            }
            // Outside the water reflection every program already holds a plane that clips nothing.
            if (frame.renderPass == sceneFrame_t::PASS_REFLECTION) {
                frame.SendClipPlane(program);
            }
            const float s = frame.skyHeight;
            const float z = view.origin.z;
            const float heights[3] = {s - (z - SKY_EYE_HEIGHT) * 0.5f, s - (z + 266.24f) * 0.5f,
                                      s - (z + 358.4f) * 0.5f};
            static constexpr float scales[3] = {1.0f, 2.0f, 4.0f};
            static constexpr uint8_t alphas[3] = {200, 128, 80};
            const zanVec4 &third = view.rotation.rows[2];
            const zanVec4 &fourth = view.rotation.rows[3];
            for (int i = 0; i < 3; i++) {
                const float h = heights[i];
                const float sign = h >= 0.0f ? -1.0f : 1.0f;
                const float d = -std::fabs(h);
                if (program != nullptr) {
                    program->SetUniformAt(
                        at[SKY_PLANE], zanVec4(sign * third.x + d * fourth.x, sign * third.y + d * fourth.y,
                                               sign * third.z + d * fourth.z, sign * third.w + d * fourth.w));
                }
                DrawSkyPlane(view, scales[i], h, alphas[i]);
            }
        }
        state->SetCull(true);
        state->ClearTextureState();
        stack->PopMatrix();
    }
    DrawSun(view);
    stack->PopMatrix(zanMatrixStack::PROJECTION);
    state->SetDepthMask(1);
}

void zanSceneSkyPass::DrawSkyPlane(const zanRenderView &view, float scale, float height, uint8_t alpha) {
    const float f = std::max(1.0f, std::fabs(height) / PLANE_BASE_HEIGHT);
    const float hx = PLANE_HALF_WIDTH * f;
    const float hy = PLANE_HALF_DEPTH * f;
    // The plane turns with the viewer's yaw, so its long side always runs ahead of him.
    const float yaw = NormalizedAngle(-static_cast<float>(view.yaw));
    const float c = std::cos(yaw);
    const float sn = std::sin(yaw);
    const auto turn = [c, sn](float x, float y, float &outX, float &outY) {
        outX = x * c - y * sn;
        outY = x * sn + y * c;
    };
    const float u0 = view.origin.x / TEXTURE_SPAN + 2.0f / scale;
    const float v0 = view.origin.y / TEXTURE_SPAN + 3.0f / scale;

    struct corner_t {
        float x, y, u, v;
    };
    corner_t corners[4];
    const float local[4][2] = {{-hx, -hy}, {hx, -hy}, {-hx, hy}, {hx, hy}};
    for (int i = 0; i < 4; i++) {
        const float px = local[i][0];
        const float py = local[i][1];
        turn(px, py, corners[i].x, corners[i].y);
        float du = 0.0f;
        float dv = 0.0f;
        turn(px * 2.0f / PLANE_HALF_WIDTH / scale, py * 3.0f / PLANE_HALF_DEPTH / scale, du, dv);
        corners[i].u = u0 + du;
        corners[i].v = v0 + dv;
    }
    // Four triangles fanning out from the opaque centre to the clear corners.
    static constexpr int fans[4][2] = {{0, 1}, {0, 2}, {3, 1}, {3, 2}};
    zanBatchedVertices &batch = *zanRender::cVertexBatch;
    for (const auto &fan : fans) {
        const unsigned n = static_cast<unsigned>(batch.VertexCounter());
        for (int k = 0; k < 2; k++) {
            const corner_t &p = corners[fan[k]];
            batch.AddVertex(p.x, p.y, height, p.u, p.v, 255, 255, 255, 0);
        }
        batch.AddVertex(0.0f, 0.0f, height, u0, v0, 255, 255, 255, alpha);
        batch.AddTriangle(n, n + 1, n + 2);
    }
    batch.DrawElements(true);
}

void zanSceneSkyPass::DrawSun(zanRenderView &view) {
    if (frame.viewSector < 0 || !frame.ViewAreaHas(sceneArea_t::AREA_DRAWSUN)) {
        return;
    }
    zanRHIShader *program = SunProgram();
    if (program == nullptr) {
        return;
    }
    zanRender::cMatrixStack->LoadMatrix(zanMatrixStack::MODELVIEW, view.modelView);
    const zanVec3 sun = GetSunOrigin(view);
    zanMatrix upright;
    upright.RotateX(-1.5707964f);
    zanMatrix at;
    at[12] = sun.x;
    at[13] = sun.y;
    at[14] = sun.z;
    // Stood up into the x-y plane, then turned back by the view's rotation: it faces the eye.
    const zanMatrix billboard = upright * Transposed(view.rotation) * at;
    program->Bind();
    program->SetUniformAt(g_cSunShader.Uniforms()[0], billboard, false);
    if (frame.renderPass == sceneFrame_t::PASS_REFLECTION) {
        frame.SendClipPlane(program);
    }

    zanRHIState *state = zanRHI::cState;
    zanRenderUtils::BindWhiteTexture();
    state->SetBlend(true);
    state->SetDepth(true);
    state->SetCull(false);
    state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    state->SetDepthMask(0);
    zanRenderUtils::DrawTexturedQuad(zanVec2(-SUN_HALF_SIZE, 0.0f), zanVec2(SUN_HALF_SIZE, 0.0f),
                                     -SUN_HALF_SIZE, SUN_HALF_SIZE, zanColor::white);

    if (frame.viewer.viewingFromCamera && zanRender::cLensFlares != nullptr) {
        // Built once: the set is looked up every frame of a camera sequence.
        static const zanStr sunFlares("lensflares/sunflare.zlf");
        zanLensFlares *flares = zanRender::cLensFlares->Load(sunFlares);
        if (flares != nullptr && flares->flares.Length() > 0) {
            flares->Draw(view, sun);
        }
    }
}
