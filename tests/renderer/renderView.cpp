#include "renderer/renderView.h"

#include "rhi/opengl/uniformBufferGL.h"
#include "support/glTestWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The std140 offsets of the block as progs/renderView.inc declares it: thirteen mat4, then a
// vec3, four floats packed behind it, a vec2 on 8 bytes and a vec4[4] on 16, 944 bytes in all.
struct MemberOffset {
    const char *name;
    uint32_t offset;
};
const MemberOffset SHADER_OFFSETS[] = {
    {"uProjectionMatrix", 0},
    {"uModelViewMatrix", 64},
    {"uInverseProjectionMatrix", 128},
    {"uPrevProjection", 192},
    {"uInverseModelViewMatrix", 256},
    {"uPrevModelView", 320},
    {"uRotationMatrix", 384},
    {"uInverseRotationMatrix", 448},
    {"uTransposedRotationMatrix", 512},
    {"uClipMatrix", 576},
    {"uInverseClipMatrix", 640},
    {"uPrevClipMatrix", 704},
    {"uNormalMatrix", 768},
    {"uViewOrigin", 832},
    {"uViewWidth", 844},
    {"uViewHeight", 848},
    {"uZNear", 852},
    {"uZFar", 856},
    {"uInvFocalCoords", 864},
    {"uFrustumCorners", 880},
};

TEST(RenderViewBlock, MembersLayOutAtTheShadersOffsets) {
    zanArray<zanUniformMemberInfo> members;
    cUniformBufferRenderView::GetMembers(members);
    ASSERT_EQ(std::size(SHADER_OFFSETS), members.Length());
    for (unsigned i = 0; i < members.Length(); i++) {
        EXPECT_STREQ(SHADER_OFFSETS[i].name, members[i].name) << i;
        EXPECT_EQ(3, members[i].baseType) << members[i].name;
        EXPECT_EQ(SHADER_OFFSETS[i].offset, cUniformBufferRenderView::MEMBER_OFFSET[i]) << members[i].name;
    }
    EXPECT_EQ(944u, cUniformBufferRenderView::SIZE);
    EXPECT_EQ(0u, cUniformBufferRenderView::PROJECTION_OFFSET);
    EXPECT_EQ(64u, cUniformBufferRenderView::MODELVIEW_OFFSET);
    EXPECT_EQ(768u, cUniformBufferRenderView::NORMAL_OFFSET);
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

// GL's own layout of the block the shaders include agrees with the offsets above.
TEST_F(RenderViewBlockGL, TheShadersBlockHasTheseOffsetsInGL) {
    std::ifstream file(ZAN_SOURCE_DIR "/content/progs/renderView.inc");
    ASSERT_TRUE(file.is_open());
    std::stringstream declaration;
    declaration << file.rdbuf();
    const std::string vertex = "#version 150\n" + declaration.str() +
                               "in vec4 attrib0;\n"
                               "void main() { gl_Position = uProjectionMatrix * attrib0; }\n";
    const GLuint program = BuildProgram(vertex.c_str(), "#version 150\n"
                                                        "out vec4 fragColor;\n"
                                                        "void main() { fragColor = vec4(1.0); }\n");
    ASSERT_NE(0u, program);
    const GLuint block = glGetUniformBlockIndex(program, "RenderView");
    ASSERT_NE(GL_INVALID_INDEX, block);
    GLint size = 0;
    glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    EXPECT_EQ(944, size);
    for (const MemberOffset &member : SHADER_OFFSETS) {
        GLuint index = GL_INVALID_INDEX;
        glGetUniformIndices(program, 1, &member.name, &index);
        ASSERT_NE(GL_INVALID_INDEX, index) << member.name;
        GLint offset = -1;
        glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
        EXPECT_EQ(static_cast<GLint>(member.offset), offset) << member.name;
    }
    zanRHI::ShadersGL().UseProgram(nullptr, 0);
    glDeleteProgram(program);
}

} // namespace
