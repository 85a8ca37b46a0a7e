// The two cheat screens the options hub opens. The code screen (menu 4) lets the player spell a
// code on a 4 x 4 grid of letters; a code of the built-in table unlocks its cheats for good
// (zanGameInterface::cheatsEnabled, kept in cm_password). The select screen (menu 24) lists the
// 26 cheats; an unlocked one runs its console command, which flips the game flag or warps.
//
//     zanGame::cLocal->SetMenu( MENU_CHEATCODE );
//
// Each has one static instance registered at its id. Main thread only.
#pragma once

#include "game/base/gameInterface.h"
#include "game/ui/menuBase.h"

#include <cstdint>

class zanMenuCheatCode : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuCheatCode);

  public:
    static constexpr int GRID_SIZE = 4;
    static constexpr int NUM_LETTERS = GRID_SIZE * GRID_SIZE;
    static constexpr int BUFFER_SIZE = 16;
    static constexpr uint8_t EMPTY = 0xFF;
    enum item_e { ITEM_DELETE = NUM_LETTERS, ITEM_ENTER, ITEM_EXIT, NUM_ITEMS };

    struct code_t {
        // Shown when the code is accepted.
        const char *title;
        // The letters of the grid, 5 to 16 of them.
        const char *letters;
        // Bit i unlocks cheat i.
        uint32_t mask;
    };

    zanMenuCheatCode() = default;
    explicit zanMenuCheatCode(int id) : zanMenuBase(id) {}

    // The grid and the delete, enter and exit rows; empties the letters entered.
    void Init() override;
    void Display() override;
    // Forgets the title of the code accepted before.
    void OnShow() override;
    void Update() override;
    // Letter keys and backspace type, before anything else.
    bool ProcessInput(const inputEvent_t *event) override;
    // Down and up walk the grid's columns and the rows under it; left and right walk the grid.
    bool ProcessNavigationInput(const inputEvent_t *event) override;

    // The first code of the table that the letters entered begin with unlocks its cheats; none
    // opens the message box and keeps the letters.
    void EvaluateCode();

    static void OnCodeSelect(zanMenuObject *item);
    static void OnDelete(zanMenuObject *item);
    // Enter and exit.
    static void OnSelect(zanMenuObject *item);

    // The grid's letters in row order.
    static const char letters[NUM_LETTERS + 1];
    static const code_t codes[];
    static const int numCodes;
    // Ids of the grid letters entered, from the front; EMPTY after the last. Kept while the
    // screen is closed.
    static uint8_t buffer[BUFFER_SIZE];
    // The title of the code accepted last, null when none.
    static const char *title;

  private:
    // How many letters are entered.
    static int Entered();
};

class zanMenuCheatSelect : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuCheatSelect);

  public:
    static constexpr int NUM_CHEATS = zanGameInterface::NUM_CHEATS;

    zanMenuCheatSelect() = default;
    explicit zanMenuCheatSelect(int id) : zanMenuBase(id) {}

    // One row per cheat and the back row.
    void Init() override;
    void Display() override;
    // The rows' labels follow the game flags.
    void OnShow() override;
    // A locked cheat's row is disabled.
    void Update() override;

    static void OnToggleCheat(zanMenuObject *item);
    static void OnExit(zanMenuObject *item);

    // Whether the cheat's game flag is set; false for a cheat that is no switch.
    static bool GetCheatState(int cheat);
    // Warps, all keys and the credits leave the game's menus before they run.
    static bool CheatShouldExit(int cheat);
};
