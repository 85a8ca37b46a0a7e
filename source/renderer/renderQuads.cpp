/*
 * Draws screen rectangles, window-filling overlays and 3-D quads through the shared vertex batch.
 * Each drawing function appends its corners and draws the batch at once with the texture bound at
 * that moment, so the binding has to be in place before DrawElements. Flat-coloured shapes bind
 * the white texture for this. Nothing here sets blending, so a translucent colour relies on the
 * caller's state.
 */
#include "renderer/matrixStack.h"
#include "renderer/renderUtils.h"
#include "renderer/renderUtilsLocal.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"

// Without a white texture the previous binding stays, and the next quad samples that.
void zanRenderUtils::BindWhiteTexture() {
    zanTexture *white = zanRender::g_cWhiteTexture.GetTexture();
    if (white != nullptr) {
        zanRHI::cState->BindTexture(white->GetRHITexture());
    }
}

void zanRenderUtilsLocal::DrawTexturedRect(float x, float y, float w, float h, const zanColor &color,
                                           const zanTexture *texture) {
    // This check comes before AddQuad because a quad added but not drawn would stay behind in the
    // shared batch.
    if (texture == nullptr || texture->GetRHITexture() == nullptr) {
        return;
    }
    zanRender::cVertexBatch->AddQuad(x, y, w, h, color);
    zanRHI::cState->BindTexture(texture->GetRHITexture());
    zanRender::cVertexBatch->DrawElements(true);
}

void zanRenderUtils::DrawScreenQuad(const zanColor &color) {
    zanRHIState *state = zanRHI::cState;
    const float w = zanRenderUtils::WindowWidth();
    const float h = zanRenderUtils::WindowHeight();
    state->SetScissorRectState(true);
    state->ClearScissorRect();
    PushOrtho();
    // Render-target textures start at the bottom row, as GL windows do: flipped, they show upright.
    const bool flip = zanRHI::cCtx->ReversedDC();
    const float t0 = flip ? 1.0f : 0.0f;
    const float t1 = flip ? 0.0f : 1.0f;
    zanRender::cVertexBatch->AddQuad(0.0f, 0.0f, 0.0f, w, h, 0.0f, t0, 1.0f, t1, color);
    state->SetDepth(false);
    // Only the depth mask is set again below, to 1 whatever it was before; depth and culling stay
    // off for the drawing that follows.
    state->SetDepthMask(0);
    state->SetCull(false);
    zanRender::cVertexBatch->DrawElements(true);
    PopOrtho();
    state->SetDepthMask(1);
}

void zanRenderUtils::DrawBlackOverlay(float alpha) {
    zanRenderUtils::BindWhiteTexture();
    zanColor color = zanColor::black;
    // Outside 0..1 the byte conversion would be undefined.
    const float opacity = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    // The conversion truncates: 0.5 gives 127, 1 gives 255.
    color.a = static_cast<uint8_t>(opacity * 255.0f);
    DrawScreenQuad(color);
}

void zanRenderUtils::DrawTexturedQuad(const zanVec2 &a, const zanVec2 &b, float z0, float z1,
                                      const zanColor &color) {
    zanBatchedVertices &batch = *zanRender::cVertexBatch;
    // Indices count from the start of the batch, so with 8 vertices already there the corners are
    // 8 to 11.
    const unsigned n = static_cast<unsigned>(batch.VertexCounter());
    batch.AddVertex(a.x, a.y, z0, 0.0f, 0.0f, color);
    batch.AddVertex(b.x, b.y, z0, 1.0f, 0.0f, color);
    batch.AddVertex(a.x, a.y, z1, 0.0f, 1.0f, color);
    batch.AddVertex(b.x, b.y, z1, 1.0f, 1.0f, color);
    batch.AddTriangle(n, n + 1, n + 2);
    batch.AddTriangle(n + 2, n + 1, n + 3);
    batch.DrawElements(true);
}

void zanRenderUtils::DrawQuad(const zanVec2 &a, const zanVec2 &b, float z0, float z1, const zanColor &color) {
    zanRenderUtils::BindWhiteTexture();
    DrawTexturedQuad(a, b, z0, z1, color);
}

void zanRenderUtils::DrawQuad(const zanVec3 &p0, const zanVec3 &p1, const zanVec3 &p2, const zanVec3 &p3,
                              const zanColor &color) {
    zanRenderUtils::BindWhiteTexture();
    zanBatchedVertices &batch = *zanRender::cVertexBatch;
    const unsigned n = static_cast<unsigned>(batch.VertexCounter());
    batch.AddVertex(p0, 0.0f, 0.0f, color);
    batch.AddVertex(p1, 1.0f, 0.0f, color);
    batch.AddVertex(p2, 0.0f, 1.0f, color);
    batch.AddVertex(p3, 1.0f, 1.0f, color);
    // The triangles share the edge p1-p2, so corners come row by row, not around the outline. The
    // winding is the reverse of DrawTexturedQuad's for the same corner order.
    batch.AddTriangle(n, n + 2, n + 1);
    batch.AddTriangle(n + 1, n + 2, n + 3);
    batch.DrawElements(true);
}
