// The matrix stack: the projection, model-view and normal matrices the shaders read from the
// "RenderView" uniform block while 2-D overlays, debug shapes, sky, particles and per-object
// meshes are drawn. Each of the three is a stack whose top is the current matrix of its mode;
// every change of a top is written into the block at once (committed), 64 bytes at the mode's
// offset. An object's matrix combines with everything below the top, so drawing one object is
// push, multiply, draw, pop:
//
//     zanRender::cMatrixStack->LoadProjectionMatrix( view.projection );
//     zanRender::cMatrixStack->LoadModelViewMatrix( view.modelView );
//     zanRender::cMatrixStack->PushMatrix( zanMatrixStack::MODELVIEW );   // identity on top
//     zanRender::cMatrixStack->MultMatrix( objectMatrix );               // object x view
//     ... draw ...
//     zanRender::cMatrixStack->PopMatrix();
//
// Every operation that takes a mode selects it first and leaves it selected, except
// CurrentMatrix(mode). A mode other than 0, 1 or 2 works on the projection stack. A pop never
// removes the last entry. The stacks are empty until Init (zanRender::Init and Restart call it),
// and must not be used before. Main thread only.
#pragma once

#include "math/matrix.h"

// 0 projection, 1 model-view, 2 normal matrix.
using rMatrixMode_t = int;

class zanMatrixStack {
  public:
    static constexpr rMatrixMode_t PROJECTION = 0;
    static constexpr rMatrixMode_t MODELVIEW = 1;
    static constexpr rMatrixMode_t NORMAL = 2;

    zanMatrixStack(const zanMatrixStack &) = delete;
    zanMatrixStack &operator=(const zanMatrixStack &) = delete;

    // Each stack holds one identity matrix, committed; the current mode becomes projection.
    virtual void Init() = 0;
    // Selects the mode; nothing is committed.
    virtual void SetMatrixMode(rMatrixMode_t mode) = 0;
    // Copies m into the current top and commits it.
    virtual void LoadMatrix(const zanMatrix &m) = 0;
    // The mode's top becomes identity, committed.
    virtual void ClearMatrix(rMatrixMode_t mode) = 0;
    // The current mode's top; on an empty stack (before Init) an assertion.
    virtual zanMatrix &CurrentMatrix() = 0;
    // The mode's top, without selecting the mode.
    virtual zanMatrix &CurrentMatrix(rMatrixMode_t mode) = 0;
    virtual void LoadMatrix(zanMatrix &m) = 0;
    virtual void LoadMatrix(rMatrixMode_t mode, const zanMatrix &m) = 0;
    // Pushes a copy of the current top (the top is unchanged) and commits it.
    virtual void PushMatrix() = 0;
    // Pushes onto the mode's stack and leaves identity on top, committed.
    virtual void PushMatrix(rMatrixMode_t mode) = 0;
    // Drops the current top and commits the one below; a stack of one entry is left alone and
    // nothing is committed.
    virtual void PopMatrix() = 0;
    virtual void PopMatrix(rMatrixMode_t mode) = 0;
    // The top becomes m x S[n-2] x ... x S[0], the product of m with every entry below the top
    // (the top's own value takes no part), committed.
    virtual void MultMatrix(const zanMatrix &m) = 0;
    virtual void MultMatrix(rMatrixMode_t mode, const zanMatrix &m) = 0;
    // LoadMatrix(PROJECTION, m) and LoadMatrix(MODELVIEW, m).
    virtual void LoadProjectionMatrix(const zanMatrix &m) = 0;
    virtual void LoadModelViewMatrix(const zanMatrix &m) = 0;

  protected:
    zanMatrixStack() = default;
    // Nothing is destroyed through the interface.
    ~zanMatrixStack() = default;
};

namespace zanRender {
extern zanMatrixStack *cMatrixStack;
}
