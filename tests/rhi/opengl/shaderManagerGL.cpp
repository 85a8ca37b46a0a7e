/*
 * Checks the OpenGL shader manager against a live GL context: version parsing, the default
 * program, lookup by name, fallback, compile and link failures, reload and shutdown. Tests that
 * need GL mount any extra sources, call StartShaders, then load programs by name and look at the
 * flags, the GL names, the captured prints or the pixels. Tests that draw also allocate a render
 * view and bind a white texture first. A program whose file is missing shares the default's GL
 * program and counts as loaded, while one that fails to build stays unloaded, and much of the
 * checking rests on that difference.
 */
#include "rhi/opengl/shaderManagerGL.h"

#include "core/cmd.h"
#include "framework/log.h"
#include "rhi/opengl/shaderFixture.h"
#include "support/printCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class ShaderManagerGL : public zanShaderTest {};

// How many printed texts equal the text exactly.
size_t CountPrinted(const PrintCapture &printed, const std::string &text) {
    // Compares the text and ignores the colour. count_if returns a signed count, so the cast lets
    // callers compare it with 0u and 1u.
    return static_cast<size_t>(
        std::count_if(printed.Texts().begin(), printed.Texts().end(),
                      [&](const PrintCapture::printed_s &p) { return p.text == text; }));
}

TEST(ShaderManagerGLVersion, GLSLVersionTextGivesMajorAndTwoDigitMinor) {
    struct versionCase_t {
        const char *text;
        int expected;
    };
    // The result is major * 100 + minor, with the minor read as a whole number: "4.10" gives 4 *
    // 100 + 10 = 410, but "4.6" gives 406, not 460. Text after the number is ignored, and text
    // without a number gives 0.
    static const versionCase_t cases[] = {
        {"1.50", 150},
        {"4.10", 410},
        {"3.30 NVIDIA via Cg compiler", 330},
        {"4.50 (Core Profile) Mesa 22.3.6", 450},
        {"4.6", 406},
        {"", 0},
        {"GLSL", 0},
    };
    for (const versionCase_t &c : cases) {
        EXPECT_EQ(c.expected, zanRHIShaderManagerGL::ParseGLSLVersion(c.text)) << c.text;
    }
}

TEST_F(ShaderManagerGL, InitPrintsTheVersionBuildsTheDefaultAndLeavesNothingCurrent) {
    // The capture has to exist before StartShaders, or the version line printed during start-up
    // would be missed.
    PrintCapture printed;
    StartShaders();

    const char *version = reinterpret_cast<const char *>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    EXPECT_TRUE(printed.Has(zanColor::white, std::string("GL_SHADING_LANGUAGE_VERSION: ") + version + "\n"))
        << printed.Text();
    // The expected value comes from the same parser, so this shows that the manager read the
    // driver's own string. The lower bound after it also rules out the 0 that unparsable text
    // would give.
    EXPECT_EQ(zanRHIShaderManagerGL::ParseGLSLVersion(version), Shaders().GetGLSLVersion());
    EXPECT_GE(Shaders().GetGLSLVersion(), 150);

    zanRHIShaderGL *defaultProgram = Shaders().GetDefaultProgram();
    // ASSERT rather than EXPECT, because the lines below dereference the pointer.
    ASSERT_NE(nullptr, defaultProgram);
    EXPECT_STREQ("_default", defaultProgram->GetName().c_str());
    EXPECT_TRUE(defaultProgram->IsLoaded());
    EXPECT_FALSE(defaultProgram->LinkFailed());
    EXPECT_FALSE(defaultProgram->IsAlias());
    EXPECT_EQ(defaultProgram, Shaders().FindProgram("_default"));

    // Building the default must not leave it bound: the manager's object, its cached GL name and
    // the context's program have to agree on "none".
    EXPECT_EQ(nullptr, Shaders().GetCurrentProgram());
    EXPECT_EQ(0u, Shaders().GetCurrentProgramName());
    EXPECT_EQ(0, CurrentGLProgram());
    // The "Compile results" heading comes with build logs, as the broken programs below show, so a
    // clean build of the default must not print it.
    EXPECT_EQ(std::string::npos, printed.Text().find("Compile results")) << printed.Text();
}

TEST_F(ShaderManagerGL, StageDefinesNameTheStageTheVersionAndTheEmulation) {
    StartShaders();
    // Taken from the running manager, so the expected strings hold for whatever GLSL version the
    // driver reports.
    const std::string version = std::to_string(Shaders().GetGLSLVersion());
    // llvmpipe is neither AMD nor NVIDIA: no vendor define.
    EXPECT_EQ("SHADER_VERTEX GLSL_VERSION=" + version + " EMULATE_UNIFORM_BUFFERS",
              std::string(Shaders().StageDefines(RST_VERTEX).c_str()));
    EXPECT_EQ("SHADER_PIXEL GLSL_VERSION=" + version + " EMULATE_UNIFORM_BUFFERS",
              std::string(Shaders().StageDefines(RST_PIXEL).c_str()));
}

TEST_F(ShaderManagerGL, ProgramsAreFoundByExactNameAndBuiltOnce) {
    StartShaders();
    // The second request must return the object of the first, so callers may keep the pointer and
    // compare programs by address.
    zanRHIShaderGL *first = Load("progs/default");
    zanRHIShaderGL *second = Load("progs/default");
    EXPECT_EQ(first, second);
    // The default program is registered as "_default": the file's own name is a second program.
    EXPECT_NE(Shaders().GetDefaultProgram(), first);
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_FALSE(first->IsAlias());
    EXPECT_NE(Shaders().GetDefaultProgram()->GetProgramName(), first->GetProgramName());
    // Materials without a program of their own ask for "_default" and get the default itself.
    EXPECT_EQ(Shaders().GetDefaultProgram(), Load("_default"));
    // Names compare with case.
    PrintCapture printed;
    // Just the identity is checked: a name in other case is a separate entry, whether or not a
    // file is found for it.
    zanRHIShaderGL *upper = Load("PROGS/DEFAULT");
    EXPECT_NE(first, upper);
}

TEST_F(ShaderManagerGL, TriangleWithTheDefaultProgramShowsItsColourAndTheClearColourAround) {
    StartShaders();
    AllocateRenderView();
    BindWhiteTexture();
    // A null program draws with the default, as the checks on the current program below confirm.
    // The first colour is the triangle's, the second the clear colour.
    DrawTriangle(nullptr, {255, 0, 0, 255}, {0, 0, 255, 255});
    EXPECT_EQ(pixel_t({255, 0, 0, 255}), CenterPixel());
    // One pixel in from two opposite corners, outside the triangle, so the clear colour must show
    // there.
    EXPECT_EQ(pixel_t({0, 0, 255, 255}), ReadPixel(1, 1));
    EXPECT_EQ(pixel_t({0, 0, 255, 255}), ReadPixel(windowWidth - 2, windowHeight - 2));
    EXPECT_EQ(Shaders().GetDefaultProgram(), Shaders().GetCurrentProgram());
    EXPECT_EQ(static_cast<GLint>(Shaders().GetDefaultProgram()->GetProgramName()), CurrentGLProgram());
}

TEST_F(ShaderManagerGL, AMissingFileWarnsOnceDrawsAsTheDefaultAndCompilesOnceItExists) {
    StartShaders();
    AllocateRenderView();
    BindWhiteTexture();
    zanRHIShaderGL *defaultProgram = Shaders().GetDefaultProgram();

    // Starts after start-up, so the count below covers the messages of this one Load.
    PrintCapture printed;
    zanRHIShaderGL *missing = Load("progs/missing");
    EXPECT_EQ(1u, CountPrinted(printed, "zanRHIShaderManagerGL::Compile: progs/missing.shader not found\n"))
        << printed.Text();
    // An alias counts as loaded because it can draw with the default's GL program. LinkFailed
    // stays false, since no source was there to fail.
    EXPECT_TRUE(missing->IsAlias());
    EXPECT_TRUE(missing->IsLoaded());
    EXPECT_FALSE(missing->LinkFailed());
    EXPECT_EQ(defaultProgram->GetProgramName(), missing->GetProgramName());

    DrawTriangle(missing, {0, 255, 0, 255});
    EXPECT_EQ(pixel_t({0, 255, 0, 255}), CenterPixel());
    // The current program is the alias object itself and not the default, even though both carry
    // the same GL name.
    EXPECT_EQ(missing, Shaders().GetCurrentProgram());

    // The file arrives; "reloadshaders" gives the program its own GL program.
    MountSources({{"progs/missing.shader", SolidColourSource("1.0, 1.0, 0.0, 1.0")}});
    // Drops the warning of the first Load, which would otherwise be counted again below.
    printed.Clear();
    zan::cCommands->Execute("reloadshaders");
    EXPECT_EQ(0u, CountPrinted(printed, "zanRHIShaderManagerGL::Compile: progs/missing.shader not found\n"));
    // The pointer from before the reload is still in use: the existing object gets its own GL
    // program in place, so holders of it need not load again.
    EXPECT_FALSE(missing->IsAlias());
    EXPECT_TRUE(missing->IsLoaded());
    EXPECT_NE(Shaders().GetDefaultProgram()->GetProgramName(), missing->GetProgramName());
    EXPECT_EQ(defaultProgram, Shaders().GetDefaultProgram());

    // Green is passed but yellow expected, because the mounted source writes a constant colour.
    // Had the program still been an alias, the pixel would be green, as it was before the reload.
    DrawTriangle(missing, {0, 255, 0, 255});
    EXPECT_EQ(pixel_t({255, 255, 0, 255}), CenterPixel());
    DrawTriangle(nullptr, {0, 255, 0, 255});
    EXPECT_EQ(pixel_t({0, 255, 0, 255}), CenterPixel());
}

// A program that only shares the default's GL program never deletes it: not when it is
// deleted itself, not when it is destroyed, not when everything is rebuilt.
TEST_F(ShaderManagerGL, AFallbackProgramNeverDeletesTheDefaultsGLProgram) {
    StartShaders();
    AllocateRenderView();
    BindWhiteTexture();
    zanRHIShaderGL *defaultProgram = Shaders().GetDefaultProgram();

    zanRHIShaderGL *missing = Load("progs/missing");
    ASSERT_TRUE(missing->IsAlias());
    // Kept as a number so that GL can be asked about it after the alias has been deleted.
    const GLuint shared = defaultProgram->GetProgramName();
    missing->Delete();
    // No draw has run yet in this test. That matters because GL merely flags a program in use for
    // deletion and still reports it as a program, which would hide a wrong delete.
    EXPECT_EQ(GL_TRUE, glIsProgram(shared));
    EXPECT_TRUE(defaultProgram->IsLoaded());
    EXPECT_FALSE(missing->IsLoaded());

    // The reload also revives the deleted alias: it went from unloaded back to sharing the
    // default's GL program.
    zan::cCommands->Execute("reloadshaders");
    EXPECT_TRUE(missing->IsAlias());
    // Both names are read again instead of being compared with the saved one, because a rebuild
    // may give the default a new GL name.
    EXPECT_EQ(defaultProgram->GetProgramName(), missing->GetProgramName());
    EXPECT_EQ(GL_TRUE, glIsProgram(defaultProgram->GetProgramName()));

    DrawTriangle(missing, {255, 0, 255, 255});
    EXPECT_EQ(pixel_t({255, 0, 255, 255}), CenterPixel());
    DrawTriangle(nullptr, {0, 255, 255, 255});
    EXPECT_EQ(pixel_t({0, 255, 255, 255}), CenterPixel());
}

TEST_F(ShaderManagerGL, ACompileErrorPrintsTheLogsAndTheProgramStaysUnloaded) {
    // The vertex stage is valid, and the pixel stage uses an undeclared name. That name must turn
    // up in the compiler's log, which makes it a marker to search for.
    MountSources({{"progs/broken.shader", "#ifdef SHADER_VERTEX\n"
                                          "var_in vec3 attrib0;\n"
                                          "void main() { gl_Position = vec4(attrib0, 1.0); }\n"
                                          "#endif\n"
                                          "#ifdef SHADER_PIXEL\n"
                                          "out vec4 fragColor;\n"
                                          "void main() { fragColor = undeclaredColour; }\n"
                                          "#endif\n"}});
    StartShaders();
    AllocateRenderView();
    BindWhiteTexture();
    // Makes the default program current before the load, so the later check that nothing is
    // current sees a real change and not the state left by start-up.
    DrawTriangle(nullptr);

    PrintCapture printed;
    zanRHIShaderGL *broken = Load("progs/broken");
    // Unlike a missing file, a failed build does not become an alias: it is flagged as failed and
    // stays unloaded.
    EXPECT_TRUE(broken->LinkFailed());
    EXPECT_FALSE(broken->IsLoaded());
    EXPECT_FALSE(broken->IsAlias());
    EXPECT_TRUE(printed.Has(zanColor::green, "Compile results for progs/broken.shader:\n")) << printed.Text();
    EXPECT_TRUE(printed.Has(zanColor::yellow, "zanShaderObj::Link: see log for shader compiler error\n"))
        << printed.Text();
    EXPECT_NE(std::string::npos, printed.Text().find("undeclaredColour")) << printed.Text();
    // The compiler's lines are warnings of their own.
    bool compilerLine = false;
    // The search above covers all the printed text together. This loop asks for one single print
    // that is both yellow and names the undeclared identifier.
    for (const PrintCapture::printed_s &p : printed.Texts()) {
        compilerLine = compilerLine || (PrintCapture::SameColor(p.color, zanColor::yellow) &&
                                        p.text.find("undeclaredColour") != std::string::npos);
    }
    EXPECT_TRUE(compilerLine);
    // A failed link leaves no program current.
    EXPECT_EQ(nullptr, Shaders().GetCurrentProgram());
    EXPECT_EQ(0u, Shaders().GetCurrentProgramName());
    EXPECT_EQ(0, CurrentGLProgram());

    // Binding it binds the default instead, and its uniforms go nowhere.
    broken->Bind();
    EXPECT_EQ(Shaders().GetDefaultProgram(), Shaders().GetCurrentProgram());
    EXPECT_EQ(static_cast<GLint>(Shaders().GetDefaultProgram()->GetProgramName()), CurrentGLProgram());
    // The default is current here, and GL applies uniform writes to the current program, so a
    // write that got through would change the default's uniforms. The white draw below checks that
    // the default still works.
    broken->SetUniform("uTex0", 3);
    broken->SetUniform(RSP_TEX0, 3);
    // -1 is GL's own answer for a uniform that does not exist, and GL ignores writes to that
    // location.
    EXPECT_EQ(-1, broken->LookupUniformLocation("uTex0"));
    DrawTriangle(broken, {255, 255, 255, 255});
    EXPECT_EQ(pixel_t({255, 255, 255, 255}), CenterPixel());
}

TEST_F(ShaderManagerGL, AProgramThatDoesNotLinkGivesTheLinkLog) {
    // Each stage compiles; the fragment stage calls a function no stage defines.
    MountSources({{"progs/unlinked.shader", "#ifdef SHADER_VERTEX\n"
                                            "var_in vec3 attrib0;\n"
                                            "void main() { gl_Position = vec4(attrib0, 1.0); }\n"
                                            "#endif\n"
                                            "#ifdef SHADER_PIXEL\n"
                                            "vec4 colourDefinedNowhere();\n"
                                            "out vec4 fragColor;\n"
                                            "void main() { fragColor = colourDefinedNowhere(); }\n"
                                            "#endif\n"}});
    StartShaders();
    PrintCapture printed;
    zanRHIShaderGL *unlinked = Load("progs/unlinked");
    EXPECT_TRUE(unlinked->LinkFailed());
    EXPECT_FALSE(unlinked->IsLoaded());
    // The heading says "program" instead of a file name, which tells a link log from the compile
    // log of a single source.
    EXPECT_TRUE(printed.Has(zanColor::green, "Compile results for program:\n")) << printed.Text();
    EXPECT_TRUE(printed.Has(zanColor::yellow, "zanShaderObj::Link: see log for shader compiler error\n"));
}

TEST_F(ShaderManagerGL, ReloadingTwiceGivesTheSameImageAndKeepsEveryProgramObject) {
    MountSources({{"progs/yellow.shader", SolidColourSource("1.0, 1.0, 0.0, 1.0")}});
    StartShaders();
    AllocateRenderView();
    BindWhiteTexture();
    zanRHIShaderGL *defaultProgram = Shaders().GetDefaultProgram();
    // Loaded through the general shader interface, the way a material's request for "_default"
    // arrives, and held across the reloads like the other pointers.
    zanRHIShader *materialsDefault = zanRHI::cShaders->LoadShaderProgram("_default");
    zanRHIShaderGL *yellow = Load("progs/yellow");
    zanRHIShaderGL *missing = Load("progs/missing");

    // Draws with each of the three programs in a fixed order and appends the whole window after
    // each draw, so two results can be compared byte for byte.
    auto drawAll = [&]() {
        std::vector<uint8_t> image;
        for (zanRHIShader *program :
             {materialsDefault, static_cast<zanRHIShader *>(yellow), static_cast<zanRHIShader *>(missing)}) {
            DrawTriangle(program, {255, 128, 0, 255}, {0, 64, 0, 255});
            const std::vector<uint8_t> pixels = ReadWindow();
            image.insert(image.end(), pixels.begin(), pixels.end());
        }
        return image;
    };
    const std::vector<uint8_t> before = drawAll();
    // The window still holds the last draw, made with the missing program. Its centre therefore
    // shows the passed colour, as the default would draw it.
    EXPECT_EQ(pixel_t({255, 128, 0, 255}), ReadPixel(windowWidth / 2, windowHeight / 2));

    // The second round starts from what the first reload left behind, so leftovers of a reload
    // show up too.
    for (int reload = 1; reload <= 2; reload++) {
        zanRHI::cShaders->ReloadShaders();
        EXPECT_EQ(defaultProgram, Shaders().GetDefaultProgram()) << reload;
        EXPECT_EQ(defaultProgram, Shaders().FindProgram("_default")) << reload;
        EXPECT_EQ(yellow, Shaders().FindProgram("progs/yellow")) << reload;
        EXPECT_TRUE(defaultProgram->IsLoaded()) << reload;
        EXPECT_TRUE(yellow->IsLoaded()) << reload;
        EXPECT_TRUE(missing->IsAlias()) << reload;
        EXPECT_EQ(defaultProgram->GetProgramName(), missing->GetProgramName()) << reload;
        // The default program is current again, with every attribute array off.
        EXPECT_EQ(defaultProgram, Shaders().GetCurrentProgram()) << reload;
        // Has to come before drawAll, since drawing may switch attribute arrays on.
        for (int slot = 0; slot < zanRHIShaderGL::NUM_ATTRIBUTES; slot++) {
            EXPECT_FALSE(zanRHI::StateGL().VertexInput().IsVertexAttributeEnabled(slot)) << slot;
        }
        // Compared with the image from before any reload, not with the previous round, so small
        // changes cannot add up unnoticed.
        EXPECT_EQ(before, drawAll()) << "reload " << reload;
    }
}

TEST_F(ShaderManagerGL, LinkedProgramsKeepNoStageShaders) {
    MountSources({{"progs/yellow.shader", SolidColourSource("1.0, 1.0, 0.0, 1.0")}});
    StartShaders();
    // The first pass looks at freshly built programs, the second at the same programs after a
    // reload.
    for (int reload = 0; reload < 2; reload++) {
        for (zanRHIShaderGL *program : {Shaders().GetDefaultProgram(), Load("progs/yellow")}) {
            // Starts at -1 so that a query which writes nothing cannot pass for the expected 0.
            GLint attached = -1;
            glGetProgramiv(program->GetProgramName(), GL_ATTACHED_SHADERS, &attached);
            EXPECT_EQ(0, attached) << program->GetName().c_str();
            EXPECT_EQ(0u, program->GetVertexShaderName());
            EXPECT_EQ(0u, program->GetFragmentShaderName());
        }
        zanRHI::cShaders->ReloadShaders();
    }
}

TEST_F(ShaderManagerGL, ShutdownReleasesEveryProgram) {
    MountSources({{"progs/yellow.shader", SolidColourSource("1.0, 1.0, 0.0, 1.0")}});
    StartShaders();
    // The GL names are copied out first, because after Shutdown the manager no longer hands out
    // the programs they belong to.
    const GLuint defaultName = Shaders().GetDefaultProgram()->GetProgramName();
    const GLuint yellowName = Load("progs/yellow")->GetProgramName();
    // Puts an alias among the programs, so Shutdown also has to deal with an entry that shares the
    // default's GL program.
    Load("progs/missing");
    Shaders().Shutdown();
    EXPECT_EQ(GL_FALSE, glIsProgram(defaultName));
    EXPECT_EQ(GL_FALSE, glIsProgram(yellowName));
    EXPECT_EQ(nullptr, Shaders().GetDefaultProgram());
    EXPECT_EQ(nullptr, Shaders().FindProgram("progs/yellow"));
    EXPECT_EQ(nullptr, Shaders().FindProgram("progs/missing"));
    EXPECT_EQ(nullptr, Shaders().GetCurrentProgram());
    // Init after Shutdown builds everything anew.
    zanRHI::cShaders->Init();
    EXPECT_TRUE(Shaders().GetDefaultProgram()->IsLoaded());
}

class ShaderManagerGLWithoutGame : public zanShaderTest {
  public:
    // Set in the constructor because googletest constructs the fixture before it runs SetUp and
    // the test body.
    ShaderManagerGLWithoutGame() { gamePackage = false; }
};

TEST_F(ShaderManagerGLWithoutGame, AMissingDefaultProgramIsFatal) {
    // EXPECT_EXIT runs the statement in a child process, so the fatal exit does not end the test
    // run. Both the exit code and the message on stderr must match.
    EXPECT_EXIT(StartShaders(), ::testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR),
                "zanRHIShaderManagerGL::CompileShader: Default shader not found");
}

// Every program the game ships compiles and links in the mode the game runs in.
TEST_F(ShaderManagerGL, EveryProgramOfTheGameLinks) {
    StartShaders();
    // Counts the programs checked: with no .shader file in the directory the loop would check
    // nothing, and the test must not pass that way.
    int programs = 0;
    for (const auto &entry : std::filesystem::directory_iterator(ZAN_SOURCE_DIR "/content/progs")) {
        if (entry.path().extension() != ".shader") {
            continue;
        }
        // Turns a file into the name the manager expects: default.shader has the stem "default"
        // and becomes "progs/default".
        const std::string name = "progs/" + entry.path().stem().string();
        // A new capture for each program, so that a message is reported against the program that
        // caused it.
        PrintCapture printed;
        zanRHIShaderGL *program = Load(name.c_str());
        EXPECT_TRUE(program->IsLoaded()) << name << "\n" << printed.Text();
        EXPECT_FALSE(program->LinkFailed()) << name;
        // Needed beside IsLoaded, which is also true for a program that fell back to the default.
        EXPECT_FALSE(program->IsAlias()) << name;
        EXPECT_EQ("", printed.Text()) << name;
        programs++;
    }
    EXPECT_GE(programs, 1);
}

// Repeats the main checks with real uniform buffers in place of the emulation that the other
// fixtures run with.
class ShaderManagerGLRealBlocks : public zanShaderTest {
  public:
    ShaderManagerGLRealBlocks() { realUniformBuffers = true; }
};

TEST_F(ShaderManagerGLRealBlocks, EveryProgramOfTheGameLinks) {
    StartShaders();
    // Confirms that the setting took effect: with emulation on, the defines would contain
    // EMULATE_UNIFORM_BUFFERS.
    EXPECT_EQ(std::string::npos, std::string(Shaders().StageDefines(RST_VERTEX).c_str()).find("EMULATE"));
    for (const auto &entry : std::filesystem::directory_iterator(ZAN_SOURCE_DIR "/content/progs")) {
        if (entry.path().extension() != ".shader") {
            continue;
        }
        const std::string name = "progs/" + entry.path().stem().string();
        PrintCapture printed;
        zanRHIShaderGL *program = Load(name.c_str());
        EXPECT_TRUE(program->IsLoaded()) << name << "\n" << printed.Text();
        // Also catches a fallback to the default, which IsLoaded alone would accept, because a
        // missing file prints a warning.
        EXPECT_EQ("", printed.Text()) << name;
    }
}

TEST_F(ShaderManagerGLRealBlocks, TriangleWithTheDefaultProgramShowsItsColour) {
    StartShaders();
    AllocateRenderView();
    BindWhiteTexture();
    // The default program must give the same kind of image as under emulation: the passed colour
    // in the centre and the clear colour near the corner.
    DrawTriangle(nullptr, {0, 255, 0, 255}, {255, 0, 0, 255});
    EXPECT_EQ(pixel_t({0, 255, 0, 255}), CenterPixel());
    EXPECT_EQ(pixel_t({255, 0, 0, 255}), ReadPixel(1, 1));
}

} // namespace
