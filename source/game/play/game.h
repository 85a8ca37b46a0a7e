// The game: the single object behind zanGame::cLocal that start-up initialises and the session
// drives once a tic and once a frame. It is itself a game loop and runs the loop of its current
// state; the object is the sum of small parts it holds: the state machine (gameStates.h: the
// states, their loops and the pending change), the game speed (gameSpeed.h), the pending load
// (saveBuffer.h), the fonts (gameFonts.h), the stack of open menus (menuStack.h) and the
// front end's requests (gameRequestsLocal.h); it adds the map loads, the menus' opening and
// closing, the game flags the cheats switch and the game's start-up (configuration, packages,
// definition tables, the intro movie and the loading screen).
//
//     zanGame::cLocal->ChangeMap( "maps/demo.map" );  // loaded by the next tic
//     zanGame::cLocal->SetMenu( MENU_PAUSE );
//     object->Spawn();                                 // links it into the game's object list
//
// The definition tables, the list of live game objects and the hubs' progress are objects of
// their own (the base room), which the game owns and hands out through its interface. Music is
// in gameMusic.cpp, the audio listener and the diagnostics in gameObjects.cpp, save games in
// saveGame.cpp, the gameplay console commands in gameCommands.cpp and the rooms' wiring in
// gameWiring.cpp. Main thread only.
#pragma once

#include "core/cvar.h"
#include "core/gameLoop.h"
#include "game/base/gameDefs.h"
#include "game/base/gameInterface.h"
#include "game/base/hubProgress.h"
#include "game/base/menu.h"
#include "game/base/objectList.h"
#include "game/play/gameFonts.h"
#include "game/play/gameRequestsLocal.h"
#include "game/play/gameSpeed.h"
#include "game/play/gameStates.h"
#include "game/play/gameWiring.h"
#include "game/play/menuStack.h"
#include "game/play/saveBuffer.h"

class zanGameLocal : public zanGameInterface {
  public:
    void Init() override;
    void Start() override;
    void Stop() override;
    void Draw() override;
    void Tick() override;
    void PrintInfo(FILE *file) override;
    bool ProcessInput(const inputEvent_t *event) override;

    int State() const override { return states.state; }
    int PendingState() const override { return states.pendingState; }
    void SetPendingState(int next) override { states.pendingState = next; }
    const zanStr &MapName() const override { return states.mapName; }
    int GameFlags() const override { return gameFlags; }
    void SetGameFlags(int flags) override { gameFlags = flags; }
    float GameSpeed() const override { return gameSpeed.Speed(); }
    void SetGameSpeed(float target, float tics) override { gameSpeed.SetTarget(target, tics); }
    zanGameDefs &Defs() override { return defs; }
    zanGameObjectList &Objects() override { return objects; }
    zanHubProgress &Progress() override { return progress; }
    zanGameRequestsLocal &Requests() override { return requests; }
    zanFont *BigFont() override { return fonts.bigFont; }
    zanFont *SmallFont() override { return fonts.smallFont; }
    int GetDifficulty() const override;

    // Queues the map for the next tic; a map outside the base folder, or a loose file leading out
    // of it, is refused with a warning, and the level goes on.
    void ChangeMap(const char *file) override;
    // The pending map change: the level goes, the kept save's progress comes back, the map loads
    // and the play state follows (the idle state when it did not load).
    void LoadNewMap();
    void SetMenu(menus_t id) override;
    void ClearMenu(bool all) override;
    void MessageBox(const zanStr &title, const zanStr &text) override;
    void ConfirmMenu(const zanStr &title, const zanStr &text, void (*onYes)()) override;
    void PlaySound(const char *shader) override;
    // Music (gameMusic.cpp).
    void PlayMusic(int index) override;

    zanGameStates states;
    zanGameSpeed gameSpeed;
    zanSaveBuffer saves;
    zanGameFonts fonts;
    zanMenuStack openMenus;
    zanGameRequestsLocal requests{*this};
    int gameTics = 0;
    int menuActionFlags = 0;
    int gameFlags = 0;
    bool loopBlocked = false;
    bool userReady = true;
    bool storageChecked = true;
    int inputHoldTics = 0;

    zanGameDefs defs;
    zanGameObjectList objects;
    zanHubProgress progress;

  private:
    bool configurationRead = false;
};

namespace zanGamePlay {
// "g_showintromovie": Start plays the intro movie (unless -skipintromovies).
extern zanCvar cvarShowMovieIntro;
// Removes the level's objects (the player forgets its body), then unloads the world.
void UnloadLevel(zanGameObjectList &objects);
// The audio listener and the diagnostics (gameObjects.cpp): every sound stops; the listener
// follows the view; the sound and object counts when asked for.
void StopSounds();
void UpdateSounds();
void PrintStats(const zanGameObjectList &objects);
} // namespace zanGamePlay
