// The title screen's main menu (menu 0) and the button helpers of the three root screens.
#include "game/ui/menuMain.h"

#include "core/commandLine.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuLevelSelect.h"
#include "game/ui/menuLocal.h"
#include "game/ui/menuObject.h"
#include "math/color.h"
#include "renderer/font.h"
#include "renderer/renderScreen.h"
#include "renderer/renderUtils.h"
#include "social/socialManager.h"
#include "system/system.h"
#include "system/window.h"

// Builds the five rows of the title screen, keeps the load row in step with the user's state and
// draws the whole in two coordinate spaces. New game and training have handlers of their own,
// while the other rows share OnSelect, which tells them apart by id. Update holds everything back
// until the game reports the user ready. A button test and two confirmation callbacks stand beside
// the class as free functions.
ZAN_DEFINE_CLASS(zanMenuMain, zanMenuBase);
zanMenuMain local_zanMenuMain(MENU_MAIN);

namespace {

// These values are used both as positions in items and as the ids in OnSelect, so their order must
// follow the AddButton calls in Init.
enum mainItem_e { MAIN_NEWGAME, MAIN_TRAINING, MAIN_LOAD, MAIN_OPTIONS, MAIN_QUIT };

// The console's font, made by the console view at start-up; looked up until it is there.
zanFont *ConsoleFont() {
    // Kept for the rest of the run once found, so the font must outlive the drawing of this menu.
    static zanFont *font = nullptr;
    if (font == nullptr) {
        font = zanFont::Get("confont");
    }
    return font;
}

} // namespace

bool zanMenuRoots::SelectedIsButton(const zanMenuBase &menu) {
    const int selected = menu.selectedIndex;
    // The sign is tested first because -1 cast to unsigned becomes the largest value. An item of
    // another class gives false, and Display then leaves out the selection bar.
    return selected >= 0 && static_cast<unsigned>(selected) < menu.items.Length() &&
           menu.items[static_cast<unsigned>(selected)]->InstanceOf(&zanMenuObjectButton::info);
}

void MenuConfirm_Quit() {
    zan::cSystem->Shutdown();
}

void MenuConfirm_Restart() {
    zanGame::cLocal->Requests().Restart(false);
}

void zanMenuMain::Init() {
    alpha = 0.0f;
    AddButton("$str_096", 70.0f, 188.5f, 250.0f, 206.5f, OnNewGame);
    AddButton("$str_097", 70.0f, 208.5f, 250.0f, 226.5f, OnTraining);
    AddButton("$str_089", 70.0f, 228.5f, 250.0f, 246.5f, OnSelect);
    AddButton("$str_098", 70.0f, 248.5f, 250.0f, 266.5f, OnSelect);
    AddButton("$str_099", 70.0f, 268.5f, 250.0f, 286.5f, OnSelect);
    // The core script opens this menu before the game has made any menu's items, so OnShow
    // found no row to mark: without the mark, Return on the first row would do nothing.
    if (selectedIndex >= 0 && static_cast<unsigned>(selectedIndex) < items.Length()) {
        items[static_cast<unsigned>(selectedIndex)]->selected = true;
    }
}

void zanMenuMain::Update() {
    // The base class is held back too, not just the items.
    if (!zanGame::cLocal->Requests().UserReady()) {
        return;
    }
    zanMenuBase::Update();
    UpdateItems();
    // MAIN_LOAD is index 2, so three items are enough. The test matters because the menu can be
    // open before Init has made any. The flag is written on each pass, so the row is enabled again
    // once the user becomes valid.
    if (items.Length() >= 3) {
        items[MAIN_LOAD]->disabled = !zanSocial::cManager->CheckUserValid();
    }
}

bool zanMenuMain::ProcessInput(const inputEvent_t *event) {
    return ProcessNavigationInput(event);
}

void zanMenuMain::Display() {
    if (zanFont *font = ConsoleFont()) {
        // These two lines are placed by the window's size, at 688 and 704 in a window 720 high, so
        // they are drawn before the 320 x 320 space is set for the rest.
        zanRenderUtils::SetOrtho();
        const float width = static_cast<float>(zan::cWindow->GetVideoWidth());
        const float height = static_cast<float>(zan::cWindow->GetVideoHeight());
        const zanColor white(255, 255, 255, static_cast<uint8_t>(static_cast<int>(alpha * 255.0f)));
        font->DrawString(zanMenuLocal::Translate("$str_008"), width / 2.0f, height - 32.0f, 1.0f, true, white,
                         white);
        font->DrawString(zanMenuLocal::Translate("$str_009"), width / 2.0f, height - 16.0f, 1.0f, true, white,
                         white);
    }
    zanRender::cScreen->SetOrtho(false, 320.0f, 320.0f);
    DisplayName(70.0f, 169.5f);
    DrawHighLightBox(70.0f, 179.5f, 250.0f, 294.5f, 0, 0, 0, 150, 1.0f, false);
    if (zanMenuRoots::SelectedIsButton(*this)) {
        // Computed from the row number rather than from the item: row 2 gives 2 * 20 + 187.5 =
        // 227.5, one unit above its top at 228.5. A change to the row step or first top in Init
        // has to be repeated here.
        DrawSelectionBar(70.0f, static_cast<float>(selectedIndex) * 20.0f + 187.5f, 180.0f, 24.0f, 150);
    }
    DrawItems();
}

void zanMenuMain::OnNewGame(zanMenuObject *) {
    // Both conditions are needed: with the parameter but no listed maps the level list would be
    // empty, so the normal game starts at once.
    if (zan::cCommandLine->CheckParam("-workshop") > 0 && zanMenuLevelSelect::GetNumModLevels() > 0) {
        zanGame::cLocal->SetMenu(MENU_LEVELSELECT);
        return;
    }
    zanGame::cLocal->Requests().NewGame();
}

void zanMenuMain::OnTraining(zanMenuObject *) {
    zanGame::cLocal->SetMenu(MENU_TRAINING);
}

void zanMenuMain::OnSelect(zanMenuObject *item) {
    switch (item->id) {
    case MAIN_LOAD:
        zanGame::cLocal->SetMenu(MENU_LOAD);
        break;
    case MAIN_OPTIONS:
        zanGame::cLocal->SetMenu(MENU_OPTIONS);
        break;
    case MAIN_QUIT:
        // The callback is handed over, not called, so the shutdown waits for the confirmation.
        zanGame::cLocal->ConfirmMenu("$str_010", "$str_012", MenuConfirm_Quit);
        break;
    default:
        break;
    }
}
