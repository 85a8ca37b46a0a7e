// The options hub (menu 5): nine rows leading to the settings screens and the cheats, and the
// one place the settings reach the disk: config.cfg is written whenever the hub is left, by its
// back row or by back or activate. Also "resetsettings".
#include "core/cmd.h"
#include "core/cvar.h"
#include "core/input.h"
#include "core/inputAction.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuLocal.h"
#include "game/ui/menuObject.h"
#include "game/ui/menuSettings.h"
#include "renderer/renderScreen.h"
#include "renderer/texture.h"
#include "system/system.h"

class zanMenuOptions : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuOptions);

  public:
    zanMenuOptions() = default;
    explicit zanMenuOptions(int id) : zanMenuBase(id) {}

    void Init() override;
    // Lets the picture go while the renderer is still up.
    void Shutdown() override;
    void Display() override;
    void Update() override;
    // Back or activate write config.cfg before the hub closes.
    bool ProcessInput(const inputEvent_t *event) override;
    static void OnSelect(zanMenuObject *item);

    zanRefCountPtr<zanTexture> titlePicture;
};

ZAN_DEFINE_CLASS(zanMenuOptions, zanMenuBase);
zanMenuOptions local_zanMenuOptions(MENU_OPTIONS);

namespace {

constexpr const char *CONFIG_FILE = "config.cfg";

struct optionButton_t {
    const char *label;
    void (*onSelect)(zanMenuObject *);
};

const optionButton_t optionButtons[] = {
    {"$str_052", zanMenuOptions::OnSelect}, {"$str_053", zanMenuOptions::OnSelect},
    {"$str_054", zanMenuOptions::OnSelect}, {"$str_055", zanMenuOptions::OnSelect},
    {"$str_056", zanMenuOptions::OnSelect}, {"$str_106", zanMenuOptions::OnSelect},
    {"$str_057", zanMenuOptions::OnSelect}, {"$str_058", zanMenuOptions::OnSelect},
    {"$str_059", zanMenuOptions::OnSelect},
};

// The screen each row opens; the last row closes the hub.
const menus_t rowMenus[] = {
    MENU_INPUT, MENU_GAMEPLAY, MENU_GRAPHICS,  MENU_AUDIO,
    MENU_VIDEO, MENU_LANGUAGE, MENU_CHEATCODE, MENU_CHEATSELECT,
};
constexpr int ROW_BACK = 8;

// Bindings and settings back to what a first start gives; the file is written when the options
// are next left.
void FCmd_resetsettings() {
    zan::cActions->ClearAllBinds();
    zan::cCvars->ResetToDefaults();
    zan::cSystem->ReadConfigFile("default.cfg");
}
zanCommandItem cmd_resetsettings("resetsettings", FCmd_resetsettings);

} // namespace

void zanMenuOptions::Init() {
    alpha = 0.0f;
    titlePicture = zanRender::g_cTextureResources.LoadTextureFromFile("gfx/hud/h_options.tga",
                                                                      RTC_CLAMP_TO_EDGE, RTF_LINEAR);
    float y = 116.0f;
    for (const optionButton_t &row : optionButtons) {
        zanMenuSettings::AddButton(*this, row.label, {72.0f, y, 248.0f, y + 18.0f},
                                   zanMenuObject::LABEL_CENTRED, row.onSelect);
        y += 20.0f;
    }
}

void zanMenuOptions::Shutdown() {
    titlePicture.Release();
    zanMenuBase::Shutdown();
}

void zanMenuOptions::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

bool zanMenuOptions::ProcessInput(const inputEvent_t *event) {
    // Only back and activate leave the hub: a select's release (0x100) must not write the file
    // each time Return comes up. The base keeps a pad release from closing, so it writes nothing.
    if ((zanMenuLocal::ActionBits() & (MA_BACK | MA_ACTIVATE)) != 0 && event->type != IE_PADUP) {
        zan::cSystem->WriteConfigFile(CONFIG_FILE);
    }
    return zanMenuBase::ProcessInput(event);
}

void zanMenuOptions::OnSelect(zanMenuObject *item) {
    if (item->id == ROW_BACK) {
        zanGame::cLocal->ClearMenu(false);
        zan::cSystem->WriteConfigFile(CONFIG_FILE);
        return;
    }
    if (item->id >= 0 && item->id < ROW_BACK) {
        zanGame::cLocal->SetMenu(rowMenus[item->id]);
    }
}

void zanMenuOptions::Display() {
    zanRender::cScreen->SetOrtho(false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    DrawHighLightBox(72.0f, 36.0f, 248.0f, 231.0f, 0, 0, 0, 200, 1.0f, false);
    if (titlePicture) {
        const auto w = static_cast<float>(titlePicture->GetImageWidth());
        const auto h = static_cast<float>(titlePicture->GetImageHeight());
        zanRender::cScreen->DrawTexture(titlePicture.Get(), 160.0f - w / 2.0f, 36.0f - 10.0f + h / 2.0f, 255,
                                        255, 255,
                                        static_cast<unsigned char>(static_cast<int>(alpha * 255.0f)), w, h);
    }
    zanRender::cScreen->SetOrtho(false, 320.0f, 320.0f);
    const int selected = selectedIndex;
    if (selected >= 0 && static_cast<unsigned>(selected) < items.Length() &&
        items[static_cast<unsigned>(selected)]->InstanceOf(&zanMenuObjectButton::info)) {
        DrawSelectionBar(72.0f, static_cast<float>(selected) * 20.0f + 112.0f, 176.0f, 24.0f, 150);
    }
    DrawItems();
}
