/*
 * Tests loading, binding and animating materials by drawing into a GL window and reading back
 * pixels, texture names and uniform counters. The fixture mounts small material scripts, and a
 * test asks the material manager for a block by its file's path without the extension, followed by
 * the block's name. The material is then checked through its getters, or bound and drawn over a
 * cleared window. Time comes from a settable clock that stands in for the session, so animation
 * steps fall at exact times. Static material settings outlive a test, so the test or the teardown
 * puts them back. Syntax errors end the process, so those cases run in child processes.
 */
#include "renderer/material.h"

#include "../../content/generators/modelFile.h"
#include "core/parser/parser.h"
#include "core/qar/pakFile.h"
#include "core/session.h"
#include "renderer/model.h"
#include "renderer/render2DFixture.h"
#include "support/clockSession.h"
#include "support/printCapture.h"
#include "support/serviceSwap.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using zanTest::Literal;

// The blocks are tuned to the tests that load them. The red and green blocks differ only in
// color_diffuse, so going from one to the other changes a single uniform. The keywords block
// follows each valid value of alphafunc, cull and sort with an unknown one, to show what the
// second does to the first. In badUnit both samplers lie outside units 0 to 3, so nothing of them
// may remain. A change to a block shifts the counts and states expected below.
const char *const testMaterials = R"(
material red {
    shader "progs/world"
    fullbright
    color_diffuse "1 0 0 1"
    sampler "diffuse" 0 "_white" { }
}
material green {
    shader "progs/world"
    fullbright
    color_diffuse "0 1 0 1"
    sampler "diffuse" 0 "_white" { }
}
material unitTwo {
    sampler "diffuse" 2 "_white" { wrap clamp filter nearest }
}
material badUnit {
    shader "progs/world"
    sampler "diffuse" 5 "_white" { }
    sampler "diffuse" -1 "_white" { }
}
material waterThenHalf {
    sort water
    color_diffuse "1 1 1 0.5"
}
material maskedThenHalf {
    sort masked
    color_diffuse "1 1 1 0.5"
}
material keywords {
    alphafunc lequal alphafunc sometimes
    cull front cull sideways
    sort custom2 sort nowhere
    unknownword
    nodraw nodepthmask alphamask 0.25
    param "uScale" 1 "2.5"
}
material missingProgram {
    shader "progs/nosuchprogram"
}
material blurParameters {
    shader "progs/blur"
    param "uBlurRadius" 1 "2.5"
    param "uDirection" 0 "1"
    param "uNotInTheProgram" 1 "3"
}
)";

// Mounts the scripts and replaces the session for the length of one test. The helpers are static
// and work on the renderer's shared managers, so textures and programs are the ones the materials
// themselves use.
class Materials : public zan2DTest {
  protected:
    void SetUp() override {
        zan2DTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own SetUp, so it has
        // to be tested here before anything uses the renderer.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Apart from test.zmat, these files hold syntax errors. They are mounted for every test
        // but stay harmless until one of them is requested, because a file is parsed only when a
        // material in it is loaded.
        MountSources(
            {{"materials/test.zmat", testMaterials},
             {"materials/broken.zmat", "material open {\n    blend\n"},
             {"materials/stray.zmat", "material first {\n}\nmaterial stray {\n    blend\n    42\n}\n"},
             {"materials/included.zmat",
              "#include \"stray.zmat\"\n#define BLENDING blend\nmaterial after { BLENDING  7 }\n"},
             // Braces in strings and comments before a bad block.
             {"materials/hidden.zmat", "material first {\n    // }\n    param \"}\" 1 \"{\" /* {\n */\n}\n"
                                       "material later {\n    blend\n      8\n}\n"},
             // A bad token in a block the request does not name.
             {"materials/symbol.zmat", "material good {\n    blend\n}\nmaterial bad {\n    blend &\n}\n"},
             {"materials/long.zmat",
              "material good { }\nmaterial bad {\n  blend " + std::string(600, 'w') + "\n}\n"},
             {"materials/unclosed.zmat", "material good { }\nmaterial open {\n    blend\n    { \n"}});
        // From here the session is the clock, which stands at 5000. Materials loaded by a test
        // therefore start their animation at a known time.
        sessionSwap.emplace(zan::cSession, &clock);
    }
    // Runs even when SetUp returned early; resetting an empty optional does nothing. The session
    // goes back first, so the base class tears down with the real one in place.
    void TearDown() override {
        sessionSwap.reset();
        // The rainbow test points this static at a local variable of its own. Left alone, it would
        // dangle and the next bind would read through it.
        zanMaterial::gameFlags = nullptr;
        for (float &c : zanMaterial::sunAmbientColor) {
            c = 0.0f;
        }
        zan2DTest::TearDown();
    }

    // Expects LoadMaterial to return the given result and hands back whatever it stored. With
    // expected false the reference is still useful: a failed load fills it with the default
    // material. The check is not fatal, so a caller that must not go on with null has to assert
    // it.
    static zanRefCountPtr<zanMaterial> Load(const char *path, bool expected = true) {
        zanRefCountPtr<zanMaterial> material;
        EXPECT_EQ(expected, zanRender::cMaterials->LoadMaterial(material, path)) << path;
        return material;
    }
    // A window-filling quad through the material, in the vertex layout of 2-D drawing.
    static void DrawWith(zanMaterial *material) {
        // The index -1 asks for the current animation frame, where 0 or more would pick an entry
        // of the texture set.
        material->Bind(-1);
        DrawFullQuad({255, 255, 255, 255});
        // Leaving another program current means the next bind has to switch back to the material's
        // own. The uniform tests rely on this to show that a switch alone sends nothing again.
        zanRHI::cShaders->SetDefaultShaders();
    }
    // GL reports the binding of the active texture unit only, so a caller interested in another
    // unit must call glActiveTexture first.
    static GLuint BoundTexture() {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return static_cast<GLuint>(name);
    }
    // Gives the GL name to compare with BoundTexture. The wrap and filter passed here need not
    // match the material's: the unitTwo block loads "_white" with clamp and nearest, and its name
    // is still expected to equal this one.
    static GLuint NameOf(const char *texture) {
        return zanRender::g_cTextureResources.LoadTextureFromFile(texture, RTC_REPEAT, RTF_LINEAR)
            ->GetRHITexture()
            ->GetName();
    }

    // Declared before sessionSwap so that it is destroyed after it; the swap holds a pointer to
    // this clock.
    zanTest::ClockSession clock{5000};
    // Optional because the swap must start in SetUp, after the base class has succeeded, and end
    // before the base class tears down.
    std::optional<zanTest::ServiceSwap<zanSession>> sessionSwap;
};

TEST_F(Materials, ARedMaterialDrawsRedAndIsSharedByName) {
    zanRefCountPtr<zanMaterial> red = Load("materials/test/red");
    ASSERT_NE(nullptr, red.Get());
    EXPECT_FALSE(red->ProgramFailed());
    EXPECT_EQ(zanRHI::cShaders->LoadShaderProgram("progs/world"), red->GetProgram());
    // The alternative program has the name of the material's program with "_rainbowcolors" added;
    // the block itself never mentions it.
    EXPECT_EQ(zanRHI::cShaders->LoadShaderProgram("progs/world_rainbowcolors"), red->GetAlternativeProgram());
    // The first reference is still held here, so the second load must find the same object and not
    // build another.
    EXPECT_EQ(red.Get(), Load("materials/test/red").Get());
    Clear(Blue);
    DrawWith(red.Get());
    EXPECT_EQ(Red, PixelFromTop(32, 32));
    EXPECT_EQ(Red, PixelFromTop(1, 62));
}

// A bind sends only the uniforms whose values the program does not hold yet; a relink of the
// program makes the material take its locations again and send everything.
TEST_F(Materials, ABindSendsOnlyWhatChangedAndTakesTheLocationsAgainAfterARelink) {
    zanRefCountPtr<zanMaterial> red = Load("materials/test/red");
    zanRefCountPtr<zanMaterial> green = Load("materials/test/green");
    // The counts below only make sense if both materials share one program, since the record of
    // values already sent belongs to the program.
    ASSERT_EQ(red->GetProgram(), green->GetProgram());
    auto *program = static_cast<zanRHIShaderGL *>(red->GetProgram());
    Clear(Blue);
    DrawWith(red.Get());
    EXPECT_EQ(Red, PixelFromTop(32, 32));

    // Counted after a first draw, so the initial lookups and sends are already behind and any
    // increase comes from the binds that follow.
    int sends = program->GetUniformSendCount();
    const int lookups = program->GetLocationLookupCount();
    red->Bind(-1);
    EXPECT_EQ(sends, program->GetUniformSendCount()) << "nothing changed";
    // The earlier DrawWith left the default program current, yet nothing is sent: GL keeps uniform
    // values with each program, so they survive the switch.
    DrawWith(red.Get());
    EXPECT_EQ(sends, program->GetUniformSendCount()) << "nor after another program was current";
    EXPECT_EQ(lookups, program->GetLocationLookupCount());

    green->Bind(-1);
    EXPECT_EQ(sends + 1, program->GetUniformSendCount()) << "the diffuse colour only";
    DrawFullQuad({255, 255, 255, 255});
    EXPECT_EQ(Green, PixelFromTop(32, 32));
    sends = program->GetUniformSendCount();
    // The program now holds green's colour and the old fog start. Binding red with the fog moved
    // by 1 therefore differs in two values, which gives two sends.
    zanMaterial::fogNear += 1.0f;
    DrawWith(red.Get());
    // The fog start is static and shared by all materials, so it is put back at once. The program
    // still holds the moved value until the next bind.
    zanMaterial::fogNear -= 1.0f;
    EXPECT_EQ(sends + 2, program->GetUniformSendCount()) << "the diffuse colour and the fog's start";
    EXPECT_EQ(Red, PixelFromTop(32, 32));

    // GL sets every uniform back to 0 at a link and may move them: everything again.
    Shaders().ReloadShaders();
    ASSERT_TRUE(program->IsLoaded());
    sends = program->GetUniformSendCount();
    const int lookupsBeforeRelinkedBind = program->GetLocationLookupCount();
    Clear(Blue);
    DrawWith(red.Get());
    EXPECT_EQ(Red, PixelFromTop(32, 32));
    EXPECT_LT(lookupsBeforeRelinkedBind, program->GetLocationLookupCount());
    // Only a lower bound: after a link everything is sent, and the exact number depends on how
    // many uniforms the program has.
    EXPECT_LE(sends + 2, program->GetUniformSendCount());
    sends = program->GetUniformSendCount();
    // One bind after the relink is enough to bring the record up to date, so the second is silent
    // again.
    red->Bind(-1);
    EXPECT_EQ(sends, program->GetUniformSendCount());
}

// A material's "param" lines reach its program like the Bind uniforms: located once per link,
// and sent only when the program does not hold the value.
TEST_F(Materials, ParametersAreLocatedOncePerLinkAndSentOnlyWhenTheProgramLacksThem) {
    zanRefCountPtr<zanMaterial> material = Load("materials/test/blurParameters");
    auto *program = static_cast<zanRHIShaderGL *>(material->GetProgram());
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsLoaded());
    // The GL program's name is read each time: a reload may give the program a new one.
    const auto radius = [&] {
        // Asks GL for the value and not the program object, so a wrong record of what was sent
        // cannot hide a uniform that never arrived. The query names its program, so it works
        // whichever program is current.
        const GLuint name = program->GetProgramName();
        GLfloat value = 0.0f;
        glGetUniformfv(name, glGetUniformLocation(name, "uBlurRadius"), &value);
        return value;
    };
    const auto direction = [&] {
        const GLuint name = program->GetProgramName();
        // Read as an integer because the block declares this parameter with type 0; uBlurRadius
        // has type 1 and is read as a float.
        GLint value = 0;
        glGetUniformiv(name, glGetUniformLocation(name, "uDirection"), &value);
        return value;
    };
    material->Bind(-1);
    EXPECT_FLOAT_EQ(2.5f, radius());
    EXPECT_EQ(1, direction());

    int sends = program->GetUniformSendCount();
    // The count must stand still for all three param lines, uNotInTheProgram included: a name that
    // finds no location must be remembered as such, or each bind would ask GL again.
    const int lookups = program->GetLocationLookupCount();
    material->Bind(-1);
    EXPECT_EQ(sends, program->GetUniformSendCount());
    EXPECT_EQ(lookups, program->GetLocationLookupCount()) << "no name is looked up again";

    // Another writer of the uniform leaves its value unknown: the next bind sends it again.
    program->SetUniform("uBlurRadius", 7.0f);
    sends = program->GetUniformSendCount();
    material->Bind(-1);
    // Only uBlurRadius was touched, so exactly one send is expected; uDirection keeps its known
    // value and is skipped.
    EXPECT_EQ(sends + 1, program->GetUniformSendCount());
    EXPECT_FLOAT_EQ(2.5f, radius());

    // A link sets every uniform back to 0: the bind locates and sends the parameters again.
    Shaders().ReloadShaders();
    ASSERT_TRUE(program->IsLoaded());
    material->Bind(-1);
    EXPECT_FLOAT_EQ(2.5f, radius());
    EXPECT_EQ(1, direction());
    zanRHI::cShaders->SetDefaultShaders();
}

TEST_F(Materials, TheRainbowFlagSwitchesTheProgram) {
    zanRefCountPtr<zanMaterial> red = Load("materials/test/red");
    // The material reads the flags through a pointer at each bind. That is why setting this
    // variable to 0 further down is enough to get the normal program back.
    int flags = zanMaterial::GAME_FLAG_RAINBOW;
    zanMaterial::gameFlags = &flags;
    Clear(Blue);
    red->Bind(-1);
    EXPECT_EQ(red->GetAlternativeProgram(), Shaders().GetCurrentProgram());
    DrawFullQuad({255, 255, 255, 255});
    const rgb_t rainbow = PixelFromTop(32, 32);
    // The rainbow colour itself is not fixed here. It only has to differ from the material's own
    // colour and from the cleared background, which shows that the quad was drawn and by other
    // means.
    EXPECT_NE(Red, rainbow);
    EXPECT_NE(Blue, rainbow);
    flags = 0;
    red->Bind(-1);
    EXPECT_EQ(red->GetProgram(), Shaders().GetCurrentProgram());
    DrawFullQuad({255, 255, 255, 255});
    EXPECT_EQ(Red, PixelFromTop(32, 32));
}

TEST_F(Materials, MaskedMaterialsDropTheHolesAndTranslucentOnesBlend) {
    // Lit by ambient light alone, so the texture shows as it is.
    for (float &c : zanMaterial::sunAmbientColor) {
        c = 1.0f;
    }
    zanRefCountPtr<zanMaterial> grate = Load("materials/demo/grate");
    EXPECT_EQ(zanMaterial::SORT_MASKED, grate->GetSortClass());
    EXPECT_NE(0u, grate->GetRenderState() & zanMaterial::RS_ALPHATEST);
    Clear(Blue);
    DrawWith(grate.Get());
    int holes = 0;
    int bars = 0;
    // Each pixel must be exactly the background or exactly the bar colour. A blended edge, or a
    // hole that was drawn and not dropped, ends up in neither count and is reported with its
    // value.
    for (int y = 0; y < windowHeight; y++) {
        for (const rgb_t &p : Row(y)) {
            if (p == Blue) {
                holes++;
            } else if (p == rgb_t{60, 60, 64}) {
                bars++;
            } else {
                ADD_FAILURE() << p;
            }
        }
    }
    // Bars two texels wide every four, both ways: three quarters bar, a quarter hole.
    EXPECT_EQ(windowWidth * windowHeight / 4, holes);
    // In a tile of 4 by 4 texels the holes take 2 by 2, or 4 of 16, and the bars the other 12.
    EXPECT_EQ(windowWidth * windowHeight * 3 / 4, bars);

    zanRefCountPtr<zanMaterial> glass = Load("materials/demo/glass");
    EXPECT_EQ(zanMaterial::SORT_TRANSLUCENT, glass->GetSortClass());
    EXPECT_EQ(0, glass->GetDepthMask());
    Clear(Red);
    DrawWith(glass.Get());
    // (180, 220, 255) at alpha 128 over red.
    const pixel_t p = ReadPixel(32, 32);
    // With alpha 128 / 255, about 0.502, red becomes 180 * 0.502 + 255 * 0.498, about 217, green
    // 220 * 0.502, about 110, and blue 128. The tolerance of 3 allows for rounding, and alpha is
    // set to 0 on both sides so that it does not count.
    EXPECT_TRUE(pixel_t({218, 110, 128, 0}).Near({p.r, p.g, p.b, 0}, 3)) << p;
}

TEST_F(Materials, TheWaterSetAnimatesEveryPeriodOneFrameAPass) {
    zanRefCountPtr<zanMaterial> water = Load("materials/demo/water");
    ASSERT_NE(0u, water->GetFlags() & zanMaterial::MF_ANIMATED);
    ASSERT_EQ(4u, water->GetTextureSet().Length());
    // The frames are told apart by GL name, in the order the material's set is expected to hold
    // them.
    const GLuint frames[4] = {NameOf("textures/demo/water_0.png"), NameOf("textures/demo/water_1.png"),
                              NameOf("textures/demo/water_2.png"), NameOf("textures/demo/water_3.png")};
    water->BindImages(-1);
    EXPECT_EQ(frames[0], BoundTexture());
    // Loaded at 5000 with a period of 100: the first step comes after 5100.
    clock.now = 5100;
    water->UpdateAnim();
    EXPECT_EQ(0, water->GetCurrentFrame());
    clock.now = 5101;
    water->UpdateAnim();
    EXPECT_EQ(1, water->GetCurrentFrame());
    // Calling again at the same time must not step again, so updating a material more than once in
    // a frame does not speed it up.
    water->UpdateAnim();
    EXPECT_EQ(1, water->GetCurrentFrame()) << "the next step is due at 5201";
    water->BindImages(-1);
    EXPECT_EQ(frames[1], BoundTexture());
    // Late by a whole second: still one step only.
    clock.now = 6200;
    water->UpdateAnim();
    EXPECT_EQ(2, water->GetCurrentFrame());
    // The step at 6200 makes the next one due after 6300, and the one at 6301 makes the last due
    // after 6401. Each time used is one past its limit, so every call advances by exactly one
    // frame.
    clock.now = 6301;
    water->UpdateAnim();
    water->BindImages(-1);
    EXPECT_EQ(frames[3], BoundTexture());
    clock.now = 6402;
    water->UpdateAnim();
    // Frame 3 is the last of four, so the step wraps to 0.
    EXPECT_EQ(0, water->GetCurrentFrame());
    water->BindImages(-1);
    EXPECT_EQ(frames[0], BoundTexture());
    // An index picks a set entry for sampler 0 whatever the frame.
    water->BindImages(2);
    EXPECT_EQ(frames[2], BoundTexture());
}

TEST_F(Materials, BadPathsGiveTheDefaultMaterialWithAWarning) {
    // Paths that fail at different stages: no folder or no block name at all, an empty block name
    // after the last slash, a file that does not exist, and a file that exists without the block.
    const char *const paths[] = {
        "", "a", "nofolder", "materials/test/", "materials/missing/red", "materials/test/nosuchblock"};
    for (const char *path : paths) {
        // Made anew for each path, so each failure has to print its own warning and cannot pass on
        // an earlier one.
        PrintCapture printed;
        zanRefCountPtr<zanMaterial> material = Load(path, false);
        EXPECT_EQ(zanRender::cMaterials->GetDefaultMaterial(), material.Get()) << path;
        EXPECT_NE(std::string::npos, printed.Text().find("zanMaterialManager::LoadMaterial")) << path;
    }
    // The missing block left nothing behind in the cache.
    EXPECT_EQ(nullptr, zanRender::cMaterials->FindMaterial("materials/test/nosuchblock"));
}

// A file whose text, once preprocessed, includes one that ends on a block with no name: the index
// stops there and closes every text it opened, its file's own too.
TEST_F(Materials, AnIndexEndingInAnIncludedFileLeavesNoTextOpen) {
    // The macro expands to an #include, so the index runs out of text while the included file is
    // open on top of its parent. The first block stands before that point and must still load.
    MountSources({{"materials/macro.zmat", "#define INCLUDE_TAIL #include \"materials/tail.txt\"\n"
                                           "material first { blend }\nINCLUDE_TAIL\n"},
                  {"materials/tail.txt", "material\n"}},
                 "macro.qar");
    PrintCapture printed;
    EXPECT_EQ(zanRender::cMaterials->GetDefaultMaterial(), Load("materials/macro/second", false).Get());
    // Counts the texts the shared parser still has open. One left behind would be read by whatever
    // parses next.
    EXPECT_EQ(0, zan::cParser->GetNumLexers());
    EXPECT_NE(0u, Load("materials/macro/first")->GetRenderState() & zanMaterial::RS_BLEND);
    EXPECT_EQ(0, zan::cParser->GetNumLexers());
}

TEST_F(Materials, TheBuiltInMaterials) {
    zanMaterial *builtIn = zanRender::cMaterials->GetDefaultMaterial();
    ASSERT_NE(nullptr, builtIn);
    EXPECT_STREQ("_default", builtIn->GetName().c_str());
    // Compared as a whole, so a stray blend or alpha test bit would fail too.
    EXPECT_EQ(zanMaterial::RS_CULL | zanMaterial::RS_DEPTHTEST | zanMaterial::RS_SAMPLER0,
              builtIn->GetRenderState());
    EXPECT_EQ(RCT_BACK, builtIn->GetCullSide());
    EXPECT_EQ(RTF_ANISOTROPIC, builtIn->Sampler(0).filter);
    EXPECT_EQ(zanRender::g_cDefaultTexture.GetTexture(), builtIn->Sampler(0).texture.Get());
    zanMaterial *whiteAlpha = zanRender::cMaterials->GetWhiteAlphaMaterial();
    EXPECT_EQ(zanMaterial::SORT_TRANSLUCENT, whiteAlpha->GetSortClass());
    EXPECT_EQ(0, whiteAlpha->GetDepthMask());
    EXPECT_EQ(RCF_GEQUAL, whiteAlpha->GetAlphaFunction());
    EXPECT_NE(0u, whiteAlpha->GetRenderState() & zanMaterial::RS_BLEND);
    // Equal state and textures, equal sort hashes; another texture, another hash.
    zanMaterial *white = zanRender::cMaterials->GetWhiteMaterial();
    EXPECT_NE(builtIn->GetSortHash(), white->GetSortHash());
    // Load numbers grow in the order of creation, and the default material is made before the
    // white one.
    EXPECT_LT(builtIn->GetLoadNumber(), white->GetLoadNumber());
}

TEST_F(Materials, KeywordsAndSamplers) {
    zanRefCountPtr<zanMaterial> keywords = Load("materials/test/keywords");
    // An unknown comparison does not keep the earlier lequal but falls to never. Unknown words
    // after cull and sort, in contrast, leave front and custom2 as they were.
    EXPECT_EQ(RCF_NEVER, keywords->GetAlphaFunction());
    EXPECT_EQ(RCT_FRONT, keywords->GetCullSide());
    EXPECT_EQ(zanMaterial::SORT_CUSTOM2, keywords->GetSortClass());
    // Exactly one bit: alphafunc and alphamask store their values without turning the alpha test
    // on, and unknownword is passed over without ending the parse.
    EXPECT_EQ(zanMaterial::RS_CULL, keywords->GetRenderState());
    EXPECT_EQ(zanMaterial::MF_NODRAW, keywords->GetFlags());
    EXPECT_EQ(0, keywords->GetDepthMask());
    EXPECT_FLOAT_EQ(0.25f, keywords->GetAlphaMask());
    ASSERT_EQ(1u, keywords->GetParameters().Length());
    EXPECT_STREQ("uScale", keywords->GetParameters()[0].name.c_str());
    EXPECT_EQ(1, keywords->GetParameters()[0].type);

    // Half alpha makes a material translucent without depth writes, but water stays water.
    EXPECT_EQ(zanMaterial::SORT_WATER, Load("materials/test/waterThenHalf")->GetSortClass());
    EXPECT_EQ(0, Load("materials/test/waterThenHalf")->GetDepthMask());
    EXPECT_EQ(zanMaterial::SORT_TRANSLUCENT, Load("materials/test/maskedThenHalf")->GetSortClass());

    // A sampler on unit 2 alone: three units bound, the first two with the default texture.
    zanRefCountPtr<zanMaterial> unitTwo = Load("materials/test/unitTwo");
    EXPECT_EQ(3u, unitTwo->GetSamplerCount());
    // Each unit has its own bit, counted up from RS_SAMPLER0. Only unit 2 was named, so only its
    // bit is set, although the sampler count is 3 because it reaches up to the highest unit used.
    EXPECT_EQ(zanMaterial::RS_SAMPLER0 << 2, unitTwo->GetRenderState());
    EXPECT_EQ(RTC_CLAMP_TO_EDGE, unitTwo->Sampler(2).wrap);
    EXPECT_EQ(RTF_NEAREST, unitTwo->Sampler(2).filter);
    unitTwo->BindImages(-1);
    const GLuint defaultName = zanRender::g_cDefaultTexture.GetTexture()->GetRHITexture()->GetName();
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
        glActiveTexture(unit);
        EXPECT_EQ(defaultName, BoundTexture()) << unit;
    }
    glActiveTexture(GL_TEXTURE2);
    EXPECT_EQ(NameOf("_white"), BoundTexture());
    // The loop above called GL directly, past State(), so both GL and State() are set to unit 0
    // before anything else binds a texture.
    glActiveTexture(GL_TEXTURE0);
    State().SetActiveTexture(0);
}

TEST_F(Materials, SamplerUnitsOutsideTheFourAreRefused) {
    PrintCapture printed;
    // The load itself succeeds; a refused sampler only prints a warning. Unit 5 would otherwise
    // give 0x04 << 5 = 0x80, a bit with another meaning, and unit -1 would be a shift by a
    // negative count, which C++ leaves undefined.
    zanRefCountPtr<zanMaterial> bad = Load("materials/test/badUnit");
    // Neither the depth test bit (0x04 << 4) nor the alpha test bit (0x04 << 5) came on.
    EXPECT_EQ(0u, bad->GetRenderState());
    EXPECT_EQ(0u, bad->GetSamplerCount());
    EXPECT_NE(std::string::npos, printed.Text().find("has unit 5, not 0 to 3")) << printed.Text();
    EXPECT_NE(std::string::npos, printed.Text().find("has unit -1, not 0 to 3")) << printed.Text();
}

TEST_F(Materials, AMissingProgramDrawsWithTheDefaultOne) {
    zanRefCountPtr<zanMaterial> missing = Load("materials/test/missingProgram");
    // The shader manager stands in the default program for a program without a source.
    zanRHI::cShaders->SetDefaultShaders();
    const uint32_t defaultProgram = Shaders().GetCurrentProgramName();
    // Makes a different program current, so that finding the default one afterwards proves that
    // the bind selected it.
    UseColorProgram();
    missing->Bind(-1);
    EXPECT_FALSE(missing->ProgramFailed());
    EXPECT_EQ(defaultProgram, Shaders().GetCurrentProgramName());
}

TEST_F(Materials, SyntaxErrorsAreFatalWithFileAndLine) {
    struct syntaxCase_t {
        const char *path;
        // A regular expression matched against what the child prints to stderr; Literal wraps the
        // parts that are meant word for word.
        std::string message;
    };
    const syntaxCase_t cases[] = {
        // A block the file ends in.
        {"materials/broken/open", Literal("materials/broken.zmat : zanMaterial::Parse - Unknown token")},
        {"materials/unclosed/open",
         Literal("materials/unclosed.zmat : zanMaterial::Parse - Unknown token: {") + ".*" +
             Literal("(line = 4, pos = 6)")},
        {"materials/stray/stray", Literal("materials/stray.zmat : zanMaterial::Parse - Unknown token: 42") +
                                      ".*" + Literal("(line = 5, pos = 7)")},
        // A block after an included file and a macro is placed in the text the preprocessor made.
        {"materials/included/after",
         Literal("materials/included.zmat : zanMaterial::Parse - Unknown token: 7") + ".*" +
             Literal("(line = 8, pos = 27)")},
        // The line is the preprocessed text's, which the comments' line feeds have left.
        {"materials/hidden/later", Literal("materials/hidden.zmat : zanMaterial::Parse - Unknown token: 8") +
                                       ".*" + Literal("(line = 6, pos = 8)")},
        // The whole file is read for its index, so a bad token in any block is fatal.
        {"materials/symbol/good",
         Literal("materials/symbol.zmat : Unknown symbol: &") + ".*" + Literal("(line = 5, pos = 12)")},
        {"materials/long/good",
         Literal("materials/long.zmat : token is too long") + ".*" + Literal("(line = 3, pos = 521)")},
    };
    for (const syntaxCase_t &c : cases) {
        // A fatal error exits the process, so each load runs in a child that must end with this
        // exit code. The parent's material cache and parser are not touched by it.
        EXPECT_EXIT(
            {
                zanRefCountPtr<zanMaterial> material;
                zanRender::cMaterials->LoadMaterial(material, c.path);
            },
            testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR), c.message)
            << c.path;
    }
}

// The package file system of the test, counting the reads of each file.
class countingPak_t : public zanPakFile {
  public:
    // Keeps a reference to the wrapped file system without owning it, so that one has to outlive
    // this object.
    explicit countingPak_t(zanPakFile &files) : inner(files) {}
    uint64_t OpenFile(const char *name, unsigned char **data, zanHeapBlock &zone,
                      uint64_t limit) const override {
        // Counts before forwarding and under the name as asked for, so a failed open counts as
        // well. The other calls pass straight through uncounted.
        reads[name]++;
        return inner.OpenFile(name, data, zone, limit);
    }
    uint64_t OpenExternalFile(const char *name, unsigned char **data, uint64_t limit) const override {
        return inner.OpenExternalFile(name, data, limit);
    }
    void Shutdown() override { inner.Shutdown(); }
    void LoadUserFiles() override { inner.LoadUserFiles(); }
    void LoadZipFile(const char *path, bool relativeToBase, bool userContent) override {
        inner.LoadZipFile(path, relativeToBase, userContent);
    }
    void LoadToRAM() override { inner.LoadToRAM(); }
    bool FileExists(const char *name) const override { return inner.FileExists(name); }
    void GetMatchingFiles(zanArray<zanStr> &list, const char *pattern, filematch_e mode,
                          bool userOnly) override {
        inner.GetMatchingFiles(list, pattern, mode, userOnly);
    }
    const char *PackageOf(const char *name) const override { return inner.PackageOf(name); }
    fileSource_e SourceOf(const char *name) const override { return inner.SourceOf(name); }
    void GetMatchingExternalFiles(zanArray<zanStr> &list, const char *folder) override {
        inner.GetMatchingExternalFiles(list, folder);
    }
    void Init() override { inner.Init(); }
    void SetPlatformBaseDirectory(const char *folder) override { inner.SetPlatformBaseDirectory(folder); }
    void WrapUp() override { inner.WrapUp(); }
    const char *GetDigest() override { return inner.GetDigest(); }
    void GetMods(zanStr &out, char separator) override { inner.GetMods(out, separator); }

    zanPakFile &inner;
    // Mutable because OpenFile is const and still has to count.
    mutable std::map<std::string, int> reads;
};

TEST_F(Materials, AModelsMaterialsReadTheirFileOnce) {
    // Many surfaces naming as many blocks of one file, as a package of a few kilobytes can.
    constexpr int count = 300;
    std::string text;
    genModel_t model;
    model.nodes.resize(1);
    model.nodes[0].meshObjects.resize(1);
    for (int i = 0; i < count; i++) {
        text += "material block" + std::to_string(i) + " {\n    sampler \"diffuse\" 0 \"_white\" { }\n}\n";
        genSurface_t surface;
        // The surfaces name the blocks backwards: surface 0 asks for block299 and surface 299 for
        // block0. Reading the file once must therefore not depend on requests following its order.
        surface.material = "materials/many/block" + std::to_string(count - 1 - i);
        model.nodes[0].meshObjects[0].surfaces.push_back(surface);
    }
    const std::vector<uint8_t> bytes = EncodeModelFile(model);
    MountSources(
        {{"materials/many.zmat", text}, {"models/many.bin", std::string(bytes.begin(), bytes.end())}},
        "many.qar");
    // Wraps the file system that is in use now, so it must be built before the swap. The swap is
    // declared after it and so is undone first, while pak still exists.
    countingPak_t pak(*zan::cPakFiles);
    zanTest::ServiceSwap<zanPakFile> pakSwap(zan::cPakFiles, &pak);

    zanRefCountPtr<zanVantorModel> loaded = zanRender::cModels->Load("models/many.bin", false);
    ASSERT_TRUE(loaded && loaded->IsValid());
    // 300 surfaces name 300 different blocks, so the material cache alone cannot explain a single
    // read; the file's text has to be kept for the whole model load.
    EXPECT_EQ(1, pak.reads["materials/many.zmat"]);
    const zanArray<meshSurface_t> &surfaces = loaded->nodes[0].meshObjects[0].surfaces;
    ASSERT_EQ(unsigned(count), surfaces.Length());
    for (unsigned s = 0; s < surfaces.Length(); s++) {
        // Guards against a block being matched to the wrong surface when all of them come from one
        // reading.
        EXPECT_STREQ(surfaces[s].materialName.c_str(), surfaces[s].material->GetName().c_str());
        EXPECT_EQ(1u, surfaces[s].material->GetSamplerCount()) << s;
    }
    // Outside a model's load, each request still reads the file afresh.
    loaded = nullptr;
    // Dropping the reference and purging frees the model along with its hold on the materials.
    // Otherwise block7 could come from the cache and the read count would stay at 1.
    zanRender::cModels->PurgeUnusedModels();
    EXPECT_TRUE(Load("materials/many/block7"));
    EXPECT_EQ(2, pak.reads["materials/many.zmat"]);
}

} // namespace
