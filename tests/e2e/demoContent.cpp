// The demo package's content as the game program shows it, under the test's own X server: the
// start-up loading screens the game asks for are the package's own pictures, and no picture the
// demo level asks for is missing; the knife is drawn with its own model, not the pistol's; the
// sprite-sheet examples of docs/tools.md work as written on a base folder holding only the package.
#include "e2e/level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zanE2E::ConsolePlayer;
using zanE2E::Count;
using zanE2E::picture_s;
using zanE2E::ReadPNG;
using zanE2E::ReportValue;
using zanE2E::StartDemoLevel;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

const std::string PLAYER = "------------Player Info";
constexpr int KNIFE = 2;

// The pistol's checkered blue-grey; the knife's pale blade and guard and its brown grip, against
// the hall's green-grey floor.
bool PistolBlue(const uint8_t *p) {
    return p[2] > p[1] + 10 && p[2] > p[0] + 10;
}
bool KnifePale(const uint8_t *p) {
    return p[0] > 150 && p[0] >= p[1] && p[0] > p[2] + 20 && 10 * p[1] > 8 * p[0];
}
bool KnifeBrown(const uint8_t *p) {
    return p[0] > 40 && p[0] > p[1] + 15 && p[1] > p[2] + 10;
}

// The lower right of the view, where the first-person weapon stands.
constexpr int WEAPON_X0 = 640;
constexpr int WEAPON_Y0 = 440;
constexpr int WEAPON_X1 = 920;
constexpr int WEAPON_Y1 = 720;

// The game picks "gfx/loadback.png" or "gfx/loadback2.png" by the second it starts in: both are
// in the package as pictures of their own (not the two-colour checkerboard of a missing one), and
// a start of the demo level reports no picture missing at all.
TEST(DemoContent, TheLoadingScreensArePicturesOfThePackageAndNoPictureIsMissing) {
    zanGameBase base;
    // The package is a zip archive, which CMake (a build tool here anyway) unpacks.
    std::filesystem::create_directories(base / "unpacked");
    ASSERT_EQ(0, system(("cd " + (base / "unpacked") + " && cmake -E tar xf " + (base / "game.qar") +
                         " gfx/loadback.png gfx/loadback2.png")
                            .c_str()))
        << "the package lacks a loading screen";
    for (const char *name : {"gfx/loadback.png", "gfx/loadback2.png"}) {
        SCOPED_TRACE(name);
        const picture_s picture = ReadPNG(base / ("unpacked/" + std::string(name)));
        ASSERT_EQ("", picture.error);
        // The screen the game stretches it over.
        EXPECT_EQ(640, picture.width);
        EXPECT_EQ(480, picture.height);
        std::set<uint32_t> colours;
        for (int y = 0; y < picture.height; y += 4) {
            for (int x = 0; x < picture.width; x += 4) {
                const uint8_t *p = picture.At(x, y);
                colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        }
        EXPECT_GT(colours.size(), 32u);
    }

    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    const std::unique_ptr<zanGameProcess> game = StartDemoLevel(display, base, "");
    game->Signal(SIGTERM);
    EXPECT_EQ(0, game->Wait()) << game->Stderr();
    EXPECT_EQ(std::string::npos, game->Stdout().find("not found, using default texture")) << game->Stdout();
}

// The pistol the body starts with is the blue-grey gun; "weapon 2" makes the knife the weapon,
// and once the body reports it so, the view shows the knife's blade and grip and no gun.
TEST(DemoContent, TheKnifeIsDrawnWithItsOwnModel) {
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running =
        StartDemoLevel(display, base,
                       "seta g_drawhud \"0\"\nhidedrawfx\nbind F12 screenshot\nbind F6 \"weapon 2\"\n"
                       "bind F9 \"bugit body\"\n");
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    int shots = 0;
    const picture_s pistol = zanE2E::SavedShot(game, base, zanE2E::ShotName(shots++), player.Key("F12"));
    ASSERT_EQ("", pistol.error);
    EXPECT_GT(Count(pistol, WEAPON_X0, WEAPON_Y0, WEAPON_X1, WEAPON_Y1, PistolBlue), 2000);
    EXPECT_EQ(0, Count(pistol, WEAPON_X0, WEAPON_Y0, WEAPON_X1, WEAPON_Y1, KnifePale));

    ASSERT_TRUE(player.Key("F6"));
    int reports = 0;
    int weapon = INT_MIN;
    int pending = INT_MIN;
    while (game.Running() && reports < 200 && (weapon != KNIFE || pending != -1)) {
        ASSERT_TRUE(player.Key("F9"));
        ASSERT_TRUE(player.WaitForLine("Wrote " + (base / "body.txt"), ++reports)) << game.Stdout();
        const std::string report = base.Read("body.txt");
        weapon = ReportValue(report, PLAYER, "currentWeapon");
        pending = ReportValue(report, PLAYER, "pendingWeapon");
    }
    ASSERT_EQ(KNIFE, weapon) << game.Stdout();
    // The knife rises into view after the switch: pictures until it stands there.
    picture_s knife;
    int pale = 0;
    for (int i = 0; i < 40 && pale <= 400; i++) {
        knife = zanE2E::SavedShot(game, base, zanE2E::ShotName(shots++), player.Key("F12"));
        ASSERT_EQ("", knife.error);
        pale = Count(knife, WEAPON_X0, WEAPON_Y0, WEAPON_X1, WEAPON_Y1, KnifePale);
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_GT(pale, 400);
    EXPECT_GT(Count(knife, WEAPON_X0, WEAPON_Y0, WEAPON_X1, WEAPON_Y1, KnifeBrown), 400);
    EXPECT_EQ(0, Count(knife, WEAPON_X0, WEAPON_Y0, WEAPON_X1, WEAPON_Y1, PistolBlue));
}

// The examples of a tool in a page of the docs: each `tool ...` in backquotes that names real
// arguments (no <placeholder>), once each.
std::vector<std::string> DocumentedExamples(const std::string &page, const std::string &tool) {
    std::ifstream file(std::string(ZAN_SOURCE_DIR) + "/docs/" + page);
    std::stringstream text;
    text << file.rdbuf();
    // A line break inside a quoted example reads as a blank.
    std::string words = text.str();
    for (char &c : words) {
        c = c == '\n' ? ' ' : c;
    }
    std::vector<std::string> examples;
    for (size_t at = words.find("`" + tool + " "); at != std::string::npos;
         at = words.find("`" + tool + " ", at + 1)) {
        const size_t end = words.find('`', at + 1);
        const std::string example = words.substr(at + 1, end - at - 1);
        if (example.find('<') == std::string::npos &&
            std::find(examples.begin(), examples.end(), example) == examples.end()) {
            examples.push_back(example);
        }
    }
    return examples;
}

// Each "makesprite folder name" of the tools' page, typed into the game on a fresh base folder,
// writes the sheet and its description under the base folder, and the description lists the
// pictures the package holds under the folder.
TEST(DemoContent, TheDocumentedSpriteSheetExamplesWorkOnAFreshBaseFolder) {
    const std::vector<std::string> examples = DocumentedExamples("tools.md", "makesprite");
    ASSERT_FALSE(examples.empty()) << "docs/tools.md shows no makesprite example";
    std::string config = "seta g_drawhud \"0\"\n";
    const char *keys[] = {"F5", "F6", "F7", "F8"};
    ASSERT_LE(examples.size(), 4u);
    for (size_t i = 0; i < examples.size(); i++) {
        config += std::string("bind ") + keys[i] + " \"" + examples[i] + "\"\n";
    }
    zanPrivateDisplay display("1920x1080x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    const std::unique_ptr<zanGameProcess> running = StartDemoLevel(display, base, config);
    zanGameProcess &game = *running;
    ConsolePlayer player(game, display);
    for (size_t i = 0; i < examples.size(); i++) {
        SCOPED_TRACE(examples[i]);
        std::istringstream words(examples[i]);
        std::string command;
        std::string folder;
        std::string name;
        words >> command >> folder >> name;
        ASSERT_TRUE(player.Key(keys[i]));
        ASSERT_TRUE(player.WaitForLine("wrote " + (base / (name + "_sprite.txt")))) << game.Stdout();
        EXPECT_TRUE(zanE2E::WaitForLine(game, "wrote " + (base / (name + ".png")), 1, 0.0));
        const picture_s sheet = ReadPNG(base / (name + ".png"));
        EXPECT_EQ("", sheet.error);
        const std::string description = base.Read(name + "_sprite.txt");
        EXPECT_EQ(0u, description.find("texture \"" + name + ".png\"\n")) << description;
        EXPECT_NE(std::string::npos, description.find("// " + folder)) << description;
        EXPECT_NE(std::string::npos, description.find("sprite 0 ")) << description;
    }
    game.Signal(SIGTERM);
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_EQ(std::string::npos, game.Stdout().find("zanSpriteMake")) << game.Stdout();
}

} // namespace
