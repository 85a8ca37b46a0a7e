// What the front end and the script API ask of the game beyond the rooms' view of it: a new game,
// the training, a restart, a map by name, the save slots, and the states the menus and the HUD
// read (the menus' action bits, whether the user is ready, whether the loop is blocked). The play
// room implements it beside the game object; the rest of the program reaches it through
// zanGame::cLocal->Requests().
//
//     zanGame::cLocal->Requests().NewGame();
//     if ( zanGame::cLocal->Requests().SaveSlotExists( slot ) == 1 ) { ... }
#pragma once

class zanStr;

// The menus' action bits: the menu commands set them, the open menu reads and clears them, and
// the game clears them all after each tic.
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

class zanGameRequests {
  public:
    virtual ~zanGameRequests() = default;

    // Save slots are 0 to 15, "saves/save_%02d.sav" under the base folder.
    static constexpr int NUM_SAVE_SLOTS = 16;

    virtual void NewGame() = 0;
    virtual void Training(bool timeTrial) = 0;
    virtual void Restart(bool unused) = 0;
    // What the "map" command does: cheats count as used from now on, every menu closes and the
    // game goes to the map.
    virtual void RunMap(const zanStr &map) = 0;
    // Goes to the map: in a level through the play loop's fade, otherwise at the next tic.
    virtual void GoToMap(const zanStr &map) = 0;

    // -1 slot out of range or the folder cannot be listed, 1 the file is
    // there, 0 it is not.
    virtual int SaveSlotExists(int slot) const = 0;
    virtual bool GetSaveName(zanStr &title, zanStr &date, int slot) = 0;
    // False (with a warning and the message box) when nothing was written; the old file stays.
    virtual bool SaveGame(int slot) = 0;
    // -1 slot out of range or nothing to read, -2 not a save this game can read, 1 the current
    // version, 0 an older one.
    virtual int CheckSaveGameVersion(int slot) = 0;
    // Reads and checks the file, keeps it and asks for the saved map; false when refused.
    virtual bool LoadGame(int slot) = 0;

    // The menus' action bits (MA_ flags), which the open menu sets and clears.
    virtual int &MenuActions() = 0;
    // The main menu does nothing while this is false.
    virtual bool UserReady() const = 0;
    // True while a menu holds the game (one opened outside a cinematic): the HUD's timer stops.
    virtual bool LoopBlocked() const = 0;
    // True while a menu is shown (also one over a running cinematic).
    virtual bool MenuShown() const = 0;
};
