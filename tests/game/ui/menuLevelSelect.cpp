// The level select screen over real packages mounted in a scratch folder: which entries it lists
// (user packages only, names the game would refuse left out with a warning naming the package),
// its pages of 20 with their "none" rows and paging rows, and the map a row starts, by its full
// listed name through the game's map change.
#include "game/ui/menuLevelSelect.h"
#include "core/qar/pakFileLocal.h"
#include "menuFixture.h"
#include "social/socialManager.h"
#include "support/printCapture.h"
#include "support/serviceSwap.h"
#include "support/testFolder.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LevelSelect : public zanMenuTest {
  protected:
    void SetUp() override {
        zanMenuTest::SetUp();
        zanSocial::cManager->SetCheatsUsed(false);
        zanTest::zipWriter package;
        package.Add("maps/demo.map", "game");
        Mount("game.qar", package, false);
    }
    void TearDown() override {
        menu.Shutdown();
        pak.Shutdown();
        zanSocial::cManager->SetCheatsUsed(false);
        zanMenuTest::TearDown();
    }

    void Mount(const std::string &name, zanTest::zipWriter &zip, bool user) {
        const std::string path = folder / name;
        ASSERT_TRUE(zip.WriteTo(path)) << path;
        pak.LoadZipFile(path.c_str(), false, user);
    }
    // A user package of count maps "maps/mod_NN.map" and a text file.
    void ModPackage(int count) {
        zanTest::zipWriter mod;
        for (int i = 0; i < count; i++) {
            char name[32];
            snprintf(name, sizeof(name), "maps/mod_%02d.map", i);
            mod.Add(name, "map");
        }
        mod.Add("defs/readme.txt", "text");
        Mount("mod.qar", mod, true);
    }
    void Show() {
        menu.Init();
        Open(menu, MENU_LEVELSELECT);
    }
    // The labels of the map rows that can be chosen.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int row = 0; row < zanMenuLevelSelect::MAPS_PER_PAGE; row++) {
            const zanMenuObject *item = menu.items[static_cast<unsigned>(row)];
            if (!item->disabled) {
                names.push_back(item->label.c_str());
            } else {
                EXPECT_EQ("none", std::string(item->label.c_str())) << row;
            }
        }
        return names;
    }
    bool Disabled(int row) const { return menu.items[static_cast<unsigned>(row)]->disabled; }
    void Choose(int row) {
        menu.MoveSelection(row);
        Tic(menu, MA_SELECT);
    }

    zanTestFolder folder;
    zanPakFileLocal pak;
    zanTest::ServiceSwap<zanPakFile> pakSwap{zan::cPakFiles, &pak};
    zanMenuLevelSelect menu;
};

TEST_F(LevelSelect, FortyFiveMapsMakeThreePagesOfTwentyTwentyAndFive) {
    ModPackage(45);
    Show();
    ASSERT_EQ(static_cast<unsigned>(zanMenuLevelSelect::NUM_ROWS), menu.items.Length());
    EXPECT_EQ(45u, menu.maps.Length());
    EXPECT_EQ(3, menu.pageCount);
    const size_t expected[] = {20, 20, 5};
    for (int page = 1; page <= 3; page++) {
        EXPECT_EQ(page, menu.page);
        const std::vector<std::string> names = Names();
        ASSERT_EQ(expected[page - 1], names.size()) << page;
        char first[32];
        snprintf(first, sizeof(first), "mod_%02d.map", (page - 1) * 20);
        EXPECT_EQ(first, names[0]) << "shown without its folder";
        EXPECT_EQ(page == 1, Disabled(zanMenuLevelSelect::ROW_PREVIOUS)) << page;
        EXPECT_EQ(page == 3, Disabled(zanMenuLevelSelect::ROW_NEXT)) << page;
        Choose(zanMenuLevelSelect::ROW_NEXT);
    }
    EXPECT_EQ(3, menu.page) << "no page after the last";
    Choose(zanMenuLevelSelect::ROW_PREVIOUS);
    EXPECT_EQ(2, menu.page);
    // The page stays for the next opening.
    game.ClearMenu(true);
    Open(menu, MENU_LEVELSELECT);
    EXPECT_EQ(2, menu.page);
    EXPECT_EQ("mod_20.map", Names()[0]);
}

TEST_F(LevelSelect, TwentyMapsOrNoneMakeAtMostOnePage) {
    ModPackage(20);
    Show();
    EXPECT_EQ(20u, Names().size());
    EXPECT_TRUE(Disabled(zanMenuLevelSelect::ROW_NEXT));
    EXPECT_TRUE(Disabled(zanMenuLevelSelect::ROW_PREVIOUS));
    menu.Shutdown();
    game.ClearMenu(true);

    // Without user maps (game.qar's do not count) every map row reads "none"; next page leads
    // nowhere all the same.
    pak.Shutdown();
    zanTest::zipWriter package;
    package.Add("maps/demo.map", "game");
    Mount("game2.qar", package, false);
    Show();
    EXPECT_EQ(0u, menu.maps.Length());
    EXPECT_EQ(0, menu.pageCount);
    EXPECT_TRUE(Names().empty());
    Choose(zanMenuLevelSelect::ROW_NEXT);
    EXPECT_EQ(1, menu.page);
    Choose(0);
    EXPECT_EQ(0, game.states.pendingState);
}

// A row starts its map by the whole listed name, blanks and all, as the "map" command does
// (every menu closed, cheats counted as used); a name that would end or split a console line is
// never listed, and the warning names its package.
TEST_F(LevelSelect, ARowStartsItsMapByTheFullNameAndUnsafeNamesAreNotListed) {
    zanTest::zipWriter mod;
    mod.Add("maps/with blank.map", "map");
    for (const char *bad : {"maps/x.map;quit", "maps/q\"uote.map", "maps/line\n.map", "maps/bell\a.map"}) {
        mod.Add(bad, "map");
    }
    PrintCapture printed;
    Mount("evil.qar", mod, true);
    Show();
    ASSERT_EQ(1u, menu.maps.Length());
    EXPECT_EQ("maps/with blank.map", std::string(menu.maps[0].c_str()));
    EXPECT_EQ(std::vector<std::string>{"with blank.map"}, Names());
    int warnings = 0;
    for (const PrintCapture::printed_s &line : printed.Texts()) {
        if (line.text.find("zanMenuLevelSelect::FindModLevels") != std::string::npos) {
            warnings++;
            EXPECT_NE(std::string::npos, line.text.find("evil.qar")) << line.text;
            EXPECT_EQ(line.text.find('\n'), line.text.size() - 1) << "one line each: " << line.text;
        }
    }
    EXPECT_EQ(4, warnings);

    Choose(0);
    EXPECT_EQ(nullptr, game.openMenus.Current());
    EXPECT_EQ(GS_CHANGEMAP, game.states.pendingState);
    EXPECT_EQ("maps/with blank.map", std::string(game.states.mapName.c_str()));
    EXPECT_TRUE(zanSocial::cManager->CheatsUsed());
}

TEST_F(LevelSelect, ThePageDecidesWhichMapARowStartsAndTheSingletonCountsTheMaps) {
    ModPackage(25);
    Show();
    Choose(zanMenuLevelSelect::ROW_NEXT);
    Choose(4);
    EXPECT_EQ("maps/mod_24.map", std::string(game.states.mapName.c_str()));
    zanMenuLevelSelect *const previous = zanMenuLevelSelect::gSingleton;
    zanMenuLevelSelect::gSingleton = &menu;
    EXPECT_EQ(25, zanMenuLevelSelect::GetNumModLevels());
    zanMenuLevelSelect::gSingleton = nullptr;
    EXPECT_EQ(0, zanMenuLevelSelect::GetNumModLevels());
    zanMenuLevelSelect::gSingleton = previous;
}

} // namespace
