// The input hub (menu 10): the ways to the key bindings and to the mouse and gamepad screens.
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuObject.h"
#include "game/ui/menuSettings.h"
#include "renderer/renderScreen.h"

// Makes one button per label and sends them all to a single handler, which reads the item's id as
// a row number. Init therefore has to add the buttons first and in table order, and Display has to
// set the 320 x 320 space they were laid out in.
class zanMenuInput : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuInput);

  public:
    zanMenuInput() = default;
    explicit zanMenuInput(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    void Update() override;
    static void OnSelect(zanMenuObject *item);
};

ZAN_DEFINE_CLASS(zanMenuInput, zanMenuBase);
zanMenuInput local_zanMenuInput(MENU_INPUT);

namespace {

const char *const rowLabels[] = {"$str_033", "$str_034", "$str_035", "$str_026"};
// The screen each row opens; the last row goes back.
const menus_t rowMenus[] = {MENU_BINDINGS, MENU_MOUSE, MENU_JOYSTICK};
// Equals the length of rowMenus, so it is both the back row's id and the bound that keeps the
// lookup in OnSelect inside that table.
constexpr int ROW_BACK = 3;

} // namespace

void zanMenuInput::Init() {
    alpha = 0.0f;
    float y = 138.667f;
    for (const char *label : rowLabels) {
        zanMenuSettings::AddButton(*this, label, {80.0f, y, 240.0f, y + 18.0f}, zanMenuObject::LABEL_CENTRED,
                                   OnSelect);
        y += 20.0f;
    }
}

void zanMenuInput::OnSelect(zanMenuObject *item) {
    if (item->id == ROW_BACK) {
        zanGame::cLocal->ClearMenu(false);
    } else if (item->id >= 0 && item->id < ROW_BACK) {
        // Id 1 opens MENU_MOUSE; a negative id or one above 3 does nothing.
        zanGame::cLocal->SetMenu(rowMenus[item->id]);
    }
}

void zanMenuInput::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuInput::Display() {
    zanMenuSettings::DrawFrame(*this, {80.0f, 66.0f, 240.0f, 94.0f}, "$str_052", 72.0f,
                               {80.0f, 96.0f, 240.0f, 176.0f});
    zanRender::cScreen->SetOrtho(false, 320.0f, 320.0f);
    zanMenuSettings::DrawItemBar(*this, 80.0f, 160.0f);
    DrawItems();
}
