// The HUD screen (menu 26): the crosshair, the HUD itself and its opacity.
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuObject.h"
#include "game/ui/menuSettings.h"
#include "renderer/renderScreen.h"

// Builds two toggles and a slider bound to variables by name, so a change needs no handler here;
// the back button is the one item with a callback. Init lays the items out for a 512 x 512 screen,
// and Display must select that same projection before it draws them.
class zanMenuHUDOptions : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuHUDOptions);

  public:
    zanMenuHUDOptions() = default;
    explicit zanMenuHUDOptions(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    void Update() override;
    static void OnSelect(zanMenuObject *item);
};

ZAN_DEFINE_CLASS(zanMenuHUDOptions, zanMenuBase);
zanMenuHUDOptions local_zanMenuHUDOptions(MENU_HUDOPTIONS);

void zanMenuHUDOptions::Init() {
    using namespace zanMenuSettings;
    alpha = 0.0f;
    AddToggle(*this, "$str_067", {64.0f, 221.867f, 448.0f, 239.867f}, "g_showcrosshair");
    AddToggle(*this, "$str_068", {64.0f, 241.867f, 448.0f, 259.867f}, "g_drawhud");
    // The opacity is a byte: sixteen presses cover it.
    AddSlidebar(*this, "$str_187", {76.8f, 261.867f, 358.4f, 16.0f}, "hud_opacity", 16.0f);
    // Qualified because the base menu has an AddButton of its own, which an unqualified call would
    // find first.
    zanMenuSettings::AddButton(*this, "$str_059", {64.0f, 332.8f, 448.0f, 350.8f},
                               zanMenuObject::LABEL_CENTRED, OnSelect);
}

void zanMenuHUDOptions::OnSelect(zanMenuObject *) {
    zanGame::cLocal->ClearMenu(false);
}

void zanMenuHUDOptions::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuHUDOptions::Display() {
    zanMenuSettings::DrawFrame(*this, {40.0f, 66.0f, 280.0f, 94.0f}, "hud options", 72.0f,
                               {40.0f, 96.0f, 280.0f, 176.0f});
    // Must follow the frame and precede the bar and items, whose rows span 64 to 448 in these
    // units.
    zanRender::cScreen->SetOrtho(false, 512.0f, 512.0f);
    zanMenuSettings::DrawItemBar(*this, 64.0f, 384.0f);
    DrawItems();
}
