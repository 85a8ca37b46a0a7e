// Sprite sheets: the sheet file's reader and its fallbacks, the keys sheets are shared under,
// the built-in sheet, and what a renderer shutdown leaves. Most tests run without a GPU, as the
// game's headless tests parse effect files: textures then have their sizes and no GPU texture.
// The sheets and their pictures are the demo package's (content/sprites/, textures/test/);
// broken and late sheets come from packages built at test time. Every test starts from an
// empty table, so each reads its sheets anew.
#include "renderer/sprite.h"

#include "core/qar/pakFile.h"
#include "renderer/render.h"
#include "renderer/render2DFixture.h"
#include "renderer/texture.h"

#include "core/parser/parserFixture.h"
#include "support/demoPackage.h"
#include "support/printCapture.h"
#include "support/text.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zanTest::Literal;

bool Exited(int status) {
    return testing::ExitedWithCode(zanLog::EXIT_FATAL_ERROR)(status);
}

void ExpectSprite(const spriteInfo_t &expected, const spriteInfo_t &actual, const std::string &what) {
    EXPECT_EQ(expected.index, actual.index) << what;
    EXPECT_EQ(expected.x, actual.x) << what;
    EXPECT_EQ(expected.y, actual.y) << what;
    EXPECT_EQ(expected.width, actual.width) << what;
    EXPECT_EQ(expected.height, actual.height) << what;
    EXPECT_EQ(0, actual.reserved) << what;
    // Exact: the fractions are powers of two apart.
    EXPECT_EQ(expected.uMin, actual.uMin) << what;
    EXPECT_EQ(expected.uMax, actual.uMax) << what;
    EXPECT_EQ(expected.vMin, actual.vMin) << what;
    EXPECT_EQ(expected.vMax, actual.vMax) << what;
}

// The "_default" texture (64 x 64) as one sprite.
const spriteInfo_t WHOLE_DEFAULT = {0, 0, 0, 64, 64, 0, 0.0f, 1.0f, 0.0f, 1.0f};

} // namespace

class SpriteSheets : public zanParserTest {
  protected:
    void SetUp() override {
        zanParserTest::SetUp();
        zanTest::MountDemoPackage();
        zanRender::cSpriteManager->FreeAll();
    }
    void TearDown() override {
        zanRender::cSpriteManager->FreeAll();
        zanParserTest::TearDown();
    }
};

TEST_F(SpriteSheets, CoordinatesDivideByTheTexturesBufferSize) {
    struct sheetCase_t {
        const char *sheet;
        const char *texture;
        int bufferWidth, bufferHeight;
        unsigned count;
        unsigned sprite;
        spriteInfo_t expected;
    };
    const sheetCase_t cases[] = {
        {"sprites/test",
         "textures/test/sprites_256x128.png",
         256,
         128,
         3,
         1,
         {3, 64, 32, 16, 16, 0, 0.25f, 0.3125f, 0.25f, 0.375f}},
        {"sprites/test",
         "textures/test/sprites_256x128.png",
         256,
         128,
         3,
         2,
         {7, 128, 64, 128, 64, 0, 0.5f, 1.0f, 0.5f, 1.0f}},
        // A 100 x 60 TGA has a 128 x 64 buffer.
        {"sprites/test_npot",
         "textures/test/sprites_100x60.tga",
         128,
         64,
         2,
         0,
         {0, 0, 0, 100, 60, 0, 0.0f, 0.78125f, 0.0f, 0.9375f}},
        {"sprites/test_npot",
         "textures/test/sprites_100x60.tga",
         128,
         64,
         2,
         1,
         {1, 50, 30, 25, 15, 0, 0.390625f, 0.5859375f, 0.46875f, 0.703125f}},
        {"sprites/smoke",
         "textures/fx/smoke.png",
         256,
         64,
         4,
         3,
         {3, 192, 0, 64, 64, 0, 0.75f, 1.0f, 0.0f, 1.0f}},
        {"sprites/spark",
         "textures/fx/spark.png",
         16,
         16,
         1,
         0,
         {0, 0, 0, 16, 16, 0, 0.0f, 1.0f, 0.0f, 1.0f}},
    };
    for (const sheetCase_t &c : cases) {
        const std::string what = std::string(c.sheet) + " sprite " + std::to_string(c.sprite);
        zanSprite *sheet = zanRender::cSpriteManager->Get(c.sheet);
        ASSERT_NE(zanRender::cSpriteManager->GetDefaultSheet(), sheet) << what;
        EXPECT_STREQ(c.texture, sheet->name.c_str()) << what;
        ASSERT_NE(nullptr, sheet->texture.Get()) << what;
        EXPECT_STREQ(c.texture, sheet->texture->GetName().c_str()) << what;
        EXPECT_EQ(c.bufferWidth, sheet->texture->GetBufferWidth()) << what;
        EXPECT_EQ(c.bufferHeight, sheet->texture->GetBufferHeight()) << what;
        EXPECT_EQ(RTC_CLAMP_TO_EDGE, sheet->texture->GetClamp()) << what;
        EXPECT_EQ(RTF_LINEAR, sheet->texture->GetFilter()) << what;
        // No GPU here: the texture is listed with its sizes and gets its GPU texture later.
        EXPECT_EQ(nullptr, sheet->texture->GetRHITexture()) << what;
        ASSERT_EQ(c.count, sheet->sprites.Length()) << what;
        ExpectSprite(c.expected, sheet->sprites[c.sprite], what);
    }
}

TEST_F(SpriteSheets, TheTextAfterSpritesAndBeforeTheSuffixIsTheKey) {
    zanSprite *smoke = zanRender::cSpriteManager->Get("sprites/smoke");
    ASSERT_EQ(4u, smoke->sprites.Length());
    for (const char *name :
         {"sprites/smoke", "sprites/smoke_sprite.txt", "smoke", "mods/sprites/smoke_sprite.txt"}) {
        EXPECT_EQ(smoke, zanRender::cSpriteManager->Get(name)) << name;
        EXPECT_EQ(smoke, zanRender::cSpriteManager->Load(name)) << name;
    }
    EXPECT_EQ(4u, smoke->sprites.Length()) << "a hit reads nothing again";
}

TEST_F(SpriteSheets, TheBuiltInSheetIsTheDefaultTextureWhole) {
    zanSprite *builtIn = zanRender::cSpriteManager->Get("sprites/_default");
    EXPECT_EQ(zanRender::cSpriteManager->GetDefaultSheet(), builtIn);
    EXPECT_EQ(zanRender::g_cTextureResources.GetDefaultTexture(), builtIn->texture.Get());
    ASSERT_EQ(1u, builtIn->sprites.Length());
    ExpectSprite(WHOLE_DEFAULT, builtIn->sprites[0], "sprites/_default");
    // Init refills the same sheet rather than registering a second one under the name.
    zanRender::cSpriteManager->Init();
    EXPECT_EQ(builtIn, zanRender::cSpriteManager->Get("sprites/_default"));
    EXPECT_EQ(1u, builtIn->sprites.Length());
}

TEST_F(SpriteSheets, AMissingSheetGivesTheDefaultQuietlyAndIsTriedAgain) {
    zanSprite *builtIn = zanRender::cSpriteManager->GetDefaultSheet();
    {
        PrintCapture printed;
        EXPECT_EQ(builtIn, zanRender::cSpriteManager->Get("sprites/late"));
        EXPECT_EQ(builtIn, zanRender::cSpriteManager->Get("sprites/late"));
        EXPECT_EQ(nullptr, zanRender::cSpriteManager->Load("sprites/late"));
        EXPECT_EQ("", printed.Text());
    }
    // Nothing was registered for it: once the file is there, the next request reads it.
    zanTest::zipWriter zip;
    zip.Add("sprites/late_sprite.txt", "texture \"textures/fx/spark.png\"\nsprite 4 8 0 8 16\n");
    Mount(zip, "late.qar");
    zanSprite *late = zanRender::cSpriteManager->Get("sprites/late");
    ASSERT_NE(builtIn, late);
    ASSERT_EQ(1u, late->sprites.Length());
    ExpectSprite({4, 8, 0, 8, 16, 0, 0.5f, 1.0f, 0.0f, 1.0f}, late->sprites[0], "sprites/late");
}

TEST_F(SpriteSheets, KeysOf512CharactersOrMoreAreRefusedWithAWarning) {
    const std::string longName = "sprites/" + std::string(512, 'a');
    zanSprite *builtIn = zanRender::cSpriteManager->GetDefaultSheet();
    PrintCapture printed;
    EXPECT_EQ(builtIn, zanRender::cSpriteManager->Get(longName.c_str()));
    EXPECT_EQ(nullptr, zanRender::cSpriteManager->Load(longName.c_str()));
    // Refused each time, never cached under a cut name.
    size_t warnings = 0;
    for (size_t at = printed.Text().find("zanSpriteManager::Load: "); at != std::string::npos;
         at = printed.Text().find("zanSpriteManager::Load: ", at + 1)) {
        warnings++;
    }
    EXPECT_EQ(2u, warnings) << printed.Text();
    EXPECT_NE(std::string::npos, printed.Text().find("refused")) << printed.Text();
}

TEST_F(SpriteSheets, SpritesWithoutATextureSizeTakeTheDefaultTexture) {
    // Tokens that are not identifiers and words that are not keywords are passed over.
    zanTest::zipWriter zip;
    zip.Add("sprites/fallback_sprite.txt", "42 \"note\" { frames 9 }\n"
                                           "sprite 5 8 8 8 8\n"
                                           "texture \"textures/none.png\"\n"
                                           "sprite 6 0 0 32 16\n"
                                           "Sprite 7 0 0 1 1\n");
    Mount(zip, "fallback.qar");
    zanSprite *sheet = zanRender::cSpriteManager->Get("sprites/fallback");
    ASSERT_NE(zanRender::cSpriteManager->GetDefaultSheet(), sheet);
    EXPECT_EQ(zanRender::g_cTextureResources.GetDefaultTexture(), sheet->texture.Get());
    EXPECT_STREQ("textures/none.png", sheet->name.c_str());
    ASSERT_EQ(2u, sheet->sprites.Length());
    // Before the texture line: a copy of the default sheet's sprite.
    ExpectSprite(WHOLE_DEFAULT, sheet->sprites[0], "before the texture");
    // A texture that does not load maps onto the 64 x 64 default.
    ExpectSprite({6, 0, 0, 32, 16, 0, 0.0f, 0.5f, 0.0f, 0.25f}, sheet->sprites[1], "missing texture");
}

TEST_F(SpriteSheets, MalformedSheetsAreFatalAndNameTheFile) {
    struct damaged_t {
        const char *sheet;
        const char *text;
        const char *message;
    };
    const damaged_t cases[] = {
        {"notNumber", "texture \"textures/fx/spark.png\"\nsprite 1 2 3 wide 5\n", "wide is not a number"},
        {"truncated", "texture \"textures/fx/spark.png\"\nsprite 1 2 3\n", " is not a number"},
        {"unquoted", "texture textures/fx/spark.png\n", "but found: textures"},
    };
    zanTest::zipWriter zip;
    for (const damaged_t &c : cases) {
        zip.Add(std::string("sprites/") + c.sheet + "_sprite.txt", c.text);
    }
    Mount(zip, "damaged.qar");
    for (const damaged_t &c : cases) {
        const std::string file = std::string("sprites/") + c.sheet + "_sprite.txt";
        EXPECT_EXIT(zanRender::cSpriteManager->Get((std::string("sprites/") + c.sheet).c_str()), Exited,
                    Literal(file + " : ") + ".*" + Literal(c.message))
            << c.sheet;
    }
}

TEST_F(SpriteSheets, ShutdownEmptiesEverySheetAndKeepsItRegistered) {
    zanSprite *smoke = zanRender::cSpriteManager->Get("sprites/smoke");
    zanTexture *texture = smoke->texture.Get();
    zanSprite *builtIn = zanRender::cSpriteManager->GetDefaultSheet();
    ASSERT_EQ(4u, smoke->sprites.Length());
    zanRender::cSpriteManager->Shutdown();
    EXPECT_EQ(smoke, zanRender::cSpriteManager->Get("sprites/smoke"));
    EXPECT_EQ(0u, smoke->sprites.Length());
    EXPECT_EQ(texture, smoke->texture.Get());
    EXPECT_EQ(0u, builtIn->sprites.Length());
    // Destroyed at exit: afterwards a request reads the file again.
    zanRender::cSpriteManager->FreeAll();
    EXPECT_EQ(4u, zanRender::cSpriteManager->Get("sprites/smoke")->sprites.Length());
    EXPECT_EQ(1u, zanRender::cSpriteManager->GetDefaultSheet()->sprites.Length());
}

// With the renderer: zanRender::Init starts the sheets, zanRender::Shutdown empties them.
class SpriteSheetsRenderer : public zan2DTest {
  protected:
    void SetUp() override {
        zanRender::cSpriteManager->FreeAll();
        zan2DTest::SetUp();
    }
    void TearDown() override {
        zan2DTest::TearDown();
        zanRender::cSpriteManager->FreeAll();
    }
};

TEST_F(SpriteSheetsRenderer, TheRendererStartsTheDefaultSheetAndShutsTheSheetsDown) {
    zanSprite *builtIn = zanRender::cSpriteManager->Get("sprites/_default");
    EXPECT_EQ(zanRender::g_cDefaultTexture.GetTexture(), builtIn->texture.Get());
    ASSERT_EQ(1u, builtIn->sprites.Length());
    zanSprite *smoke = zanRender::cSpriteManager->Get("sprites/smoke");
    ASSERT_EQ(4u, smoke->sprites.Length());
    ASSERT_NE(nullptr, smoke->texture->GetRHITexture());

    zanRender::Shutdown();
    EXPECT_EQ(0u, builtIn->sprites.Length());
    EXPECT_EQ(0u, smoke->sprites.Length());
    EXPECT_EQ(nullptr, smoke->texture->GetRHITexture());

    // Start-up refills the built-in sheet; the others stay registered and empty, their
    // textures restored in place.
    zanRender::Init();
    EXPECT_EQ(builtIn, zanRender::cSpriteManager->Get("sprites/_default"));
    EXPECT_EQ(1u, builtIn->sprites.Length());
    EXPECT_EQ(smoke, zanRender::cSpriteManager->Get("sprites/smoke"));
    EXPECT_EQ(0u, smoke->sprites.Length());
    EXPECT_NE(nullptr, smoke->texture->GetRHITexture());
}
