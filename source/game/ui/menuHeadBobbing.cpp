// The head-bobbing screen (menu 25): the four ways the view moves with the player.
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuObject.h"
#include "game/ui/menuSettings.h"
#include "renderer/renderScreen.h"

// Builds four toggle rows from a table of label and cvar pairs, plus one button that closes the
// screen. Init lays the rows out in a 512 x 512 space, so Display has to set that space before it
// draws the item bar and the items; the frame comes first, with coordinates of its own. Update
// runs the base class before the items.
class zanMenuHeadBobbing : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuHeadBobbing);

  public:
    zanMenuHeadBobbing() = default;
    explicit zanMenuHeadBobbing(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    void Update() override;
    static void OnSelect(zanMenuObject *item);
};

ZAN_DEFINE_CLASS(zanMenuHeadBobbing, zanMenuBase);
zanMenuHeadBobbing local_zanMenuHeadBobbing(MENU_HEADBOBBING);

namespace {

struct bobRow_t {
    const char *label;
    const char *cvar;
};

const bobRow_t bobRows[] = {
    {"head bobbing", "g_headbob"},
    {"turn bobbing", "g_turnbob"},
    {"adjust view to slopes", "g_viewgroundtrack"},
    {"underwater bobbing", "g_underwaterbob"},
};

} // namespace

void zanMenuHeadBobbing::Init() {
    using namespace zanMenuSettings;
    alpha = 0.0f;
    float y = 221.867f;
    for (const bobRow_t &row : bobRows) {
        // Rows are 18 high on a step of 20, so the four start at 221.867, 241.867, 261.867 and
        // 281.867, clear of the button at 332.8.
        AddToggle(*this, row.label, {64.0f, y, 448.0f, y + 18.0f}, row.cvar);
        y += 20.0f;
    }
    zanMenuSettings::AddButton(*this, "$str_059", {64.0f, 332.8f, 448.0f, 350.8f},
                               zanMenuObject::LABEL_CENTRED, OnSelect);
}

void zanMenuHeadBobbing::OnSelect(zanMenuObject *) {
    zanGame::cLocal->ClearMenu(false);
}

void zanMenuHeadBobbing::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuHeadBobbing::Display() {
    zanMenuSettings::DrawFrame(*this, {40.0f, 66.0f, 280.0f, 94.0f}, "bobbing options", 72.0f,
                               {40.0f, 96.0f, 280.0f, 176.0f});
    zanRender::cScreen->SetOrtho(false, 512.0f, 512.0f);
    zanMenuSettings::DrawItemBar(*this, 64.0f, 384.0f);
    DrawItems();
}
