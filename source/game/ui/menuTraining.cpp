// The training chooser (menu 29), opened from the main menu: a plain run, a time trial or back.
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuLocal.h"
#include "game/ui/menuMain.h"
#include "game/ui/menuObject.h"
#include "renderer/renderScreen.h"

ZAN_DEFINE_CLASS(zanMenuTraining, zanMenuBase);
zanMenuTraining local_zanMenuTraining(MENU_TRAINING);

void zanMenuTraining::Init() {
    // The title's fade is worked out from alpha, so the title starts fully transparent.
    alpha = 0.0f;
    AddButton("$str_097", 25.0f, 149.333f, 295.0f, 167.333f, OnTraining);
    AddButton("$menu_main_timetrial", 25.0f, 169.333f, 295.0f, 187.333f, OnTimeTrial);
    AddButton("$str_059", 25.0f, 192.0f, 295.0f, 210.0f, OnBack);
}

void zanMenuTraining::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuTraining::Display() {
    zanRender::cScreen->SetOrtho(false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    DrawHighLightBox(25.0f, 74.0f, 295.0f, 102.0f, 0, 0, 0, 220, 1.0f, false);
    const uint32_t fade = static_cast<uint32_t>(static_cast<int>(alpha * 255.0f)) << 24;
    zanMenuLocal::DrawBigString(zanMenuLocal::Translate("$str_097"), 160.0f, 80.0f, 0.5f, true,
                                0x32ff32 | fade, 0x32ffff | fade);
    DrawHighLightBox(25.0f, 104.0f, 295.0f, 168.0f, 0, 0, 0, 200, 1.0f, false);
    // The rows are laid out 320 units high, unlike the boxes above. The first row's top of 149.333
    // lands at 149.333 * 240 / 320 = 112 on the boxes' scale and the last row's bottom of 210 at
    // 157.5, both inside the body box of 104 to 168. Without the switch the rows would slide out
    // of it.
    zanRender::cScreen->SetOrtho(false, 320.0f, 320.0f);
    // The selection is tested before selectedIndex is used as an unsigned index. The bar is drawn
    // ahead of the items so that their labels lie over it.
    if (zanMenuRoots::SelectedIsButton(*this)) {
        DrawSelectionBar(25.0f, items[static_cast<unsigned>(selectedIndex)]->y1 - 4.0f, 270.0f, 24.0f, 150);
    }
    DrawItems();
}

void zanMenuTraining::OnTraining(zanMenuObject *) {
    zanGame::cLocal->Requests().Training(false);
}

void zanMenuTraining::OnTimeTrial(zanMenuObject *) {
    zanGame::cLocal->Requests().Training(true);
}

void zanMenuTraining::OnBack(zanMenuObject *) {
    zanGame::cLocal->ClearMenu(false);
}
