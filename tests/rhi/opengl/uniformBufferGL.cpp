/*
 * Checks uniform blocks in both modes the GL back end has. In emulated mode a block's values live
 * in a CPU copy, and a commit sends its members to the current program as plain uniforms; in real
 * mode the block's GL buffer is attached to a numbered binding point when a program is bound. The
 * emulated tests follow one path: mount sources, start the shaders, allocate a block with a
 * function that lists its members, copy bytes in, load and bind a program, commit, then read the
 * uniforms back from GL. The real-mode tests look at the binding points and buffer contents
 * instead. The last test draws one shader in both modes and expects identical images.
 */
#include "rhi/opengl/uniformBufferGL.h"

#include "rhi/opengl/bufferGL.h"
#include "rhi/opengl/shaderFixture.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The fixture for emulated mode. Its helpers read values back through raw GL, so the expectations
// do not depend on the caching under test.
class UniformBufferGL : public zanShaderTest {
  protected:
    static std::vector<float> UniformFloats(GLuint program, const char *name, int count) {
        // The filler makes a missing uniform visible: for location -1 GL raises an error and
        // writes nothing, so the -7s stay and the comparison fails. GL writes as many values as
        // the uniform's type has, so count must be at least that, 16 for a mat4. An array yields
        // one element per query, which is why callers name uCorners[3] itself.
        std::vector<float> values(static_cast<size_t>(count), -7.0f);
        glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
        return values;
    }
    // The integer counterpart, with the same filler and the same demand on count.
    static std::vector<int> UniformInts(GLuint program, const char *name, int count = 1) {
        std::vector<int> values(static_cast<size_t>(count), -7);
        glGetUniformiv(program, glGetUniformLocation(program, name), values.data());
        return values;
    }
    // The cast is unchecked, so the block must come from the GL state. The returned pointer is
    // borrowed: a shared pointer has to keep the block alive while it is used.
    static zanRHIUniformBufferGL *GL(const zanSharedPtr<zanRHIUniformBuffer> &block) {
        return static_cast<zanRHIUniformBufferGL *>(block.Get());
    }
    // Builds one source holding both stages, split by the stage macros. The declarations go into
    // the pixel stage alone, and the colour expression has to use every uniform a test reads back,
    // because the linker may drop unused ones and their location would then be -1.
    static std::string PixelProgram(const char *declarations, const char *colour) {
        return std::string("#ifdef SHADER_VERTEX\n"
                           "var_in vec3 attrib0;\n"
                           "void main() { gl_Position = vec4(attrib0, 1.0); }\n"
                           "#endif\n"
                           "#ifdef SHADER_PIXEL\n") +
               declarations +
               "out vec4 fragColor;\n"
               "void main() { fragColor = " +
               colour + "; }\n#endif\n";
    }
};

class UniformBufferGLReal : public UniformBufferGL {
  public:
    // Set in the constructor so that the choice is made before a test body calls StartShaders.
    UniformBufferGLReal() { realUniformBuffers = true; }

  protected:
    // The bytes of a GL buffer.
    static std::vector<uint8_t> BufferBytes(GLuint buffer, size_t size) {
        // Starts from a filler so that a failed read does not look like zeroed data. The previous
        // binding is saved and put back, because some tests depend on which buffer is bound to
        // GL_UNIFORM_BUFFER.
        std::vector<uint8_t> bytes(size, 0xEE);
        GLint previous = 0;
        glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &previous);
        glBindBuffer(GL_UNIFORM_BUFFER, buffer);
        glGetBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(size), bytes.data());
        glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(previous));
        return bytes;
    }
    static GLint BlockBinding(GLuint program, const char *block) {
        // Stays -1 if the program has no active block of that name, since GL then reports an error
        // and leaves the variable alone.
        GLint binding = -1;
        glGetActiveUniformBlockiv(program, glGetUniformBlockIndex(program, block), GL_UNIFORM_BLOCK_BINDING,
                                  &binding);
        return binding;
    }
    static GLint BufferAtBindingPoint(int point) {
        GLint buffer = -1;
        // The indexed query reads what is attached to one binding point. The plain
        // GL_UNIFORM_BUFFER binding that BufferBytes saves is separate state.
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, static_cast<GLuint>(point), &buffer);
        return buffer;
    }
};

// One vec4 that fills a 16-byte block. The values after the name are base type, alignment in
// bytes, components per row, rows and array elements; in these tests base type 3 is sent as
// floats, 1 and 2 as ints.
void SixteenBytes(zanArray<zanUniformMemberInfo> &members) {
    members.Push({"uFirst", 3, 16, 4, 1, 1});
}

// A member starts at the first multiple of its alignment at or after the current position: 17
// aligned to 16 gives 32, while 16 is a multiple already and stays.
TEST(UniformBufferGLLayout, MembersStartAtTheirAlignment) {
    struct alignCase_t {
        uint32_t position;
        int alignment;
        uint32_t expected;
    };
    // The last two cases guard the small alignments: 1 moves nothing, and 0 must leave the
    // position alone too, with no division by zero.
    static const alignCase_t cases[] = {
        {0, 4, 0}, {1, 4, 4}, {4, 8, 8}, {12, 16, 16}, {16, 16, 16}, {17, 16, 32}, {3, 1, 3}, {5, 0, 5},
    };
    for (const alignCase_t &c : cases) {
        EXPECT_EQ(c.expected, zanRHIUniformBufferGL::AlignMember(c.position, c.alignment))
            << c.position << " aligned to " << c.alignment;
    }
}

// The offsets follow from size and alignment: uScale at 0, uOffset moved from 4 to 8, uCorners at
// 16 with four elements of 16 bytes, ending at 80, the size the tests allocate.
void FloatVec2Vec4Array(zanArray<zanUniformMemberInfo> &members) {
    members.Push({"uScale", 3, 4, 1, 1, 1});
    members.Push({"uOffset", 3, 8, 2, 1, 1});
    members.Push({"uCorners", 3, 16, 4, 1, 4});
}

TEST_F(UniformBufferGL, EmulatedMembersAreReadAtTheirAlignedOffsets) {
    MountSources({{"progs/members.shader",
                   PixelProgram("uniform float uScale;\nuniform vec2 uOffset;\nuniform vec4 uCorners[4];\n",
                                "vec4(uScale) + vec4(uOffset, 0.0, 0.0) + uCorners[0] + uCorners[3]")}});
    StartShaders();
    zanSharedPtr<zanRHIUniformBuffer> block =
        zanRHI::StateGL().AllocateUniformBuffer("Members", 80, RBOU_DYNAMIC, FloatVec2Vec4Array);
    ASSERT_TRUE(GL(block)->IsEmulated());

    // Each float holds its own index, so a value read back tells its byte offset divided by four.
    float bytes[20];
    for (int i = 0; i < 20; i++) {
        bytes[i] = static_cast<float>(i);
    }
    // The final 0 stands for the whole block, so the source must hold all 80 bytes, here 20
    // floats.
    block->Copy(bytes, 0, 0);

    zanRHIShaderGL *program = Load("progs/members");
    ASSERT_TRUE(program->IsLoaded());
    // Bind comes before the commit because the values go to the program that is current.
    program->Bind();
    zanRHI::StateGL().CommitEmulatedUniformBuffers();
    const GLuint name = program->GetProgramName();
    EXPECT_EQ(std::vector<float>({0}), UniformFloats(name, "uScale", 1));
    // Bytes 4 to 7 are the vec2's padding.
    EXPECT_EQ(std::vector<float>({2, 3}), UniformFloats(name, "uOffset", 2));
    EXPECT_EQ(std::vector<float>({4, 5, 6, 7}), UniformFloats(name, "uCorners[0]", 4));
    // Element 3 starts at byte 16 + 3 * 16 = 64, which is float 16.
    EXPECT_EQ(std::vector<float>({16, 17, 18, 19}), UniformFloats(name, "uCorners[3]", 4));
}

// The expected layout is uFlag at 0, uCounts from 4 to 16, uAfter at 16 and uOrigin at 32. Array
// elements are packed 4 bytes apart here. If uOther took even 4 bytes, the position would be 20
// and uAfter would move to 32.
void IntegersAndUnsentShapes(zanArray<zanUniformMemberInfo> &members) {
    members.Push({"uFlag", 1, 4, 1, 1, 1});
    members.Push({"uCounts", 2, 4, 1, 1, 3});
    members.Push({"uWide", 3, 16, 3, 4, 1});    // four rows of three: not sent, no room taken
    members.Push({"uTwoRows", 3, 16, 4, 2, 1}); // two rows: not sent, no room taken
    members.Push({"uOther", 5, 4, 1, 1, 1});    // a base type emulation does not know
    members.Push({"uAfter", 3, 16, 4, 1, 1});
    members.Push({"uOrigin", 3, 16, 3, 1, 1});
}

// Lookups and sends are tracked separately. The lookup counters must stand still while drawing,
// and values planted with raw GL reveal whether a member was sent again.
TEST_F(UniformBufferGL, EmulatedMembersAreLookedUpOnceAndOnlyChangedOnesAreSent) {
    const std::string source =
        PixelProgram("uniform float uScale;\nuniform vec2 uOffset;\nuniform vec4 uCorners[4];\n",
                     "vec4(uScale) + vec4(uOffset, 0.0, 0.0) + uCorners[0] + uCorners[3]");
    MountSources({{"progs/early.shader", source}, {"progs/late.shader", source}});
    StartShaders();
    zanRHIStateGL &state = zanRHI::StateGL();
    // One program linked before the block exists, one after.
    zanRHIShaderGL *early = Load("progs/early");
    zanSharedPtr<zanRHIUniformBuffer> block =
        state.AllocateUniformBuffer("Members", 80, RBOU_DYNAMIC, FloatVec2Vec4Array);
    zanRHIShaderGL *late = Load("progs/late");
    ASSERT_TRUE(early->IsLoaded() && late->IsLoaded());
    float bytes[20];
    for (int i = 0; i < 20; i++) {
        bytes[i] = static_cast<float>(i);
    }
    block->Copy(bytes, 0, 0);

    // Taken before the first draw, since this program linked when the block already existed and
    // its locations were found then.
    const int lateLookups = late->GetLocationLookupCount();
    late->Bind();
    state.CommitEmulatedUniformBuffers();
    early->Bind();
    state.CommitEmulatedUniformBuffers();
    // Taken after the first draw, because this program linked before the block existed and has to
    // look up its members at that draw.
    const int earlyLookups = early->GetLocationLookupCount();
    for (zanRHIShaderGL *program : {late, early}) {
        const GLuint name = program->GetProgramName();
        EXPECT_EQ(std::vector<float>({0}), UniformFloats(name, "uScale", 1));
        EXPECT_EQ(std::vector<float>({2, 3}), UniformFloats(name, "uOffset", 2));
        EXPECT_EQ(std::vector<float>({16, 17, 18, 19}), UniformFloats(name, "uCorners[3]", 4));
    }

    // Values written behind the block's back show what a later draw sends and what it leaves.
    for (zanRHIShaderGL *program : {late, early}) {
        program->Bind();
        glUniform1f(glGetUniformLocation(program->GetProgramName(), "uScale"), 42.0f);
        glUniform2f(glGetUniformLocation(program->GetProgramName(), "uOffset"), 42.0f, 42.0f);
    }
    const float offset[2] = {7.0f, 8.0f};
    // Eight bytes at offset 8 cover exactly uOffset, so the other members stay unchanged. The
    // const_cast is there because Copy takes a non-const pointer.
    block->Copy(const_cast<float *>(offset), 8, 8);
    // GL keeps uniform values per program, so what has been sent must be remembered per program as
    // well. With one shared mark, the commit for the first program would clear the change before
    // the second received it.
    for (int draw = 0; draw < 3; draw++) {
        for (zanRHIShaderGL *program : {late, early}) {
            program->Bind();
            state.CommitEmulatedUniformBuffers();
        }
    }
    for (zanRHIShaderGL *program : {late, early}) {
        const GLuint name = program->GetProgramName();
        EXPECT_EQ(std::vector<float>({42}), UniformFloats(name, "uScale", 1))
            << "an unchanged member is not sent";
        EXPECT_EQ(std::vector<float>({7, 8}), UniformFloats(name, "uOffset", 2)) << "a changed one is";
        EXPECT_EQ(std::vector<float>({16, 17, 18, 19}), UniformFloats(name, "uCorners[3]", 4));
    }
    EXPECT_EQ(lateLookups, late->GetLocationLookupCount()) << "looked up at link, never per draw";
    EXPECT_EQ(earlyLookups, early->GetLocationLookupCount()) << "looked up on its first draw only";

    // A link gives the program fresh uniforms: everything goes again.
    Shaders().ReloadShaders();
    late->Bind();
    state.CommitEmulatedUniformBuffers();
    EXPECT_EQ(std::vector<float>({0}), UniformFloats(late->GetProgramName(), "uScale", 1));
    EXPECT_EQ(std::vector<float>({7, 8}), UniformFloats(late->GetProgramName(), "uOffset", 2));
}

TEST_F(UniformBufferGL, IntegersGoAsIntsAndShapesEmulationCannotSendTakeNoRoom) {
    // The colour expression reads from every uniform, including the two matrices that are not
    // sent, so that all of them stay active and can be queried.
    MountSources(
        {{"progs/shapes.shader",
          PixelProgram("uniform int uFlag;\nuniform int uCounts[3];\nuniform mat4 uWide;\n"
                       "uniform mat4 uTwoRows;\nuniform vec4 uAfter;\nuniform vec3 uOrigin;\n",
                       "vec4(float(uFlag + uCounts[0] + uCounts[2])) + uWide[0] + uTwoRows[0] + uAfter + "
                       "vec4(uOrigin, 0.0)")}});
    StartShaders();
    zanSharedPtr<zanRHIUniformBuffer> block =
        zanRHI::StateGL().AllocateUniformBuffer("Shapes", 64, RBOU_DYNAMIC, IntegersAndUnsentShapes);
    uint8_t bytes[64] = {};
    const int32_t flag = 7;
    const int32_t counts[3] = {10, 11, 12};
    const float after[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    const float origin[3] = {4.0f, 5.0f, 6.0f};
    memcpy(bytes + 0, &flag, 4);
    memcpy(bytes + 4, counts, 12);
    memcpy(bytes + 16, after, 16); // uAfter right after the integers, aligned to 16
    memcpy(bytes + 32, origin, 12);
    block->Copy(bytes, 0, sizeof(bytes));

    zanRHIShaderGL *program = Load("progs/shapes");
    ASSERT_TRUE(program->IsLoaded());
    program->Bind();
    zanRHI::StateGL().CommitEmulatedUniformBuffers();
    const GLuint name = program->GetProgramName();
    EXPECT_EQ(std::vector<int>({7}), UniformInts(name, "uFlag"));
    EXPECT_EQ(std::vector<int>({10}), UniformInts(name, "uCounts[0]"));
    EXPECT_EQ(std::vector<int>({12}), UniformInts(name, "uCounts[2]"));
    EXPECT_EQ(std::vector<float>({0.5f, 1.5f, 2.5f, 3.5f}), UniformFloats(name, "uAfter", 4));
    EXPECT_EQ(std::vector<float>({4, 5, 6}), UniformFloats(name, "uOrigin", 3));
    // Both matrices keep the zeros that linking gave them, which shows that no bytes of the block
    // reached them.
    EXPECT_EQ(std::vector<float>(16, 0.0f), UniformFloats(name, "uWide", 16));
    EXPECT_EQ(std::vector<float>(16, 0.0f), UniformFloats(name, "uTwoRows", 16));
}

// In this mode Copy and Lock act on the CPU copy, so the test can inspect it through GetShadowCopy
// without any program.
TEST_F(UniformBufferGL, EmulatedCopyLockAndUnlockWorkOnTheCopy) {
    StartShaders();
    zanSharedPtr<zanRHIUniformBuffer> block =
        zanRHI::StateGL().AllocateUniformBuffer("Sixteen", 16, RBOU_DYNAMIC, SixteenBytes);
    zanRHIUniformBufferGL *gl = GL(block);
    ASSERT_TRUE(gl->IsEmulated());
    EXPECT_EQ(std::vector<uint8_t>(16, 0),
              std::vector<uint8_t>(gl->GetShadowCopy(), gl->GetShadowCopy() + 16));

    uint8_t whole[16];
    for (int i = 0; i < 16; i++) {
        whole[i] = static_cast<uint8_t>(i + 1);
    }
    block->Copy(whole, 0, 0); // 0 bytes: the whole block
    EXPECT_EQ(0, memcmp(whole, gl->GetShadowCopy(), 16));
    const uint8_t part[4] = {90, 91, 92, 93};
    block->Copy(const_cast<uint8_t *>(part), 8, 4);
    EXPECT_EQ(90, gl->GetShadowCopy()[8]);
    EXPECT_EQ(93, gl->GetShadowCopy()[11]);
    // Byte 12 still holds 13 from the whole copy: the partial write covers 8 to 11 and must stop
    // there.
    EXPECT_EQ(13, gl->GetShadowCopy()[12]);

    // Lock hands out the copy itself, not a temporary, so writes through it land in the block
    // directly.
    EXPECT_EQ(static_cast<const void *>(gl->GetShadowCopy()), block->Lock());
    block->Unlock();
    block->Bind(); // nothing to bind in emulated mode

    // A write that runs past the block is refused, and the copy stays as it was.
    PrintCapture printed;
    uint8_t past[8] = {};
    // The first write would end at 12 + 8 = 20, past the 16 bytes; the second already starts
    // beyond the end. Neither may be cut down to the part that fits, so byte 12 keeps its 13.
    block->Copy(past, 12, 8);
    block->Copy(past, 20, 1);
    EXPECT_EQ(90, gl->GetShadowCopy()[8]);
    EXPECT_EQ(13, gl->GetShadowCopy()[12]);
    EXPECT_TRUE(printed.Has(
        zanColor::yellow, "zanRHIUniformBufferGL::Copy: 8 bytes at 12 do not fit the 16 bytes of Sixteen\n"))
        << printed.Text();
}

TEST_F(UniformBufferGL, TheStateKeepsEveryBlockInAllocationOrderUntilReset) {
    StartShaders();
    zanRHIStateGL &state = zanRHI::StateGL();
    {
        zanSharedPtr<zanRHIUniformBuffer> first =
            state.AllocateUniformBuffer("First", 16, RBOU_DYNAMIC, SixteenBytes);
        // A null member function is allowed and gives a block without members.
        zanSharedPtr<zanRHIUniformBuffer> second =
            state.AllocateUniformBuffer("Second", 16, RBOU_DYNAMIC, nullptr);
        // One reference is held here and one by the state's list, which is why both blocks outlive
        // this scope.
        EXPECT_EQ(2, first.UseCount());
    }
    ASSERT_EQ(2u, state.GetUniformBuffers().Length());
    EXPECT_STREQ("First", GL(state.GetUniformBuffers()[0])->GetName().c_str());
    EXPECT_STREQ("Second", GL(state.GetUniformBuffers()[1])->GetName().c_str());
    EXPECT_EQ(1u, GL(state.GetUniformBuffers()[0])->GetMembers().Length());
    EXPECT_EQ(0u, GL(state.GetUniformBuffers()[1])->GetMembers().Length());
    // The GPU buffer exists in emulated mode too.
    EXPECT_NE(0u, GL(state.GetUniformBuffers()[0])->GetBufferName());
    state.Reset();
    EXPECT_EQ(0u, state.GetUniformBuffers().Length());
}

TEST_F(UniformBufferGL, NothingIsSentWhileNoProgramIsCurrent) {
    StartShaders();
    // Gives the state a block, so the commit below has to stop because no program is current and
    // not because its list is empty.
    AllocateRenderView();
    ASSERT_EQ(nullptr, Shaders().GetCurrentProgram());
    zanRHI::StateGL().CommitEmulatedUniformBuffers(); // GL would refuse uniforms without a program
}

// Points are numbered from 0 for each program, so one block can move: Second is at 0 for the
// program that uses it alone and at 1 for the one that also uses First. Each switch must therefore
// update the program's block binding and the buffer attached to the point.
TEST_F(UniformBufferGLReal, BindingPointsNumberOnlyTheBlocksAProgramUses) {
    MountSources({
        {"progs/second.shader",
         PixelProgram("layout(std140) uniform Second { vec4 uSecond; };\n", "uSecond")},
        {"progs/both.shader", PixelProgram("layout(std140) uniform First { vec4 uFirst; };\n"
                                           "layout(std140) uniform Second { vec4 uSecond; };\n",
                                           "uFirst + uSecond")},
    });
    StartShaders();
    zanRHIStateGL &state = zanRHI::StateGL();
    zanSharedPtr<zanRHIUniformBuffer> first =
        state.AllocateUniformBuffer("First", 16, RBOU_DYNAMIC, SixteenBytes);
    zanSharedPtr<zanRHIUniformBuffer> second =
        state.AllocateUniformBuffer("Second", 16, RBOU_DYNAMIC, SixteenBytes);
    ASSERT_FALSE(GL(first)->IsEmulated());
    // -1 means that no program has given the block a point yet.
    EXPECT_EQ(-1, GL(first)->GetBindingPoint());

    zanRHIShaderGL *onlySecond = Load("progs/second");
    zanRHIShaderGL *both = Load("progs/both");
    ASSERT_TRUE(onlySecond->IsLoaded());
    ASSERT_TRUE(both->IsLoaded());

    onlySecond->Bind();
    EXPECT_EQ(0, GL(second)->GetBindingPoint());
    EXPECT_EQ(0, BlockBinding(onlySecond->GetProgramName(), "Second"));
    EXPECT_EQ(static_cast<GLint>(GL(second)->GetBufferName()), BufferAtBindingPoint(0));

    both->Bind();
    EXPECT_EQ(0, GL(first)->GetBindingPoint());
    EXPECT_EQ(1, GL(second)->GetBindingPoint());
    EXPECT_EQ(0, BlockBinding(both->GetProgramName(), "First"));
    EXPECT_EQ(1, BlockBinding(both->GetProgramName(), "Second"));
    EXPECT_EQ(static_cast<GLint>(GL(first)->GetBufferName()), BufferAtBindingPoint(0));
    EXPECT_EQ(static_cast<GLint>(GL(second)->GetBufferName()), BufferAtBindingPoint(1));

    // The first program's block goes back to point 0 when it is current again...
    onlySecond->Bind();
    EXPECT_EQ(0, GL(second)->GetBindingPoint());
    EXPECT_EQ(static_cast<GLint>(GL(second)->GetBufferName()), BufferAtBindingPoint(0));
    // ...but binding the current program again binds nothing.
    GL(second)->SetBindingPoint(-1);
    EXPECT_TRUE(onlySecond->Bind());
    EXPECT_EQ(-1, GL(second)->GetBindingPoint());
}

TEST_F(UniformBufferGLReal, CopyWritesTheBlocksOwnBufferBeforeAnyProgramUsedIt) {
    StartShaders();
    zanSharedPtr<zanRHIUniformBuffer> block =
        zanRHI::StateGL().AllocateUniformBuffer("Sixteen", 16, RBOU_DYNAMIC, SixteenBytes);
    ASSERT_EQ(-1, GL(block)->GetBindingPoint());

    // Another buffer is bound where glBufferSubData writes.
    GLuint other = 0;
    const std::vector<uint8_t> zeros(16, 0);
    glGenBuffers(1, &other);
    // glBufferSubData writes to whatever is bound to this target, so a Copy that did not bind its
    // own buffer first would overwrite this one, and the zeros checked below would change.
    glBindBuffer(GL_UNIFORM_BUFFER, other);
    glBufferData(GL_UNIFORM_BUFFER, 16, zeros.data(), GL_DYNAMIC_DRAW);

    std::vector<uint8_t> data(16);
    for (int i = 0; i < 16; i++) {
        data[static_cast<size_t>(i)] = static_cast<uint8_t>(100 + i);
    }
    block->Copy(data.data(), 0, 0);
    EXPECT_EQ(data, BufferBytes(GL(block)->GetBufferName(), 16));
    EXPECT_EQ(zeros, BufferBytes(other, 16));

    const uint8_t part[2] = {1, 2};
    // Offset 14 plus 2 bytes ends exactly at 16, the largest range that still fits.
    block->Copy(const_cast<uint8_t *>(part), 14, 2);
    data[14] = 1;
    data[15] = 2;
    EXPECT_EQ(data, BufferBytes(GL(block)->GetBufferName(), 16));
    glDeleteBuffers(1, &other);
}

TEST_F(UniformBufferGLReal, LockMapsTheBlocksBufferForWriting) {
    StartShaders();
    zanSharedPtr<zanRHIUniformBuffer> block =
        zanRHI::StateGL().AllocateUniformBuffer("Sixteen", 16, RBOU_DYNAMIC, SixteenBytes);
    auto *write = static_cast<uint8_t *>(block->Lock());
    ASSERT_NE(nullptr, write);
    for (int i = 0; i < 16; i++) {
        write[i] = static_cast<uint8_t>(200 + i);
    }
    // Unlock has to come before the read, since GL refuses glGetBufferSubData on a buffer that is
    // mapped this way. All 16 bytes were written first, so the check does not depend on what the
    // mapping held before.
    block->Unlock();
    const std::vector<uint8_t> bytes = BufferBytes(GL(block)->GetBufferName(), 16);
    EXPECT_EQ(200, bytes[0]);
    EXPECT_EQ(215, bytes[15]);
}

// A program that reads members from all over the RenderView block: matrices for the position,
// and a vec3, floats, a vec2 and a vec4 array element for the colour.
const char *const blockReaderSource =
    "#include \"renderView.inc\"\n"
    "#ifdef SHADER_VERTEX\n"
    "var_in vec3 attrib0;\n"
    "void main() {\n"
    "    gl_Position = uProjectionMatrix * uModelViewMatrix * vec4(attrib0, 1.0);\n"
    "}\n"
    "#endif\n"
    "#ifdef SHADER_PIXEL\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    fragColor = vec4(uViewOrigin.y * uZFar + uViewWidth,\n"
    "                     uInvFocalCoords.y + uZNear,\n"
    "                     uFrustumCorners[2].w + uViewHeight,\n"
    "                     1.0);\n"
    "}\n"
    "#endif\n";

// Fills the RenderView block: a projection that halves x, a model-view that moves right, and
// members whose misplacement would show in the colour.
void FillRenderView(zanRHIUniformBuffer &view) {
    // Members not set below, such as uViewWidth, uViewHeight and uZNear, stay 0. The colour is
    // then 0.2 * 1, 0.4 and 0.6, which are 51, 102 and 153 in bytes.
    std::vector<float> floats(zanShaderTest::RENDER_VIEW_SIZE / 4, 0.0f);
    zanMatrix projection;
    projection[0] = 0.5f;
    zanMatrix modelView;
    // Element 12 is the x translation of a column-major matrix. Together the matrices map x to 0.5
    // * (x + 0.25).
    modelView[12] = 0.25f;
    memcpy(&floats[0], projection.ToFloatPtr(), 64);
    memcpy(&floats[16], modelView.ToFloatPtr(), 64);
    // Byte offsets are divided by 4 to index floats, and the + 1 selects y.
    floats[832 / 4 + 1] = 0.2f;         // uViewOrigin.y
    floats[856 / 4] = 1.0f;             // uZFar
    floats[864 / 4 + 1] = 0.4f;         // uInvFocalCoords.y
    // Each corner is a vec4, so corner 2 starts 8 floats in and its w is 3 further: 220 + 8 + 3 =
    // 231.
    floats[880 / 4 + 2 * 4 + 3] = 0.6f; // uFrustumCorners[2].w
    // Where a misaligned read would land: the padding after uZFar and after uInvFocalCoords.
    floats[860 / 4] = 9.0f;
    // The vec2 at 864 ends at 872 and the corners start at 880, so these two floats are padding. A
    // 9 read by mistake would drive its colour channel to 255.
    floats[872 / 4] = 9.0f;
    floats[876 / 4] = 9.0f;
    view.Copy(floats.data(), 0, 0);
}

TEST_F(UniformBufferGL, TheSameShaderDrawsTheSamePixelsWithRealAndEmulatedBlocks) {
    MountSources({{"progs/blockreader.shader", blockReaderSource}});
    StartShaders();
    std::vector<uint8_t> images[2];
    for (int mode = 0; mode < 2; mode++) {
        if (mode == 1) {
            // As after a restart with "r_gl_useUniformBuffers" on and a config.cfg of the player's.
            view = zanSharedPtr<zanRHIUniformBuffer>();
            base.Write("config.cfg", "");
            zanRHIContextGL::cvarUseUniformBuffers.Set(1);
            zanRHI::cCtx->Init();
            // Drops the blocks the state still holds from the emulated pass, so that
            // AllocateRenderView below creates the view in the new mode.
            zanRHI::cState->Reset();
            ASSERT_TRUE(zanRHI::cCtx->HasUniformBuffers());
            zanRHI::cShaders->ReloadShaders();
        }
        AllocateRenderView();
        FillRenderView(*view);
        ASSERT_EQ(mode == 0, GL(view)->IsEmulated());
        zanRHIShaderGL *reader = Load("progs/blockreader");
        ASSERT_TRUE(reader->IsLoaded()) << mode;
        DrawTriangle(reader, {255, 255, 255, 255}, {0, 0, 0, 255});
        images[mode] = ReadWindow();
        // Moved right and squeezed: across the middle row the triangle now covers the window's
        // centre to five eighths of its width, in the members' colour, and no longer the part
        // left of the centre it covered untransformed.
        EXPECT_EQ(pixel_t({51, 102, 153, 255}),
                  ReadPixel(windowWidth / 2 + windowWidth / 16, windowHeight / 2))
            << mode;
        // A tenth of the width left of the centre is -0.2 in clip space, and undoing the transform
        // gives x = -0.65, outside the triangle. The probe on the right is at 0.125, which comes
        // from x = 0.
        EXPECT_EQ(pixel_t({0, 0, 0, 255}), ReadPixel(windowWidth / 2 - windowWidth / 10, windowHeight / 2))
            << mode;
    }
    // The two probes check single pixels; comparing the whole images also catches a difference
    // along the edges or elsewhere.
    EXPECT_EQ(images[0], images[1]);
}

} // namespace
