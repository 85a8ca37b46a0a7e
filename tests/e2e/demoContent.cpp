// The demo package's content as the game program shows it, under the test's own X server: the
// start-up loading screens the game asks for are the package's own pictures, and no picture the
// demo level asks for is missing; the knife is drawn with its own model, not the pistol's.
#include "e2e/level.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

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
    ASSERT_EQ(0, system(("unzip -q -o " + (base / "game.qar") + " gfx/loadback.png gfx/loadback2.png -d " +
                         (base / "unpacked"))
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

} // namespace
