/*
 * Tests the matrix stacks in two stages. The first works on a private stack object and checks
 * depth, selected mode and matrix contents on the CPU. The second uses the renderer's shared stack
 * and checks that changes also reach the uniform block, by reading its CPU copy at byte 0 for
 * projection, 64 for model view and 768 for normal. A stack has to be initialised before use, and
 * the last test of the first stage shows the assertion that follows otherwise.
 */
#include "renderer/matrixStack.h"

#include "renderer/matrixStackLocal.h"
#include "renderer/renderView.h"
#include "rhi/opengl/uniformBufferGL.h"
#include "support/glTestWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Matrices that do not commute with each other, so a product in the wrong order shows.
zanMatrix Turned(float angle, int axis, float x, float y, float z) {
    zanMatrix m(angle, axis);
    // Elements 12 to 14 hold the translation.
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}
const zanMatrix A = Turned(0.3f, 0, 1.0f, 2.0f, 3.0f);
const zanMatrix B = Turned(0.7f, 1, -4.0f, 0.5f, 2.0f);
const zanMatrix M = Turned(-1.1f, 2, 0.0f, 7.0f, -3.0f);
const zanMatrix X = Turned(2.0f, 0, 9.0f, 9.0f, 9.0f);

::testing::AssertionResult SameMatrix(const zanMatrix &expected, const zanMatrix &actual) {
    // Compares with an absolute tolerance, as products of floats differ in their last digits, and
    // names the first element that is off.
    for (int i = 0; i < 16; i++) {
        if (std::abs(expected[i] - actual[i]) > 1e-4f) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": expected " << expected[i] << ", got " << actual[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// Relies on a default-constructed zanMatrix being the identity.
const zanMatrix Identity;

class MatrixStack : public ::testing::Test {
  protected:
    // Without Init the stacks have no entry at all, and asking for the top would assert.
    void SetUp() override { stack.Init(); }
    zanMatrixStackLocal stack;
};

TEST_F(MatrixStack, InitLeavesOneIdentityPerModeAndSelectsProjection) {
    // Leaves every stack two entries deep with a matrix in it, so the second Init has a depth,
    // contents and a mode to undo.
    stack.SetMatrixMode(zanMatrixStack::NORMAL);
    for (rMatrixMode_t mode : {0, 1, 2}) {
        stack.LoadMatrix(mode, A);
        stack.PushMatrix(mode);
    }
    stack.Init();
    EXPECT_EQ(zanMatrixStack::PROJECTION, stack.GetMatrixMode());
    for (rMatrixMode_t mode : {0, 1, 2}) {
        EXPECT_EQ(1u, stack.Depth(mode)) << mode;
        EXPECT_TRUE(SameMatrix(Identity, stack.CurrentMatrix(mode))) << mode;
    }
}

TEST_F(MatrixStack, ModeFormsSelectTheirModeAndCurrentMatrixOfAModeDoesNot) {
    struct Case {
        const char *operation;
        std::function<void(zanMatrixStackLocal &, rMatrixMode_t)> run;
    };
    const Case cases[] = {
        {"ClearMatrix", [](zanMatrixStackLocal &s, rMatrixMode_t m) { s.ClearMatrix(m); }},
        {"LoadMatrix", [](zanMatrixStackLocal &s, rMatrixMode_t m) { s.LoadMatrix(m, A); }},
        {"PushMatrix", [](zanMatrixStackLocal &s, rMatrixMode_t m) { s.PushMatrix(m); }},
        {"PopMatrix", [](zanMatrixStackLocal &s, rMatrixMode_t m) { s.PopMatrix(m); }},
        {"MultMatrix", [](zanMatrixStackLocal &s, rMatrixMode_t m) { s.MultMatrix(m, A); }},
        {"SetMatrixMode", [](zanMatrixStackLocal &s, rMatrixMode_t m) { s.SetMatrixMode(m); }},
    };
    for (const Case &c : cases) {
        for (rMatrixMode_t mode : {1, 2, 0}) {
            // Starts from a mode other than the one under test, 2 for mode 0 and 0 for the others,
            // so an operation that fails to select its mode cannot pass by luck.
            stack.SetMatrixMode(mode == 0 ? 2 : 0);
            c.run(stack, mode);
            EXPECT_EQ(mode, stack.GetMatrixMode()) << c.operation << " " << mode;
        }
    }
    stack.SetMatrixMode(zanMatrixStack::MODELVIEW);
    // Reading another mode's top must leave the selection alone, or a mere look would redirect the
    // next load without a mode.
    stack.CurrentMatrix(zanMatrixStack::NORMAL);
    EXPECT_EQ(zanMatrixStack::MODELVIEW, stack.GetMatrixMode());

    stack.LoadProjectionMatrix(B);
    EXPECT_EQ(zanMatrixStack::PROJECTION, stack.GetMatrixMode());
    stack.LoadModelViewMatrix(A);
    EXPECT_EQ(zanMatrixStack::MODELVIEW, stack.GetMatrixMode());
    EXPECT_TRUE(SameMatrix(B, stack.CurrentMatrix(zanMatrixStack::PROJECTION)));
    EXPECT_TRUE(SameMatrix(A, stack.CurrentMatrix(zanMatrixStack::MODELVIEW)));
}

TEST_F(MatrixStack, PushCopiesOrClearsTheTopAndPopStopsAtOneEntry) {
    stack.LoadMatrix(zanMatrixStack::MODELVIEW, A);
    stack.PushMatrix();
    EXPECT_EQ(2u, stack.Depth(zanMatrixStack::MODELVIEW));
    EXPECT_TRUE(SameMatrix(A, stack.CurrentMatrix()));

    // The two forms differ: without a mode the push copies the top, with a mode it puts an
    // identity there. The stack is now A, A, identity.
    stack.PushMatrix(zanMatrixStack::MODELVIEW);
    EXPECT_EQ(3u, stack.Depth(zanMatrixStack::MODELVIEW));
    EXPECT_TRUE(SameMatrix(Identity, stack.CurrentMatrix()));

    stack.LoadMatrix(B);
    stack.PopMatrix();
    EXPECT_TRUE(SameMatrix(A, stack.CurrentMatrix()));
    stack.PopMatrix();
    // The pop before this one left a single entry. This one and the next must be ignored, so that
    // a top always exists.
    stack.PopMatrix();
    stack.PopMatrix();
    EXPECT_EQ(1u, stack.Depth(zanMatrixStack::MODELVIEW));
    EXPECT_TRUE(SameMatrix(A, stack.CurrentMatrix()));
    // The other stacks were never touched.
    EXPECT_EQ(1u, stack.Depth(zanMatrixStack::PROJECTION));
    EXPECT_EQ(1u, stack.Depth(zanMatrixStack::NORMAL));
}

TEST_F(MatrixStack, MultiplyCombinesWithEveryEntryBelowTheTop) {
    struct Case {
        const char *stackContents;
        std::vector<zanMatrix> entries; // bottom first; the last is the top
        zanMatrix expected;
    };
    // The result is M times the entries below the top, from the nearest down to the bottom; the
    // old top is thrown away. For A, B, X that is M * B * A, and for X alone just M. A caller
    // therefore pushes first and multiplies after, and multiplying twice does not accumulate.
    const Case cases[] = {
        {"[X]", {X}, M},
        {"[V, I]", {A, Identity}, M * A},
        {"[A, B, X]", {A, B, X}, M * B * A},
    };
    for (const Case &c : cases) {
        stack.Init();
        stack.LoadMatrix(zanMatrixStack::MODELVIEW, c.entries[0]);
        for (size_t i = 1; i < c.entries.size(); i++) {
            // This form pushes an identity, which the load then replaces with the case's entry.
            stack.PushMatrix(zanMatrixStack::MODELVIEW);
            stack.LoadMatrix(c.entries[i]);
        }
        stack.MultMatrix(M);
        EXPECT_TRUE(SameMatrix(c.expected, stack.CurrentMatrix())) << c.stackContents;
        // A second multiply replaces the first one's result.
        stack.MultMatrix(M);
        EXPECT_TRUE(SameMatrix(c.expected, stack.CurrentMatrix())) << c.stackContents;
        EXPECT_EQ(c.entries.size(), stack.Depth(zanMatrixStack::MODELVIEW)) << c.stackContents;
    }
}

TEST_F(MatrixStack, AModeOutsideTheThreeWorksOnTheProjectionStack) {
    stack.LoadMatrix(7, A);
    EXPECT_TRUE(SameMatrix(A, stack.CurrentMatrix(zanMatrixStack::PROJECTION)));
    // Both 7 and -1 fall back to mode 0, so a bad mode changes the projection and does not index
    // outside the stacks.
    stack.PushMatrix(-1);
    EXPECT_EQ(2u, stack.Depth(zanMatrixStack::PROJECTION));
    EXPECT_TRUE(SameMatrix(Identity, stack.CurrentMatrix(zanMatrixStack::PROJECTION)));
    EXPECT_EQ(1u, stack.Depth(zanMatrixStack::MODELVIEW));
}

TEST_F(MatrixStack, DeepStacksKeepEveryEntryAcrossGrowth) {
    // Three growth steps of 128 matrices.
    const int depth = 3 * static_cast<int>(zanMatrixStackLocal::GROWTH) + 5;
    for (int i = 0; i < depth; i++) {
        stack.PushMatrix();
        // The push copied the entry below, so writing i + 1 marks this entry as its own. An entry
        // lost or mixed up while growing shows as a wrong number on the way down.
        stack.CurrentMatrix()[12] = static_cast<float>(i + 1);
    }
    for (int i = depth; i > 0; i--) {
        ASSERT_EQ(static_cast<float>(i), stack.CurrentMatrix()[12]) << i;
        stack.PopMatrix();
    }
    EXPECT_TRUE(SameMatrix(Identity, stack.CurrentMatrix()));
}

TEST(MatrixStackDeathTest, TheTopOfAStackBeforeInitAsserts) {
    // The threadsafe style starts the test program anew for the child instead of only forking it,
    // which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            zanMatrixStackLocal fresh;
            fresh.CurrentMatrix();
        },
        ::testing::ExitedWithCode(1), "Condition: index < length");
}

// The commits into the real "RenderView" block of a GL context (emulated: its bytes are the
// block's CPU copy).
class MatrixStackCommit : public zanGLTestWindow {
  protected:
    void SetUp() override {
        zanGLTestWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Creates the uniform block that the stack commits into; it needs the GL context the base
        // class has just made.
        zanRenderView::g_cUniformBuffer.OnRHIInit();
        ASSERT_NE(nullptr, Block());
        // The checks read the block's CPU copy, which holds the committed bytes only when the
        // block is emulated.
        ASSERT_TRUE(Block()->IsEmulated());
        // This is the renderer's own stack, which keeps its state from one test to the next, so
        // each test calls Init itself.
        stack = &zanRender::MatrixStackLocal();
    }
    void TearDown() override {
        // The block has to go while its GL context still exists, so it is released before the
        // window.
        zanRenderView::g_cUniformBuffer.OnRHIRelease();
        zanGLTestWindow::TearDown();
    }
    static zanRHIUniformBufferGL *Block() {
        return static_cast<zanRHIUniformBufferGL *>(zanRenderView::g_cUniformBuffer.GetBuffer());
    }
    static zanMatrix At(uint32_t offset) {
        zanMatrix m;
        // A matrix is 16 floats, so 64 bytes are copied from the given byte offset.
        memcpy(m.ToFloatPtr(), Block()->GetShadowCopy() + offset, 64);
        return m;
    }
    // Fills the three matrix places with a value no operation writes.
    static void Scribble() {
        // SIZE is in bytes, hence the division by 4 to get a count of floats.
        std::vector<float> junk(cUniformBufferRenderView::SIZE / 4, -99.0f);
        Block()->Copy(junk.data(), 0, 0);
    }
    zanMatrixStackLocal *stack = nullptr;
};

TEST_F(MatrixStackCommit, InitWritesIdentityAtTheThreeMatrixPlaces) {
    Scribble();
    stack->Init();
    for (uint32_t offset : {0u, 64u, 768u}) {
        EXPECT_TRUE(SameMatrix(Identity, At(offset))) << offset;
    }
    // Only the three matrices are the stack's.
    EXPECT_EQ(-99.0f, At(128)[0]);
}

TEST_F(MatrixStackCommit, EveryChangeLandsAtItsModesPlace) {
    struct Case {
        const char *operation;
        std::function<void()> run;
        uint32_t offset;
        zanMatrix expected;
    };
    const Case cases[] = {
        {"LoadProjectionMatrix", [&] { stack->LoadProjectionMatrix(A); }, 0, A},
        {"LoadModelViewMatrix", [&] { stack->LoadModelViewMatrix(B); }, 64, B},
        {"LoadMatrix(2)", [&] { stack->LoadMatrix(2, M); }, 768, M},
        {"LoadMatrix(9)", [&] { stack->LoadMatrix(9, X); }, 0, X},
        {"LoadMatrix, current mode",
         [&] {
             stack->SetMatrixMode(1);
             stack->LoadMatrix(A);
         },
         64, A},
        {"PushMatrix() keeps the top",
         [&] {
             stack->LoadMatrix(1, B);
             // Overwrites the place after the load, so finding B there proves that the push
             // committed it and not the load before it.
             Scribble();
             stack->PushMatrix();
         },
         64, B},
        {"PushMatrix(mode) commits identity",
         [&] {
             stack->LoadMatrix(2, B);
             Scribble();
             stack->PushMatrix(2);
         },
         768, Identity},
        {"MultMatrix over the view",
         [&] {
             stack->LoadModelViewMatrix(A);
             stack->PushMatrix(1);
             // The push put an identity over A, so the multiply takes A from below and commits M *
             // A.
             stack->MultMatrix(M);
         },
         64, M * A},
        {"PopMatrix commits the entry below",
         [&] {
             stack->LoadModelViewMatrix(A);
             stack->PushMatrix(1);
             stack->LoadMatrix(B);
             stack->PopMatrix();
         },
         64, A},
        {"ClearMatrix",
         [&] {
             stack->LoadProjectionMatrix(A);
             stack->ClearMatrix(0);
         },
         0, Identity},
    };
    for (const Case &c : cases) {
        // Init also writes to the block, so the scribble comes after it. The expected matrix can
        // then only have come from the case's own calls.
        stack->Init();
        Scribble();
        c.run();
        EXPECT_TRUE(SameMatrix(c.expected, At(c.offset))) << c.operation;
    }
}

TEST_F(MatrixStackCommit, PoppingTheLastEntryUploadsNothing) {
    stack->Init();
    stack->LoadModelViewMatrix(A);
    Scribble();
    // With one entry left the pop returns without a commit: the block keeps -99 while the stack
    // still holds A.
    stack->PopMatrix(1);
    EXPECT_EQ(-99.0f, At(64)[0]);
    EXPECT_TRUE(SameMatrix(A, stack->CurrentMatrix(1)));
}

} // namespace
