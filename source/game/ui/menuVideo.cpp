// The video screen (menu 15) and its display chooser (menu 16). The display mode is not changed
// while the game runs: the mode the player picks goes into v_displayrestart, and the window
// copies it into v_width, v_height and v_refresh at shutdown, for the next start.
#include "core/cvar.h"
#include "framework/array.h"
#include "framework/zstring.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/base/translation.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuLocal.h"
#include "game/ui/menuObject.h"
#include "game/ui/menuSettings.h"
#include "renderer/renderScreen.h"
#include "system/window.h"

namespace {

// The screens' items are laid out on a 512 x 512 screen.
constexpr float ITEMS_SIZE = 512.0f;
// No alpha bits here either: Display ORs the fade into the top byte.
constexpr uint32_t NOTE_TOP = 0x00ffff;
constexpr uint32_t NOTE_BOTTOM = 0x202040;

void Back(zanMenuObject *) {
    zanGame::cLocal->ClearMenu(false);
}

// Called after DrawFrame, whose 320 x 240 projection it replaces. The bar's 64 to 448 is the rows'
// own span and falls on 40 to 280 of the frame, the edges of the body box. The bar comes first so
// that the items are drawn over it.
void DrawScreenItems(zanMenuBase &menu) {
    zanRender::cScreen->SetOrtho(false, ITEMS_SIZE, ITEMS_SIZE);
    zanMenuSettings::DrawItemBar(menu, 64.0f, 384.0f);
    menu.DrawItems();
}

} // namespace

// Entry i of modeCycle describes modes[i], and the code relies on the two staying in step: Update
// searches modes and writes the position found to the cycle, and OnModeChosen hands the cycle's
// position on as the mode number. Init fills both and has to run before Update or Display.
class zanMenuVideo : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuVideo);

  public:
    zanMenuVideo() = default;
    explicit zanMenuVideo(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    void Update() override;
    static void OnVideoDisplay(zanMenuObject *) { zanGame::cLocal->SetMenu(MENU_VIDEODISPLAY); }
    // The player moved the mode cycle: its mode is the one the next start opens with.
    static void OnModeChosen(zanMenuObject *item);

    zanMenuObjectCycle *modeCycle = nullptr;
    zanArray<zanWindow::videoDisplayInfo_t> modes;
    // -1 until Update finds the current mode in the list; from then on it follows the cycle's
    // index.
    int matchedMode = -1;

  private:
    // Each of these four may be null when its variable is not registered, so they are tested
    // before use.
    zanCvar *width = nullptr;
    zanCvar *height = nullptr;
    zanCvar *refresh = nullptr;
    zanCvar *displayRestart = nullptr;
};

ZAN_DEFINE_CLASS(zanMenuVideo, zanMenuBase);
zanMenuVideo local_zanMenuVideo(MENU_VIDEO);

void zanMenuVideo::Init() {
    using namespace zanMenuSettings;
    alpha = 0.0f;
    // Cleared together with the list, because a match is only a position in the list it was found
    // in.
    matchedMode = -1;
    modes.Empty();
    // Without a window the list stays empty: the cycle gets no choices and Update never finds a
    // match.
    if (zan::cWindow != nullptr) {
        zan::cWindow->GetAvailableDisplayModes(modes);
    }
    width = FindCvar(*this, "v_width");
    height = FindCvar(*this, "v_height");
    refresh = FindCvar(*this, "v_refresh");
    displayRestart = FindCvar(*this, "v_displayrestart");

    // The cycle stands for no variable: its index is the mode.
    modeCycle = static_cast<zanMenuObjectCycle *>(AllocateMenuObject("zanMenuObjectCycle"));
    modeCycle->label = "$str_080";
    modeCycle->x1 = 64.0f;
    modeCycle->y1 = 168.533f;
    modeCycle->x2 = 448.0f;
    modeCycle->y2 = 186.533f;
    modeCycle->topColor = ITEM_TOP;
    modeCycle->bottomColor = ITEM_BOTTOM;
    // With no variable bound, this callback is the way a choice leaves the screen.
    modeCycle->selectCallback = OnModeChosen;
    for (unsigned i = 0; i < modes.Length(); i++) {
        // Every choice carries the same value "0", as no variable takes it; only the position
        // counts. The text reads like "1920x1080 60hz".
        modeCycle->AddItem("0",
                           zanStr::Format("%ix%i %ihz", modes[i].width, modes[i].height, modes[i].refresh));
    }
    // Rows are 18 high and start 20 apart, which leaves a gap of 2 between them.
    AddToggle(*this, "$str_078", {64.0f, 188.533f, 448.0f, 206.533f}, "v_windowed");
    AddToggle(*this, "hide window border", {64.0f, 208.533f, 448.0f, 226.533f}, "v_borderless");
    AddToggle(*this, "$str_079", {64.0f, 228.533f, 448.0f, 246.533f}, "v_vsync");
    zanMenuSettings::AddButton(*this, "primary display", {64.0f, 248.533f, 448.0f, 266.533f},
                               zanMenuObject::LABEL_LEFT, OnVideoDisplay);
    zanMenuSettings::AddButton(*this, "$str_059", {64.0f, 386.133f, 448.0f, 404.133f},
                               zanMenuObject::LABEL_CENTRED, Back);
}

// Stores the position in modes, not a size: moving the cycle to its fourth entry sets
// v_displayrestart to 3. The number means something only against the same list in the same order.
// v_width, v_height and v_refresh stay untouched here.
void zanMenuVideo::OnModeChosen(zanMenuObject *item) {
    auto *menu = static_cast<zanMenuVideo *>(item->owner);
    if (menu != nullptr && menu->displayRestart != nullptr) {
        menu->displayRestart->Set(menu->modeCycle->index);
    }
}

void zanMenuVideo::Update() {
    zanMenuBase::Update();
    const int count = static_cast<int>(modes.Length());
    // Once matched, the search is over and the player's choice is merely kept in range: with 5
    // modes an index of 5 becomes 4 and -1 becomes 0. A match implies at least one mode, so count
    // - 1 cannot be negative.
    if (matchedMode >= 0) {
        const int index =
            modeCycle->index < 0 ? 0 : (modeCycle->index >= count ? count - 1 : modeCycle->index);
        matchedMode = index;
        modeCycle->index = index;
    } else if (width != nullptr && height != nullptr && refresh != nullptr) {
        // Runs at each update until a match turns up. The index is written only on a match, so
        // with an unlisted size, such as a 1000 x 700 window, the cycle stays where the player
        // puts it.
        for (int i = 0; i < count; i++) {
            const zanWindow::videoDisplayInfo_t &mode = modes[static_cast<unsigned>(i)];
            // The refresh rate has to agree as well: 1920x1080 at 60 does not match an entry at
            // 144. If two entries are equal, the first one wins.
            if (mode.width == width->GetInt() && mode.height == height->GetInt() &&
                mode.refresh == refresh->GetInt()) {
                modeCycle->index = i;
                matchedMode = i;
                break;
            }
        }
    }
    // Only a mode the player moved the cycle to reaches v_displayrestart (OnModeChosen): a look at
    // the screen must not replace a window size that no listed mode matches.
    UpdateItems();
}

void zanMenuVideo::Display() {
    zanMenuSettings::DrawFrame(*this, {40.0f, 41.0f, 280.0f, 69.0f}, "$str_056", 47.0f,
                               {40.0f, 71.0f, 280.0f, 201.0f});
    // The notes use the items' 512 x 512 layout, so the frame's projection is replaced before they
    // are drawn. Their heights of 322.133 and 343.467 come out at 151 and 161 on the frame's
    // scale, within the body box of 71 to 201.
    zanRender::cScreen->SetOrtho(false, ITEMS_SIZE, ITEMS_SIZE);
    const uint32_t fade = static_cast<uint32_t>(static_cast<int>(alpha * 255.0f)) << 24;
    // The French notes run longer than the box.
    const float scale = zanMenuLocal::Language() == LANGUAGE_FRENCH ? 0.4f : 0.5f;
    zanMenuLocal::DrawBigString(zanMenuLocal::Translate("$str_081"), 256.0f, 322.133f, scale, true,
                                NOTE_TOP | fade, NOTE_BOTTOM | fade);
    zanMenuLocal::DrawBigString(zanMenuLocal::Translate("$str_082"), 256.0f, 343.467f, scale, true,
                                NOTE_TOP | fade, NOTE_BOTTOM | fade);
    DrawScreenItems(*this);
}

// One button per display and no back row: picking a display is what closes the screen. OnSelect
// uses the item's id as the display number, so Init adds the rows in display order with nothing
// before them.
class zanMenuVideoDisplay : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuVideoDisplay);

  public:
    zanMenuVideoDisplay() = default;
    explicit zanMenuVideoDisplay(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    void Update() override;
    static void OnSelect(zanMenuObject *item);
};

ZAN_DEFINE_CLASS(zanMenuVideoDisplay, zanMenuBase);
zanMenuVideoDisplay local_zanMenuVideoDisplay(MENU_VIDEODISPLAY);

void zanMenuVideoDisplay::Init() {
    alpha = 0.0f;
    const int displays = zan::cWindow != nullptr ? zan::cWindow->GetNumDisplays() : 0;
    for (int i = 0; i < displays; i++) {
        // Rows start at 147.2, 167.2, 187.2 and so on, each 18 high.
        const float y = 147.2f + 20.0f * static_cast<float>(i);
        const char *name = zan::cWindow->GetDisplayName(i);
        zanMenuObjectButton *button = zanMenuSettings::AddButton(*this, "", {64.0f, y, 448.0f, y + 18.0f},
                                                                 zanMenuObject::LABEL_CENTRED, OnSelect);
        // A display the platform cannot name still gets a row of its own.
        if (name != nullptr && name[0] != '\0') {
            button->label = name;
        } else {
            // Counts from 1 for the player, while the platform's index counts from 0: an unnamed
            // display 0 reads "1".
            button->label = zanStr::Format("%i", i + 1);
        }
        // Replaces the framework's button colours, which AddButton leaves in place, so this has to
        // come after it.
        button->topColor = zanMenuSettings::ITEM_TOP;
        button->bottomColor = zanMenuSettings::ITEM_BOTTOM;
    }
}

void zanMenuVideoDisplay::OnSelect(zanMenuObject *item) {
    // Looked up at the moment of choice rather than in Init. If the variable is not registered,
    // the choice is dropped and the menu still closes.
    if (zanCvar *monitor = zan::cCvars->Get("v_displaymonitor")) {
        monitor->Set(item->id);
    }
    zanGame::cLocal->ClearMenu(false);
}

void zanMenuVideoDisplay::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuVideoDisplay::Display() {
    zanMenuSettings::DrawFrame(*this, {40.0f, 31.0f, 280.0f, 59.0f}, "primary display", 37.0f,
                               {40.0f, 61.0f, 280.0f, 211.0f});
    DrawScreenItems(*this);
}
