// The level select screen through the game program started with -workshop beside a user
// package in mods/, driven with xdotool on a 4:3 window of the test's own display (so that the
// screen's virtual 620 x 620 maps straight onto pixels). With one map New Game opens "LEVEL
// SELECT" with the map on row 0 and both paging rows greyed, and Return plays that map; 45 maps
// show pages of 20, 20 and 5; without -workshop, or without a map, New Game starts the demo.
#include "e2e/level.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using zanE2E::ConsolePlayer;
using zanE2E::Count;
using zanE2E::picture_s;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr int MAP_ROWS = 20;
constexpr int ROW_NEXT = 20;
constexpr int ROW_PREVIOUS = 21;
constexpr int ROW_NORMAL_GAME = 22;

// The menu lines of default.cfg (a config.cfg of the test's own replaces it), a picture key, a
// report key and a key whose printed setting counts the tics.
const char *const CONFIG = "bind enter \"*menu_select\"\nbind escape \"menu_activate\"\n"
                           "bind up \"menu_up\"\nbind down \"menu_down\"\n"
                           "bind F12 screenshot\nbind F7 \"bugit played\"\nbind F11 cl_maxlatetics\n";
// A menu fades in over 20 tics; a picture of it is taken once they have run.
constexpr int MENU_FADE_TICS = 20;

// Row r's band of the 620 x 620 screen in pixels.
int RowTop(int row) {
    return static_cast<int>((91.0f + 20.0f * static_cast<float>(row)) * HEIGHT / 620.0f);
}
int RowBottom(int row) {
    return static_cast<int>((109.0f + 20.0f * static_cast<float>(row)) * HEIGHT / 620.0f);
}

// A row's lettering while it can be chosen: near white at its top. A row that cannot be chosen
// is drawn in greys of half that brightness.
bool Bright(const uint8_t *p) {
    return p[0] > 200 && p[1] > 200 && p[2] > 200;
}
int BrightPixels(const picture_s &shot, int row) {
    return Count(shot, WIDTH * 116 / 620, RowTop(row), WIDTH * 504 / 620, RowBottom(row), Bright);
}
// How many map rows can be chosen.
int ChoosableMaps(const picture_s &shot) {
    int rows = 0;
    for (int row = 0; row < MAP_ROWS; row++) {
        rows += BrightPixels(shot, row) > 30 ? 1 : 0;
    }
    return rows;
}
// The title's purple-to-green lettering in its place at the top of the frame.
int TitlePixels(const picture_s &shot) {
    return Count(shot, 192, 24, 832, 90, [](const uint8_t *p) {
        return (p[0] > 120 && p[2] > 120 && p[1] < 60) || (p[1] > 120 && p[0] < 60 && p[2] < 60);
    });
}

// A package in the base folder's mods/ with the entries given, each holding the bytes given.
void ModPackage(const zanGameBase &base, const std::vector<std::string> &entries, const std::string &bytes) {
    zanTest::zipWriter zip;
    for (const std::string &entry : entries) {
        zip.Add(entry, bytes);
    }
    std::filesystem::create_directories(base / "mods");
    EXPECT_TRUE(zip.WriteTo(base / "mods/user.qar"));
}

class Title {
  public:
    Title(const zanPrivateDisplay &display, const zanGameBase &folder, bool workshop) : base(folder) {
        base.Write("config.cfg", CONFIG);
        std::vector<std::string> arguments = {
            "-nosplash", "-skipintromovies",    "-window", "-width", std::to_string(WIDTH),
            "-height",   std::to_string(HEIGHT)};
        if (workshop) {
            arguments.push_back("-workshop");
        }
        game = std::make_unique<zanGameProcess>(arguments, base.Path(),
                                                zanGameProcess::environment_t{{"DISPLAY", display.Name()}});
        player = std::make_unique<ConsolePlayer>(*game, display);
        EXPECT_TRUE(game->WaitForOutput("Core scripts ready")) << game->Stdout() << game->Stderr();
        EXPECT_EQ(0, display.Run("xdotool search --sync --name 'Vantor' windowfocus --sync"));
    }
    // Keys, and the tic that read them over: the menus act on them in that tic, faded in or not.
    void Keys(const std::string &keys) {
        EXPECT_TRUE(player->Key(keys));
        EXPECT_TRUE(WaitForTics(1)) << game->Stdout();
    }
    bool WaitForTics(int tics) { return zanE2E::WaitForTics(*game, *player, "F11", "cl_maxlatetics", tics); }
    // A picture of the menu last opened, faded in.
    picture_s Shot() {
        EXPECT_TRUE(WaitForTics(MENU_FADE_TICS)) << game->Stdout();
        const bool pressed = player->Key("F12");
        return zanE2E::SavedShot(*game, base, zanE2E::ShotName(shots++), pressed);
    }
    void Quit() {
        game->Signal(SIGTERM);
        EXPECT_EQ(0, game->Wait()) << game->Stderr();
    }

    const zanGameBase &base;
    std::unique_ptr<zanGameProcess> game;
    std::unique_ptr<ConsolePlayer> player;
    int shots = 0;
};

} // namespace

TEST(LevelSelect, OneUserMapIsListedAndReturnPlaysIt) {
    zanPrivateDisplay display("1024x768x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    ModPackage(base, {"maps/user room.map"}, zanTest::ReadFile(ZAN_BUILD_DIR "/fixtures/maps/room.map"));
    Title title(display, base, true);
    title.Keys("Return");
    const picture_s shot = title.Shot();
    ASSERT_EQ("", shot.error);
    EXPECT_GT(TitlePixels(shot), 500) << "LEVEL SELECT";
    EXPECT_EQ(1, ChoosableMaps(shot));
    EXPECT_GT(BrightPixels(shot, 0), 30) << "the map on row 0";
    EXPECT_EQ(0, BrightPixels(shot, ROW_NEXT)) << "next page greyed";
    EXPECT_EQ(0, BrightPixels(shot, ROW_PREVIOUS)) << "previous page greyed";
    EXPECT_GT(BrightPixels(shot, ROW_NORMAL_GAME), 30);
    title.Keys("Return");
    // The user's map belongs to no hub of the demo's, which the game says as it loads it.
    EXPECT_TRUE(title.player->WaitForLine("zanGameLocal::LoadNewMap: No hub/persistent data associated with "
                                          "this map. Save games will not work"))
        << title.game->Stdout();
    // The level's loop starts in the tic after the one that loaded the map.
    EXPECT_TRUE(title.WaitForTics(1));
    EXPECT_TRUE(title.player->Key("F7"));
    EXPECT_TRUE(title.player->WaitForLine("Wrote " + (base / "played.txt"))) << "a level is being played";
    title.Quit();
    EXPECT_EQ(std::string::npos, title.game->Stdout().find("outside the base folder"));
    EXPECT_EQ(std::string::npos, title.game->Stdout().find("demo: one second in")) << "not the demo";
}

TEST(LevelSelect, FortyFiveMapsShowPagesOfTwentyTwentyAndFive) {
    zanPrivateDisplay display("1024x768x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    std::vector<std::string> entries;
    for (int i = 0; i < 45; i++) {
        entries.push_back("maps/page_" + std::to_string(100 + i) + ".map");
    }
    ModPackage(base, entries, "not loaded");
    Title title(display, base, true);
    title.Keys("Return");
    std::vector<int> pages;
    pages.push_back(ChoosableMaps(title.Shot()));
    // From row 0 up, with wrap, to "next page".
    title.Keys("Up Up Up Up Return");
    pages.push_back(ChoosableMaps(title.Shot()));
    title.Keys("Return");
    const picture_s last = title.Shot();
    pages.push_back(ChoosableMaps(last));
    EXPECT_EQ((std::vector<int>{20, 20, 5}), pages);
    // The selection bar stands on next page, greyed now: no white in its lettering.
    EXPECT_EQ(0, BrightPixels(last, ROW_NEXT));
    EXPECT_GT(BrightPixels(last, ROW_PREVIOUS), 30);
    title.Quit();
}

TEST(LevelSelect, NewGameStartsTheDemoWithoutWorkshopOrWithoutUserMaps) {
    zanPrivateDisplay display("1024x768x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    struct case_s {
        bool workshop;
        bool maps;
    };
    for (const case_s c : {case_s{false, true}, case_s{true, false}}) {
        zanGameBase base;
        if (c.maps) {
            ModPackage(base, {"maps/user room.map"},
                       zanTest::ReadFile(ZAN_BUILD_DIR "/fixtures/maps/room.map"));
        }
        Title title(display, base, c.workshop);
        title.Keys("Return");
        EXPECT_TRUE(title.player->WaitForLine("demo: one second in")) << c.workshop << title.game->Stdout();
        title.Quit();
    }
}
