// The pause menu (menu 3), which Escape opens in a level: resume, load, options, the level's
// keys, restart and quit, under the title picture.
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuMain.h"
#include "game/ui/menuObject.h"
#include "renderer/renderScreen.h"
#include "social/socialManager.h"

// Offers the actions available while a level is paused. Init creates the buttons in the order of
// pauseItem_e and loads the picture, Update ticks them and then sets whether load is available,
// and Display stacks name, frame, selection bar, picture and buttons upward from a fixed line.
// OnSelect switches on the button's id, so the enum and the label list have to keep the same
// order.
ZAN_DEFINE_CLASS(zanMenuPause, zanMenuBase);
zanMenuPause local_zanMenuPause(MENU_PAUSE);

namespace {

enum pauseItem_e { PAUSE_RESUME, PAUSE_LOAD, PAUSE_OPTIONS, PAUSE_LEVELKEYS, PAUSE_RESTART, PAUSE_QUIT };

// The top of the frame; the title picture stands on it.
constexpr float FRAME_TOP = 116.5f;

} // namespace

void zanMenuPause::Init() {
    alpha = 0.0f;
    static const char *const labels[] = {"$str_100", "$str_089", "$str_098",
                                         "$str_101", "$str_011", "$str_099"};
    // Rows are 18 high and 20 apart, so the sixth spans 222.5 to 240.5, inside the frame's foot at
    // 251.5.
    float y = 122.5f;
    for (const char *label : labels) {
        AddButton(label, 70.0f, y, 250.0f, y + 18.0f, OnSelect);
        y += 20.0f;
    }
    titlePicture = zanRender::g_cTextureResources.LoadTextureFromFile("gfx/hud/h_pause.tga",
                                                                      RTC_CLAMP_TO_EDGE, RTF_LINEAR);
}

void zanMenuPause::Shutdown() {
    titlePicture.Release();
    zanMenuBase::Shutdown();
}

void zanMenuPause::Update() {
    zanMenuBase::Update();
    UpdateItems();
    // PAUSE_LOAD is index 1, so two items must exist. The flag is set after the tick: the drawing
    // shows it at once, the button obeys it from the next tick.
    if (items.Length() >= 2) {
        items[PAUSE_LOAD]->disabled = !zanSocial::cManager->CheckUserValid();
    }
}

void zanMenuPause::Display() {
    zanTexture *picture = titlePicture.Get();
    // A missing picture counts as 0 by 0, which puts the frame's top at 108.5 and the name at
    // 98.5. A picture 32 high raises them to 76.5 and 66.5.
    const float w = picture != nullptr ? static_cast<float>(picture->GetBufferWidth()) : 0.0f;
    const float h = picture != nullptr ? static_cast<float>(picture->GetBufferHeight()) : 0.0f;
    zanRender::cScreen->SetOrtho(false, 320.0f, 320.0f);
    DisplayName(70.0f, FRAME_TOP - (h + 8.0f + 10.0f));
    DrawHighLightBox(70.0f, FRAME_TOP - (h + 8.0f), 250.0f, 251.5f, 0, 0, 0, 150, 1.0f, false);
    if (zanMenuRoots::SelectedIsButton(*this)) {
        // Follows the row spacing in Init, starting 2 units above the row: row 2 begins at 162.5
        // and its bar at 160.5.
        DrawSelectionBar(70.0f, static_cast<float>(selectedIndex) * 20.0f + 120.5f, 180.0f, 24.0f, 150);
    }
    if (picture != nullptr) {
        zanRender::cScreen->DrawTexture(picture, 160.0f - w / 2.0f, FRAME_TOP - h, 255, 255, 255,
                                        static_cast<unsigned char>(static_cast<int>(alpha * 255.0f)), w, h);
    }
    DrawItems();
}

void zanMenuPause::OnSelect(zanMenuObject *item) {
    switch (item->id) {
    case PAUSE_RESUME:
        zanGame::cLocal->ClearMenu(false);
        break;
    case PAUSE_LOAD:
        zanGame::cLocal->SetMenu(MENU_LOAD);
        break;
    case PAUSE_OPTIONS:
        zanGame::cLocal->SetMenu(MENU_OPTIONS);
        break;
    case PAUSE_LEVELKEYS:
        zanGame::cLocal->SetMenu(MENU_LEVELKEYS);
        break;
    case PAUSE_RESTART:
        // Nothing restarts here; the confirm box gets the function to run on yes, as it does for
        // quit.
        zanGame::cLocal->ConfirmMenu("$str_011", "$str_012", MenuConfirm_Restart);
        break;
    case PAUSE_QUIT:
        zanGame::cLocal->ConfirmMenu("$str_010", "$str_012", MenuConfirm_Quit);
        break;
    default:
        break;
    }
}
