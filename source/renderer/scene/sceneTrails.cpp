// The trail pass: every trail of the lists queued this frame becomes a blended ribbon, each pair of
// consecutive live edges a band of quads between their cross-sections, all of them in one draw of
// the shared batch.
#include "renderer/sceneTrails.h"
#include "framework/assertion.h"
#include "framework/linklist.h"
#include "math/zmath.h"
#include "renderer/matrixStack.h"
#include "renderer/renderView.h"
#include "renderer/scene/sceneTrailsLocal.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "rhi/rhiShader.h"
#include "rhi/rhiState.h"

#include <cmath>
#include <cstdint>

zanSceneTrails *zanRender::cSceneTrails = nullptr;

namespace {

// A pair is culled by two spheres of this radius per unit of the edge's scale.
constexpr float PAIR_RADIUS = 16.0f;

// Truncated toward zero into 0..255. A definition file may hold colours outside that range, and
// converting such a float (or a NaN) to a byte directly is undefined.
uint8_t ColorByte(float value) {
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 255.0f) {
        return 255;
    }
    return static_cast<uint8_t>(value);
}

// 0.5 - 0.5 cos(pi x): 0 at x = 0, 1 at x = 1, with a cosine ease between.
float Ease(float x) {
    return 0.5f - 0.5f * std::cos(zanMath::pi * x);
}

} // namespace

void zanSceneTrailPass::QueueTrails(const zanLinklist<zanGameObject> *list) {
    if (list != nullptr && list->Next() != list) {
        trailLists.push_back(list);
    }
}

void zanSceneTrailPass::QueueActorTrails(const zanLinklist<zanGameObject> *list) {
    if (list != nullptr) {
        trailLists.push_back(list);
    }
}

void zanSceneTrailPass::SetupTrailVertices(const sceneTrail_t &trail, const sceneTrailEdge_t &edge) {
    // 1 for a new edge, falling to 0 as its life runs out.
    float c = Ease(edge.life / trail.edgeLifeTime);
    // A trail at the end of its life shows its end shape. The fade is taken only over a fade time
    // of its own: without one, life / fadeOutTime is 0 / 0 or infinite.
    const float life = trail.life;
    if (life <= 0.0f) {
        c = 0.0f;
    } else if (trail.fadeOutTime > 0.0f && trail.fadeOutTime >= life) {
        c *= Ease(life / trail.fadeOutTime);
    }
    const float g = 1.0f - c;
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    for (const sceneTrailVertex_t &v : trail.crossSection) {
        const zanVec3 p = v.startPos + (v.endPos - v.startPos) * g;
        const zanVec3 rgb = v.startColor + (v.endColor - v.startColor) * g;
        const float alpha = v.startAlpha + (v.endAlpha - v.startAlpha) * g;
        const zanVec3 world = edge.origin + edge.matrix.TransformPoint(p);
        batch->AddVertex(world.x, world.y, world.z, 0.0f, 0.0f, ColorByte(rgb.x), ColorByte(rgb.y),
                         ColorByte(rgb.z), ColorByte(alpha));
    }
}

void zanSceneTrailPass::AddTrailGeometry(const zanRenderView &view) {
    zanSceneTrails *trails = zanRender::cSceneTrails;
    if (trails == nullptr) {
        return;
    }
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    sceneTrail_t &trail = trailRecord;
    for (const zanLinklist<zanGameObject> *list : trailLists) {
        for (const zanLinklist<zanGameObject> *n = list->Next(); n != list; n = n->Next()) {
            if (!trails->GetTrail(n->Owner(), trail) || trail.edges.size() < 2) {
                continue;
            }
            const auto b = static_cast<unsigned>(trail.crossSection.size());
            for (size_t i = 0; i + 1 < trail.edges.size(); i++) {
                const sceneTrailEdge_t &e1 = trail.edges[i];
                const sceneTrailEdge_t &e2 = trail.edges[i + 1];
                // A dead edge ends the ribbon, even where older edges still live.
                if (e1.life <= 0.0f || e2.life <= 0.0f) {
                    break;
                }
                const float radius = PAIR_RADIUS * e1.matrix.ExtractScale().Unit();
                if (!view.TestSphere(e1.origin, radius) && !view.TestSphere(e2.origin, radius)) {
                    continue;
                }
                // Numbers as the batch counts them, so they stay valid when it restarts at its
                // 16-bit limit in the middle of the frame's trails.
                const auto base = static_cast<unsigned>(batch->VertexCounter());
                SetupTrailVertices(trail, e1);
                SetupTrailVertices(trail, e2);
                int nHiTri = 0;
                for (unsigned j = 0; j + 1 < b; j++) {
                    batch->AddTriangle(base + j, base + b + j, base + b + j + 1);
                    batch->AddTriangle(base + j, base + b + j + 1, base + j + 1);
                    nHiTri += 2;
                }
                // The ring's closing band; a cross-section without a vertex has nothing to close.
                if (trail.closeEdges && b > 0) {
                    batch->AddTriangle(base + b - 1, base + 2 * b - 1, base + b);
                    batch->AddTriangle(base + b - 1, base + b, base);
                    nHiTri += 2;
                }
                // A cross-section of one open vertex is a line, not a band: a definition error.
                // Continuing draws the frame on without the pair.
                zanAssert(nHiTri != 0);
            }
        }
    }
}

void zanSceneTrailPass::DrawTrails(const zanRenderView &view) {
    if (trailLists.empty()) {
        return;
    }
    zanRHIState *state = zanRHI::cState;
    state->SetBlend(true);
    state->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    state->SetDepthMask(0);
    state->SetCull(false);
    zanRHI::cShaders->SetDefaultShaders();
    zanRender::cMatrixStack->LoadProjectionMatrix(view.projection);
    zanRender::cMatrixStack->LoadModelViewMatrix(view.modelView);
    const zanTexture *white = zanRender::g_cWhiteTexture.GetTexture();
    if (white != nullptr) {
        state->BindTexture(white->GetRHITexture());
    }
    AddTrailGeometry(view);
    // Vertices without a triangle (a broken definition's pairs) are dropped, not drawn as nothing.
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    if (batch->IndexCount() > 0) {
        batch->DrawElements(true);
    } else {
        batch->Reset();
    }
    state->SetCull(true);
    state->SetDepthMask(1);
}
