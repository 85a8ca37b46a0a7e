// The graphics screen (menu 13) and its saturation (menu 14) and brightness (menu 28) screens:
// views over the renderer's settings, which take effect through their variables.
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/base/translation.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuLocal.h"
#include "game/ui/menuObject.h"
#include "game/ui/menuSettings.h"
#include "renderer/renderScreen.h"

namespace {

// The screens' items are laid out on a 512 x 512 screen.
constexpr float ITEMS_SIZE = 512.0f;

// Shared by the back buttons of the graphics, saturation and brightness screens; it needs nothing
// from the item, since the menu system knows which screen is open.
void Back(zanMenuObject *) {
    zanGame::cLocal->ClearMenu(false);
}

// Draws the parts common to the three screens, in an order that matters: the frame comes first,
// then the projection changes to the one the items are laid out in, and the selection bar goes
// down before the items so that their text lies over it. The bar's 64 and 384 match rows running
// from 64 to 448.
void DrawScreen(zanMenuBase &menu, const zanMenuSettings::rect_t &titleBox, const char *title, float titleY,
                const zanMenuSettings::rect_t &body, float titleScale = 0.5f) {
    zanMenuSettings::DrawFrame(menu, titleBox, title, titleY, body, titleScale);
    zanRender::cScreen->SetOrtho(false, ITEMS_SIZE, ITEMS_SIZE);
    zanMenuSettings::DrawItemBar(menu, 64.0f, 384.0f);
    menu.DrawItems();
}

} // namespace

// Keeps no copy of any setting: each row is tied to a variable by name, so there is nothing to
// load on opening or to apply on closing. The two callbacks lead to the screens that have sliders.
class zanMenuGraphics : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuGraphics);

  public:
    zanMenuGraphics() = default;
    explicit zanMenuGraphics(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    void Update() override;
    static void OnBrightness(zanMenuObject *) { zanGame::cLocal->SetMenu(MENU_BRIGHTNESS); }
    static void OnSaturation(zanMenuObject *) { zanGame::cLocal->SetMenu(MENU_SATURATION); }
};

ZAN_DEFINE_CLASS(zanMenuGraphics, zanMenuBase);
zanMenuGraphics local_zanMenuGraphics(MENU_GRAPHICS);

namespace {

// The variable is looked up by its name, so the spelling here must match the renderer's.
struct graphicsToggle_t {
    const char *label;
    const char *cvar;
};

// The order is the order on screen, and an added entry pushes the later rows down by 20. The
// eleven rows now end at 371.6 and a twelfth would end at 391.6, but a thirteenth would run into
// the back button at 401.067.
const graphicsToggle_t graphicsToggles[] = {
    {"$str_017", "r_fxaa"},
    {"$str_018", "r_bloom"},
    {"light scatter", "r_lightscatter"},
    {"$str_019", "r_useocclusionquery"},
    {"$str_020", "r_water_refraction"},
    {"$str_021", "r_water_reflection"},
    {"$str_022", "r_simpleactorshadows"},
};

// The value written to the variable, and what the row shows for it.
const char *const anisotropyChoices[][2] = {{"0", "Off"}, {"1", "1x"}, {"2", "2x"},
                                            {"4", "4x"},  {"8", "8x"}, {"16", "16x"}};
// Each string serves both as the value written and as the text shown.
const char *const fieldsOfView[] = {"47.5", "74.0", "90.0", "110.0", "120.0"};

// Rows are 18 high with a gap of 2. Row 7, the first after the toggles, starts at 153.6 + 140 =
// 293.6.
zanMenuSettings::rect_t GraphicsRow(int r) {
    const float y = 153.6f + 20.0f * static_cast<float>(r);
    return {64.0f, y, 448.0f, y + 18.0f};
}

} // namespace

void zanMenuGraphics::Init() {
    using namespace zanMenuSettings;
    alpha = 0.0f;
    // Counts on through all the rows, so each one lands under the row added before it and the
    // toggle table can change length without new coordinates.
    int row = 0;
    for (const graphicsToggle_t &toggle : graphicsToggles) {
        AddToggle(*this, toggle.label, GraphicsRow(row++), toggle.cvar);
    }
    zanMenuObjectCycle *anisotropy =
        AddCycle(*this, "$options_graphics_anisotropic", GraphicsRow(row++), "r_rhimaxanisotropic");
    for (const auto &choice : anisotropyChoices) {
        anisotropy->AddItem(choice[0], choice[1]);
    }
    zanMenuObjectCycle *fov = AddCycle(*this, "$str_024", GraphicsRow(row++), "r_fov");
    for (const char *angle : fieldsOfView) {
        fov->AddItem(angle, angle);
    }
    // The namespace is spelled out because inside a member function a plain AddButton finds the
    // base menu's own method first, in spite of the using directive.
    zanMenuSettings::AddButton(*this, "$menu_graphics_brightness", GraphicsRow(row++),
                               zanMenuObject::LABEL_LEFT, OnBrightness);
    // The last row of the list, so the counter is not advanced; the back button below has a fixed
    // place.
    zanMenuSettings::AddButton(*this, "$str_025", GraphicsRow(row), zanMenuObject::LABEL_LEFT, OnSaturation);
    zanMenuSettings::AddButton(*this, "$str_026", {64.0f, 401.067f, 448.0f, 419.067f},
                               zanMenuObject::LABEL_CENTRED, Back);
}

void zanMenuGraphics::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuGraphics::Display() {
    DrawScreen(*this, {40.0f, 34.0f, 280.0f, 62.0f}, "$str_027", 40.0f, {40.0f, 64.0f, 280.0f, 208.0f});
}

// The toggle and the four sliders are bound to their variables by name, so this class too needs no
// state and no callbacks beyond the shared Back.
class zanMenuSaturation : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuSaturation);

  public:
    zanMenuSaturation() = default;
    explicit zanMenuSaturation(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    void Update() override;
};

ZAN_DEFINE_CLASS(zanMenuSaturation, zanMenuBase);
zanMenuSaturation local_zanMenuSaturation(MENU_SATURATION);

void zanMenuSaturation::Init() {
    using namespace zanMenuSettings;
    alpha = 0.0f;
    AddToggle(*this, "$str_028", {64.0f, 136.533f, 448.0f, 154.533f}, "r_saturation");
    const struct {
        const char *label;
        const char *cvar;
    } bars[] = {
        {"$str_029", "r_saturationpower"},
        {"$str_030", "r_saturation_r"},
        {"$str_031", "r_saturation_g"},
        {"$str_032", "r_saturation_b"},
    };
    // The sliders start at 176.533, 224.533, 272.533 and 320.533; the last ends at 336.533, well
    // above the back button.
    float y = 176.533f;
    for (const auto &bar : bars) {
        // Unlike the corner coordinates of the other rows, the last two numbers are a width and a
        // height: 76.8 + 358.4 is 435.2, which centres the bar on the 512 wide screen.
        AddSlidebar(*this, bar.label, {76.8f, y, 358.4f, 16.0f}, bar.cvar);
        y += 48.0f;
    }
    zanMenuSettings::AddButton(*this, "$str_026", {64.0f, 418.133f, 448.0f, 436.133f},
                               zanMenuObject::LABEL_CENTRED, Back);
}

void zanMenuSaturation::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuSaturation::Display() {
    DrawScreen(*this, {40.0f, 26.0f, 280.0f, 54.0f}, "$str_028", 32.0f, {40.0f, 56.0f, 280.0f, 216.0f});
}

// Laid out like the saturation screen, with the same boxes and the same place for the back button,
// but with a single slider.
class zanMenuBrightness : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuBrightness);

  public:
    zanMenuBrightness() = default;
    explicit zanMenuBrightness(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    void Update() override;
};

ZAN_DEFINE_CLASS(zanMenuBrightness, zanMenuBase);
zanMenuBrightness local_zanMenuBrightness(MENU_BRIGHTNESS);

void zanMenuBrightness::Init() {
    using namespace zanMenuSettings;
    alpha = 0.0f;
    AddSlidebar(*this, "$menu_graphics_brightness_item", {76.8f, 136.533f, 358.4f, 16.0f}, "r_brightness");
    zanMenuSettings::AddButton(*this, "$str_026", {64.0f, 418.133f, 448.0f, 436.133f},
                               zanMenuObject::LABEL_CENTRED, Back);
}

void zanMenuBrightness::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuBrightness::Display() {
    // The title is longer in the other languages, the Italian one most.
    const int language = zanMenuLocal::Language();
    // English keeps the full 0.5, Italian drops to 0.35 and every other language takes 0.4.
    const float scale = language == LANGUAGE_ENGLISH ? 0.5f : (language == LANGUAGE_ITALIAN ? 0.35f : 0.4f);
    DrawScreen(*this, {40.0f, 26.0f, 280.0f, 54.0f}, "$menu_graphics_brightness", 32.0f,
               {40.0f, 56.0f, 280.0f, 216.0f}, scale);
}
