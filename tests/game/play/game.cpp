#include "game/play/game.h"

#include "audio/music.h"
#include "core/cmd.h"
#include "core/input.h"
#include "core/session.h"
#include "game/view/camera.h"
#include "support/printCapture.h"
#include "support/recordingWorld.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

class RecordingLoop : public zanGameLoop {
  public:
    void Start() override { starts++; }
    void Stop() override { stops++; }
    void Tick() override { ticks++; }
    int starts = 0;
    int stops = 0;
    int ticks = 0;
};

class RecordingMenu : public zanMenu {
  public:
    void Init() override {}
    void Display() override {}
    void Reset() override { resets++; }
    void OnShow() override { shows++; }
    void OnHide() override { hides++; }
    void Update() override {}
    bool ProcessInput(const inputEvent_t *) override { return true; }
    void FadeOut() override {}
    int resets = 0;
    int shows = 0;
    int hides = 0;
};

// A game of its own per test, with the store's checks off; the music stays out of it.
class Game : public ::testing::Test {
  protected:
    void SetUp() override {
        music = zan::cMusic;
        zan::cMusic = nullptr;
        game.userReady = false;
        world = zanGame::cWorld;
        zanGame::cWorld = &maps;
        game.states.playLoop = &play;
    }
    void TearDown() override {
        zan::cMusic = music;
        zanGame::cWorld = world;
        for (zanMenu *&menu : zanMenu::screens) {
            menu = nullptr;
        }
        zan::cInput->bWantGrab = false;
        zan::cSession->SetCursorShown(false);
    }

    zanGameLocal game;
    zanTest::RecordingWorld maps;
    RecordingLoop play;
    zanMusic *music = nullptr;
    zanWorld *world = nullptr;
};

TEST_F(Game, AMapChangeLoadsInTheNextTicAndStartsTheLoopInTheOneAfter) {
    game.ChangeMap("maps/room.map");
    game.ChangeMap("maps/demo.map");
    EXPECT_TRUE(maps.loaded.empty());
    game.Tick();
    EXPECT_EQ(std::vector<std::string>{"maps/demo.map"}, maps.loaded);
    EXPECT_EQ(GS_START, game.states.state); // unchanged during the loading tic
    EXPECT_EQ(GS_PLAY, game.states.pendingState);
    EXPECT_EQ(0, game.gameTics);
    EXPECT_EQ(0, play.starts);
    game.Tick();
    EXPECT_EQ(GS_PLAY, game.states.state);
    EXPECT_EQ(&play, game.states.currentLoop);
    EXPECT_EQ(1, play.starts);
    game.Tick();
    EXPECT_EQ(1, play.ticks);
    EXPECT_EQ(1, game.gameTics);

    // A map that fails to load lands in the idle loop; the play loop is stopped on the way.
    maps.succeed = false;
    game.ChangeMap("maps/missing.map");
    game.Tick();
    game.Tick();
    EXPECT_EQ(1, play.stops);
    EXPECT_EQ(GS_IDLE, game.states.state);
    EXPECT_EQ(&game.states.idleLoop, game.states.currentLoop);

    // A name that leaves the base folder, or a loose link that leads out of it, is refused when
    // it is asked for: the level loaded goes on and the world is never handed it.
    maps.succeed = true;
    game.ChangeMap("maps/demo.map");
    game.Tick();
    game.Tick();
    ASSERT_EQ(GS_PLAY, game.states.state);
    const std::string base = zanStr::FormatPath("").c_str();
    const std::string link = base + "/zan_outside_link.map";
    std::remove(link.c_str());
    ASSERT_EQ(0, symlink("/etc/hostname", link.c_str())) << link;
    for (const char *refused : {"../../etc/passwd", "zan_outside_link.map"}) {
        PrintCapture printed;
        game.ChangeMap(refused);
        game.Tick();
        EXPECT_EQ(0, game.states.pendingState) << refused;
        EXPECT_EQ(GS_PLAY, game.states.state) << refused;
        EXPECT_EQ(std::string("maps/demo.map"), game.states.mapName.c_str()) << refused;
        EXPECT_NE(std::string::npos, printed.Text().find("the level goes on")) << printed.Text();
    }
    std::remove(link.c_str());
    EXPECT_EQ(3u, maps.loaded.size());
    EXPECT_EQ(1, play.stops);
}

// A cinematic seen from the camera keeps running under a menu; a fade from the player's view,
// before the camera has the screen, does not.
TEST_F(Game, AMenuBlocksTheLoopUnlessTheCameraShowsTheLevel) {
    RecordingMenu main;
    zanMenu::screens[MENU_MAIN] = &main;
    zanCamera &camera = *zanGame::cCamera;
    struct Case {
        unsigned flags;
        bool blocked;
    };
    for (const Case &c : {Case{CMF_NO_INITIAL_FADEOUT, false}, Case{0, true}}) {
        SCOPED_TRACE(c.flags);
        camera.Reset();
        camera.StartCinematic(c.flags);
        game.SetMenu(MENU_MAIN);
        EXPECT_EQ(c.blocked, game.loopBlocked);
        game.ClearMenu(true);
    }
    camera.Reset();
}

// A loop that hands every event to the camera, as the play loop does while a sequence that
// locks the player runs.
class CameraLoop : public RecordingLoop {
  public:
    bool ProcessInput(const inputEvent_t *event) override { return zanGame::cCamera->ProcessInput(event); }
};

// The press that ends a camera sequence is the sequence's: Escape's binding (the pause menu's)
// does not run with it, or one press would end the sequence and open the menu. Once the sequence
// is ended, the key is its binding's again; a press the camera does not end on is the binding's.
TEST_F(Game, APressThatEndsACameraSequenceRunsNoBinding) {
    CameraLoop loop;
    game.states.currentLoop = &loop;
    zanCamera &camera = *zanGame::cCamera;
    camera.Reset();
    zan::cCommands->Execute("bind escape menu_activate");
    zan::cCommands->Execute("bind q menu_back");
    const inputEvent_t escape = {IE_KEYDOWN, KEY_ESCAPE, 0, 0, 0, -1};
    const inputEvent_t q = {IE_KEYDOWN, 'q', 0, 0, 0, -1};
    // The menu commands flag the program's game object.
    int &actions = zanGame::cLocal->Requests().MenuActions();
    actions = 0;
    EXPECT_TRUE(game.ProcessInput(&q));
    EXPECT_FALSE(camera.UserInterrupted());
    EXPECT_EQ(MA_BACK, actions);
    actions = 0;
    EXPECT_TRUE(game.ProcessInput(&escape));
    EXPECT_TRUE(camera.UserInterrupted());
    EXPECT_EQ(0, actions);
    game.ProcessInput(&escape);
    EXPECT_EQ(MA_ACTIVATE, actions);
    actions = 0;
    zan::cCommands->Execute("unbind escape");
    zan::cCommands->Execute("unbind q");
    camera.Reset();
    game.states.currentLoop = &game.states.idleLoop;
}

TEST_F(Game, TheMenuStackKeepsTheCursorStateOfItsFirstMenu) {
    RecordingMenu main;
    RecordingMenu options;
    zanMenu::screens[MENU_MAIN] = &main;
    zanMenu::screens[MENU_OPTIONS] = &options;

    // Nothing open: closing does nothing.
    game.ClearMenu(false);
    EXPECT_EQ(nullptr, game.openMenus.Current());
    EXPECT_FALSE(game.loopBlocked);

    zan::cInput->bWantGrab = true; // playing, mouse captured
    game.SetMenu(MENU_MAIN);
    EXPECT_EQ(&main, game.openMenus.Current());
    EXPECT_TRUE(game.loopBlocked);
    EXPECT_FALSE(zan::cInput->bWantGrab);
    EXPECT_TRUE(zan::cSession->IsCursorShown());
    game.SetMenu(MENU_MAIN); // already current
    EXPECT_EQ(1, main.resets);
    EXPECT_EQ(1u, game.openMenus.Depth());

    game.SetMenu(MENU_OPTIONS);
    EXPECT_EQ(&main, game.openMenus.Fading());
    EXPECT_EQ(1u, game.openMenus.SavedCursorStates());
    game.ClearMenu(false);
    EXPECT_EQ(&main, game.openMenus.Current());
    EXPECT_EQ(2, main.shows);
    EXPECT_TRUE(game.loopBlocked);

    game.ClearMenu(false);
    EXPECT_EQ(nullptr, game.openMenus.Current());
    EXPECT_FALSE(game.loopBlocked);
    EXPECT_TRUE(zan::cInput->bWantGrab);
    EXPECT_FALSE(zan::cSession->IsCursorShown());
    EXPECT_EQ(0u, game.openMenus.SavedCursorStates());

    // A menu opened with the cursor already visible leaves it so when it closes.
    zan::cInput->bWantGrab = false;
    zan::cSession->SetCursorShown(true);
    game.SetMenu(MENU_MAIN);
    game.ClearMenu(false);
    EXPECT_TRUE(zan::cSession->IsCursorShown());
    EXPECT_TRUE(game.loopBlocked);

    // A blocked loop is not ticked.
    game.states.playLoop = &play;
    game.states.currentLoop = &play;
    game.Tick();
    EXPECT_EQ(0, play.ticks);
}

TEST_F(Game, GameSpeedEasesTowardsItsTarget) {
    struct speedCase_t {
        float from;
        float target;
        float tics;
        int ticks;
        float low;
        float high;
    };
    const speedCase_t cases[] = {
        {1.0f, 0.5f, 30.0f, 30, 0.67f, 0.69f}, // exponential: far from 0.5 after 30 tics
        {0.5f, 1.0f, 30.0f, 116, 1.0f, 1.0f},  // snaps to 1 once within 0.99
        {0.5f, 1.0f, 30.0f, 115, 0.98f, 0.99f},
        {0.5f, 3.0f, 0.0f, 1, 1.0f, 1.0f}, // target clamped to 1, time raised to 1
        {1.0f, -2.0f, 0.5f, 1, 0.0f, 0.0f},
    };
    for (const speedCase_t &c : cases) {
        zanGameLocal local;
        local.userReady = false;
        local.gameSpeed.speed = c.from;
        local.SetGameSpeed(c.target, c.tics);
        for (int i = 0; i < c.ticks; i++) {
            local.Tick();
        }
        EXPECT_LE(c.low, local.gameSpeed.Speed()) << c.target << " " << c.ticks;
        EXPECT_GE(c.high, local.gameSpeed.Speed()) << c.target << " " << c.ticks;
    }
}

TEST_F(Game, ANewGameQueuesTheMapOfItsVariable) {
    game.defs.AddDefaultGameVars();
    game.defs.gameVars.SetAdd("g_startmap", "maps/room.map");
    game.requests.NewGame();
    EXPECT_EQ(GS_CHANGEMAP, game.states.pendingState);
    EXPECT_STREQ("maps/room.map", game.states.mapName.c_str());
    zanStr value;
    game.defs.gameVars.GetString("g_newgame", value);
    EXPECT_STREQ("1", value.c_str());

    zanGameLocal other;
    other.requests.BeginNewGameAtMap("g_nosuchvariable");
    EXPECT_EQ(0, other.states.pendingState);
    EXPECT_EQ(1, other.GetDifficulty());
}

} // namespace
