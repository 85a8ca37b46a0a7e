// The game as the rooms below the play room and the layers above it see it: its state, its flag
// word, the map changes and menus it runs, and the objects it owns that others read (the
// definition tables, the object list, the hubs' progress). The one implementation is the game
// object of the play room, installed behind zanGame::cLocal at start-up. What the front end and
// the script API ask of it besides (new game, restart, save slots) is its Requests().
//
//     if ( zanGame::cLocal->State() == GS_PLAY ) { ... }
//     zanGame::cLocal->Objects().UpdateGameObjects();
//     zanGame::cLocal->ChangeMap( "maps/demo.map" );   // loaded by the next tic
//
// The unlocked cheats are one table for the whole program, kept here so that the credits and the
// menus unlock and store them without the game object. Main thread only.
#pragma once

#include "core/cvar.h"
#include "core/gameLoop.h"
#include "game/base/menu.h"

// The game's difficulty ("g_difficulty"); scripts see the same values as EnumDifficulty.
enum EnumDifficulty {
    DIFFICULTY_EASY = 0,
    DIFFICULTY_NORMAL = 1,
    DIFFICULTY_HARD = 2,
    DIFFICULTY_HARDCORE = 3,
};

class zanFont;
class zanGameDefs;
class zanGameObjectList;
class zanGameRequests;
class zanHubProgress;
class zanStr;

enum gameState_e : int { GS_START = 0, GS_IDLE = 1, GS_PLAY = 2, GS_CHANGEMAP = 3 };

enum gameFlags_e : int {
    GF_BIGHEADS = 0x1,
    GF_TINYENEMIES = 0x2,
    GF_INFINITEAMMO = 0x4,
    GF_RAINBOWCOLORS = 0x8,
    GF_SPIRITMODE = 0x10,
    GF_INVINCIBILITY = 0x20,
    GF_FLY = 0x40,
    GF_DISCOMODE = 0x80,
    GF_INFINITELIVES = 0x100,
    GF_MAPALL = 0x200,
    GF_SHOWENEMIES = 0x400,
};

class zanGameInterface : public zanGameLoop {
  public:
    virtual int State() const = 0;
    // The state the next tic switches to (GS_IDLE, GS_PLAY or GS_CHANGEMAP), 0 when none is asked.
    virtual int PendingState() const = 0;
    virtual void SetPendingState(int next) = 0;
    // The map of the level played or loading.
    virtual const zanStr &MapName() const = 0;
    virtual int GameFlags() const = 0;
    virtual void SetGameFlags(int flags) = 0;
    virtual float GameSpeed() const = 0;
    // Eases the game speed towards target (0 to 1) over that many tics, at least one.
    virtual void SetGameSpeed(float target, float tics) = 0;
    virtual int GetDifficulty() const = 0;

    virtual zanGameDefs &Defs() = 0;
    virtual zanGameObjectList &Objects() = 0;
    virtual zanHubProgress &Progress() = 0;
    // The front end's and the script API's requests (game/base/gameRequests.h).
    virtual zanGameRequests &Requests() = 0;
    // The game's bitmap fonts, null until the game has started.
    virtual zanFont *BigFont() = 0;
    virtual zanFont *SmallFont() = 0;

    // The map loads at the next tic.
    virtual void ChangeMap(const char *file) = 0;
    virtual void SetMenu(menus_t id) = 0;
    virtual void ClearMenu(bool all) = 0;
    virtual void MessageBox(const zanStr &title, const zanStr &text) = 0;
    virtual void ConfirmMenu(const zanStr &title, const zanStr &text, void (*onYes)()) = 0;
    // Plays a sound shader with no source object.
    virtual void PlaySound(const char *shader) = 0;
    // Music entry index of the lookup: -1 stops the music, -2 plays the previous entry again.
    virtual void PlayMusic(int index) = 0;

    static constexpr int NUM_CHEATS = 26;
    // One byte per cheat in the order of the cheat table, 1 when unlocked.
    static unsigned char cheatsEnabled[NUM_CHEATS];
    // Read from and written to cm_password.
    static void InitCheats();
    static void StoreCheats();
    static zanCvar cvarCheatPassword;
};

namespace zanGame {
extern zanGameInterface *cLocal;
// The seconds of one game tic: the game runs 60 tics a second.
inline constexpr float TIC_SECONDS = 0.016666668f;
// The speed the game's clocks run at (spirit mode slows them); 1 without a game.
inline float GameSpeed() {
    return cLocal != nullptr ? cLocal->GameSpeed() : 1.0f;
}
} // namespace zanGame
