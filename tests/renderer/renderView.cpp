#include "renderer/renderView.h"

#include "rhi/opengl/uniformBufferGL.h"
#include "support/glTestWindow.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The member list must describe the std140 layout the shaders declare: each member starts at
// the previous one's end rounded up to its bytes per row, and the block ends at byte 944.
TEST(RenderViewBlock, MembersLayOutAtTheShadersOffsets) {
    zanArray<zanUniformMemberInfo> members;
    cUniformBufferRenderView::GetMembers(members);
    ASSERT_EQ(static_cast<unsigned>(cUniformBufferRenderView::MEMBER_COUNT), members.Length());
    uint32_t position = 0;
    for (unsigned i = 0; i < members.Length(); i++) {
        const zanUniformMemberInfo &m = members[i];
        EXPECT_EQ(3, m.baseType) << m.name;
        position = zanRHIUniformBufferGL::AlignMember(position, m.bytesPerRow);
        EXPECT_EQ(cUniformBufferRenderView::MEMBER_OFFSET[i], position) << m.name;
        uint32_t size = static_cast<uint32_t>(m.columns * 4);
        if (m.rows > 1) {
            size = static_cast<uint32_t>(m.bytesPerRow * m.rows);
        } else if (m.arrayCount > 1) {
            size = static_cast<uint32_t>(16 * m.arrayCount);
        }
        position += size;
    }
    EXPECT_EQ(cUniformBufferRenderView::SIZE, position);
    EXPECT_STREQ("uProjectionMatrix", members[0].name);
    EXPECT_STREQ("uModelViewMatrix", members[1].name);
    EXPECT_STREQ("uNormalMatrix", members[12].name);
    EXPECT_EQ(cUniformBufferRenderView::NORMAL_OFFSET, cUniformBufferRenderView::MEMBER_OFFSET[12]);
}

class RenderViewBlockGL : public zanGLTestWindow {};

TEST_F(RenderViewBlockGL, TheBlockLivesWhileTheRendererIsUp) {
    zanRenderView::g_cUniformBuffer.OnRHIInit();
    const auto *block =
        static_cast<const zanRHIUniformBufferGL *>(zanRenderView::g_cUniformBuffer.GetBuffer());
    ASSERT_NE(nullptr, block);
    EXPECT_STREQ("RenderView", block->GetName().c_str());
    EXPECT_EQ(944u, block->GetSize());
    EXPECT_EQ(20u, block->GetMembers().Length());
    zanRenderView::g_cUniformBuffer.OnRHIRelease();
    EXPECT_EQ(nullptr, zanRenderView::g_cUniformBuffer.GetBuffer());
}

} // namespace
