// The language screen (menu 23): one choice of the five languages. The texts change with the
// next one drawn, this screen's own included.
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuObject.h"
#include "game/ui/menuSettings.h"
#include "renderer/renderScreen.h"

// Offers one cycling item bound to g_language and a button that closes the screen. Init creates
// the cycle empty and then fills it, pairing each language number, written as text, with the name
// to show. Nothing here reacts to a new choice; the cycle works through its cvar.
class zanMenuLanguage : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuLanguage);

  public:
    zanMenuLanguage() = default;
    explicit zanMenuLanguage(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    void Update() override;
    static void OnSelect(zanMenuObject *item);
};

ZAN_DEFINE_CLASS(zanMenuLanguage, zanMenuBase);
zanMenuLanguage local_zanMenuLanguage(MENU_LANGUAGE);

void zanMenuLanguage::Init() {
    using namespace zanMenuSettings;
    alpha = 0.0f;
    zanMenuObjectCycle *language =
        AddCycle(*this, "$str_106", {25.0f, 149.333f, 295.0f, 167.333f}, "g_language");
    // In the order of the language numbers.
    language->AddItem("0", "english");
    language->AddItem("1", "french");
    language->AddItem("2", "german");
    language->AddItem("3", "italian");
    language->AddItem("4", "spanish");
    zanMenuSettings::AddButton(*this, "$str_059", {25.0f, 192.0f, 295.0f, 210.0f},
                               zanMenuObject::LABEL_CENTRED, OnSelect);
}

void zanMenuLanguage::OnSelect(zanMenuObject *) {
    // The button is the one item given this handler, so the argument needs no look.
    zanGame::cLocal->ClearMenu(false);
}

void zanMenuLanguage::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuLanguage::Display() {
    zanMenuSettings::DrawFrame(*this, {25.0f, 74.0f, 295.0f, 102.0f}, "$str_106", 80.0f,
                               {25.0f, 104.0f, 295.0f, 168.0f});
    // Init laid the rows out in this space, so it has to be set before the bar and the items are
    // drawn; 149.333 of 320 is the same height as 112 of 240.
    zanRender::cScreen->SetOrtho(false, 320.0f, 320.0f);
    zanMenuSettings::DrawItemBar(*this, 25.0f, 270.0f, 189.333f);
    DrawItems();
}
