// The mouse screen (menu 11): look sensitivity on both axes, inverted look and smoothing.
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuObject.h"
#include "game/ui/menuSettings.h"
#include "renderer/renderScreen.h"

// Binds four rows to cvars and adds a button that leaves the screen. Init lays the rows out with
// the fade at zero, Update ticks the items, whose own Tick writes the cvars, and Display draws the
// frame, then the selection bar, then the items over it. OnSelect has only the back button to
// serve.
class zanMenuMouse : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuMouse);

  public:
    zanMenuMouse() = default;
    explicit zanMenuMouse(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    void Update() override;
    static void OnSelect(zanMenuObject *item);
};

ZAN_DEFINE_CLASS(zanMenuMouse, zanMenuBase);
zanMenuMouse local_zanMenuMouse(MENU_MOUSE);

namespace {
// The four setting rows come first, so the back button is the fifth item, id 4; a row added before
// it moves this number.
constexpr int ROW_BACK = 4;
}

void zanMenuMouse::Init() {
    using namespace zanMenuSettings;
    alpha = 0.0f;
    // A slide bar's last two numbers are its width and height, so this one ends at x 33 + 254 =
    // 287; the toggle and the cycle below give corners instead.
    AddSlidebar(*this, "$str_044", {33.0f, 85.333f, 254.0f, 16.0f}, "cl_msensitivityx");
    AddSlidebar(*this, "$str_045", {33.0f, 133.333f, 254.0f, 16.0f}, "cl_msensitivityy");
    AddToggle(*this, "$str_046", {25.0f, 181.333f, 295.0f, 199.333f}, "cl_mlookinvert");
    zanMenuObjectCycle *smoothing =
        AddCycle(*this, "$str_047", {25.0f, 201.333f, 295.0f, 219.333f}, "cl_mousesmooth");
    for (const char *samples : {"1", "2", "3", "4"}) {
        smoothing->AddItem(samples, samples);
    }
    zanMenuSettings::AddButton(*this, "$str_026", {25.0f, 261.333f, 295.0f, 279.333f},
                               zanMenuObject::LABEL_CENTRED, OnSelect);
}

void zanMenuMouse::OnSelect(zanMenuObject *item) {
    if (item->id == ROW_BACK) {
        zanGame::cLocal->ClearMenu(false);
    }
}

void zanMenuMouse::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuMouse::Display() {
    zanMenuSettings::DrawFrame(*this, {25.0f, 26.0f, 295.0f, 54.0f}, "$str_034", 32.0f,
                               {25.0f, 56.0f, 295.0f, 216.0f});
    zanRender::cScreen->SetOrtho(false, 320.0f, 320.0f);
    zanMenuSettings::DrawItemBar(*this, 25.0f, 270.0f);
    DrawItems();
}
