/*
 * Checks how zanRHIShaderGL rewrites and compiles stage text, links it, binds the result and sends
 * uniforms, by comparing its answers with what GL itself reports. Programs come by two routes:
 * compiled from strings in memory through localProgram_t, or mounted as a package and loaded by
 * the shader manager. The tests that mount sources do so before StartShaders and load by name
 * after it. Uniform tests bind the program first, because GL writes a uniform to whichever program
 * is current. Results are read back from the GL program object, from the send and cache counters,
 * or from a drawn pixel.
 */
#include "rhi/opengl/shaderGL.h"

#include "framework/log.h"
#include "math/matrix.h"
#include "rhi/opengl/shaderFixture.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Adds readers that ask GL directly, so that a test compares the driver's state with what the
// program object believes about itself.
class ShaderGL : public zanShaderTest {
  protected:
    // A program that is not in the manager's table, compiled from text in memory.
    struct localProgram_t {
        // Must stay declared before program: members are constructed in declaration order, and the
        // program's constructor is handed this bucket.
        zanResource::bucket_t bucket;
        zanRHIShaderGL program{bucket, "local"};
    };

    // Returns the text GL holds for a shader, which is the text after rewriting. GL's length
    // counts the closing null and is 0 when there is no source, so the buffer has at least one
    // byte; the final resize to the written count drops the null.
    static std::string ShaderSource(GLuint shader) {
        GLint length = 0;
        glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
        std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
        GLsizei written = 0;
        glGetShaderSource(shader, static_cast<GLsizei>(text.size()), &written, text.data());
        text.resize(static_cast<size_t>(written));
        return text;
    }

    // The count must match the uniform's own size, 16 for a mat4, because GL writes as many floats
    // as the type has whatever the vector can hold. The fill of -7 stays in place when the name
    // has no location, since GL then reports an error and writes nothing, so a missing uniform
    // shows up as a failed comparison.
    static std::vector<float> UniformFloats(GLuint program, const char *name, int count) {
        std::vector<float> values(static_cast<size_t>(count), -7.0f);
        glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
        return values;
    }
    // Uses the same -7 marker: a result of -7 means that GL wrote nothing, which a default of 0
    // would hide.
    static int UniformInt(GLuint program, const char *name) {
        GLint value = -7;
        glGetUniformiv(program, glGetUniformLocation(program, name), &value);
        return value;
    }
};

// The blanks inside "gl_ClipDistance [ 1 ]" show that the index is found however the text is
// spaced. The other three planes feed the pixel colour so that the linker keeps them active;
// otherwise they would have no location and their values could not be read back.
const char *const clipOneSource = "#ifdef SHADER_VERTEX\n"
                                  "var_in vec3 attrib0;\n"
                                  "uniform vec4 uClipPlane0;\n"
                                  "uniform vec4 uClipPlane1;\n"
                                  "uniform vec4 uClipPlane2;\n"
                                  "uniform vec4 uClipPlane3;\n"
                                  "var_out vec4 otherPlanes;\n"
                                  "void main() {\n"
                                  "    gl_Position = vec4(attrib0, 1.0);\n"
                                  "    gl_ClipDistance [ 1 ] = dot(vec4(attrib0, 1.0), uClipPlane1);\n"
                                  "    otherPlanes = uClipPlane0 + uClipPlane2 + uClipPlane3;\n"
                                  "}\n"
                                  "#endif\n"
                                  "#ifdef SHADER_PIXEL\n"
                                  "var_in vec4 otherPlanes;\n"
                                  "out vec4 fragColor;\n"
                                  "void main() { fragColor = clamp(otherPlanes, 0.0, 1.0); }\n"
                                  "#endif\n";

// Compiles one source under several language versions and compares the text that reaches GL,
// character for character. The version is set on the manager itself, so the context's own value is
// kept here and put back at the end.
TEST_F(ShaderGL, TheStageTextIsRewrittenForTheGLSLVersion) {
    StartShaders();
    const int contextVersion = Shaders().GetGLSLVersion();
    struct versionCase_t {
        int version;
        const char *versionLine;
        const char *out;
        const char *in;
        const char *texture;
    };
    // The rows sit on both sides of each change. From 330 up the version line is 330, and 329
    // falls back to 130. 150 still writes texture while 140 writes texture2D. 130 still has in and
    // out, while 120 has varying for both and no version line at all.
    static const versionCase_t cases[] = {
        {450, "#version 330\n", "out", "in", "texture"},   {410, "#version 330\n", "out", "in", "texture"},
        {330, "#version 330\n", "out", "in", "texture"},   {329, "#version 130\n", "out", "in", "texture"},
        {150, "#version 130\n", "out", "in", "texture"},   {140, "#version 130\n", "out", "in", "texture2D"},
        {130, "#version 130\n", "out", "in", "texture2D"}, {120, "", "varying", "varying", "texture2D"},
    };
    // Numbers, swizzles and symbols pass through as written, blanks and line ends included.
    const char *source = "var_out vec2 uv;\n"
                         "var_in  vec3 attrib0;\n"
                         "void main() { uv = texture(uTex0, attrib0.xy).xy * 1.0e-3 + vec2(0.5, -1.25); }\n";
    // Each pass compiles into a fresh program, so the shader name read below belongs to this
    // version's text.
    for (const versionCase_t &c : cases) {
        Shaders().SetGLSLVersion(c.version);
        localProgram_t local;
        // uTex0 is not declared in this source, so GL cannot accept it, yet Compile is expected to
        // return true. The return value therefore does not tell whether the driver took the
        // shader; only the text handed over matters here.
        EXPECT_TRUE(local.program.Compile("progs/rewrite.shader", source, RST_VERTEX));
        // For version 140 this gives "#version 130", then "out vec2 uv;", then "in  vec3 attrib0;"
        // with its two blanks kept, and texture2D in the last line.
        const std::string expected = std::string(c.versionLine) + c.out + " vec2 uv;\n" + c.in +
                                     "  vec3 attrib0;\n"
                                     "void main() { uv = " +
                                     c.texture + "(uTex0, attrib0.xy).xy * 1.0e-3 + vec2(0.5, -1.25); }\n";
        EXPECT_EQ(expected, ShaderSource(local.program.GetVertexShaderName())) << c.version;
        EXPECT_STREQ("progs/rewrite.shader", local.program.GetVertexSourceName().c_str());
        // The parser is shared, so a lexer left open by one stage would still be open when the
        // next one is compiled.
        EXPECT_EQ(0, zan::cParser->GetNumLexers()) << "the stage's file is closed";
    }
    Shaders().SetGLSLVersion(contextVersion);
}

// An empty stage counts as a success with a yellow notice, not as an error: Compile returns true,
// and the fragment shader name stays 0, which GL never gives to a real shader.
TEST_F(ShaderGL, AStageWithNothingButBlanksIsEmptyAndMakesNoShader) {
    StartShaders();
    localProgram_t local;
    // Has to exist before Compile runs, or the notice would be missed.
    PrintCapture printed;
    EXPECT_TRUE(local.program.Compile("progs/blank.shader", "  \n\t\n", RST_PIXEL));
    EXPECT_TRUE(printed.Has(zanColor::yellow, "zanShaderObj::Compile: progs/blank.shader is empty\n"))
        << printed.Text();
    EXPECT_EQ(0u, local.program.GetFragmentShaderName());
    EXPECT_EQ(0, zan::cParser->GetNumLexers());
}

// Follows one clip distance through load, bind, a switch to another program and back, checking
// both GL's enable flags and the plane uniforms.
TEST_F(ShaderGL, ClipDistanceOneSwitchesOnOnlyItsPlaneAndKeepsTheCallersPlane) {
    MountSources({{"progs/clipone.shader", clipOneSource}});
    StartShaders();
    zanRHIShaderGL *clip = Load("progs/clipone");
    ASSERT_TRUE(clip->IsLoaded());
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(i == 1, clip->UsesClipDistance(i)) << i;
    }

    // Bind applies the program's clip use to GL's global enable flags: distance 1 goes on and the
    // other three are off.
    clip->Bind();
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(i == 1 ? GL_TRUE : GL_FALSE, glIsEnabled(GL_CLIP_DISTANCE0 + i)) << i;
    }
    // A value unlike the parked one below, so that a Bind which reset the plane would be noticed.
    const zanVec4 plane(0.0f, 1.0f, 0.0f, 0.5f);
    clip->SetUniform(RSP_CLIPPLANE1, plane);

    // Another program switches the distance off; coming back switches it on again and leaves
    // the plane the caller set.
    zanRHI::cShaders->SetDefaultShaders();
    EXPECT_EQ(GL_FALSE, glIsEnabled(GL_CLIP_DISTANCE1));
    // False means that Bind had to switch programs; the distance is enabled again as part of that
    // switch.
    EXPECT_FALSE(clip->Bind());
    EXPECT_EQ(GL_TRUE, glIsEnabled(GL_CLIP_DISTANCE1));
    EXPECT_EQ(std::vector<float>({0.0f, 1.0f, 0.0f, 0.5f}),
              UniformFloats(clip->GetProgramName(), "uClipPlane1", 4));
    // Planes whose distance is unused hold (0, 0, 1, 1e30). For a point (x, y, z, 1) the dot
    // product is z + 1e30, which is positive for any ordinary z, so such a plane cuts nothing
    // away.
    for (const char *parked : {"uClipPlane0", "uClipPlane2", "uClipPlane3"}) {
        EXPECT_EQ(std::vector<float>({0.0f, 0.0f, 1.0f, 1e30f}),
                  UniformFloats(clip->GetProgramName(), parked, 4))
            << parked;
    }
    // Setting a plane through SetUniform ends its parked state, and binding again does not bring
    // it back.
    EXPECT_FALSE(clip->IsClipPlaneParked(1));
    EXPECT_TRUE(clip->IsClipPlaneParked(0));
}

TEST_F(ShaderGL, AClipDistanceIndexThatIsNotANumberIsAParserError) {
    StartShaders();
    // The error ends the process, so the program is created inside the statement, which runs in
    // the child; the parent only checks the exit code and the message.
    EXPECT_EXIT(
        {
            localProgram_t local;
            local.program.Compile("progs/badclip.shader", "void main() { gl_ClipDistance[i] = 0.0; }\n",
                                  RST_VERTEX);
        },
        ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), "progs/badclip.shader : i is not a number");
}

// Bind returns true when the program was already current and false when it had to switch. The
// attribute reset does not depend on that answer.
TEST_F(ShaderGL, BindSkipsUseProgramWhenCurrentAndSwitchesEveryAttributeOff) {
    MountSources({{"progs/yellow.shader", SolidColourSource("1.0, 1.0, 0.0, 1.0")}});
    StartShaders();
    zanRHIShaderGL *yellow = Load("progs/yellow");
    zanRHIShaderGL *defaultProgram = Shaders().GetDefaultProgram();

    EXPECT_FALSE(defaultProgram->Bind());
    EXPECT_TRUE(defaultProgram->Bind());
    EXPECT_FALSE(yellow->Bind());
    EXPECT_EQ(yellow, Shaders().GetCurrentProgram());
    EXPECT_EQ(static_cast<GLint>(yellow->GetProgramName()), CurrentGLProgram());
    EXPECT_FALSE(defaultProgram->Bind());

    zanRHIStateGL &state = zanRHI::StateGL();
    // Attribute 5 is switched on by hand while the default program is current. The next Bind
    // returns true, without a program change, and must still switch it off, so a caller has to
    // enable its attributes after Bind, not before.
    state.VertexInput().EnableVertexAttribute(static_cast<rVertexAttributes_t>(5), true);
    EXPECT_TRUE(defaultProgram->Bind());
    EXPECT_FALSE(state.VertexInput().IsVertexAttributeEnabled(5));
}

// Takes one program through its whole life: two stages, Link, the sampler setup Link does, and
// Delete.
TEST_F(ShaderGL, LinkReleasesTheStagesAndPointsTheSamplersAtUnitsZeroToThree) {
    StartShaders();
    localProgram_t local;
    zanRHIShaderGL &program = local.program;
    ASSERT_TRUE(program.Compile("progs/samplers.shader",
                                "var_in vec3 attrib0;\n"
                                "void main() { gl_Position = vec4(attrib0, 1.0); }\n",
                                RST_VERTEX));
    // All four samplers add to the colour, so the linker keeps them and each has a location to
    // check.
    ASSERT_TRUE(program.Compile("progs/samplers.shader",
                                "uniform sampler2D uTex0;\n"
                                "uniform sampler2D uTex1;\n"
                                "uniform sampler2D uTex2;\n"
                                "uniform sampler2D uTex3;\n"
                                "out vec4 fragColor;\n"
                                "void main() {\n"
                                "    fragColor = texture(uTex0, vec2(0.5)) + texture(uTex1, vec2(0.5)) +\n"
                                "                texture(uTex2, vec2(0.5)) + texture(uTex3, vec2(0.5));\n"
                                "}\n",
                                RST_PIXEL));
    // The names are saved before Link, because they are needed to ask GL about the shaders after
    // Link has released them.
    const GLuint vertexShader = program.GetVertexShaderName();
    const GLuint fragmentShader = program.GetFragmentShaderName();
    ASSERT_EQ(GL_TRUE, glIsShader(vertexShader));
    ASSERT_EQ(GL_TRUE, glIsShader(fragmentShader));

    ASSERT_TRUE(program.Link());
    EXPECT_TRUE(program.IsLoaded());
    // GL keeps a deleted shader alive while it is attached to a program, so a false answer shows
    // that Link both detached and deleted it.
    EXPECT_EQ(GL_FALSE, glIsShader(vertexShader));
    EXPECT_EQ(GL_FALSE, glIsShader(fragmentShader));
    EXPECT_EQ(&program, Shaders().GetCurrentProgram());
    EXPECT_EQ(static_cast<GLint>(program.GetProgramName()), CurrentGLProgram());
    const char *const samplers[] = {"uTex0", "uTex1", "uTex2", "uTex3"};
    // GL starts samplers at 0, so it is units 1 to 3 that prove Link wrote the values. The
    // addition below relies on RSP_TEX0 to RSP_TEX3 being consecutive.
    for (int unit = 0; unit < 4; unit++) {
        EXPECT_EQ(unit, UniformInt(program.GetProgramName(), samplers[unit])) << samplers[unit];
        EXPECT_NE(-1, program.GetParameterLocation(static_cast<rShaderParameter_t>(RSP_TEX0 + unit)));
    }
    // The source has no clip planes.
    EXPECT_EQ(-1, program.GetParameterLocation(RSP_CLIPPLANE0));

    // Kept because Delete sets the program's own name to 0.
    const GLuint name = program.GetProgramName();
    program.Delete();
    // GL only marks a program for deletion while it is current, so this also needs Delete to
    // unbind it; the checks below see that in both the manager and GL.
    EXPECT_EQ(GL_FALSE, glIsProgram(name));
    EXPECT_FALSE(program.IsLoaded());
    EXPECT_EQ(0u, program.GetProgramName());
    EXPECT_EQ(-1, program.GetParameterLocation(RSP_TEX0));
    EXPECT_EQ(nullptr, Shaders().GetCurrentProgram());
    EXPECT_EQ(0, CurrentGLProgram());
}

// Watches the size of the name cache. A miss is stored as -1 like any other result, so a uniform
// that the program lacks costs one query to GL and not one per set.
TEST_F(ShaderGL, UniformLocationsAreAskedForOnceMissesIncluded) {
    StartShaders();
    zanRHIShaderGL *program = Shaders().GetDefaultProgram();
    program->Bind();
    const size_t cached = program->CachedUniformCount();
    program->SetUniform("uNotInTheProgram", 1.0f);
    EXPECT_EQ(cached + 1, program->CachedUniformCount());
    program->SetUniform("uNotInTheProgram", 2.0f);
    // The int setter finds the entry the float setter made: the cache goes by name, not by type.
    program->SetUniform("uNotInTheProgram", 3);
    EXPECT_EQ(cached + 1, program->CachedUniformCount());
    EXPECT_EQ(-1, program->LookupUniformLocation("uNotInTheProgram"));
    // The fixed names were looked up at link.
    EXPECT_EQ(program->GetParameterLocation(RSP_TEX0), program->LookupUniformLocation("uTex0"));
    EXPECT_EQ(cached + 1, program->CachedUniformCount());
}

// Sends one value through each setter overload, by name and then by parameter number, and reads it
// back from GL.
TEST_F(ShaderGL, EverySetterReachesItsUniform) {
    // Each uniform takes part in fragColor, since the linker may drop an unused one, which would
    // leave its setter nothing to reach.
    MountSources({{"progs/setters.shader",
                   "#ifdef SHADER_VERTEX\n"
                   "var_in vec3 attrib0;\n"
                   "void main() { gl_Position = vec4(attrib0, 1.0); }\n"
                   "#endif\n"
                   "#ifdef SHADER_PIXEL\n"
                   "uniform int uInt;\n"
                   "uniform int uInts[2];\n"
                   "uniform float uFloats[2];\n"
                   "uniform float uFloat;\n"
                   "uniform vec2 uVec2;\n"
                   "uniform vec3 uVec3;\n"
                   "uniform vec2 uVec2s[2];\n"
                   "uniform vec3 uVec3s[2];\n"
                   "uniform vec4 uVec4s[2];\n"
                   "uniform vec4 uVec4;\n"
                   "uniform mat4 uMatrix;\n"
                   "uniform mat4 uMatrices[2];\n"
                   "uniform vec4 uClipPlane0;\n"
                   "uniform sampler2D uTex1;\n"
                   "out vec4 fragColor;\n"
                   "void main() {\n"
                   "    float s = float(uInt + uInts[0] + uInts[1]) + uFloats[0] + uFloats[1] +\n"
                   "              uFloat + uVec2.x + uVec3.x + uVec2s[1].x + uVec3s[1].x +\n"
                   "              uVec4s[1].x + uVec4.x + uMatrix[0][0] + uMatrices[1][0][0];\n"
                   "    fragColor = vec4(s) + uClipPlane0 + texture(uTex1, vec2(0.5));\n"
                   "}\n"
                   "#endif\n"}});
    StartShaders();
    zanRHIShaderGL *program = Load("progs/setters");
    ASSERT_TRUE(program->IsLoaded());
    program->Bind();
    const GLuint name = program->GetProgramName();

    // The elements of each array differ, so reading element 1 back shows that the count was
    // honoured and that the step from one element to the next is right.
    const int ints[2] = {4, 5};
    const float floats[2] = {1.5f, 2.5f};
    const zanVec2 vec2s[2] = {zanVec2(1, 2), zanVec2(3, 4)};
    const zanVec3 vec3s[2] = {zanVec3(1, 2, 3), zanVec3(4, 5, 6)};
    const zanVec4 vec4s[2] = {zanVec4(1, 2, 3, 4), zanVec4(5, 6, 7, 8)};
    zanMatrix matrices[2];
    // A zanMatrix is indexed here as 16 floats in a row. Each matrix gets one value off the
    // diagonal, which tells a transposed upload from a plain one.
    matrices[0][1] = 2.0f;
    matrices[1][4] = 3.0f;

    program->SetUniform("uInt", 3);
    program->SetUniform("uInts", ints, 2);
    program->SetUniform("uFloats", floats, 2);
    program->SetUniform("uFloat", 0.75f);
    program->SetUniform("uVec2", zanVec2(7, 8));
    program->SetUniform("uVec3", zanVec3(7, 8, 9));
    program->SetUniform("uVec2s", vec2s, 2);
    program->SetUniform("uVec3s", vec3s, 2);
    program->SetUniform("uVec4s", vec4s, 2);
    program->SetUniform("uVec4", zanVec4(9, 8, 7, 6));
    program->SetUniform("uMatrix", matrices[0], true);
    // Sent without transposing, so the 3 written at element 4 of the second matrix must be read
    // back at element 4.
    program->SetUniform("uMatrices", matrices, false, 2);

    EXPECT_EQ(3, UniformInt(name, "uInt"));
    EXPECT_EQ(5, UniformInt(name, "uInts[1]"));
    EXPECT_EQ(std::vector<float>({2.5f}), UniformFloats(name, "uFloats[1]", 1));
    EXPECT_EQ(std::vector<float>({0.75f}), UniformFloats(name, "uFloat", 1));
    EXPECT_EQ(std::vector<float>({7, 8}), UniformFloats(name, "uVec2", 2));
    EXPECT_EQ(std::vector<float>({7, 8, 9}), UniformFloats(name, "uVec3", 3));
    EXPECT_EQ(std::vector<float>({3, 4}), UniformFloats(name, "uVec2s[1]", 2));
    EXPECT_EQ(std::vector<float>({4, 5, 6}), UniformFloats(name, "uVec3s[1]", 3));
    EXPECT_EQ(std::vector<float>({5, 6, 7, 8}), UniformFloats(name, "uVec4s[1]", 4));
    EXPECT_EQ(std::vector<float>({9, 8, 7, 6}), UniformFloats(name, "uVec4", 4));
    // GL reads 16 floats column by column; transposing moves element 1 to element 4.
    const std::vector<float> transposed = UniformFloats(name, "uMatrix", 16);
    EXPECT_EQ(2.0f, transposed[4]);
    EXPECT_EQ(0.0f, transposed[1]);
    const std::vector<float> second = UniformFloats(name, "uMatrices[1]", 16);
    EXPECT_EQ(3.0f, second[4]);

    // The fixed parameters by number.
    program->SetUniform(RSP_CLIPPLANE0, zanVec4(0.5f, 0.25f, 0.125f, 2.0f));
    EXPECT_EQ(std::vector<float>({0.5f, 0.25f, 0.125f, 2.0f}), UniformFloats(name, "uClipPlane0", 4));
    program->SetUniform(RSP_TEX1, 3);
    EXPECT_EQ(3, UniformInt(name, "uTex1"));
    // The array form with a count of 1 also works on a single sampler; 2 differs from the 3 set
    // before, so the change is visible.
    const int unit[1] = {2};
    program->SetUniform(RSP_TEX1, unit, 1);
    EXPECT_EQ(2, UniformInt(name, "uTex1"));
    // Parameters the program lacks are ignored.
    program->SetUniform(RSP_TEX3, 1);
    program->SetUniform(RSP_CLIPPLANE2, zanVec4(1, 1, 1, 1));
}

// Mounted under two names by the test below, so that two separate programs share one source and,
// as that test asserts, the same location for uInt.
const char *const locationSource = "#ifdef SHADER_VERTEX\n"
                                   "var_in vec3 attrib0;\n"
                                   "void main() { gl_Position = vec4(attrib0, 1.0); }\n"
                                   "#endif\n"
                                   "#ifdef SHADER_PIXEL\n"
                                   "uniform int uInt;\n"
                                   "uniform float uFloat;\n"
                                   "uniform vec3 uVec3;\n"
                                   "uniform vec4 uVec4;\n"
                                   "out vec4 fragColor;\n"
                                   "void main() {\n"
                                   "    fragColor = vec4(float(uInt) + uFloat + uVec3.x) + uVec4;\n"
                                   "}\n"
                                   "#endif\n";

// The location setters send a value only when the program does not hold it already, and
// whatever else writes a location (the by-name setters, a send while another program is
// current, a relink) makes the next location set send again.
TEST_F(ShaderGL, LocationSettersSkipWhatTheProgramHoldsAndResendAfterOtherWrites) {
    MountSources({{"progs/locations.shader", locationSource}, {"progs/locationsToo.shader", locationSource}});
    StartShaders();
    zanRHIShaderGL *program = Load("progs/locations");
    ASSERT_TRUE(program->IsLoaded());
    program->Bind();
    const GLuint name = program->GetProgramName();
    const int intAt = program->GetUniformLocation("uInt");
    const int floatAt = program->GetUniformLocation("uFloat");
    const int vec3At = program->GetUniformLocation("uVec3");
    const int vec4At = program->GetUniformLocation("uVec4");
    ASSERT_TRUE(intAt >= 0 && floatAt >= 0 && vec3At >= 0 && vec4At >= 0);
    // Makes one set per value type, so a full pass adds four to the send count when nothing is
    // skipped.
    auto setAll = [&](int i, float f, const zanVec3 &v3, const zanVec4 &v4) {
        program->SetUniformAt(intAt, i);
        program->SetUniformAt(floatAt, f);
        program->SetUniformAt(vec3At, v3);
        program->SetUniformAt(vec4At, v4);
    };

    int sends = program->GetUniformSendCount();
    // None of these values is 0, so all four must go out even if the record starts from GL's
    // initial zeros.
    setAll(3, 0.5f, zanVec3(1, 2, 3), zanVec4(4, 5, 6, 7));
    EXPECT_EQ(sends + 4, program->GetUniformSendCount());
    EXPECT_EQ(3, UniformInt(name, "uInt"));
    EXPECT_EQ(std::vector<float>({0.5f}), UniformFloats(name, "uFloat", 1));
    EXPECT_EQ(std::vector<float>({1, 2, 3}), UniformFloats(name, "uVec3", 3));
    EXPECT_EQ(std::vector<float>({4, 5, 6, 7}), UniformFloats(name, "uVec4", 4));

    sends = program->GetUniformSendCount();
    setAll(3, 0.5f, zanVec3(1, 2, 3), zanVec4(4, 5, 6, 7));
    EXPECT_EQ(sends, program->GetUniformSendCount()) << "the same values again";
    // Only the last component changes, from 7 to 8, so the comparison has to cover the whole
    // vector.
    program->SetUniformAt(vec4At, zanVec4(4, 5, 6, 8));
    EXPECT_EQ(sends + 1, program->GetUniformSendCount()) << "one changed value";
    EXPECT_EQ(std::vector<float>({4, 5, 6, 8}), UniformFloats(name, "uVec4", 4));
    program->SetUniformAt(-1, 1.0f);
    EXPECT_EQ(sends + 1, program->GetUniformSendCount()) << "a uniform the program lacks";

    // By name, then the old value by location: it must go out again.
    program->SetUniform("uFloat", 9.0f);
    // The count is read after the set by name, so the result does not depend on whether that set
    // is counted. 0.5 is the last value sent by location; a record that missed the 9 in between
    // would skip it.
    sends = program->GetUniformSendCount();
    program->SetUniformAt(floatAt, 0.5f);
    EXPECT_EQ(sends + 1, program->GetUniformSendCount());
    EXPECT_EQ(std::vector<float>({0.5f}), UniformFloats(name, "uFloat", 1));

    // While another program is current, a location set goes to that one, as GL does: this
    // program's record must not take it.
    zanRHIShaderGL *other = Load("progs/locationsToo");
    ASSERT_TRUE(other->IsLoaded());
    // The set below uses this program's location while the other one is current, so it reaches the
    // other's uInt only if both locations agree.
    ASSERT_EQ(intAt, other->GetUniformLocation("uInt"));
    other->Bind();
    program->SetUniformAt(intAt, 7);
    EXPECT_EQ(7, UniformInt(other->GetProgramName(), "uInt"));
    program->Bind();
    sends = program->GetUniformSendCount();
    // GL still holds 3 for this program. Had its record taken the 7 sent to the other program,
    // this set would be skipped and the old 3 would stay.
    program->SetUniformAt(intAt, 7);
    EXPECT_EQ(sends + 1, program->GetUniformSendCount());
    EXPECT_EQ(7, UniformInt(name, "uInt"));

    // A relink sets every uniform back to 0 in GL and may move the locations: a new serial,
    // and the values the record held are sent again.
    const uint32_t serial = program->GetLinkSerial();
    // The program pointer stays valid across the reload, but its GL name and locations may not, so
    // both are asked for again below.
    Shaders().ReloadShaders();
    ASSERT_TRUE(program->IsLoaded());
    EXPECT_NE(serial, program->GetLinkSerial());
    program->Bind();
    const GLuint relinked = program->GetProgramName();
    sends = program->GetUniformSendCount();
    // The same value the record held before the reload: without a reset at link it would be
    // skipped, and GL would keep its 0.
    program->SetUniformAt(program->GetUniformLocation("uVec3"), zanVec3(1, 2, 3));
    EXPECT_EQ(sends + 1, program->GetUniformSendCount());
    EXPECT_EQ(std::vector<float>({1, 2, 3}), UniformFloats(relinked, "uVec3", 3));
}

// A location that belongs to an emulated block is the block's: a location set there is
// always sent, and the block sends itself again at the next draw, so neither record lies.
TEST_F(ShaderGL, ALocationSetOfABlockMemberMakesTheBlockSendAgain) {
    // uZNear is declared as a plain uniform but bears the name of a RenderView member, so the
    // emulated block supplies its value. It becomes the red channel, which makes the value visible
    // as a pixel.
    MountSources({{"progs/near.shader", "#ifdef SHADER_VERTEX\n"
                                        "var_in vec3 attrib0;\n"
                                        "void main() { gl_Position = vec4(attrib0, 1.0); }\n"
                                        "#endif\n"
                                        "#ifdef SHADER_PIXEL\n"
                                        "uniform float uZNear;\n"
                                        "out vec4 fragColor;\n"
                                        "void main() { fragColor = vec4(uZNear, 0.0, 0.0, 1.0); }\n"
                                        "#endif\n"}});
    AllocateRenderView();
    StartShaders();
    zanRHIShaderGL *program = Load("progs/near");
    ASSERT_TRUE(program->IsLoaded());
    const auto &block = *static_cast<const zanRHIUniformBufferGL *>(view.Get());
    ASSERT_TRUE(block.IsEmulated());
    // The block's bytes are zero apart from two matrices, so the triangle is black. The window is
    // cleared to blue, so black also proves that the triangle was drawn.
    DrawTriangle(program);
    EXPECT_EQ(pixel_t({0, 0, 0, 255}), CenterPixel()) << "the block's 0";

    const int at = program->GetUniformLocation("uZNear");
    ASSERT_GE(at, 0);
    const int sends = program->GetUniformSendCount();
    program->SetUniformAt(at, 1.0f);
    program->SetUniformAt(at, 1.0f);
    // Two equal sets count as two sends, unlike a location outside a block, where the second would
    // be skipped.
    EXPECT_EQ(sends + 2, program->GetUniformSendCount());
    // If the block took its values as already sent, uZNear would still be 1 and the centre would
    // be red.
    DrawTriangle(program);
    EXPECT_EQ(pixel_t({0, 0, 0, 255}), CenterPixel()) << "the block sent its 0 again";
}

TEST_F(ShaderGL, ACompileLogIsPrintedLineByLineUnderItsLabel) {
    StartShaders();
    localProgram_t local;
    // Compiled before the capture starts, so the captured text comes from PrintLog alone. The
    // undefined names make the driver produce a log.
    local.program.Compile("progs/log.shader", "void main() { gl_Position = undefinedA + undefinedB; }\n",
                          RST_VERTEX);
    PrintCapture printed;
    zanRHIShaderGL::PrintLog(local.program.GetVertexShaderName(), "progs/log.shader");
    ASSERT_FALSE(printed.Texts().empty());
    EXPECT_TRUE(PrintCapture::SameColor(zanColor::green, printed.Texts()[0].color));
    EXPECT_EQ("Compile results for progs/log.shader:\n", printed.Texts()[0].text);
    // The wording of the log differs between drivers, so only the name taken from the source is
    // looked for.
    EXPECT_NE(std::string::npos, printed.Text().find("undefinedA"));
    // Entry 0 is the green label. Each entry after it must be yellow and hold exactly one line
    // end, which shows that the log is split and not printed in one piece.
    for (size_t i = 1; i < printed.Texts().size(); i++) {
        EXPECT_TRUE(PrintCapture::SameColor(zanColor::yellow, printed.Texts()[i].color))
            << printed.Texts()[i].text;
        EXPECT_EQ(1, std::count(printed.Texts()[i].text.begin(), printed.Texts()[i].text.end(), '\n'))
            << printed.Texts()[i].text;
    }

    // Nothing for an object without a log, nor for no object at all.
    printed.Clear();
    // This name belongs to a program, not a shader, so PrintLog has to accept both kinds of
    // object.
    zanRHIShaderGL::PrintLog(Shaders().GetDefaultProgram()->GetProgramName(), "program");
    zanRHIShaderGL::PrintLog(0, "none");
    EXPECT_EQ("", printed.Text());
}

} // namespace
