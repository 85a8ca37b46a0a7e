// The options hub and the audio, gameplay, HUD, head-bobbing and language screens: where each
// row leads, that config.cfg is written when the hub is left and only then, that each widget
// changes the setting it names, the difficulty's way into the game, the paused music, the
// settings reset, and the screens' texts in the five shipped languages.
#include "audio/audio.h"
#include "audio/music.h"
#include "core/cmd.h"
#include "core/qar/pakFile.h"
#include "game/ui/translationLocal.h"
#include "menuSettingsFixture.h"
#include "support/audioStart.h"
#include "support/waitFor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Options : public zanSettingsTest {};

TEST_F(Options, EachHubRowOpensItsScreenAndTheLastGoesBack) {
    struct Case {
        int row;
        int opens; // -1: closed
    };
    const Case cases[] = {
        {0, MENU_INPUT},    {1, MENU_GAMEPLAY},  {2, MENU_GRAPHICS},    {3, MENU_AUDIO}, {4, MENU_VIDEO},
        {5, MENU_LANGUAGE}, {6, MENU_CHEATCODE}, {7, MENU_CHEATSELECT}, {8, -1},
    };
    ASSERT_EQ(9u, Screen(MENU_OPTIONS).items.Length());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        Show(MENU_OPTIONS);
        Select(c.row);
        Activate();
        EXPECT_EQ(c.opens < 0 ? nullptr : savedMenus[c.opens], Current());
        game.ClearMenu(true);
    }
}

// Only leaving the hub reaches the disk; a select's release, which every Return brings, does not.
TEST_F(Options, LeavingTheHubWritesTheConfigurationAndNothingElseDoes) {
    struct Case {
        const char *name;
        int bits;
        int type;
        bool leaves;
    };
    const Case cases[] = {
        {"back", MA_BACK, IE_KEYDOWN, true},
        {"activate", MA_ACTIVATE, IE_KEYDOWN, true},
        {"back with a pad button", MA_BACK, IE_PADDOWN, true},
        {"back on a pad release", MA_BACK, IE_PADUP, false},
        {"select released", MA_SELECTARG1, IE_KEYUP, false},
        {"select released with the cancel bit", MA_SELECTARG1 | MA_CANCEL, IE_KEYUP, false},
        {"down", MA_DOWN, IE_KEYDOWN, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RemoveConfig();
        Show(MENU_OPTIONS);
        Press(c.bits, c.type);
        EXPECT_EQ(c.leaves, ConfigWritten());
        EXPECT_EQ(c.leaves ? nullptr : savedMenus[MENU_OPTIONS], Current());
        game.ClearMenu(true);
    }
    // The back row too.
    RemoveConfig();
    Show(MENU_OPTIONS);
    Select(8);
    Activate();
    EXPECT_TRUE(ConfigWritten());
    EXPECT_EQ(nullptr, Current());
}

TEST_F(Options, ALanguageChosenIsSavedWhenTheOptionsAreLeft) {
    zan::cCvars->Set("g_language", "0");
    Show(MENU_OPTIONS);
    Select(5);
    Activate();
    ASSERT_EQ(savedMenus[MENU_LANGUAGE], Current());
    Press(MA_RIGHT);
    EXPECT_STREQ("1", Cvar("g_language").GetValue());
    // Back to the hub: nothing written yet.
    Press(MA_ACTIVATE);
    ASSERT_EQ(savedMenus[MENU_OPTIONS], Current());
    EXPECT_FALSE(ConfigWritten());
    FadeIn(Screen(MENU_OPTIONS));
    Press(MA_ACTIVATE);
    EXPECT_EQ(nullptr, Current());
    EXPECT_NE(std::string::npos, Config().find("seta g_language \"1\"\n")) << Config();
}

// Right raises by the bar's step up to the top of the cvar's range; the value is kept as "%f".
TEST_F(Options, TheBarsStepTheirSettingsWithinTheirRanges) {
    ExpectSteps({
        {MENU_AUDIO, 0, "snd_volume", "0.85", MA_RIGHT, {"0.950000", "1.000000", "1.000000"}},
        {MENU_AUDIO, 1, "snd_musicvolume", "0.05", MA_LEFT, {"0.000000", "0.000000"}},
        {MENU_HUDOPTIONS, 2, "hud_opacity", "255", MA_LEFT, {"239.000000", "223.000000"}},
        {MENU_HUDOPTIONS, 2, "hud_opacity", "250", MA_RIGHT, {"255.000000"}},
        {MENU_HUDOPTIONS, 2, "hud_opacity", "10", MA_LEFT, {"0.000000"}},
    });
}

// Every toggle and cycle of the screens, with the setting it changes: select flips a toggle and
// steps a cycle forward.
TEST_F(Options, EveryToggleAndCycleChangesTheSettingItNames) {
    struct Case {
        menus_t menu;
        int row;
        const char *cvar;
        const char *from;
        const char *to;
    };
    const Case cases[] = {
        {MENU_AUDIO, 2, "g_altsoundtrack", "0", "1"},
        {MENU_AUDIO, 2, "g_altsoundtrack", "1", "0"},
        {MENU_AUDIO, 3, "snd_hardwarereverb", "1", "0"},
        {MENU_GAMEPLAY, 1, "g_perpolyparticlecollision", "0", "1"},
        {MENU_GAMEPLAY, 2, "g_extendeddrawdistance", "0", "1"},
        {MENU_GAMEPLAY, 3, "g_showintromovie", "1", "0"},
        {MENU_GAMEPLAY, 4, "g_showgameintros", "1", "0"},
        {MENU_GAMEPLAY, 5, "g_showplayerdeath", "1", "0"},
        {MENU_GAMEPLAY, 6, "g_weaponbobbing", "0", "1"},
        {MENU_GAMEPLAY, 7, "g_autoswitchnewweapon", "1", "0"},
        {MENU_GAMEPLAY, 8, "g_environmentsounds", "1", "0"},
        {MENU_GAMEPLAY, 9, "g_violencelevel", "2", "0"},
        {MENU_HUDOPTIONS, 0, "g_showcrosshair", "0", "1"},
        {MENU_HUDOPTIONS, 1, "g_drawhud", "1", "0"},
        {MENU_HEADBOBBING, 0, "g_headbob", "1", "0"},
        {MENU_HEADBOBBING, 1, "g_turnbob", "1", "0"},
        {MENU_HEADBOBBING, 2, "g_viewgroundtrack", "1", "0"},
        {MENU_HEADBOBBING, 3, "g_underwaterbob", "1", "0"},
        {MENU_LANGUAGE, 0, "g_language", "4", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cvar);
        Cvar(c.cvar).Set(c.from);
        Show(c.menu);
        Select(c.row);
        Press(MA_SELECT);
        EXPECT_STREQ(c.to, Cvar(c.cvar).GetValue());
        game.ClearMenu(true);
    }
}

TEST_F(Options, EveryBackRowClosesItsScreen) {
    const std::pair<menus_t, int> backRows[] = {
        {MENU_AUDIO, 4}, {MENU_GAMEPLAY, 12}, {MENU_HUDOPTIONS, 3}, {MENU_HEADBOBBING, 4}, {MENU_LANGUAGE, 1},
    };
    for (const auto &[menu, row] : backRows) {
        SCOPED_TRACE(menu);
        Show(MENU_OPTIONS);
        Show(menu);
        Select(row);
        Activate();
        EXPECT_EQ(savedMenus[MENU_OPTIONS], Current());
        game.ClearMenu(true);
    }
    // The gameplay screen's two ways further.
    for (const auto &[row, opens] : {std::pair<int, menus_t>{10, MENU_HEADBOBBING}, {11, MENU_HUDOPTIONS}}) {
        Show(MENU_GAMEPLAY);
        Select(row);
        Activate();
        EXPECT_EQ(savedMenus[opens], Current());
        game.ClearMenu(true);
    }
}

TEST_F(Options, TheGameplayScreenShowsAndSetsTheGamesDifficulty) {
    zanDict &vars = game.Defs().gameVars;
    struct Case {
        const char *game;
        const char *shown;
    };
    // A difficulty the cycle has no choice for shows as normal.
    const Case cases[] = {{"0", "0"}, {"2", "2"}, {"3", "3"}, {"1", "1"}, {"7", "1"}, {"-1", "1"}};
    for (const Case &c : cases) {
        vars.SetAdd("g_difficulty", c.game);
        Cvar("g_difficulty").Set("2");
        Show(MENU_GAMEPLAY);
        EXPECT_STREQ(c.shown, Cvar("g_difficulty").GetValue()) << c.game;
        game.ClearMenu(true);
    }
    vars.SetAdd("g_difficulty", "2");
    Show(MENU_GAMEPLAY);
    Select(0);
    Press(MA_RIGHT);
    EXPECT_EQ(3, game.GetDifficulty());
    Press(MA_RIGHT);
    EXPECT_EQ(0, game.GetDifficulty()) << "wraps";
    Press(MA_LEFT);
    EXPECT_EQ(3, game.GetDifficulty());
    game.ClearMenu(true);

    // Without the game variable there is nothing to set.
    zanDict empty;
    vars = empty;
    Show(MENU_GAMEPLAY);
    Press(MA_RIGHT);
    zanStr difficulty;
    EXPECT_FALSE(vars.GetString("g_difficulty", difficulty));
    EXPECT_STREQ("2", Cvar("g_difficulty").GetValue());
}

// The music is heard while its volume is set, and left as it was found.
TEST_F(Options, TheAudioScreenPlaysPausedMusicWhileItIsOpen) {
    zan::cvarBasePath.Set(ZAN_BUILD_DIR "/fixtures");
    zanTest::StartAudio();
    zan::cMusic->Init();
    ASSERT_TRUE(zan::cMusic->Play("music/tone_1s_mono.ogg", true));
    zan::cvarBasePath.Set(base.Path().c_str());
    ASSERT_TRUE(zanTest::WaitFor([] { return zan::cMusic->Playing(); }));

    zan::cMusic->Pause();
    ASSERT_TRUE(zan::cMusic->Paused());
    // Over the options, as the audio screen is reached: closing the last menu resumes the game's
    // music whatever the screen did.
    Show(MENU_OPTIONS);
    Show(MENU_AUDIO);
    EXPECT_FALSE(zan::cMusic->Paused());
    game.ClearMenu(false);
    EXPECT_TRUE(zan::cMusic->Paused());

    zan::cMusic->Resume();
    Show(MENU_AUDIO);
    game.ClearMenu(false);
    EXPECT_FALSE(zan::cMusic->Paused()) << "playing music is left alone";

    zan::cMusic->Shutdown();
    zan::cAudio->Shutdown();
}

TEST_F(Options, ResetSettingsLeavesOnlyTheDefaultBindings) {
    zan::cActions->BindCommand('x', "jump");
    Cvar("snd_volume").Set("0.2");
    Cvar("g_language").Set("3");
    base.Write("default.cfg", "bind q \"jump\"\n");
    zan::cCommands->Execute("resetsettings");
    EXPECT_FALSE(zan::cActions->IsKeyBoundToAction('x', "jump"));
    EXPECT_TRUE(zan::cActions->IsKeyBoundToAction('q', "jump"));
    EXPECT_STREQ("0.85", Cvar("snd_volume").GetValue());
    EXPECT_STREQ("-1", Cvar("g_language").GetValue());
    EXPECT_FALSE(ConfigWritten()) << "the reset itself writes nothing";

    // Without default.cfg nothing is bound at all.
    std::filesystem::remove(base / "default.cfg");
    zan::cCommands->Execute("resetsettings");
    EXPECT_FALSE(zan::cActions->IsKeyBoundToAction('q', "jump"));
}

// The settings screens' texts, the titles and every choice, in each language of the demo package.
TEST_F(Options, EveryTextOfTheScreensIsInEveryShippedLanguage) {
    zan::cPakFiles->LoadZipFile(ZAN_BUILD_DIR "/game.qar", false, false);
    zanTranslationLocal &translation = zanGameUI::Translation();
    translation.Init();
    std::vector<std::string> keys = {
        "$str_055", "$str_053", "$str_106", "$str_052", "$str_034", "$str_035", "$str_033",
        "$str_040", "$str_041", "$str_042", "$str_043", "$str_027", "$str_028", "$menu_graphics_brightness",
        "$str_056", "$str_081", "$str_082"};
    for (menus_t id : {MENU_OPTIONS, MENU_AUDIO, MENU_GAMEPLAY, MENU_HUDOPTIONS, MENU_HEADBOBBING,
                       MENU_LANGUAGE, MENU_INPUT, MENU_MOUSE, MENU_JOYSTICK, MENU_BINDINGS,
                       MENU_ACTIONBINDINGS, MENU_GRAPHICS, MENU_SATURATION, MENU_BRIGHTNESS, MENU_VIDEO}) {
        const zanMenuBase &menu = Screen(id);
        for (unsigned i = 0; i < menu.items.Length(); i++) {
            keys.push_back(menu.items[i]->label.c_str());
            if (menu.items[i]->InstanceOf(&zanMenuObjectCycle::info)) {
                const auto *cycle = static_cast<const zanMenuObjectCycle *>(menu.items[i]);
                for (unsigned j = 0; j < cycle->labels.Length(); j++) {
                    keys.push_back(cycle->labels[j].c_str());
                }
            }
        }
    }
    for (int language = 0; language < NUM_LANGUAGES; language++) {
        Cvar("g_language").Set(language);
        for (const std::string &key : keys) {
            const std::string text = translation.TranslateString(key.c_str());
            EXPECT_FALSE(text.empty() || text[0] == '$')
                << zanTranslationLocal::g_pLocalizationFiles[language] << " " << key << ": " << text;
        }
    }
    zan::cPakFiles->Shutdown();
}

} // namespace
