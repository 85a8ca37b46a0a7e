/*
 * Keeps three stacks of matrices and mirrors the top of the selected one into a uniform block.
 * Loads, clears, pushes, pops that drop an entry and multiplies share one path: find the stack of
 * currentMode, change its top, then commit that top at the mode's offset. Overloads that take a
 * mode set currentMode first and then work on it, so the selection outlasts the call. Init must
 * run first, because the operations index the top entry without checking that there is one.
 */
#include "renderer/matrixStack.h"

#include "renderer/matrixStackLocal.h"
#include "renderer/renderView.h"
#include "renderer/renderWiring.h"
#include "rhi/rhiUniformBuffer.h"

static zanMatrixStackLocal matrixStackLocal;

zanMatrixStack *zanRender::cMatrixStack = nullptr;

zanMatrixStack &zanRender::MatrixStack() {
    return matrixStackLocal;
}

zanMatrixStackLocal &zanRender::MatrixStackLocal() {
    return matrixStackLocal;
}

// zanStack can only be emptied as a whole. Emptying and taking the kept slots again shrinks it
// by one: Get hands out the slots as they are and the storage stays, so nothing moves or is
// allocated.
static void DropTop(zanStack<zanMatrix> &stack) {
    // Needs at least one entry, as an unsigned count of 0 would wrap; PopMatrix calls it with two
    // or more.
    const unsigned kept = stack.Count() - 1;
    stack.Reset();
    for (unsigned i = 0; i < kept; i++) {
        stack.Get();
    }
}

zanStack<zanMatrix> &zanMatrixStackLocal::StackOf(rMatrixMode_t mode) {
    switch (mode) {
    case MODELVIEW:
        return modelViewStack;
    case NORMAL:
        return normalStack;
    default:
        return projectionStack;
    }
}

const zanStack<zanMatrix> &zanMatrixStackLocal::StackOf(rMatrixMode_t mode) const {
    // The cast is harmless because the other overload only picks a member and changes nothing.
    return const_cast<zanMatrixStackLocal *>(this)->StackOf(mode);
}

unsigned zanMatrixStackLocal::Depth(rMatrixMode_t mode) const {
    return StackOf(mode).Count();
}

// Must sort modes as StackOf does, default included, or a top would be written over another
// matrix's place.
uint32_t zanMatrixStackLocal::CommitOffset(rMatrixMode_t mode) {
    switch (mode) {
    case MODELVIEW:
        return cUniformBufferRenderView::MODELVIEW_OFFSET;
    case NORMAL:
        return cUniformBufferRenderView::NORMAL_OFFSET;
    default:
        return cUniformBufferRenderView::PROJECTION_OFFSET;
    }
}

void zanMatrixStackLocal::CommitMatrixToUniformBuffer() {
    // Without the RHI there is no block to write to; the stacks still keep the matrices.
    zanRHIUniformBuffer *block = zanRenderView::g_cUniformBuffer.GetBuffer();
    if (block == nullptr) {
        return;
    }
    block->Copy(CurrentMatrix().ToFloatPtr(), CommitOffset(currentMode),
                cUniformBufferRenderView::MATRIX_SIZE);
}

void zanMatrixStackLocal::Init() {
    const zanMatrix identity;
    // Each stack gets its entry before the ClearMatrix calls, which assign to an existing top.
    for (zanStack<zanMatrix> *stack : {&projectionStack, &modelViewStack, &normalStack}) {
        stack->Init(GROWTH);
        stack->Set(identity);
    }
    ClearMatrix(PROJECTION);
    ClearMatrix(MODELVIEW);
    ClearMatrix(NORMAL);
    // The last ClearMatrix left NORMAL selected.
    currentMode = PROJECTION;
}

// Writing through the reference commits nothing, and a push that grows the stack can leave it
// dangling.
zanMatrix &zanMatrixStackLocal::CurrentMatrix() {
    zanStack<zanMatrix> &stack = StackOf(currentMode);
    return stack[stack.Count() - 1];
}

zanMatrix &zanMatrixStackLocal::CurrentMatrix(rMatrixMode_t mode) {
    zanStack<zanMatrix> &stack = StackOf(mode);
    return stack[stack.Count() - 1];
}

void zanMatrixStackLocal::ClearMatrix(rMatrixMode_t mode) {
    SetMatrixMode(mode);
    CurrentMatrix() = zanMatrix();
    CommitMatrixToUniformBuffer();
}

void zanMatrixStackLocal::LoadMatrix(const zanMatrix &m) {
    CurrentMatrix() = m;
    CommitMatrixToUniformBuffer();
}

void zanMatrixStackLocal::LoadMatrix(zanMatrix &m) {
    // Without the cast this overload would call itself forever.
    LoadMatrix(static_cast<const zanMatrix &>(m));
}

void zanMatrixStackLocal::LoadMatrix(rMatrixMode_t mode, const zanMatrix &m) {
    SetMatrixMode(mode);
    LoadMatrix(m);
}

void zanMatrixStackLocal::PushMatrix() {
    zanStack<zanMatrix> &stack = StackOf(currentMode);
    // Set copies the top before a growth can move it.
    stack.Set(stack[stack.Count() - 1]);
    CommitMatrixToUniformBuffer();
}

void zanMatrixStackLocal::PushMatrix(rMatrixMode_t mode) {
    SetMatrixMode(mode);
    zanStack<zanMatrix> &stack = StackOf(currentMode);
    stack.Set(stack[stack.Count() - 1]);
    // Replaces the copy just pushed, so the entry below keeps its value for the matching pop.
    CurrentMatrix() = zanMatrix();
    CommitMatrixToUniformBuffer();
}

void zanMatrixStackLocal::PopMatrix() {
    zanStack<zanMatrix> &stack = StackOf(currentMode);
    if (stack.Count() <= 1) {
        return;
    }
    DropTop(stack);
    CommitMatrixToUniformBuffer();
}

void zanMatrixStackLocal::PopMatrix(rMatrixMode_t mode) {
    SetMatrixMode(mode);
    PopMatrix();
}

// With entries S0, S1 and a top, n is 3 and t goes from m to m x S1 to m x S1 x S0. With one entry
// the signed index starts at -1, the loop is skipped and the top becomes m. A second call on the
// same top replaces the first result.
void zanMatrixStackLocal::MultMatrix(const zanMatrix &m) {
    zanStack<zanMatrix> &stack = StackOf(currentMode);
    const unsigned n = stack.Count();
    zanMatrix t = m;
    for (int i = static_cast<int>(n) - 2; i >= 0; i--) {
        t = t * stack[static_cast<unsigned>(i)];
    }
    CurrentMatrix() = t;
    CommitMatrixToUniformBuffer();
}

void zanMatrixStackLocal::MultMatrix(rMatrixMode_t mode, const zanMatrix &m) {
    SetMatrixMode(mode);
    MultMatrix(m);
}
