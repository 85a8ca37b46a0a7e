// The save and load screens (menus 6 and 7): the game's 16 save slots, one row each with the
// save's hub title and, at the row's right end, the date it was written; an empty or unreadable
// slot reads "$str_083". The save-point confirmation opens the save screen; the main and pause
// menus open the load screen. Both are views over the game object's save API: they read the slot
// texts from the files each time they are shown, and after every write.
//
//     zanGame::cLocal->SetMenu( MENU_SAVE );   // what the save point's "yes" does
//
// One static instance of each registered at its id. Main thread only.
#pragma once

#include "framework/zstring.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuBase.h"

#include <cstdint>

// What the two screens share: the slot rows, their texts and their drawing. Code only, with no
// class record of its own: each screen is recorded under the menu base.
class zanMenuSaveSlots : public zanMenuBase {
  public:
    static constexpr int NUM_SLOTS = zanGameRequests::NUM_SAVE_SLOTS;

    // The colours of one screen's title and body boxes and of its title's box.
    struct look_t {
        const char *title;
        unsigned char titleBox[3];
        unsigned char bodyBox[3];
    };

    zanMenuSaveSlots() = default;
    explicit zanMenuSaveSlots(int id) : zanMenuBase(id) {}

    void Update() override;
    // The 16 slot rows (item id = slot) calling onSlot, then the back row.
    void AddRows(void (*onSlot)(zanMenuObject *));
    // Each row's label and date from its save file.
    void RefreshSlots();
    void DisplaySlots(const look_t &look);

    zanStr dates[NUM_SLOTS];

    static void OnBack(zanMenuObject *item);
};

class zanMenuSave : public zanMenuSaveSlots {
    ZAN_DECLARE_CLASS(zanMenuSave);

  public:
    zanMenuSave() = default;
    explicit zanMenuSave(int id) : zanMenuSaveSlots(id) {}

    void Init() override;
    void Display() override;
    // Asks for the slot texts at the next update.
    void OnShow() override;
    void Update() override;

    // An empty slot is written at once; a used one asks first.
    static void OnSave(zanMenuObject *item);

    // The slot waiting for the overwrite question's answer, -1 for none.
    static int m_saveSlotToOverwrite;
    static bool m_bUpdateSaveLabels;
};

class zanMenuLoad : public zanMenuSaveSlots {
    ZAN_DECLARE_CLASS(zanMenuLoad);

  public:
    zanMenuLoad() = default;
    explicit zanMenuLoad(int id) : zanMenuSaveSlots(id) {}

    void Init() override;
    void Display() override;
    // Forgets the remembered slot and reads the slot texts.
    void OnShow() override;

    // Checks the save's version and asks before loading it; a damaged save or a saves folder that
    // cannot be read gets its message instead.
    static void OnLoad(zanMenuObject *item);

    // The slot waiting for the load question's answer, -1 for none.
    static int m_saveSlotToLoad;
};

// The yes actions of the two questions.
void MenuConfirm_OverwriteSave();
void MenuConfirm_LoadSaveFile();
