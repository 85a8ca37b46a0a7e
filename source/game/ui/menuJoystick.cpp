// The gamepad screen (menu 12): look and move sensitivity, the stick's dead zone and inverted
// look.
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuObject.h"
#include "game/ui/menuSettings.h"
#include "renderer/renderScreen.h"

// Builds four slide bars from a table, then a toggle and a button that closes the screen, all in a
// 448 x 448 space that Display sets after drawing the frame. The bars and the toggle are tied to
// cvars by name, so the button alone needs a handler here.
class zanMenuJoyStick : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuJoyStick);

  public:
    zanMenuJoyStick() = default;
    explicit zanMenuJoyStick(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    void Update() override;
    static void OnSelect(zanMenuObject *item);
};

ZAN_DEFINE_CLASS(zanMenuJoyStick, zanMenuBase);
zanMenuJoyStick local_zanMenuJoyStick(MENU_JOYSTICK);

namespace {

// The bars are rows 0 to 3 and the toggle is row 4, which leaves 5 for the button. A row added
// before the button needs this number raised, or the button no longer closes the screen.
constexpr int ROW_BACK = 5;

struct barRow_t {
    const char *label;
    const char *cvar;
};

const barRow_t barRows[] = {
    {"$str_048", "cl_joylooksensitivity_x"},
    {"$str_049", "cl_joylooksensitivity_y"},
    {"$str_050", "cl_joymovesensitivity"},
    {"$str_051", "cl_joystickthreshold"},
};

} // namespace

void zanMenuJoyStick::Init() {
    using namespace zanMenuSettings;
    alpha = 0.0f;
    float y = 104.533f;
    // Every bar, the dead zone's too, steps by 0.1 a press; the pointer reaches its whole range.
    for (const barRow_t &row : barRows) {
        // The last two numbers are a width and a height, unlike the right and bottom edges given
        // for the rows below: 67.2 + 313.6 = 380.8.
        AddSlidebar(*this, row.label, {67.2f, y, 313.6f, 16.0f}, row.cvar);
        y += 48.0f;
    }
    AddToggle(*this, "$menu_joystick_invertlook", {56.0f, 316.533f, 392.0f, 334.533f}, "cvarJoyInvertLook");
    zanMenuSettings::AddButton(*this, "$str_026", {56.0f, 380.8f, 392.0f, 398.8f},
                               zanMenuObject::LABEL_CENTRED, OnSelect);
}

void zanMenuJoyStick::OnSelect(zanMenuObject *item) {
    if (item->id == ROW_BACK) {
        zanGame::cLocal->ClearMenu(false);
    }
}

void zanMenuJoyStick::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuJoyStick::Display() {
    zanMenuSettings::DrawFrame(*this, {40.0f, 18.0f, 280.0f, 46.0f}, "$str_035", 24.0f,
                               {40.0f, 48.0f, 280.0f, 224.0f});
    zanRender::cScreen->SetOrtho(false, 448.0f, 448.0f);
    zanMenuSettings::DrawItemBar(*this, 56.0f, 336.0f);
    DrawItems();
}
