// The gameplay console commands run through the command processor against a game of the test's
// own: their usage texts, the one-time cheat warning and the commands exempt from it, the flag
// toggles in and out of play, and the registration order.
#include "core/cmd.h"
#include "game/play/game.h"
#include "game/play/playLoop.h"
#include "game/player/pWeapon.h"
#include "game/player/playerLocal.h"
#include "game/player/puppet.h"
#include "game/player/puppetLocal.h"
#include "game/view/automap.h"
#include "game/view/camera.h"
#include "game/world/worldLocal.h"
#include "social/socialManager.h"
#include "support/printCapture.h"
#include "support/recordingWorld.h"
#include "support/serviceSwap.h"
#include "support/testPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char *const CHEAT_WARNING = "Cheats have been enabled. All achievements will be disabled.\n";

// The game's own player with a body of the test's, for the commands that act on the body; the
// player lets go of the body at the end.
struct playerWithBody_s {
    zanPuppet body;
    zanPlayerLocal &local = zanGamePlayer::Local();
    zanTest::ServiceSwap<zanPlayer> swap{zanGame::cPlayer, &local};
    playerWithBody_s() { local.actor = &body; }
    ~playerWithBody_s() { local.actor = nullptr; }
    playerWithBody_s(const playerWithBody_s &) = delete;
    playerWithBody_s &operator=(const playerWithBody_s &) = delete;
};

class Commands : public ::testing::Test {
  protected:
    void SetUp() override {
        game.states.state = GS_PLAY;
        game.userReady = false;
        zanSocial::cManager->SetCheatsUsed(false);
        zanGame::cPlayloop->Init();
    }
    void TearDown() override { zanSocial::cManager->SetCheatsUsed(false); }

    static size_t Count(const PrintCapture &printed, const std::string &text) {
        size_t count = 0;
        for (const auto &p : printed.Texts()) {
            count += p.text == text ? 1 : 0;
        }
        return count;
    }

    zanGameLocal game;
    zanTest::RecordPlayer player;
    zanTest::ServiceSwap<zanPlayer> playerSwap{zanGame::cPlayer, &player};
    zanTest::RecordingWorld maps;
    zanTest::ServiceSwap<zanGameInterface> localSwap{zanGame::cLocal, &game};
    zanTest::ServiceSwap<zanWorld> worldSwap{zanGame::cWorld, &maps};
};

TEST_F(Commands, AWrongArgumentCountPrintsTheUsageAndDoesNothing) {
    struct Case {
        const char *command;
        const char *usage;
    };
    const Case cases[] = {
        {"map", "map <filename>\n"},
        {"map a b", "map <filename>\n"},
        {"gamespeed", "gamespeed <speed (0.0 - 1.0)>\n"},
        {"weapon", "weapon <weapon num>\n"},
        {"savegame", "savegame <slot>\n"},
        {"loadgame 1 2", "loadgame <slot>\n"},
        {"showmenu", "showmenu <type>\n"},
        // Beyond the menus: SetMenu would index past its table.
        {"showmenu 30", "showmenu <type>\n"},
        {"showmenu -1", "showmenu <type>\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        PrintCapture printed;
        zan::cCommands->Execute(c.command);
        EXPECT_EQ(1u, Count(printed, c.usage));
        EXPECT_EQ(0u, Count(printed, CHEAT_WARNING));
        EXPECT_EQ(0, game.states.pendingState);
        EXPECT_EQ(nullptr, game.openMenus.Current());
    }
    EXPECT_FALSE(zanSocial::cManager->CheatsUsed());
}

TEST_F(Commands, TheFirstCheatWarnsOnceAndTheExemptCommandsNever) {
    const char *const exempt[] = {"rainbowcolors", "weapon 1",    "showcredits",  "automap",
                                  "pausegame",     "savegame 3",  "loadgame 3",   "showmenu 3",
                                  "menu_up",       "menu_select", "menu_activate"};
    {
        PrintCapture printed;
        for (const char *command : exempt) {
            zan::cCommands->Execute(command);
        }
        EXPECT_EQ(0u, Count(printed, CHEAT_WARNING));
        EXPECT_FALSE(zanSocial::cManager->CheatsUsed());
    }
    PrintCapture printed;
    for (const char *command : {"bigheads", "fly", "infiniteammo", "gamespeed 0.5", "giveammo"}) {
        zan::cCommands->Execute(command);
    }
    EXPECT_EQ(1u, Count(printed, CHEAT_WARNING));
    EXPECT_TRUE(zanSocial::cManager->CheatsUsed());
    EXPECT_EQ(GF_RAINBOWCOLORS | GF_BIGHEADS | GF_FLY | GF_INFINITEAMMO, game.gameFlags);
}

TEST_F(Commands, FlagTogglesWorkOutOfPlayAndBodyCommandsDoNot) {
    game.states.state = GS_IDLE;
    struct Case {
        const char *command;
        int flag;
    };
    for (const Case &c : {Case{"bigheads", GF_BIGHEADS}, Case{"tinyenemies", GF_TINYENEMIES},
                          Case{"infiniteammo", GF_INFINITEAMMO}, Case{"rainbowcolors", GF_RAINBOWCOLORS},
                          Case{"spiritmode", GF_SPIRITMODE}, Case{"discomode", GF_DISCOMODE},
                          Case{"showenemies", GF_SHOWENEMIES}, Case{"invincibility", GF_INVINCIBILITY},
                          Case{"infinitelives", GF_INFINITELIVES}, Case{"fly", GF_FLY}}) {
        SCOPED_TRACE(c.command);
        zan::cCommands->Execute(c.command);
        EXPECT_EQ(c.flag, game.gameFlags & c.flag);
        zan::cCommands->Execute(c.command);
        EXPECT_EQ(0, game.gameFlags & c.flag);
    }
    zan::cCommands->Execute("mapall");
    zan::cCommands->Execute("giveweapons");
    EXPECT_EQ(0, game.gameFlags);
    EXPECT_TRUE(player.given.empty());
    game.states.state = GS_PLAY;
    zan::cCommands->Execute("giveweapons");
    EXPECT_EQ((std::vector<int>{100, 1100, 2100}), player.given);
}

// The cheats on the player's body toggle its flags in play: noclip and god stop it, fly follows
// the game's flag, invincibility sets and clears god, suicide kills it.
TEST_F(Commands, TheBodysCheatsActOnItsFlags) {
    playerWithBody_s inPlay;
    zanPuppet &body = inPlay.body;
    struct Case {
        const char *command;
        uint32_t flag;
        bool stops;
    };
    const Case cases[] = {
        {"noclip", PF_NOCLIP, true},
        {"god", PF_GOD, true},
        {"fly", PF_FLY, true},
        {"invincibility", PF_GOD, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        body.vVelocity = zanVec3(1.0f, 2.0f, 3.0f);
        zan::cCommands->Execute(c.command);
        EXPECT_EQ(c.flag, body.PlayerFlags() & c.flag);
        EXPECT_EQ(c.stops, body.vVelocity.UnitSq() == 0.0f);
        zan::cCommands->Execute(c.command);
        EXPECT_EQ(0u, body.PlayerFlags() & c.flag);
    }
    EXPECT_EQ(0, game.gameFlags & (GF_FLY | GF_INVINCIBILITY));
    zan::cCommands->Execute("suicide");
    EXPECT_TRUE(body.PlayerFlags() & PF_DEAD);
}

// noclip on a wall ends the climb and brings up the weapon the climb put away; from the ground, or
// when it goes off, it leaves the weapon be.
TEST_F(Commands, NoclipFromAWallRaisesTheWeapon) {
    playerWithBody_s inPlay;
    zanPuppet &body = inPlay.body;
    zanPlayerWeapon weapon;
    weapon.owner = &inPlay.local;
    inPlay.local.weapons.Push(&weapon);
    inPlay.local.currentWeapon = 0;
    struct Case {
        int moveMode;
        bool raised;
    };
    const Case cases[] = {{PMM_CLIMB, true}, {PMM_GROUND, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.moveMode);
        zanPuppetLocal::Movement(body).moveMode = c.moveMode;
        weapon.Holdster();
        weapon.flags |= AF_HIDDEN;
        zan::cCommands->Execute("noclip");
        EXPECT_EQ(PMM_GROUND, body.MoveMode());
        EXPECT_EQ(c.raised ? WS_RAISE : WS_HOLSTER, weapon.state);
        EXPECT_EQ(c.raised, (weapon.flags & AF_HIDDEN) == 0);
        weapon.Holdster();
        zan::cCommands->Execute("noclip");
        EXPECT_EQ(WS_HOLSTER, weapon.state);
        EXPECT_EQ(0u, body.PlayerFlags() & PF_NOCLIP);
    }
    inPlay.local.weapons.Empty();
}

// A slot the save commands refuse, and a slot with nothing in it, are said on the console; the
// game is neither saved nor loaded.
TEST_F(Commands, ARefusedOrEmptySlotIsSaid) {
    playerWithBody_s inPlay;
    struct Case {
        const char *command;
        const char *said;
    };
    const Case cases[] = {
        {"savegame 16", "savegame: \"16\" is not a slot from 0 to 15\n"},
        {"savegame one", "savegame: \"one\" is not a slot from 0 to 15\n"},
        {"loadgame -1", "loadgame: \"-1\" is not a slot from 0 to 15\n"},
        {"loadgame 7", "zanGameLocal::LoadGame: saves/save_07.sav holds no save game; nothing loaded\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        PrintCapture printed;
        zan::cCommands->Execute(c.command);
        EXPECT_EQ(1u, Count(printed, c.said)) << printed.Text();
        EXPECT_EQ(0, game.states.pendingState);
        EXPECT_FALSE(game.saves.loading);
    }
}

// bugitgo leaves the body flying without the game's fly flag until its next tic: a "fly" before
// then lands it.
TEST_F(Commands, FlyAfterBugitgoLandsTheBody) {
    playerWithBody_s inPlay;
    zanPuppet &body = inPlay.body;
    body.PlayerFlags() |= PF_FLY;
    zan::cCommands->Execute("fly");
    EXPECT_EQ(0u, body.PlayerFlags() & PF_FLY);
    EXPECT_EQ(0, game.gameFlags & GF_FLY);
    zan::cCommands->Execute("fly");
    EXPECT_EQ(PF_FLY, body.PlayerFlags() & PF_FLY);
    EXPECT_EQ(GF_FLY, game.gameFlags & GF_FLY);
}

// The automap commands: the map-all and show-enemies cheats hand their new state to the automap,
// and "automap" shows or hides it only while no camera sequence runs.
TEST_F(Commands, AutomapCommandsReachTheAutomap) {
    zanAutomap &automap = *zanGame::cAutomap;
    zanCamera &camera = *zanGame::cCamera;
    camera.Reset();
    automap.bShown = automap.bMapAll = automap.bShowEnemies = false;
    zan::cCommands->Execute("mapall");
    zan::cCommands->Execute("showenemies");
    EXPECT_TRUE(automap.bMapAll);
    EXPECT_TRUE(automap.bShowEnemies);
    zan::cCommands->Execute("mapall");
    zan::cCommands->Execute("showenemies");
    EXPECT_FALSE(automap.bMapAll);
    EXPECT_FALSE(automap.bShowEnemies);

    zan::cCommands->Execute("automap");
    EXPECT_TRUE(automap.bShown);
    camera.StartCinematic(CMF_INITIAL_FADEIN);
    zan::cCommands->Execute("automap");
    EXPECT_FALSE(automap.bShown);
    camera.Reset();
    zan::cCommands->Execute("automap");
    EXPECT_TRUE(automap.bShown);
    game.states.state = GS_IDLE;
    zan::cCommands->Execute("automap");
    EXPECT_TRUE(automap.bShown);
    automap.bShown = false;
}

TEST_F(Commands, MenuCommandsSetTheirActionBits) {
    struct Case {
        const char *command;
        int bits;
    };
    for (const Case &c :
         {Case{"menu_up", MA_UP}, Case{"menu_right", MA_RIGHT}, Case{"menu_down", MA_DOWN},
          Case{"menu_left", MA_LEFT}, Case{"menu_cancel", MA_CANCEL}, Case{"menu_back", MA_BACK},
          Case{"menu_activate", MA_ACTIVATE}, Case{"menu_select", MA_SELECT},
          Case{"menu_select 2", MA_SELECT}, Case{"menu_select 1", MA_SELECTARG1}}) {
        game.menuActionFlags = 0;
        zan::cCommands->Execute(c.command);
        EXPECT_EQ(c.bits, game.menuActionFlags) << c.command;
    }
}

TEST_F(Commands, WeaponSwitchesOnlyToAnOwnedOtherWeapon) {
    player.owned = {true, true, false};
    player.state.currentWeapon = 0;
    for (const char *command : {"weapon 0", "weapon 2", "weapon 3", "weapon -1"}) {
        zan::cCommands->Execute(command);
        EXPECT_EQ(-1, player.changedTo) << command;
    }
    zan::cCommands->Execute("weapon 1");
    EXPECT_EQ(1, player.changedTo);
}

} // namespace
