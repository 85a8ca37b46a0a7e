// The matrix stack's implementation, for the renderer and its tests; everything else goes
// through zanMatrixStack (renderer/matrixStack.h).
#pragma once

#include "framework/stack.h"
#include "math/matrix.h"
#include "renderer/matrixStack.h"

#include <cstdint>

class zanMatrixStackLocal : public zanMatrixStack {
  public:
    // Stacks grow 128 matrices at a time and keep their storage, so a push or pop allocates
    // nothing once the storage exists.
    static constexpr unsigned GROWTH = 128;

    zanMatrixStackLocal() = default;
    ~zanMatrixStackLocal() = default;

    void Init() override;
    void SetMatrixMode(rMatrixMode_t mode) override { currentMode = mode; }
    void LoadMatrix(const zanMatrix &m) override;
    void ClearMatrix(rMatrixMode_t mode) override;
    zanMatrix &CurrentMatrix() override;
    zanMatrix &CurrentMatrix(rMatrixMode_t mode) override;
    void LoadMatrix(zanMatrix &m) override;
    void LoadMatrix(rMatrixMode_t mode, const zanMatrix &m) override;
    void PushMatrix() override;
    void PushMatrix(rMatrixMode_t mode) override;
    void PopMatrix() override;
    void PopMatrix(rMatrixMode_t mode) override;
    void MultMatrix(const zanMatrix &m) override;
    void MultMatrix(rMatrixMode_t mode, const zanMatrix &m) override;
    void LoadProjectionMatrix(const zanMatrix &m) override { LoadMatrix(PROJECTION, m); }
    void LoadModelViewMatrix(const zanMatrix &m) override { LoadMatrix(MODELVIEW, m); }

    rMatrixMode_t GetMatrixMode() const { return currentMode; }
    // The number of entries of the mode's stack.
    unsigned Depth(rMatrixMode_t mode) const;

    // Where a mode's top lands in the "RenderView" block: the projection's place for any mode
    // other than model-view and normal matrix.
    static uint32_t CommitOffset(rMatrixMode_t mode);

  private:
    zanStack<zanMatrix> &StackOf(rMatrixMode_t mode);
    const zanStack<zanMatrix> &StackOf(rMatrixMode_t mode) const;
    // Writes the current mode's top into the "RenderView" block.
    void CommitMatrixToUniformBuffer();

    zanStack<zanMatrix> projectionStack{GROWTH};
    zanStack<zanMatrix> modelViewStack{GROWTH};
    zanStack<zanMatrix> normalStack{GROWTH};
    rMatrixMode_t currentMode = PROJECTION;
};

namespace zanRender {
// The one matrix stack of the program, behind cMatrixStack.
zanMatrixStackLocal &MatrixStackLocal();
} // namespace zanRender
