// The level keys screen: reached from the pause menu, it shows the demo package's key icons in
// their rows, bright once the hub holds the key; the piece icons only while the game has
// "riftPieceFlags"; and what a broken icon file leaves out.
#include "game/ui/menuLevelKeys.h"
#include "core/defManager.h"
#include "core/qar/pakFile.h"
#include "game/ui/menuMain.h"
#include "menuFixture.h"
#include "renderer/texture.h"
#include "support/printCapture.h"
#include "support/testFolder.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One icon as the screen would draw it. The name is kept as text, so a snapshot does not depend on
// the texture it came from.
struct shown_t {
    std::string pic;
    float x;
    float y;
    bool bright;
};

class LevelKeys : public zanMenuTest {
  protected:
    // The screens go before the definitions and packages they were built from, and the base
    // fixture is torn down last.
    void TearDown() override {
        levelKeys.Shutdown();
        pause.Shutdown();
        game.defs.Clear();
        zan::cPakFiles->Shutdown();
        zanMenuTest::TearDown();
    }

    // The demo's hubs, then the screens made as the game's start makes them.
    void Start() {
        // Packages must be mounted before this runs, because the map and icon files are read here.
        // The map definitions come first, as the hubs are made from them.
        game.defs.defMapInfo.LoadFile("defs/mapInfo.txt");
        game.progress.InitMapDefs(game.defs.defMapInfo);
        pause.Init();
        levelKeys.Init();
        zanMenu::screens[MENU_PAUSE] = &pause;
        zanMenu::screens[MENU_LEVELKEYS] = &levelKeys;
    }
    // Asks the screen afresh on each call, so a change to the key bits or game variables shows in
    // the next snapshot. An icon without a picture gets an empty name.
    std::vector<shown_t> Shown() const {
        std::vector<shown_t> shown;
        levelKeys.ForEachIcon([&](const zanMenuLevelKeys::drawnIcon_t &icon) {
            shown.push_back(
                {icon.pic != nullptr ? icon.pic->GetName().c_str() : "", icon.x, icon.y, icon.bright});
        });
        return shown;
    }
    void Mount(const zanTest::zipWriter &zip) {
        const std::string path = folder / "test.qar";
        // Writing needs a writer that is not const, hence the cast; the object passed in must not
        // itself be const. A failed write ends only this helper, before anything is loaded.
        ASSERT_TRUE(const_cast<zanTest::zipWriter &>(zip).WriteTo(path));
        zan::cPakFiles->LoadZipFile(path.c_str(), false, false);
    }

    zanMenuPause pause;
    zanMenuLevelKeys levelKeys;
    zanTestFolder folder;
};

TEST_F(LevelKeys, ThePauseMenuOpensTheDemoKeysWhichBrightenOnceCollected) {
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    Start();
    Open(pause, MENU_PAUSE);
    for (int row = 0; row < 3; row++) {
        // The move comes from the action bit, not from the event's key code 0. Clearing the bit
        // after each event keeps the presses separate, so three of them lead from row 0 to row 3.
        Bits() = MA_DOWN;
        const inputEvent_t down{IE_KEYDOWN, 0, 0, 0, 0, -1};
        game.ProcessInput(&down);
        Bits() = 0;
    }
    ASSERT_EQ(3, pause.selectedIndex);
    Tic(pause, MA_SELECT);
    ASSERT_EQ(&levelKeys, game.openMenus.Current());
    // The icons are not menu items; the back row is the only one.
    ASSERT_EQ(1u, levelKeys.items.Length());
    EXPECT_STREQ("$str_059", levelKeys.items[0]->label.c_str());

    std::vector<shown_t> shown = Shown();
    ASSERT_EQ(1u, shown.size()) << "the demo's one key, no pieces without riftPieceFlags";
    EXPECT_EQ("gfx/hud/h_key_quarry.tga", shown[0].pic);
    EXPECT_FLOAT_EQ(138.0f, shown[0].x);
    EXPECT_FLOAT_EQ(39.0f, shown[0].y);
    EXPECT_FALSE(shown[0].bright);
    ASSERT_NE(nullptr, levelKeys.sets[0][0].pic.Get());
    EXPECT_EQ(32, levelKeys.sets[0][0].pic->GetImageWidth()) << "the generated picture, not the default";

    // The key the demo hub's placement sets.
    game.progress.hubs[1].keyBits |= 1;
    // The screen is not initialised again, so this also shows that the hub's key bits are read
    // when the icons are listed.
    shown = Shown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_TRUE(shown[0].bright);

    // With the pieces' flags, every row gets its piece, bright where its bit is set.
    game.defs.gameVars.SetAdd("riftPieceFlags", "5");
    shown = Shown();
    // Eight pieces, one a row, and the one key make nine. The flags value 5 is binary 101, so bits
    // 0 and 2 are set and only rows 0 and 2 are bright.
    ASSERT_EQ(9u, shown.size());
    int pieces = 0;
    for (const shown_t &s : shown) {
        if (s.pic != "gfx/hud/h_rifticon.tga") {
            continue;
        }
        // Rows start at y 39 and lie 20 apart: a piece at y 79 gives (79 - 39) / 20 = row 2.
        const int row = static_cast<int>((s.y - 39.0f) / 20.0f);
        EXPECT_FLOAT_EQ(110.0f, s.x);
        EXPECT_EQ(row == 0 || row == 2, s.bright) << row;
        pieces++;
    }
    EXPECT_EQ(8, pieces);

    // The back row closes the screen.
    FadeIn(levelKeys);
    Tic(levelKeys, MA_SELECT);
    EXPECT_EQ(&pause, game.openMenus.Current());
}

TEST_F(LevelKeys, ABrokenIconFileLeavesItsBadKeysOutAndNamesTheFile) {
    zanTest::zipWriter zip;
    // Two hubs are listed, so hubID 2 and -1 below match neither. Key bits run from 0 to 31, which
    // refuses bitNum 32 and -1 but keeps 31, and "absent" has no definition at all.
    zip.Add("defs/mapInfo.txt", "one 0 { keys 2 }\ntwo 1 { keys 1 }\n");
    zip.Add("defs/levelIconInfo.txt", R"(
Icon_Set_1 { icon_1 "good" icon_2 "highBit" icon_3 "negativeBit" icon_4 "absent" icon_5 "farHub" icon_6 "topBit" }
Icon_Set_3 { }
Icon_Set_4 { icon_1 "negativeHub" icon_2 "secondHub" }
good { pic "gfx/a.tga" bitNum 1 }
highBit { pic "gfx/a.tga" bitNum 32 hubID 0 }
negativeBit { pic "gfx/a.tga" bitNum -1 }
farHub { pic "gfx/a.tga" hubID 2 }
topBit { pic "gfx/missing.tga" bitNum 31 }
negativeHub { pic "gfx/a.tga" hubID -1 }
secondHub { pic "gfx/a.tga" hubID 1 }
)");
    Mount(zip);
    // Capturing has to begin before the start, as the warnings are printed while the icon file is
    // read.
    PrintCapture printed;
    Start();
    const std::string text = printed.Text();
    EXPECT_NE(std::string::npos, text.find("defs/levelIconInfo.txt: icon \"highBit\" has bitNum 32")) << text;
    EXPECT_NE(std::string::npos, text.find("defs/levelIconInfo.txt: icon \"negativeBit\" has bitNum -1"))
        << text;

    // Bad names keep their element, so the icons after them stay in their own columns.
    ASSERT_EQ(6u, levelKeys.sets[0].Length()) << "one element per listed name";
    // The file has no Icon_Set_2 and its Icon_Set_3 is empty; both end as empty lists.
    EXPECT_EQ(0u, levelKeys.sets[1].Length());
    EXPECT_EQ(0u, levelKeys.sets[2].Length());
    // Sets bits 1 and 31, the ones "good" and "topBit" ask for. Bit 31 is the sign bit, so the
    // hub's value is negative and the test must still find it set.
    game.progress.hubs[0].keyBits = static_cast<int>(0x80000002u);
    const std::vector<shown_t> shown = Shown();
    struct Case {
        float x;
        float y;
        bool bright;
    };
    // Columns start at x 138 and lie 20 apart. "topBit" is sixth in its set, so x is 138 + 5 * 20
    // = 238. "secondHub" is second in the fourth set, at 158 and 39 + 3 * 20 = 99, and stays dark
    // because only hub 0 was given keys.
    const Case expected[] = {{138.0f, 39.0f, true}, {238.0f, 39.0f, true}, {158.0f, 99.0f, false}};
    ASSERT_EQ(3u, shown.size());
    // The package holds neither picture file, so all three icons are expected under the default
    // texture's name.
    const std::string missing = zanRender::g_cTextureResources.GetDefaultTexture()->GetName().c_str();
    for (size_t i = 0; i < shown.size(); i++) {
        SCOPED_TRACE(i);
        // A missing picture still draws, as the default texture.
        EXPECT_EQ(missing, shown[i].pic);
        EXPECT_FLOAT_EQ(expected[i].x, shown[i].x);
        EXPECT_FLOAT_EQ(expected[i].y, shown[i].y);
        EXPECT_EQ(expected[i].bright, shown[i].bright);
    }
}

TEST_F(LevelKeys, WithoutTheIconFileOnlyTheNumberedRowsRemain) {
    // No package is mounted in this test, so the start has to get by without the icon file and
    // leave each set empty.
    Start();
    EXPECT_TRUE(Shown().empty());
    for (const auto &set : levelKeys.sets) {
        EXPECT_EQ(0u, set.Length());
    }
    EXPECT_EQ(1u, levelKeys.items.Length());
}

} // namespace
