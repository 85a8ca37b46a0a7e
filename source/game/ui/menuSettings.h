// What the settings screens share: items made, placed and bound to a console variable in one
// call, the framed title every screen draws, and the selection bar behind the selected row. The
// screens are thin views over cvars: a widget reads and writes its cvar directly, and the cvar's
// owner reacts to the change.
//
//     zanMenuSettings::AddSlidebar( *this, "$str_060", { 33, 94.667f, 254, 16 }, "snd_volume" );
//     zanMenuSettings::DrawFrame( *this, { 25, 33, 295, 61 }, "$str_055", 39, { 25, 63, 295, 209 } );
//
// Cvars are found by name once, when the screen makes its items. Main thread only.
#pragma once

#include <cstdint>

class zanCvar;
class zanMenuBase;
class zanMenuObject;
class zanMenuObjectButton;
class zanMenuObjectCycle;
class zanMenuObjectSlidebar;
class zanMenuObjectToggle;

namespace zanMenuSettings {

// {x1, y1, x2, y2}; a slide bar's is {x, y, width, height}.
struct rect_t {
    float x1, y1, x2, y2;
};

// Colours of the settings screens' slide bars, toggles and cycles; buttons keep the framework's.
constexpr uint32_t ITEM_TOP = 0xffc8c8c8;
constexpr uint32_t ITEM_BOTTOM = 0xff646464;

// The cvar of that name; null, with a warning naming the screen's class, when none is registered,
// so the item shows but changes nothing.
zanCvar *FindCvar(const zanMenuBase &menu, const char *name);

// A button with the framework's colours and the label style given.
zanMenuObjectButton *AddButton(zanMenuBase &menu, const char *label, const rect_t &rect, int labelStyle,
                               void (*onSelect)(zanMenuObject *));
// Label centred over the bar (x2 is the width), the settings colours.
zanMenuObjectSlidebar *AddSlidebar(zanMenuBase &menu, const char *label, const rect_t &rect,
                                   const char *cvarName, float step = 0.1f);
zanMenuObjectToggle *AddToggle(zanMenuBase &menu, const char *label, const rect_t &rect,
                               const char *cvarName);
// The choices are added by the caller.
zanMenuObjectCycle *AddCycle(zanMenuBase &menu, const char *label, const rect_t &rect, const char *cvarName);

// On the 320 x 240 screen: the title box (alpha 220), the title centred at (160, titleY) and the
// body box (alpha 200). The title is translated.
void DrawFrame(zanMenuBase &menu, const rect_t &titleBox, const char *title, float titleY, const rect_t &body,
               float titleScale = 0.5f);
// The title alone, in the settings screens' green and cyan at the menu's fade.
void DrawTitle(const zanMenuBase &menu, const char *title, float x, float y, float scale = 0.5f);
// The bar behind the selected item, at its top - 4, when an item is selected; a button's bar sits
// at buttonY instead when that is 0 or more.
void DrawItemBar(zanMenuBase &menu, float x, float width, float buttonY = -1.0f);

} // namespace zanMenuSettings
