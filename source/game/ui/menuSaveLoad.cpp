// The save and load screens: the slot rows read from the save files, and the questions asked
// before a save is overwritten or loaded.
#include "game/ui/menuSaveLoad.h"

#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuLocal.h"
#include "game/ui/menuObject.h"
#include "renderer/renderScreen.h"

ZAN_DEFINE_CLASS(zanMenuSave, zanMenuBase);
ZAN_DEFINE_CLASS(zanMenuLoad, zanMenuBase);
zanMenuSave local_zanMenuSave(MENU_SAVE);
zanMenuLoad local_zanMenuLoad(MENU_LOAD);

int zanMenuSave::m_saveSlotToOverwrite = -1;
bool zanMenuSave::m_bUpdateSaveLabels = false;
int zanMenuLoad::m_saveSlotToLoad = -1;

namespace {

constexpr const char *EMPTY_SLOT = "$str_083";
// The rows are laid out on a 512 x 512 screen, the boxes and the title on a 320 x 240 one.
constexpr float ROWS_SIZE = 512.0f;
constexpr float ROW_LEFT = 32.0f;
constexpr float ROW_RIGHT = 480.0f;
constexpr float FIRST_ROW_TOP = 115.2f;
constexpr float ROW_STEP = 20.0f;
constexpr float ROW_HEIGHT = 18.0f;
constexpr float BACK_TOP = 439.467f;
constexpr uint32_t SLOT_TOP_COLOUR = 0xff969696;
constexpr uint32_t SLOT_BOTTOM_COLOUR = 0xff960096;

const zanMenuSaveSlots::look_t SAVE_LOOK = {"$str_086", {50, 10, 50}, {50, 30, 30}};
const zanMenuSaveSlots::look_t LOAD_LOOK = {"$str_089", {10, 10, 50}, {30, 30, 50}};

uint32_t Faded(float alpha, uint32_t rgb) {
    return (static_cast<uint32_t>(static_cast<int>(alpha * 255.0f)) << 24) | rgb;
}

} // namespace

// Both screens.

void zanMenuSaveSlots::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuSaveSlots::AddRows(void (*onSlot)(zanMenuObject *)) {
    for (int slot = 0; slot < NUM_SLOTS; slot++) {
        const float top = FIRST_ROW_TOP + ROW_STEP * static_cast<float>(slot);
        zanMenuObject *row = AddButton(EMPTY_SLOT, ROW_LEFT, top, ROW_RIGHT, top + ROW_HEIGHT, onSlot);
        row->labelStyle = zanMenuObject::LABEL_LEFT;
        row->topColor = SLOT_TOP_COLOUR;
        row->bottomColor = SLOT_BOTTOM_COLOUR;
    }
    AddButton("$str_026", ROW_LEFT, BACK_TOP, ROW_RIGHT, BACK_TOP + ROW_HEIGHT, OnBack);
}

void zanMenuSaveSlots::RefreshSlots() {
    zanGameInterface &game = *zanGame::cLocal;
    for (int slot = 0; slot < NUM_SLOTS && static_cast<unsigned>(slot) < items.Length(); slot++) {
        zanMenuObject *row = items[static_cast<unsigned>(slot)];
        if (!game.Requests().GetSaveName(row->label, dates[slot], slot)) {
            row->label = EMPTY_SLOT;
            dates[slot].Clear();
        }
    }
}

void zanMenuSaveSlots::OnBack(zanMenuObject *) {
    zanGame::cLocal->ClearMenu(false);
}

void zanMenuSaveSlots::DisplaySlots(const look_t &look) {
    zanRender::cScreen->SetOrtho(false, 320.0f, 240.0f);
    DisplayName(20.0f, 6.0f);
    DrawHighLightBox(20.0f, 16.0f, 300.0f, 44.0f, look.titleBox[0], look.titleBox[1], look.titleBox[2], 220,
                     1.0f, false);
    zanMenuLocal::DrawBigString(zanMenuLocal::Translate(look.title), 160.0f, 22.0f, 0.5f, true,
                                Faded(alpha, 0x32ff32), Faded(alpha, 0x32ffff));
    DrawHighLightBox(20.0f, 46.0f, 300.0f, 226.0f, look.bodyBox[0], look.bodyBox[1], look.bodyBox[2], 200,
                     1.0f, false);
    zanRender::cScreen->SetOrtho(false, ROWS_SIZE, ROWS_SIZE);
    if (selectedIndex >= 0 && static_cast<unsigned>(selectedIndex) < items.Length()) {
        DrawSelectionBar(ROW_LEFT, items[static_cast<unsigned>(selectedIndex)]->y1 - 4.0f,
                         ROW_RIGHT - ROW_LEFT, 24.0f, 150);
    }
    for (int slot = 0; slot < NUM_SLOTS && static_cast<unsigned>(slot) < items.Length(); slot++) {
        if (dates[slot].Length() > 0) {
            items[static_cast<unsigned>(slot)]->DrawLabel(dates[slot], zanMenuObject::LABEL_RIGHT, true);
        }
    }
    DrawItems();
}

// Save.

void zanMenuSave::Init() {
    zanMenuBase::Init();
    AddRows(OnSave);
}

void zanMenuSave::OnShow() {
    zanMenuBase::OnShow();
    m_bUpdateSaveLabels = true;
}

void zanMenuSave::Update() {
    if (m_bUpdateSaveLabels) {
        RefreshSlots();
        m_bUpdateSaveLabels = false;
    }
    zanMenuSaveSlots::Update();
}

void zanMenuSave::Display() {
    DisplaySlots(SAVE_LOOK);
}

void zanMenuSave::OnSave(zanMenuObject *item) {
    zanGameInterface &game = *zanGame::cLocal;
    const int slot = item->id;
    switch (game.Requests().SaveSlotExists(slot)) {
    case 1:
        m_saveSlotToOverwrite = slot;
        game.ConfirmMenu("$str_084", "$str_085", MenuConfirm_OverwriteSave);
        break;
    case 0:
        game.Requests().SaveGame(slot);
        m_bUpdateSaveLabels = true;
        break;
    default:
        // The saves folder cannot be read: there is nowhere to write.
        break;
    }
}

void MenuConfirm_OverwriteSave() {
    zanGameInterface &game = *zanGame::cLocal;
    const int slot = zanMenuSave::m_saveSlotToOverwrite;
    zanMenuSave::m_saveSlotToOverwrite = -1;
    // The question closes before the write: a write that fails opens its message over the list,
    // which closing the question afterwards would close unseen.
    game.ClearMenu(false);
    if (slot >= 0) {
        game.Requests().SaveGame(slot);
    }
    zanMenuSave::m_bUpdateSaveLabels = true;
}

// Load.

void zanMenuLoad::Init() {
    zanMenuBase::Init();
    AddRows(OnLoad);
}

void zanMenuLoad::OnShow() {
    zanMenuBase::OnShow();
    m_saveSlotToLoad = -1;
    RefreshSlots();
}

void zanMenuLoad::Display() {
    DisplaySlots(LOAD_LOOK);
}

void zanMenuLoad::OnLoad(zanMenuObject *item) {
    zanGameInterface &game = *zanGame::cLocal;
    const int slot = item->id;
    const int exists = game.Requests().SaveSlotExists(slot);
    if (exists < 0) {
        game.MessageBox("$str_087", "$str_088");
        return;
    }
    if (exists == 0) {
        return;
    }
    const int version = game.Requests().CheckSaveGameVersion(slot);
    if (version == -1) {
        return;
    }
    m_saveSlotToLoad = slot;
    if (version == 1) {
        // Only a game in play has progress that loading would lose; from the title it just asks.
        game.ConfirmMenu("$str_089", game.State() == GS_PLAY ? "$str_090" : "$menu_load_confirm",
                         MenuConfirm_LoadSaveFile);
    } else if (version == -2) {
        game.MessageBox("$str_091", "$str_092");
    } else {
        game.ConfirmMenu("$str_093", "$str_094", MenuConfirm_LoadSaveFile);
    }
}

void MenuConfirm_LoadSaveFile() {
    zanGameInterface &game = *zanGame::cLocal;
    const int slot = zanMenuLoad::m_saveSlotToLoad;
    if (slot < 0) {
        return;
    }
    if (game.Requests().LoadGame(slot)) {
        game.ClearMenu(true);
        return;
    }
    // The file changed or its map is gone since the list was read: the player stays in the
    // menus and is told, rather than being left without a level or a menu.
    game.ClearMenu(false);
    game.MessageBox("$str_091", "$str_092");
}
