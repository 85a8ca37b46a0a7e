// The binding hub (menu 17) and the four binding screens (menus 18 to 21) over zanMenuBindingMgr.
#include "game/ui/menuBindings.h"

#include "core/input.h"
#include "core/inputAction.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/base/translation.h"
#include "game/ui/menuLocal.h"
#include "game/ui/menuObject.h"
#include "game/ui/menuSettings.h"
#include "renderer/font.h"
#include "renderer/renderScreen.h"

// Lets the player bind keys, mouse buttons and pad buttons to game commands, through a hub that
// opens one of four screens built on the same code. A screen hands its constant table to Setup,
// which makes one button per row, so a button's id is also its row's index in the table. Choosing
// a row sets pending and countdown. From then on input events go to SetBinding instead of the
// menu, until one toggles a binding or Update counts the capture out. Row texts are cached and
// rebuilt when the input layer's revision or the language differs from the one they were made for.
ZAN_DEFINE_CLASS(zanMenuBindingMgr, zanMenuBase);

namespace {

// The rows' colours carry their own full alpha in the top byte, while the title's leave it zero
// for Faded to fill in.
constexpr uint32_t ROW_TOP = 0xff969696;
constexpr uint32_t ROW_BOTTOM = 0xff960096;
constexpr uint32_t TITLE_TOP = 0x32ff32;
constexpr uint32_t TITLE_BOTTOM = 0x32ffff;
// The rows are laid out on a 512 x 448 screen from a frame measured on the 240-high one.
constexpr float BINDINGS_WIDTH = 512.0f;
constexpr float BINDINGS_HEIGHT = 448.0f;
// Turns a height on the 240-high screen into one on the 448-high screen: a row's 11 units become
// about 20.5, which holds the 20 units from one button to the next.
constexpr float FRAME_TO_ROWS = 448.0f / 240.0f;
// Each row and the frame's margin take 11 units of the 240-high frame.
constexpr float FRAME_ROW = 11.0f;
constexpr float CAPTURE_SCALE = 0.25f;

// The frame's height for n rows: the rows, the title's gap and the back button.
float FrameHeight(uint64_t rows) {
    // Nine rows give 11 * (9 + 2) = 121 units, and fourteen give 176.
    return FRAME_ROW * static_cast<float>(rows + 2);
}

// Puts the menu's alpha into the top byte by OR, so colour must come with that byte zero and alpha
// must lie within 0 to 1. At an alpha of 0.5, 0x32ff32 gets 127 and becomes 0x7f32ff32.
uint32_t Faded(uint32_t colour, float alpha) {
    return colour | static_cast<uint32_t>(static_cast<int>(alpha * 255.0f)) << 24;
}

} // namespace

// Keeps the pointers, not copies, so the title and the table must outlive the screen; the tables
// here are constants.
void zanMenuBindingMgr::Setup(const char *screenTitle, const binding_t *rows, size_t count) {
    title = screenTitle;
    bindings = rows;
    rowCount = count;
    // The qualified name is needed: a screen's own Init calls Setup, so a virtual call here would
    // come back to that Init and recurse without end.
    zanMenuBindingMgr::Init();
}

// Makes the row buttons first and the back button last. OnSelect and Display rely on this order,
// because they use an item's position as the index of its row.
void zanMenuBindingMgr::Init() {
    alpha = 0.0f;
    pending = nullptr;
    countdown = 0;
    const float frame = FrameHeight(rowCount);
    // The same top edge as in Display, 8 units further down and scaled for the rows' screen. With
    // 14 rows the frame is 176 high, so the first row is at (48 + 8) * 448 / 240, about 104.5.
    const float top = ((272.0f - frame) * 0.5f + 8.0f) * FRAME_TO_ROWS;
    for (uint64_t r = 0; r < rowCount; r++) {
        const float y = top + 20.0f * static_cast<float>(r);
        zanMenuObjectButton *row = zanMenuSettings::AddButton(
            *this, bindings[r].label, {32.0f, y, 480.0f, y + 18.0f}, zanMenuObject::LABEL_LEFT, OnSelect);
        row->topColor = ROW_TOP;
        row->bottomColor = ROW_BOTTOM;
    }
    // Sixteen units above the frame's lower edge. With 14 rows that is (48 + 176 - 16) * 448 /
    // 240, about 388, just below the last row, which ends near 382.5.
    const float back = ((272.0f - frame) * 0.5f + frame - 16.0f) * FRAME_TO_ROWS;
    zanMenuSettings::AddButton(*this, "$str_026", {32.0f, back, 480.0f, back + 18.0f},
                               zanMenuObject::LABEL_CENTRED, OnExit);
    // One empty text per row, so that RebuildRowTexts has a slot to fill for each; the back button
    // gets none.
    rowTexts.Empty();
    for (uint64_t r = 0; r < rowCount; r++) {
        rowTexts.Push(zanStr());
    }
    // Marks the texts as not made yet, so that they do not count as current merely because the
    // bindings' revision is unchanged.
    textsLanguage = -1;
}

// Drops a capture that was still running when the screen was last left; otherwise the first key
// pressed now would be bound to the old row.
void zanMenuBindingMgr::OnShow() {
    zanMenuBase::OnShow();
    pending = nullptr;
    countdown = 0;
    RebuildRowTexts();
}

// The callback is static, so it finds its screen through the item's owner and checks the class
// before the cast.
void zanMenuBindingMgr::OnSelect(zanMenuObject *item) {
    if (item->owner == nullptr || !item->owner->InstanceOf(&zanMenuBindingMgr::info)) {
        return;
    }
    auto *menu = static_cast<zanMenuBindingMgr *>(item->owner);
    // The negative test comes first because the cast would turn a negative id into a huge row
    // number. A capture already running keeps its row and its remaining time.
    if (item->id < 0 || static_cast<uint64_t>(item->id) >= menu->rowCount || menu->pending != nullptr) {
        return;
    }
    // Points into the constant table, so it stays valid for as long as the capture lasts.
    menu->pending = &menu->bindings[item->id];
    menu->countdown = CAPTURE_TICS;
    menu->captureLines[0] = zanStr::Format("%s%s", zanMenuLocal::Translate("$str_041"), menu->pending->label);
    menu->captureLines[1] = zanMenuLocal::Translate("$str_042");
    menu->captureLines[2] = GetKeyOrButtonText("$str_043");
}

void zanMenuBindingMgr::OnExit(zanMenuObject *) {
    zanGame::cLocal->ClearMenu(false);
}

// Works as a toggle: pressing a key that the row's command does not have yet binds it, and
// choosing the row again and pressing the same key takes it off. A row can therefore hold several
// keys, and adding one does not by itself remove the others.
bool zanMenuBindingMgr::SetBinding(const inputEvent_t *event) {
    if (pending == nullptr) {
        return false;
    }
    // Stays negative for releases, pointer movement and other events, and the capture then goes on
    // waiting.
    int code = -1;
    switch (event->type) {
    case IE_KEYDOWN:
        code = zanInputAction::GetKeyboardCode(event->data1);
        break;
    case IE_MOUSEDOWN:
        code = zanInputAction::GetMouseCode(event->data1);
        break;
    case IE_PADDOWN:
        code = zanInputAction::GetJoystickCode(event->data1);
        break;
    default:
        break;
    }
    if (code < 0) {
        return false;
    }
    if (zan::cActions->IsKeyBoundToAction(code, pending->command)) {
        zan::cActions->UnBindCommand(code, pending->command);
    } else {
        zan::cActions->BindCommand(code, pending->command);
    }
    // The press has run its own bindings before it got here: a back or select it set must not
    // close the screen or start another capture.
    zanMenuLocal::ActionBits() = 0;
    pending = nullptr;
    countdown = 0;
    // Rebuilt here so that the row shows its new keys at once; this also records the new revision,
    // which spares the next Update the same work.
    RebuildRowTexts();
    return true;
}

// The result of SetBinding is ignored on purpose: even an event that binds nothing counts as
// handled during a capture, so back cannot close the screen and the arrow keys cannot move the
// selection.
bool zanMenuBindingMgr::ProcessInput(const inputEvent_t *event) {
    if (pending != nullptr) {
        SetBinding(event);
        return true;
    }
    return zanMenuBase::ProcessInput(event);
}

void zanMenuBindingMgr::Update() {
    zanMenuBase::Update();
    // Catches changes made outside this screen's own captures, such as a new language.
    if (zan::cActions->BindingsRevision() != textsRevision || zanMenuLocal::Language() != textsLanguage) {
        RebuildRowTexts();
    }
    // A capture set to 300 ends in the 300th Update after it. That tic still returns early, so the
    // items act again from the next one.
    if (countdown > 0) {
        countdown--;
        if (countdown == 0) {
            pending = nullptr;
        }
        return;
    }
    UpdateItems();
}

// Both markers are stored here, so every caller leaves the texts matched to the revision and
// language that Update compares.
void zanMenuBindingMgr::RebuildRowTexts() {
    textsRevision = zan::cActions->BindingsRevision();
    textsLanguage = zanMenuLocal::Language();
    zanArray<zanStr> names;
    for (uint64_t r = 0; r < rowCount && r < rowTexts.Length(); r++) {
        const binding_t &row = bindings[r];
        // The array is shared by all rows and emptied for each, so that no name from the previous
        // row can carry over.
        names.Empty();
        // Rows that stand for an input action are looked up by its position, the rest by their
        // command text. Binding uses the command in both cases, so the two fields of a row must
        // mean the same thing.
        if (row.action >= 0) {
            zan::cActions->GetActionBinds(names, row.action, true);
        } else {
            zan::cActions->GetCommandBinds(names, row.command, true);
        }
        zanStr &text = rowTexts[static_cast<unsigned>(r)];
        if (names.Length() == 0) {
            text = zanMenuLocal::Translate("$str_040");
        } else {
            // Two keys named Space and Enter are shown as "SPACE + ENTER".
            text = names[0];
            for (unsigned i = 1; i < names.Length(); i++) {
                text += " + ";
                text += names[i];
            }
        }
        text.ToUpper();
    }
}

// Draws in two coordinate systems: the title and the frame on the 320 x 240 screen, the rows on
// the 512 x 448 one that Init placed them for. Each SetOrtho must come before the drawing that
// depends on it.
void zanMenuBindingMgr::Display() {
    const float frame = FrameHeight(rowCount);
    const float top = (240.0f - frame + 32.0f) * 0.5f;
    zanRender::cScreen->SetOrtho(false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    DrawHighLightBox(20.0f, top - 30.0f, 300.0f, top - 2.0f, 50, 10, 50, 220, 1.0f, false);
    zanMenuLocal::DrawBigString(title, 160.0f, top - 24.0f, 0.5f, true, Faded(TITLE_TOP, alpha),
                                Faded(TITLE_BOTTOM, alpha));
    DrawHighLightBox(20.0f, top, 300.0f, top + frame, 50, 30, 30, 200, 1.0f, false);

    zanRender::cScreen->SetOrtho(false, BINDINGS_WIDTH, BINDINGS_HEIGHT);
    if (selectedIndex >= 0 && static_cast<unsigned>(selectedIndex) < items.Length()) {
        // Drawn before the labels so that it lies behind them. The bar is 24 high around an
        // 18-high button, 4 units above it and 2 below.
        DrawSelectionBar(32.0f, items[static_cast<unsigned>(selectedIndex)]->y1 - 4.0f, 448.0f, 24.0f, 150);
    }
    // The back button comes after the last row text, so this loop does not reach it.
    for (unsigned r = 0; r < rowTexts.Length() && r < items.Length(); r++) {
        items[r]->DrawLabel(rowTexts[r], zanMenuObject::LABEL_RIGHT, true);
    }
    DrawItems();
    // Comes last, so that it covers the rows and its change of coordinates affects nothing else on
    // the screen.
    DrawCaptureBox();
}

// Sizes the box to its widest line and centres it: a widest line of 195 gives a width of 200, from
// 60 to 260. Without a font nothing is drawn, but the capture still runs.
void zanMenuBindingMgr::DrawCaptureBox() {
    zanFont *font = zanGame::cLocal->BigFont();
    if (pending == nullptr || font == nullptr) {
        return;
    }
    float widest = 0.0f;
    for (const zanStr &line : captureLines) {
        const float w = font->StringWidth(line.c_str(), CAPTURE_SCALE, 0);
        widest = w > widest ? w : widest;
    }
    // The first line's height serves for all three. The 5 added units are the gap between lines,
    // and half of it, 2.5, is left above the first.
    const float step = font->StringHeight(captureLines[0].c_str(), CAPTURE_SCALE, 0) + 5.0f;
    const float width = widest + 5.0f;
    const float left = (320.0f - width) / 2.0f;
    const float top = (240.0f - 3.0f * step) / 2.0f;
    zanRender::cScreen->SetOrtho(false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    DrawHighLightBox(left, top, left + width, top + 3.0f * step, 50, 50, 30, 200, 1.0f, false);
    for (int i = 0; i < 3; i++) {
        zanMenuLocal::DrawBigString(captureLines[i].c_str(), 160.0f,
                                    top + 2.5f + step * static_cast<float>(i), CAPTURE_SCALE, true,
                                    Faded(TITLE_TOP, alpha), Faded(TITLE_BOTTOM, alpha));
    }
}

// The hub and the four screens.

class zanMenuBindings : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuBindings);

  public:
    zanMenuBindings() = default;
    explicit zanMenuBindings(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    void Update() override;
    static void OnSelect(zanMenuObject *item);
};

ZAN_DEFINE_CLASS(zanMenuBindings, zanMenuBase);
zanMenuBindings local_zanMenuBindings(MENU_BINDINGS);

namespace {

// A label's position is its button's id, which OnSelect uses as the index into hubMenus. A new
// screen needs its label and its menu at the same position, and HUB_BACK moved to the new last
// one.
const char *const hubLabels[] = {"$str_036", "$str_037", "$str_038", "$str_039", "$str_026"};
const menus_t hubMenus[] = {MENU_ACTIONBINDINGS, MENU_WEAPONBINDINGS, MENU_AUTOMAPBINDINGS,
                            MENU_MENUBINDINGS};
constexpr int HUB_BACK = 4;

} // namespace

void zanMenuBindings::Init() {
    alpha = 0.0f;
    // These heights are for the 320-high screen that Display sets for the items. The five buttons
    // run from 132 to 230, which is 99 to 172.5 on the 240-high screen, inside the box drawn there
    // from 91 to 181.
    float y = 132.0f;
    for (const char *label : hubLabels) {
        zanMenuSettings::AddButton(*this, label, {80.0f, y, 240.0f, y + 18.0f}, zanMenuObject::LABEL_CENTRED,
                                   OnSelect);
        y += 20.0f;
    }
}

void zanMenuBindings::OnSelect(zanMenuObject *item) {
    if (item->id == HUB_BACK) {
        zanGame::cLocal->ClearMenu(false);
    } else if (item->id >= 0 && item->id < HUB_BACK) {
        zanGame::cLocal->SetMenu(hubMenus[item->id]);
    }
}

void zanMenuBindings::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuBindings::Display() {
    zanRender::cScreen->SetOrtho(false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    DrawHighLightBox(80.0f, 61.0f, 240.0f, 89.0f, 0, 0, 0, 220, 1.0f, false);
    // The German title runs longer than the box.
    const float scale = zanMenuLocal::Language() == LANGUAGE_GERMAN ? 0.45f : 0.5f;
    zanMenuSettings::DrawTitle(*this, "$str_033", 160.0f, 67.0f, scale);
    DrawHighLightBox(80.0f, 91.0f, 240.0f, 181.0f, 0, 0, 0, 200, 1.0f, false);
    // Changes only the height's scale, so the x positions 80 and 240 still line up with the boxes
    // drawn above.
    zanRender::cScreen->SetOrtho(false, 320.0f, 320.0f);
    if (selectedIndex >= 0 && static_cast<unsigned>(selectedIndex) < items.Length()) {
        DrawSelectionBar(80.0f, items[static_cast<unsigned>(selectedIndex)]->y1 - 4.0f, 160.0f, 24.0f, 150);
    }
    DrawItems();
}

// Defines a screen's class and its one static instance; the line that uses it supplies the last
// semicolon. The table must be a true array, since sizeof on a pointer would give a wrong row
// count.
#define ZAN_BINDING_SCREEN(className, id, screenTitle, table)                                                \
    class className : public zanMenuBindingMgr {                                                             \
        ZAN_DECLARE_CLASS(className);                                                                        \
                                                                                                             \
      public:                                                                                                \
        className() = default;                                                                               \
        explicit className(int menuId) : zanMenuBindingMgr(menuId) {}                                        \
        void Init() override { Setup(screenTitle, table, sizeof(table) / sizeof(table[0])); }                \
    };                                                                                                       \
    ZAN_DEFINE_CLASS(className, zanMenuBindingMgr);                                                          \
    className local_##className(id)

namespace {

using binding_t = zanMenuBindingMgr::binding_t;

// The first six rows show the keys of the input action at the given position, so these numbers
// must follow the order of the input layer's list. The last three are looked up by command.
const binding_t actionRows[] = {
    {"Attack", 0, "attack"},          {"Jump", 1, "jump"},
    {"Forward", 2, "forward"},        {"Backward", 3, "backward"},
    {"Strafe Left", 4, "strafeleft"}, {"Strafe Right", 5, "straferight"},
    {"Next Weapon", -1, "+weapnext"}, {"Prev Weapon", -1, "+weapprev"},
    {"Screenshot", -1, "screenshot"},
};

const binding_t weaponRows[] = {
    {"Knife", -1, "weapon 0"},
    {"Longbow", -1, "weapon 1"},
    {"Pistol", -1, "weapon 2"},
    {"Shotgun", -1, "weapon 3"},
    {"Auto Shotgun", -1, "weapon 4"},
    {"Assault Rifle", -1, "weapon 5"},
    {"Pulse Rifle", -1, "weapon 6"},
    {"Minigun", -1, "weapon 7"},
    {"Grenade Launcher", -1, "weapon 8"},
    {"Ion Rifle", -1, "weapon 9"},
    {"Rocket Launcher", -1, "weapon 10"},
    {"Shock Lance", -1, "weapon 11"},
    {"Arc Cannon", -1, "weapon 12"},
    {"Rift Staff", -1, "weapon 13"},
};

const binding_t automapRows[] = {
    {"Toggle Map", -1, "automap"},
    {"Zoom In", -1, "mapzoomin"},
    {"Zoom Out", -1, "mapzoomout"},
};

// The commands go to the input layer exactly as written, the star included, both to bind a key and
// to look up the keys of a row.
const binding_t menuRows[] = {
    {"Activate", -1, "menu_activate"}, {"Up", -1, "menu_up"},       {"Down", -1, "menu_down"},
    {"Left", -1, "menu_left"},         {"Right", -1, "menu_right"}, {"Select", -1, "*menu_select"},
    {"Back", -1, "menu_back"},
};

} // namespace

// The ids given here must be the ones in hubMenus, or the hub opens a different screen.
ZAN_BINDING_SCREEN(zanMenuActionBindings, MENU_ACTIONBINDINGS, "action bindings", actionRows);
ZAN_BINDING_SCREEN(zanMenuWeaponBindings, MENU_WEAPONBINDINGS, "weapon bindings", weaponRows);
ZAN_BINDING_SCREEN(zanMenuAutomapBindings, MENU_AUTOMAPBINDINGS, "automap bindings", automapRows);
ZAN_BINDING_SCREEN(zanMenuMenuBindings, MENU_MENUBINDINGS, "menu bindings", menuRows);
