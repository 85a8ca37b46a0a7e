// The game: the single object behind zanGame::cLocal that start-up initialises and the session
// drives once a tic and once a frame. It is itself a game loop and holds a current loop: the
// idle loop while no level is loaded, the play loop while one runs. It owns the state machine
// that switches between them (every change waits for the next tic as a pending state), the map
// changes and new games, the stack of open menus and the menu input bits, the game flags the
// cheats switch, the game speed and the game's start-up (configuration, packages, definition
// tables, the intro movie and the loading screen).
//
//     zanGame::cLocal->ChangeMap( "maps/demo.map" );  // loaded by the next tic
//     zanGame::cLocal->SetMenu( MENU_PAUSE );
//     object->Spawn();                                 // links it into the game's object list
//
// The definition tables, the list of live game objects and the hubs' progress are objects of
// their own (the base room), which the game owns and hands out through its interface. Music is
// in gameMusic.cpp, the audio listener and the diagnostics in game_objects.cpp, save games in
// saveGame.cpp, the gameplay console commands in gameCommands.cpp and the rooms' wiring in
// gameWiring.cpp. Main thread only.
#pragma once

#include "core/cvar.h"
#include "core/gameLoop.h"
#include "framework/array.h"
#include "framework/zstring.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/base/hubProgress.h"
#include "game/base/menu.h"
#include "game/base/objectList.h"
#include "game/play/menuStack.h"

#include <cstdint>

class zanFont;
class zanPlayer;

enum menuActionFlags_e : int {
    MA_UP = 0x1,
    MA_RIGHT = 0x2,
    MA_DOWN = 0x4,
    MA_LEFT = 0x8,
    MA_SELECT = 0x10,
    MA_CANCEL = 0x20,
    MA_BACK = 0x40,
    MA_ACTIVATE = 0x80,
    MA_SELECTARG1 = 0x100,
};

class zanGameLocal : public zanGameInterface, public zanGameRequests {
  public:
    zanGameLocal();

    void Init() override;
    void Start() override;
    // The game's small, big and TrueType fonts (Start loads them when there is a renderer).
    void LoadFonts();
    void Stop() override;
    void Draw() override;
    void Tick() override;
    void PrintInfo(FILE *file) override;
    bool ProcessInput(const inputEvent_t *event) override;

    int State() const override { return state; }
    int GameFlags() const override { return gameFlags; }
    void SetGameFlags(int flags) override { gameFlags = flags; }
    float GameSpeed() const override { return gameSpeed; }
    zanGameDefs &Defs() override { return defs; }
    zanGameObjectList &Objects() override { return objects; }
    zanHubProgress &Progress() override { return progress; }
    zanGameRequests &Requests() override { return *this; }
    int &MenuActions() override { return menuActionFlags; }
    bool UserReady() const override { return userReady; }
    bool LoopBlocked() const override { return loopBlocked; }
    zanFont *BigFont() override { return bigFont; }
    zanFont *SmallFont() override { return smallFont; }

    // Queues the map for the next tic; a map outside the base folder, or a loose file leading out
    // of it, is refused with a warning, and the level goes on.
    void ChangeMap(const char *file) override;
    void ChangeMap(short mapID);
    // False, with a warning naming the caller and the map, for a name outside the base folder or
    // a loose file of that name that is a link leading out of it.
    static bool MapCanLoad(const char *caller, const char *file);
    void LoadNewMap();
    // Removes the level's objects (the player forgets its body), then unloads the world.
    void UnloadLevel();
    void BeginNewGameAtMap(const zanStr &varName);
    // Goes to the map: in a level through the play loop's fade, otherwise at the next tic.
    void GoToMap(const zanStr &map);
    // What the "map" command does: cheats count as used from now on (no achievements), every
    // menu closes and the game goes to the map.
    void RunMap(const zanStr &map) override;
    void NewGame() override;
    void Training(bool timeTrial) override;
    void Restart(bool unused) override;
    void SetMenu(menus_t id) override;
    void ClearMenu(bool all) override;
    void MessageBox(const zanStr &title, const zanStr &text) override;
    void ConfirmMenu(const zanStr &title, const zanStr &text, void (*onYes)()) override;
    int GetDifficulty() const override;
    void SetGameSpeed(float target, float tics) override;

    // Music (gameMusic.cpp).
    void PlayMusic(int index) override;

    // Save games (saveGame.cpp). Slots are 0 to 15, "saves/save_%02d.sav" under the base folder.
    static constexpr int NUM_SAVE_SLOTS = 16;
    void InitSaveFolder();
    // -1 slot out of range or the folder cannot be listed, 1 the file is there, 0 it is not.
    int SaveSlotExists(int slot) const override;
    bool GetSaveName(zanStr &title, zanStr &date, int slot) override;
    // False (with a warning and the message box) when nothing was written; the old file stays.
    bool SaveGame(int slot) override;
    // -1 slot out of range or nothing to read, -2 not a save this game can read, 1 the current
    // version, 0 an older one.
    int CheckSaveGameVersion(int slot) override;
    // Reads and checks the file, keeps it and asks for the saved map (from a level or from the
    // title screen alike); false when refused.
    bool LoadGame(int slot) override;
    // Restores the progress from the kept file before the saved map loads, and releases it.
    void LoadPersistentData();
    // Drops a kept save (a refused or failed load).
    void ReleaseSaveBuffer();

    // The audio listener and the diagnostics (game_objects.cpp).
    void StopSounds();
    void UpdateSounds();
    void PlaySound(const char *shader) override;
    void PrintStats();

    zanFont *smallFont;
    zanFont *bigFont;
    zanFont *ttfFont;
    int gameTics;
    int state;
    int pendingState;
    zanGameLoop idleLoop;
    zanGameLoop *currentLoop;
    int menuActionFlags;

    float gameSpeed;
    float targetGameSpeed;
    float gameSpeedTime;
    zanMenuStack openMenus;

    zanStr mapName;
    unsigned char *saveBuffer;
    size_t saveBufferSize;
    bool loadingSave;
    int gameFlags;
    bool loopBlocked;
    bool userReady;
    bool storageChecked;
    int inputHoldTics;

    // The loop a loaded level runs in: the play loop (a test may put a loop of its own here).
    zanGameLoop *playLoop;

    static zanMenu *menus[NUM_MENUS];
    static zanCvar cvarShowMovieIntro;
    static zanCvar cvarShowGameIntro;
    static zanCvar cvarAllowPerPolyParticleCollision;
    static zanCvar cvarAltSoundTrack;

    static bool bShowSoundStats;
    static bool bShowObjectStats;

    zanGameDefs defs;
    zanGameObjectList objects;
    zanHubProgress progress;

  private:
    bool configurationRead;

    void ChangeState();
    void StopAllAudioSources();
    void DrawLoadingScreen();
};

// The game object itself, for the play room and its tests; the rest of the program reaches it
// through zanGame::cLocal.
namespace zanGame {
zanGameLocal &Local();
// Connects the game's rooms to each other and to the layers below: the game behind cLocal, the
// play loop as the camera's host, the automap and the cinematics on the camera, the level as the
// scene renderer reads it. The front end's zanGameUI::WireGame calls it first.
void WireRooms();
} // namespace zanGame
