// The settings screens' shared items, frame, title and selection bar.
#include "game/ui/menuSettings.h"

#include "core/cvar.h"
#include "framework/log.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuLocal.h"
#include "game/ui/menuObject.h"
#include "renderer/renderScreen.h"

namespace {

// The top byte is left 0 in both title colours so that DrawTitle can OR the menu's fade into it.
constexpr uint32_t TITLE_TOP = 0x32ff32;
constexpr uint32_t TITLE_BOTTOM = 0x32ffff;

// T and className must name the same class, because the cast is unchecked. The four numbers of
// rect are copied as they come, so what x2 and y2 mean is up to the item's class: a right and
// bottom edge for toggles and cycles, a width and height for slide bars.
template <class T>
T *Allocate(zanMenuBase &menu, const char *className, const char *label,
            const zanMenuSettings::rect_t &rect) {
    T *item = static_cast<T *>(menu.AllocateMenuObject(className));
    item->label = label;
    item->x1 = rect.x1;
    item->y1 = rect.y1;
    item->x2 = rect.x2;
    item->y2 = rect.y2;
    return item;
}

void SettingsColours(zanMenuObject &item) {
    item.topColor = zanMenuSettings::ITEM_TOP;
    item.bottomColor = zanMenuSettings::ITEM_BOTTOM;
}

} // namespace

// The warning text always says "Init", so this is meant to be called while a screen makes its
// items. Callers store the result unchecked, null included.
zanCvar *zanMenuSettings::FindCvar(const zanMenuBase &menu, const char *name) {
    zanCvar *cvar = zan::cCvars->Get(name);
    if (cvar == nullptr) {
        zan::cLog->Warning("%s::Init: no console variable \"%s\" to bind\n", menu.GetInfo()->name, name);
    }
    return cvar;
}

// Goes through the menu's own AddButton rather than Allocate, which is why SettingsColours is not
// applied here; a screen that wants those colours sets them on the returned button.
zanMenuObjectButton *zanMenuSettings::AddButton(zanMenuBase &menu, const char *label, const rect_t &rect,
                                                int labelStyle, void (*onSelect)(zanMenuObject *)) {
    auto *button = static_cast<zanMenuObjectButton *>(
        menu.AddButton(label, rect.x1, rect.y1, rect.x2, rect.y2, onSelect));
    button->labelStyle = labelStyle;
    return button;
}

// For example, {33, 94.667, 254, 16} gives a bar from x = 33 to 287 and from y = 94.667 to
// 110.667; passing a right edge as the third number would make the bar too long.
zanMenuObjectSlidebar *zanMenuSettings::AddSlidebar(zanMenuBase &menu, const char *label, const rect_t &rect,
                                                    const char *cvarName, float step) {
    auto *bar = Allocate<zanMenuObjectSlidebar>(menu, "zanMenuObjectSlidebar", label, rect);
    SettingsColours(*bar);
    bar->labelStyle = zanMenuObject::LABEL_CENTRED_WIDTH;
    bar->cvar = FindCvar(menu, cvarName);
    bar->step = step;
    return bar;
}

zanMenuObjectToggle *zanMenuSettings::AddToggle(zanMenuBase &menu, const char *label, const rect_t &rect,
                                                const char *cvarName) {
    auto *toggle = Allocate<zanMenuObjectToggle>(menu, "zanMenuObjectToggle", label, rect);
    SettingsColours(*toggle);
    toggle->cvar = FindCvar(menu, cvarName);
    return toggle;
}

zanMenuObjectCycle *zanMenuSettings::AddCycle(zanMenuBase &menu, const char *label, const rect_t &rect,
                                              const char *cvarName) {
    auto *cycle = Allocate<zanMenuObjectCycle>(menu, "zanMenuObjectCycle", label, rect);
    SettingsColours(*cycle);
    cycle->cvar = FindCvar(menu, cvarName);
    return cycle;
}

void zanMenuSettings::DrawTitle(const zanMenuBase &menu, const char *title, float x, float y, float scale) {
    // Turns alpha into the colour's top byte: 0.5 gives 127, so the fade is 0x7f000000 and the top
    // colour becomes 0x7f32ff32. Alpha has to stay within 0 to 1, since 257 would wrap to a top
    // byte of 1.
    const uint32_t fade = static_cast<uint32_t>(static_cast<int>(menu.alpha * 255.0f)) << 24;
    zanMenuLocal::DrawBigString(zanMenuLocal::Translate(title), x, y, scale, true, TITLE_TOP | fade,
                                TITLE_BOTTOM | fade);
}

void zanMenuSettings::DrawFrame(zanMenuBase &menu, const rect_t &titleBox, const char *title, float titleY,
                                const rect_t &body, float titleScale) {
    // The boxes and title are given in this projection, so it is set first. It is still in force
    // on return, and a screen whose items use another layout must set its own before drawing them.
    zanRender::cScreen->SetOrtho(false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    menu.DrawHighLightBox(titleBox.x1, titleBox.y1, titleBox.x2, titleBox.y2, 0, 0, 0, 220, 1.0f, false);
    DrawTitle(menu, title, 160.0f, titleY, titleScale);
    menu.DrawHighLightBox(body.x1, body.y1, body.x2, body.y2, 0, 0, 0, 200, 1.0f, false);
}

void zanMenuSettings::DrawItemBar(zanMenuBase &menu, float x, float width, float buttonY) {
    const int selected = menu.selectedIndex;
    // The sign is tested before the cast, as -1 would turn into a huge unsigned index. An empty
    // item list ends here too.
    if (selected < 0 || static_cast<unsigned>(selected) >= menu.items.Length()) {
        return;
    }
    const zanMenuObject *item = menu.items[static_cast<unsigned>(selected)];
    const bool button = item->InstanceOf(&zanMenuObjectButton::info);
    // With the default buttonY of -1 a button is treated like any other item: a row at y1 =
    // 188.533 gets its bar at 184.533.
    const float y = button && buttonY >= 0.0f ? buttonY : item->y1 - 4.0f;
    menu.DrawSelectionBar(x, y, width, 24.0f, 150);
}
