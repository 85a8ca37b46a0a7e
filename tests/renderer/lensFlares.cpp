// Lens-flare sets: the ".zlf" reader (counts, blocks, keys, fatal errors), the table sets are
// kept in, the start-up load of every set and what a renderer shutdown leaves. The reading
// tests run without a GPU, as effect files load their sets in the game's headless tests; the
// demo package's sets and materials (content/lensflares/, content/materials/fx.zmat) are read
// as they are, the rest come from packages built at test time. Every test starts from an empty
// table.
#include "renderer/lensFlares.h"

#include "core/qar/pakFile.h"
#include "renderer/render.h"
#include "renderer/render2DFixture.h"
#include "renderer/renderView.h"
#include "rhi/rhi.h"
#include "rhi/rhiState.h"

#include "core/parser/parserFixture.h"
#include "support/demoPackage.h"
#include "support/printCapture.h"
#include "support/text.h"
#include "support/zipWriter.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zanTest::Literal;

bool Exited(int status) {
    return testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR)(status);
}

// What a flare holds; material is the material's name, or null for none.
struct flare_t {
    float scale;
    float offset;
    const char *material;
};

void ExpectFlares(const std::vector<flare_t> &expected, const zanLensFlares &set, const std::string &what) {
    ASSERT_EQ(expected.size(), set.flares.Length()) << what;
    for (unsigned i = 0; i < set.flares.Length(); i++) {
        const zanLensFlares::lfData_t &flare = set.flares[i];
        EXPECT_EQ(expected[i].scale, flare.scale) << what << " flare " << i;
        EXPECT_EQ(expected[i].offset, flare.offset) << what << " flare " << i;
        if (expected[i].material == nullptr) {
            EXPECT_EQ(nullptr, flare.material.Get()) << what << " flare " << i;
        } else if (flare.material.Get() == nullptr) {
            ADD_FAILURE() << what << " flare " << i << " has no material";
        } else {
            EXPECT_STREQ(expected[i].material, flare.material->GetName().c_str()) << what << " flare " << i;
        }
    }
}

} // namespace

class LensFlareSets : public zanParserTest {
  protected:
    void SetUp() override {
        zanParserTest::SetUp();
        zanTest::MountDemoPackage();
        zanRender::cLensFlares->FreeAll();
    }
    void TearDown() override {
        zanRender::cLensFlares->FreeAll();
        zanParserTest::TearDown();
    }
};

TEST_F(LensFlareSets, ASetIsReadOnceAndSharedByPath) {
    zanLensFlares *set = zanRender::cLensFlares->Load("lensflares/test.zlf");
    ASSERT_NE(nullptr, set);
    EXPECT_STREQ("lensflares/test.zlf", set->name.c_str());
    EXPECT_TRUE(set->loaded);
    ExpectFlares({{16.0f, 0.0f, "materials/fx/flare"},
                  {8.0f, 0.5f, "materials/fx/flareRing"},
                  {4.0f, 1.0f, "materials/fx/flare"}},
                 *set, "test.zlf");
    EXPECT_EQ(set->flares[0].material.Get(), set->flares[2].material.Get()) << "one material, by name";
    EXPECT_EQ(set, zanRender::cLensFlares->Load("lensflares/test.zlf"));
    EXPECT_EQ(3u, set->flares.Length()) << "a hit reads nothing again";
}

TEST_F(LensFlareSets, CountsBlocksAndKeys) {
    struct setCase_t {
        const char *name;
        const char *text;
        bool loaded;
        std::vector<flare_t> flares;
    };
    const setCase_t cases[] = {
        // Keys in any order or missing; other tokens inside and outside blocks are passed over.
        {"anyOrder",
         "junk 5 \"text\" scale 9\nnumlensflares 2\n"
         "{ offset 2 note 7 \"x\" material \"materials/fx/flareRing\" scale 3 }\n{ }\n",
         true,
         {{3.0f, 2.0f, "materials/fx/flareRing"}, {0.0f, 0.0f, nullptr}}},
        // The keywords are matched exactly.
        {"exactWords",
         "NumLensFlares 1 { scale 1 }\nnumlensflares 1 { Scale 5 SCALE 6 offset 1 }\n",
         true,
         {{0.0f, 1.0f, nullptr}}},
        // A count below 1 stops the reading; what was read stays.
        {"countBelowOne",
         "numlensflares 2 { scale 1 } { scale 2 }\nnumlensflares 0\nnumlensflares 1 { scale 9 }\n",
         false,
         {{1.0f, 0.0f, nullptr}, {2.0f, 0.0f, nullptr}}},
        {"negativeCount", "numlensflares -1 { scale 5 }\n", false, {}},
        // A later count refills from entry 0: keys a block leaves out keep the earlier values,
        // entries beyond the earlier count start at 0.
        {"refilled",
         "numlensflares 2 { scale 1 offset 5 material \"materials/fx/flare\" } { scale 2 }\n"
         "numlensflares 3 { offset 7 } { } { scale 3 }\n",
         true,
         {{1.0f, 7.0f, "materials/fx/flare"}, {2.0f, 0.0f, nullptr}, {3.0f, 0.0f, nullptr}}},
        {"shrunk",
         "numlensflares 3 { scale 1 } { scale 2 } { scale 3 }\nnumlensflares 1 { offset 4 }\n",
         true,
         {{1.0f, 4.0f, nullptr}}},
        {"noCount", "{ scale 1 }\n", true, {}},
    };
    zanTest::zipWriter zip;
    for (const setCase_t &c : cases) {
        zip.Add(std::string("lensflares/cases/") + c.name + ".zlf", c.text);
    }
    Mount(zip, "cases.qar");
    for (const setCase_t &c : cases) {
        zanLensFlares *set =
            zanRender::cLensFlares->Load((std::string("lensflares/cases/") + c.name + ".zlf").c_str());
        ASSERT_NE(nullptr, set) << c.name;
        EXPECT_EQ(c.loaded, set->loaded) << c.name;
        ExpectFlares(c.flares, *set, c.name);
    }
}

TEST_F(LensFlareSets, AMissingFileGivesAnEmptySetThatIsNotReadAgain) {
    zanLensFlares *set = zanRender::cLensFlares->Load("lensflares/late.zlf");
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(0u, set->flares.Length());
    EXPECT_FALSE(set->loaded);
    zanTest::zipWriter zip;
    zip.Add("lensflares/late.zlf", "numlensflares 1 { scale 2 }\n");
    Mount(zip, "late.qar");
    EXPECT_EQ(set, zanRender::cLensFlares->Load("lensflares/late.zlf"));
    EXPECT_EQ(0u, set->flares.Length());
    EXPECT_FALSE(set->loaded);
}

TEST_F(LensFlareSets, PathsOf512CharactersOrMoreAreRefusedWithAWarning) {
    const zanStr kept = ("lensflares/" + std::string(511 - 15, 'k') + ".zlf").c_str();
    const zanStr refused = ("lensflares/" + std::string(512 - 15, 'r') + ".zlf").c_str();
    ASSERT_EQ(511, kept.Length());
    ASSERT_EQ(512, refused.Length());

    zanLensFlares *keptSet = zanRender::cLensFlares->Load(kept);
    PrintCapture printed;
    EXPECT_EQ(keptSet, zanRender::cLensFlares->Load(kept));
    EXPECT_EQ("", printed.Text()) << "511 characters: registered and found again";

    zanLensFlares *first = zanRender::cLensFlares->Load(refused);
    zanLensFlares *second = zanRender::cLensFlares->Load(refused);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_NE(keptSet, first);
    EXPECT_EQ(0u, first->flares.Length());
    EXPECT_EQ(2u, zanTest::Lines(printed.Text()).size()) << printed.Text();
    EXPECT_NE(std::string::npos, printed.Text().find("zanLensFlaresManager::Load: ")) << printed.Text();
}

TEST_F(LensFlareSets, MalformedSetsAreFatalAndNameTheFile) {
    struct damaged_t {
        const char *name;
        const char *text;
        const char *message;
    };
    const damaged_t cases[] = {
        {"countNotNumber", "numlensflares many\n", "many is not a number"},
        {"noBrace", "numlensflares 1 scale 2 }\n", "but found: scale"},
        {"tooFewBlocks", "numlensflares 2 { scale 1 }\n", "Expected {"},
        {"scaleNotNumber", "numlensflares 1 { scale big }\n", "big is not a float"},
        {"offsetMissing", "numlensflares 1 { offset }\n", "} is not a float"},
        {"materialNotString", "numlensflares 1 { material 5 }\n", "but found: 5"},
        {"unclosed", "numlensflares 1 {\n    scale 2\n", "unexpected end of file inside a flare block"},
    };
    zanTest::zipWriter zip;
    for (const damaged_t &c : cases) {
        zip.Add(std::string("lensflares/damaged/") + c.name + ".zlf", c.text);
    }
    Mount(zip, "damaged.qar");
    for (const damaged_t &c : cases) {
        const std::string file = std::string("lensflares/damaged/") + c.name + ".zlf";
        EXPECT_EXIT(zanRender::cLensFlares->Load(file.c_str()), Exited,
                    Literal(file + " : ") + ".*" + Literal(c.message))
            << c.name;
    }
}

TEST_F(LensFlareSets, InitLoadsEverySetUnderLensflares) {
    // Reading either of the other two files would be fatal.
    zanTest::zipWriter zip;
    zip.Add("lensflares/extra.zlf", "numlensflares 1 { scale 5 }\n");
    zip.Add("lensflares/notes.txt", "numlensflares x\n");
    zip.Add("flares/elsewhere.zlf", "numlensflares x\n");
    Mount(zip, "init.qar");
    zanRender::cLensFlares->Init();
    // Gone from the packages now, the sets are still there.
    zan::cPakFiles->Shutdown();
    ExpectFlares({{5.0f, 0.0f, nullptr}}, *zanRender::cLensFlares->Load("lensflares/extra.zlf"), "extra.zlf");
    EXPECT_EQ(3u, zanRender::cLensFlares->Load("lensflares/test.zlf")->flares.Length());
    EXPECT_EQ(5u, zanRender::cLensFlares->Load("lensflares/sunflare.zlf")->flares.Length());
}

TEST_F(LensFlareSets, ShutdownEmptiesEverySetAndKeepsItRegistered) {
    zanLensFlares *set = zanRender::cLensFlares->Load("lensflares/test.zlf");
    ASSERT_EQ(3u, set->flares.Length());
    const zanRefCountPtr<zanMaterial> flare = set->flares[0].material;
    ASSERT_NE(nullptr, flare.Get());
    const int held = flare->GetReferenceCount();
    zanRender::cLensFlares->Shutdown();
    EXPECT_EQ(set, zanRender::cLensFlares->Load("lensflares/test.zlf"));
    EXPECT_EQ(0u, set->flares.Length());
    EXPECT_STREQ("lensflares/test.zlf", set->name.c_str());
    EXPECT_EQ(held - 2, flare->GetReferenceCount()) << "both flares of the material let it go";
}

// With the renderer: zanRender::Init loads the package's sets on their materials' programs,
// zanRender::Shutdown empties them.
class LensFlareSetsRenderer : public zan2DTest {
  protected:
    void SetUp() override {
        zanRender::cLensFlares->FreeAll();
        zan2DTest::SetUp();
    }
    void TearDown() override {
        zan2DTest::TearDown();
        zanRender::cLensFlares->FreeAll();
    }
};

TEST_F(LensFlareSetsRenderer, TheRendererLoadsTheSetsAndShutsThemDown) {
    zanLensFlares *sun = zanRender::cLensFlares->Load("lensflares/sunflare.zlf");
    EXPECT_TRUE(sun->loaded);
    ASSERT_EQ(5u, sun->flares.Length());
    for (unsigned i = 0; i < sun->flares.Length(); i++) {
        zanMaterial *material = sun->flares[i].material.Get();
        ASSERT_NE(nullptr, material) << i;
        EXPECT_NE(zanRender::cMaterials->GetDefaultMaterial(), material) << i;
        EXPECT_EQ(zanRHI::cShaders->LoadShaderProgram("progs/lensFlares"), material->GetProgram()) << i;
        EXPECT_FALSE(material->ProgramFailed()) << i;
        ASSERT_NE(nullptr, material->Sampler(0).texture.Get()) << i;
        EXPECT_NE(nullptr, material->Sampler(0).texture->GetRHITexture()) << i;
    }
    zanRender::Shutdown();
    EXPECT_EQ(0u, sun->flares.Length());
    // A later start-up finds the old, emptied sets: each path is read once in a run.
    zanRender::Init();
    EXPECT_EQ(sun, zanRender::cLensFlares->Load("lensflares/sunflare.zlf"));
    EXPECT_EQ(0u, sun->flares.Length());
}

// A set drawn for a light: where its flares go on a 160 x 120 window seen through a 74-degree
// view, their fade, and what the draw leaves on the window and in the state.
class LensFlareDraw : public zan2DTest {
  protected:
    LensFlareDraw() {
        windowWidth = 160;
        windowHeight = 120;
    }
    void SetUp() override {
        zanRender::cLensFlares->FreeAll();
        zan2DTest::SetUp();
        view.width = static_cast<float>(windowWidth);
        view.height = static_cast<float>(windowHeight);
        view.aspect = view.width / view.height;
        view.zNear = 1.0f;
        view.zFar = 8000.0f;
        view.SetFOV(74.0f);
        view.orientation = zanQuat(3.14159265f, zanVec3::vecUp); // facing +Y
        view.SetupMatrices();
        view.MakeClipPlanes();
    }
    void TearDown() override {
        zan2DTest::TearDown();
        zanRender::cLensFlares->FreeAll();
    }
    // The world point seen at window pixel (x, y), well inside the view.
    zanVec3 Seen(float x, float y) const { return view.UnProjectPoint(zanVec3(x, y, 0.9999f)); }

    zanRenderView view;
};

TEST_F(LensFlareDraw, FlaresStepFromTheLightThroughTheCentre) {
    struct Case {
        float x, y;         // the light on the window
        float stepX, stepY; // flare i is i steps from it
    };
    // The larger component of the way to the centre is one step of 0.4 of the way.
    const Case cases[] = {
        {80, 60, 0, 0},  // at the centre every flare is on the light
        {40, 60, 16, 0}, // a quarter across: 0.1 of the width a step
        {20, 30, 26.833f, 13.416f},
        {100, 10, -8.616f, 21.541f},
    };
    for (const Case &c : cases) {
        zanLensFlares::layout_t layout;
        ASSERT_TRUE(zanLensFlares::Layout(view, Seen(c.x, c.y), 160, 120, layout)) << c.x << ", " << c.y;
        EXPECT_NEAR(c.x, layout.x, 0.05f);
        EXPECT_NEAR(c.y, layout.y, 0.05f);
        EXPECT_NEAR(c.stepX, layout.stepX, 0.1f) << c.x << ", " << c.y;
        EXPECT_NEAR(c.stepY, layout.stepY, 0.1f) << c.x << ", " << c.y;
        EXPECT_EQ(1.0f, layout.fade);
    }

    // Behind the view or outside a side: nothing; beyond the far plane: still drawn.
    struct Place {
        zanVec3 p;
        bool drawn;
    };
    const Place places[] = {
        {zanVec3(0, -100, 0), false},   {zanVec3(-5000, 100, 0), false}, {zanVec3(5000, 100, 0), false},
        {zanVec3(0, 100, 5000), false}, {zanVec3(0, 100, -5000), false}, {zanVec3(0, 20000, 0), true},
    };
    for (const Place &place : places) {
        zanLensFlares::layout_t layout;
        EXPECT_EQ(place.drawn, zanLensFlares::Layout(view, place.p, 160, 120, layout))
            << place.p.x << " " << place.p.y << " " << place.p.z;
    }

    // 128 units inside the left side: half faded.
    const zanPlane &left = view.planes[zanRenderView::PLANE_LEFT];
    const zanVec3 ahead(0, 1000, 0);
    const float inside = zanRenderView::PlaneValue(left, ahead) - 128.0f;
    zanLensFlares::layout_t layout;
    ASSERT_TRUE(
        zanLensFlares::Layout(view, ahead - zanVec3(left.a, left.b, left.c) * inside, 160, 120, layout));
    EXPECT_NEAR(0.5f, layout.fade, 1e-3f);
}

TEST_F(LensFlareDraw, FlaresFadeTowardsTheCorners) {
    struct Case {
        float x, y, fade;
        int alpha;
    };
    const Case cases[] = {
        {80, 60, 1.0f, 255}, {80, 60, 0.5f, 127}, {0, 60, 1.0f, 31}, {0, 0, 1.0f, 0}, {-80, -60, 1.0f, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.alpha, zanLensFlares::FlareAlpha(c.x, c.y, 160, 120, c.fade)) << c.x << ", " << c.y;
    }
}

TEST_F(LensFlareDraw, TheSunsFlaresLightTheWindowOnlyForALightInViewAndLeaveDepthWritesOff) {
    zanLensFlares *sun = zanRender::cLensFlares->Load("lensflares/sunflare.zlf");
    ASSERT_EQ(5u, sun->flares.Length());
    const auto centre = [this] { return PixelFromTop(80, 60); };
    Clear(Black);
    sun->Draw(view, zanVec3(0, -100, 0)); // behind
    glFinish();
    EXPECT_EQ(Black, centre());

    zanRHI::cState->SetDepthMask(1);
    sun->Draw(view, Seen(80, 60));
    glFinish();
    const rgb_t lit = centre();
    EXPECT_GT(lit.r + lit.g + lit.b, 3 * 64) << lit;
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(GL_FALSE, depthWrites);
    // Far from the light's quarter of the window, nothing.
    Clear(Black);
    sun->Draw(view, Seen(20, 20));
    glFinish();
    EXPECT_EQ(Black, PixelFromTop(150, 20));
    EXPECT_FALSE(PixelFromTop(20, 20) == Black);
}
