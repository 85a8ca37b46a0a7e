/*
 * Switches drawing to a render target; the bind comes first because the clear acts on whatever is
 * bound at that moment.
 */
#include "renderer/renderUtils.h"
#include "rhi/rhi.h"
#include "rhi/rhiRenderTarget.h"

void zanRenderUtils::BindAndPrepareRenderTarget(zanRHIRenderTarget *target, float r, float g, float b,
                                                float a, uint8_t clear) {
    zanRHIState *state = zanRHI::cState;
    state->BindRenderTarget(target, RAB_ALL);
    // Zero bits keep the target's old contents and leave the clear colour unchanged.
    if (clear != 0) {
        state->SetClearColor(r, g, b, a);
        state->ClearBuffer(clear);
    }
    state->SetViewport(0, 0, target->GetWidth(), target->GetHeight());
}
