// The save and load screens through the game program, driven with xdotool on a 4:3 window of the
// test's own display (so that the screens' virtual sizes map straight onto pixels). In the demo
// level the save area's question opens the save screen: an empty slot is written at once and its
// row shows the save's date, a used one asks first ("no" keeps the file byte for byte, "yes"
// rewrites it), and the pause menu's Load game brings the level back at the saved place with the
// saved health and ammunition. From the title screen a newer and a damaged save are refused and
// the good one loads the level the same way; a saves folder that cannot be read gets its message.
// Each key goes as soon as the game has read the ones before, while the menu they opened may still
// fade in, as a quick player's keys would; pictures wait for the fade.
#include "e2e/level.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using zanE2E::ConsolePlayer;
using zanE2E::Count;
using zanE2E::picture_s;
using zanE2E::StampedTexts;
using zanE2E::zanGameBase;
using zanE2E::zanGameProcess;

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
const std::vector<std::string> WINDOW_4_3 = {
    "-nosplash", "-skipintromovies",    "-window", "-width", std::to_string(WIDTH),
    "-height",   std::to_string(HEIGHT)};

// The menu lines of default.cfg (a config.cfg of the test's own replaces it), a picture key, and
// the scripted probes (a blow of 40 and five bullets spent, and the two numbers printed), and a key
// whose printed setting counts the tics.
const char *const CONFIG = "bind enter \"*menu_select\"\nbind escape \"menu_activate\"\n"
                           "bind up \"menu_up\"\nbind down \"menu_down\"\n"
                           "bind F11 cl_maxlatetics\n"
                           "bind F12 screenshot\nbind F2 \"callfile probe.txt Change\"\n"
                           "bind F4 \"callfile probe.txt Probe\"\n"
                           "bind F3 \"bugitgo 1216 64 0 18 0 0 0\"\n"
                           "bind F5 \"bugit saved\"\nbind F6 \"bugit loaded\"\nbind F7 \"bugit title\"\n"
                           "bind F10 quit\n";
const char *const PROBE_SCRIPT = "void Probe(void) {\n"
                                 "    zPuppet @body = Player.Actor();\n"
                                 "    zStr health = \"probe: health \";\n"
                                 "    Sys.Print(health + body.Health());\n"
                                 "    zStr ammo = \"probe: ammo \";\n"
                                 "    Sys.Print(ammo + Player.GetAmmo(Player.CurrentWeapon()));\n"
                                 "}\n"
                                 "void Change(void) {\n"
                                 "    zPuppet @body = Player.Actor();\n"
                                 "    body.InflictGenericDamage(null, 40);\n"
                                 "    Player.ConsumeAmmo(5);\n"
                                 "    Probe();\n"
                                 "}\n";

// A menu fades in over 20 tics; a picture of it is taken once they have run.
constexpr int MENU_FADE_TICS = 20;

// A message box over the list changes most of the middle of the screen, (192, 224) to (832, 544).
constexpr int BOX_CHANGED = 640 * 320 * 3 / 4;

// The screens' rows on their 512 x 512 screen, their boxes on the 320 x 240 one.
int RowX(float x) {
    return static_cast<int>(x * WIDTH / 512.0f);
}
int RowY(float y) {
    return static_cast<int>(y * HEIGHT / 512.0f);
}

// The slot rows' lettering, grey at the top and purple at the bottom (red and blue equal and
// bright), which neither the selection bar (orange) nor the boxes hold.
bool SlotLettering(const uint8_t *p) {
    return p[0] > 120 && p[2] > 120 && std::abs(p[0] - p[2]) < 24;
}

// Lettering in the right half of slot row 0, where its date stands.
int DatePixels(const picture_s &shot) {
    return Count(shot, RowX(300.0f), RowY(115.2f), RowX(480.0f), RowY(133.2f), SlotLettering);
}

class Driver {
  public:
    Driver(zanGameProcess &program, const zanPrivateDisplay &screen, const zanGameBase &folder)
        : game(program), player(program, screen), base(folder) {}

    // Keys, and the tic that read them over: the menus act on them in that tic, faded in or not,
    // and what they do (a save written, a menu opened) is done.
    void Keys(const std::string &keys) {
        EXPECT_TRUE(player.Key(keys));
        EXPECT_TRUE(WaitForTics(1)) << game.Stdout();
    }
    bool WaitForTics(int tics) { return zanE2E::WaitForTics(game, player, "F11", "cl_maxlatetics", tics); }
    // A picture of the menu last opened, faded in. The game names its pictures by the first free
    // number, also after a restart.
    picture_s Shot() {
        EXPECT_TRUE(WaitForTics(MENU_FADE_TICS)) << game.Stdout();
        std::string name;
        for (int n = 0; name.empty() || base.Exists(name); n++) {
            name = zanE2E::ShotName(n);
        }
        const bool pressed = player.Key("F12");
        return zanE2E::SavedShot(game, base, name, pressed);
    }
    // The two numbers of the latest probe, after asking for one more with the key.
    std::pair<std::string, std::string> Probe(const std::string &key) {
        const int before = static_cast<int>(Lines("probe: ammo ").size());
        EXPECT_TRUE(player.Key(key));
        EXPECT_TRUE(WaitForCount("probe: ammo ", before + 1)) << game.Stdout();
        const std::vector<std::string> health = Lines("probe: health ");
        const std::vector<std::string> ammo = Lines("probe: ammo ");
        if (health.empty() || ammo.empty()) {
            ADD_FAILURE() << "no probe: " << game.Stdout();
            return {};
        }
        return {health.back(), ammo.back()};
    }
    // Waits until count stamped lines begin with start.
    bool WaitForCount(const std::string &start, int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (static_cast<int>(Lines(start).size()) < count) {
            if (!game.Running() || std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    std::vector<std::string> Lines(const std::string &start) const {
        std::vector<std::string> found;
        for (const std::string &line : StampedTexts(game.Stdout())) {
            if (line.rfind(start, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }
    void Report(const std::string &key, const std::string &name) {
        EXPECT_TRUE(player.Key(key));
        EXPECT_TRUE(player.WaitForLine("Wrote " + (base / (name + ".txt")))) << game.Stdout();
    }

    zanGameProcess &game;
    ConsolePlayer player;
    const zanGameBase &base;
};

// The title screen of the program on the base folder, focused and taking keys: the core script
// opens it as it says it is ready.
std::unique_ptr<zanGameProcess> StartTitle(const zanPrivateDisplay &display, const zanGameBase &base) {
    auto game = std::make_unique<zanGameProcess>(WINDOW_4_3, base.Path(),
                                                 zanGameProcess::environment_t{{"DISPLAY", display.Name()}});
    EXPECT_TRUE(game->WaitForOutput("Core scripts ready")) << game->Stdout() << game->Stderr();
    EXPECT_EQ(0, display.Run("xdotool search --sync --name 'Vantor' windowfocus --sync"));
    return game;
}

// The same save marked as written by a newer version: the header block (record size 4, two
// records) holds version 2, revision 0.
std::string Newer(std::string save) {
    const std::string header("\x04\0\0\0\x02\0\0\0\x02\0\0\0\0\0\0\0", 16);
    const size_t at = save.find(header);
    EXPECT_NE(std::string::npos, at);
    if (at != std::string::npos) {
        save[at + 8] = '\x03';
    }
    return save;
}

void ExpectSamePlace(const std::string &saved, const std::string &loaded) {
    const std::vector<double> a = zanE2E::BugitGo(saved);
    const std::vector<double> b = zanE2E::BugitGo(loaded);
    ASSERT_EQ(7u, a.size());
    ASSERT_EQ(7u, b.size());
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(a[k], b[k], 1.0) << "coordinate " << k;
    }
}

} // namespace

TEST(SaveMenus, SaveAtTheSavePointThenLoadFromThePauseMenuAndFromTheTitleScreen) {
    zanPrivateDisplay display("1024x768x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("probe.txt", PROBE_SCRIPT);
    std::pair<std::string, std::string> saved;
    {
        const std::unique_ptr<zanGameProcess> running =
            zanE2E::StartDemoLevel(display, base, CONFIG, WIDTH, HEIGHT);
        zanGameProcess &game = *running;
        Driver driver(game, display, base);
        saved = driver.Probe("F2");
        // The save area asks in a play tic after the body is put there, and a key before would be
        // the level's; its "yes" opens the save screen.
        EXPECT_TRUE(driver.player.Key("F3"));
        EXPECT_TRUE(driver.WaitForTics(MENU_FADE_TICS)) << game.Stdout();
        driver.Keys("Up Return");
        const picture_s empty = driver.Shot();
        ASSERT_EQ("", empty.error);
        EXPECT_FALSE(base.Exists("saves/save_00.sav"));
        driver.Keys("Return");
        ASSERT_TRUE(base.Exists("saves/save_00.sav")) << game.Stdout();
        const picture_s written = driver.Shot();
        ASSERT_EQ("", written.error);
        EXPECT_LT(DatePixels(empty), 20) << "no date on an empty slot";
        EXPECT_GT(DatePixels(written), 150) << "the date at the row's right end";
        const std::string first = base.Read("saves/save_00.sav");
        // A save written in the same second as the one before may hold the same bytes: its file
        // is a new one all the same.
        const auto writtenAt = [&] { return std::filesystem::last_write_time(base / "saves/save_00.sav"); };
        const std::filesystem::file_time_type firstWritten = writtenAt();

        // Used: the question opens on "no".
        driver.Keys("Return");
        driver.Keys("Return");
        EXPECT_EQ(first, base.Read("saves/save_00.sav"));
        EXPECT_EQ(firstWritten, writtenAt());
        driver.Keys("Return");
        driver.Keys("Up Return");
        EXPECT_NE(firstWritten, writtenAt()) << "rewritten";
        driver.Report("F5", "saved");
        driver.Keys("Escape");

        // Changed after the save, then the save loaded from the pause menu.
        const auto changed = driver.Probe("F2");
        EXPECT_NE(saved, changed);
        driver.Keys("Escape");
        driver.Keys("Down Return");
        driver.Keys("Return");
        driver.Keys("Up Return");
        EXPECT_TRUE(driver.player.WaitForLine("demo: one second in", 2)) << game.Stdout();
        EXPECT_EQ(saved, driver.Probe("F4"));
        driver.Report("F6", "loaded");
        EXPECT_TRUE(driver.player.Key("F10"));
        EXPECT_EQ(0, game.Wait()) << game.Stderr();
    }
    ExpectSamePlace(base.Read("saved.txt"), base.Read("loaded.txt"));

    // From the title screen: the newer save (slot 1) and the damaged one (slot 2) get the
    // damaged-save message, whose one button the keys that would say "yes" to a question close;
    // then slot 0 loads the level.
    const std::string good = base.Read("saves/save_00.sav");
    base.Write("saves/save_01.sav", Newer(good));
    base.Write("saves/save_02.sav", good.substr(0, good.size() / 2));
    const std::unique_ptr<zanGameProcess> running = StartTitle(display, base);
    zanGameProcess &game = *running;
    Driver driver(game, display, base);
    driver.Keys("Down Down Return");
    for (int slot = 1; slot <= 2; slot++) {
        driver.Keys("Down");
        const picture_s list = driver.Shot();
        driver.Keys("Return");
        const picture_s message = driver.Shot();
        ASSERT_EQ("", list.error);
        ASSERT_EQ("", message.error);
        // The box over the middle of the screen, where the list was with the bar on the slot's
        // row; a list left as it was would differ in its pulsing bar only.
        EXPECT_GT(zanE2E::Changed(list, message, 192, 224, 832, 544), BOX_CHANGED) << "slot " << slot;
        driver.Keys("Up Return");
    }
    EXPECT_EQ(0, zanE2E::Occurrences(game.Stdout(), "demo: one second in")) << "nothing refused was loaded";
    driver.Keys("Up Up Return");
    driver.Keys("Up Return");
    EXPECT_TRUE(driver.player.WaitForLine("demo: one second in")) << game.Stdout();
    EXPECT_EQ(saved, driver.Probe("F4"));
    driver.Report("F7", "title");
    EXPECT_TRUE(driver.player.Key("F10"));
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    ExpectSamePlace(base.Read("saved.txt"), base.Read("title.txt"));
    EXPECT_EQ(good.substr(0, good.size() / 2), base.Read("saves/save_02.sav")) << "the damaged file is kept";
}

TEST(SaveMenus, ASavesFolderThatCannotBeReadGetsItsMessage) {
    zanPrivateDisplay display("1024x768x24");
    ASSERT_TRUE(display.Started()) << display.Error();
    zanGameBase base;
    base.Write("config.cfg", CONFIG);
    // A file in the folder's place: no permission bits stop a test run as root.
    base.Write("saves", "not a folder");
    const std::unique_ptr<zanGameProcess> running = StartTitle(display, base);
    zanGameProcess &game = *running;
    Driver driver(game, display, base);
    driver.Keys("Down Down Return");
    const picture_s list = driver.Shot();
    driver.Keys("Return");
    const picture_s message = driver.Shot();
    ASSERT_EQ("", list.error);
    ASSERT_EQ("", message.error);
    EXPECT_LT(DatePixels(list), 20);
    EXPECT_GT(zanE2E::Changed(list, message, 192, 224, 832, 544), BOX_CHANGED);
    driver.Keys("Return");
    EXPECT_TRUE(driver.player.Key("F10"));
    EXPECT_EQ(0, game.Wait()) << game.Stderr();
    EXPECT_EQ("not a folder", base.Read("saves"));
}
