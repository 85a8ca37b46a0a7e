/*
 * Sets up 2-D drawing by putting the whole orthographic transform in the model-view slot and
 * leaving the projection as identity, both on the shared matrix stack. SetOrtho overwrites the
 * current matrices, while PushOrtho saves them first and needs a matching PopOrtho. The window's
 * size in pixels gives the default extent.
 */
#include "renderer/renderUtils.h"
#include "renderer/matrixStack.h"
#include "renderer/renderUtilsLocal.h"
#include "renderer/renderWiring.h"
#include "system/window.h"

namespace {
zanRenderUtils renderUtils;
} // namespace

zanRenderUtils *zanRender::cUtils = nullptr;

zanRenderUtils &zanRender::Utils() {
    return renderUtils;
}

zanMatrix zanRenderUtilsLocal::OrthoMatrix(float left, float top, float right, float bottom) {
    zanMatrix ortho;
    // The matrix call takes bottom before top. With top 0 and bottom 600, y 0 lands on the upper
    // edge and y grows downwards.
    ortho.SetOrtho(left, right, bottom, top, -1.0f, 1.0f);
    return ortho;
}

float zanRenderUtils::WindowWidth() {
    return static_cast<float>(zan::cWindow->GetVideoWidth());
}

float zanRenderUtils::WindowHeight() {
    return static_cast<float>(zan::cWindow->GetVideoHeight());
}

void zanRenderUtils::SetOrtho(float left, float top, float right, float bottom) {
    zanMatrixStack *stack = zanRender::cMatrixStack;
    stack->ClearMatrix(zanMatrixStack::PROJECTION);
    stack->ClearMatrix(zanMatrixStack::MODELVIEW);
    stack->LoadMatrix(zanMatrixStack::MODELVIEW, zanRenderUtilsLocal::OrthoMatrix(left, top, right, bottom));
}

void zanRenderUtils::SetOrtho() {
    SetOrtho(0.0f, 0.0f, zanRenderUtils::WindowWidth(), zanRenderUtils::WindowHeight());
}

void zanRenderUtils::PushOrtho() {
    zanMatrixStack *stack = zanRender::cMatrixStack;
    stack->PushMatrix(zanMatrixStack::PROJECTION);
    stack->PushMatrix(zanMatrixStack::MODELVIEW);
    stack->LoadMatrix(zanMatrixStack::MODELVIEW,
                      zanRenderUtilsLocal::OrthoMatrix(0.0f, 0.0f, zanRenderUtils::WindowWidth(),
                                                       zanRenderUtils::WindowHeight()));
    // The ortho already sits in the model-view, so a projection left over from 3-D drawing would
    // transform the vertices a second time.
    stack->LoadMatrix(zanMatrixStack::PROJECTION, zanMatrix());
}

void zanRenderUtils::PopOrtho() {
    zanRender::cMatrixStack->PopMatrix(zanMatrixStack::PROJECTION);
    zanRender::cMatrixStack->PopMatrix(zanMatrixStack::MODELVIEW);
}
