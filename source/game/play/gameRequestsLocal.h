// The front end's and the script API's requests, carried out on the game object they belong to:
// the new games, the training and the restart, the maps by name, the save slots (saveGame.cpp)
// and the menu states the menus and the HUD read. The game object holds one and hands it out as
// its Requests().
//
//     game.Requests().NewGame();   // the start map, at the next tic
//
// Main thread only.
#pragma once

#include "game/base/gameRequests.h"

class zanGameLocal;

class zanGameRequestsLocal : public zanGameRequests {
  public:
    explicit zanGameRequestsLocal(zanGameLocal &owner) : game(owner) {}

    void NewGame() override;
    void Training(bool timeTrial) override;
    void Restart(bool unused) override;
    void RunMap(const zanStr &map) override;
    void GoToMap(const zanStr &map) override;
    // Clears the menus and the level's progress, runs the scripts' newgame and goes to the map the
    // game variable names (nothing when it names none).
    void BeginNewGameAtMap(const zanStr &varName);

    // Save games (saveGame.cpp).
    // Makes the folder and removes the temporaries a cut-short save left.
    void InitSaveFolder();
    int SaveSlotExists(int slot) const override;
    bool GetSaveName(zanStr &title, zanStr &date, int slot) override;
    bool SaveGame(int slot) override;
    int CheckSaveGameVersion(int slot) override;
    bool LoadGame(int slot) override;
    // Restores the progress from the kept file before the saved map loads, and releases it.
    void LoadPersistentData();

    int &MenuActions() override;
    bool UserReady() const override;
    bool LoopBlocked() const override;
    bool MenuShown() const override;

  private:
    zanGameLocal &game;
};
