// The level select screen (menu 27): the maps of the player's own packages, 20 to a page, for a
// game started with -workshop. The main menu's New Game opens it when there is at least one such
// map; choosing one closes every menu and starts that map as the "map" command would. The list is
// made once, when the game starts; packages mounted later are not in it.
//
//     if ( zanMenuLevelSelect::GetNumModLevels() > 0 ) {
//         zanGame::cLocal->SetMenu( MENU_LEVELSELECT );
//     }
//
// One static instance registered at its id, also held in gSingleton. Main thread only.
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"
#include "game/ui/menuBase.h"

class zanMenuLevelSelect : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuLevelSelect);

  public:
    static constexpr int MAPS_PER_PAGE = 20;
    // The rows after the maps.
    enum row_e : int { ROW_NEXT = MAPS_PER_PAGE, ROW_PREVIOUS, ROW_NORMAL_GAME, ROW_EXIT, NUM_ROWS };

    zanMenuLevelSelect() = default;
    explicit zanMenuLevelSelect(int id);

    // Lists the maps, then makes the 24 rows.
    void Init() override;
    void Display() override;
    // Fills the rows for the current page.
    void OnShow() override;
    void Update() override;

    // The number of maps the screen lists (of gSingleton; 0 without it).
    static int GetNumModLevels();
    // Every entry of the user's packages whose name holds ".map", from page 1. A name the game
    // would not take as a map name (a quote, ';' or a control character in it) is left out with
    // a warning naming its package.
    void FindModLevels();
    // The map rows of the current page show the names without their folders; rows past the last
    // map read "none" and cannot be chosen, and so can the paging rows that lead nowhere.
    void UpdateLabels();

    static void OnSelectLevel(zanMenuObject *item);
    static void OnNext(zanMenuObject *item);
    static void OnPrev(zanMenuObject *item);
    static void OnNormalGame(zanMenuObject *item);
    static void OnExit(zanMenuObject *item);

    // From 1.
    int page = 1;
    // 0 without maps.
    int pageCount = 0;
    // As listed, with their folders.
    zanArray<zanStr> maps;

    static zanMenuLevelSelect *gSingleton;
};
