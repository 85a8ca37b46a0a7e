// The two standard boxes every screen may open through the game object: the yes/no question
// (menu 1) and the message with its one button (menu 2).
#include "core/session.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuLocal.h"
#include "game/ui/menuObject.h"
#include "renderer/font.h"
#include "renderer/renderScreen.h"
#include "renderer/texture.h"
#include "rhi/rhi.h"

// Draws and runs two small modal boxes, one asking a yes/no question and one showing a message.
// Setup stores the translated texts, and for a question also the action, before the box is drawn.
// Both Displays go through the same helpers: DrawFrame sets the coordinates and the blending and
// returns the scale that DrawTexts needs, then the selection bar goes under the items. Buttons are
// told apart by id, which follows the order in which Init adds them.
ZAN_DEFINE_CLASS(zanMenuConfirm, zanMenuBase);
zanMenuConfirm local_zanMenuConfirm(MENU_CONFIRM);
ZAN_DEFINE_CLASS(zanMenuMessageBox, zanMenuBase);
zanMenuMessageBox local_zanMenuMessageBox(MENU_MESSAGEBOX);

// Static because the select callback is static too, so there is one pending action at a time and
// each Setup replaces it.
void (*zanMenuConfirm::confirmFunc)() = nullptr;

namespace {

// The box is 200 wide; the 192 allowed for text leaves 4 units free on either side.
constexpr float BOX_LEFT = 60.0f;
constexpr float BOX_RIGHT = 260.0f;
// Title and text shrink together to fit the box.
constexpr float TEXT_ROOM = 192.0f;

// The screen set-up, the darkened backdrop and the two boxes; the scale that fits the title and
// the text into the box, and whether they had to shrink to fit.
float DrawFrame(zanMenuBase &menu, const zanStr &title, const zanStr &text, float split, bool &shrunk) {
    zanRender::cScreen->SetOrtho(false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    zanRHI::cState->SetBlend(true);
    zanRHI::cState->SetDepth(false);
    zanRHI::cState->SetStencil(false);
    zanRHI::cState->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    // A white texture tinted black, at most 120 of 255 opaque. It spans three screens each way,
    // from -320 to 640 and from -240 to 480, so that a view wider than the 320 x 240 area is
    // darkened as well.
    zanRender::cScreen->DrawTexture(zanRender::g_cWhiteTexture.GetTexture(), -320.0f, -240.0f, 0, 0, 0,
                                    static_cast<unsigned char>(static_cast<int>(menu.alpha * 120.0f)), 960.0f,
                                    720.0f);
    // Stays 0 without a font, which gives a scale of 1 and keeps the division below away from
    // zero.
    float widest = 0.0f;
    if (zanFont *font = zanGame::cLocal->BigFont()) {
        // Measured at 0.5, the scale DrawTexts uses before it multiplies by the fitting factor.
        const float titleWidth = font->StringWidth(title.c_str(), 0.5f, 0);
        const float textWidth = font->StringWidth(text.c_str(), 0.5f, 0);
        widest = titleWidth > textWidth ? titleWidth : textWidth;
    }
    menu.DrawHighLightBox(BOX_LEFT, 70.0f, BOX_RIGHT, split, 30, 30, 30, 220, 1.0f, true);
    menu.DrawHighLightBox(BOX_LEFT, split + 1.0f, BOX_RIGHT, 170.0f, 30, 30, 30, 220, 1.0f, true);
    // A widest line of 384 gives 192 / 384 = 0.5. At exactly 192 the scale is 1, yet the text
    // still counts as shrunk and Display moves it down.
    shrunk = widest >= TEXT_ROOM;
    return shrunk ? TEXT_ROOM / widest : 1.0f;
}

// The gap between title and text shrinks with the letters: with s at 0.5 the text sits 9 units
// below the title instead of 18.
void DrawTexts(const zanMenuBase &menu, const zanStr &title, const zanStr &text, float ty, float s) {
    const uint32_t fade = static_cast<uint32_t>(static_cast<int>(menu.alpha * 255.0f)) << 24;
    zanMenuLocal::DrawBigString(title.c_str(), 160.0f, ty, 0.5f * s, true, 0x7cb4b4 | fade, 0x2a3f4d | fade);
    zanMenuLocal::DrawBigString(text.c_str(), 160.0f, ty + 18.0f * s, 0.5f * s, true, 0x7cb4b4 | fade,
                                0x2a3f4d | fade);
}

void DrawButtonBar(zanMenuBase &menu, float top) {
    const int selected = menu.selectedIndex;
    if (selected < 0 || static_cast<unsigned>(selected) >= menu.items.Length()) {
        return;
    }
    if (menu.items[static_cast<unsigned>(selected)]->InstanceOf(&zanMenuObjectButton::info)) {
        // Relies on buttons 20 units apart, with top 2 units above the first. In the confirm box,
        // top is 122 and the second bar starts at 142, for the button at 144.
        menu.DrawSelectionBar(BOX_LEFT, static_cast<float>(selected) * 20.0f + top, 200.0f, 24.0f, 150);
    }
}

} // namespace

// Confirm box.

void zanMenuConfirm::Init() {
    alpha = 0.0f;
    confirmFunc = nullptr;
    // Yes must be added first: OnSelect takes id 0 as yes and 1 as no, and OnShow selects index 1.
    AddButton("$str_103", BOX_LEFT, 124.0f, BOX_RIGHT, 142.0f, OnSelect);
    AddButton("$str_104", BOX_LEFT, 144.0f, BOX_RIGHT, 162.0f, OnSelect);
}

// Does not call the base's OnShow, which would bring back the remembered selection, and so resets
// the alpha itself.
void zanMenuConfirm::OnShow() {
    alpha = 0.0f;
    // "No" first: a stray select must not carry out what the box asks about.
    selectedIndex = 1;
    rememberedIndex = 1;
    if (items.Length() >= 2) {
        items[1]->selected = true;
    }
}

void zanMenuConfirm::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

// The texts are translated once, here, so a later change of language does not reach them until the
// next Setup. A null action is allowed and makes yes just close the box.
void zanMenuConfirm::Setup(const zanStr &newTitle, const zanStr &newText, void (*onYes)()) {
    title = zanMenuLocal::Translate(newTitle.c_str());
    text = zanMenuLocal::Translate(newText.c_str());
    confirmFunc = onYes;
}

void zanMenuConfirm::OnSelect(zanMenuObject *item) {
    if (item->id == 1) {
        zanGame::cLocal->ClearMenu(false);
    } else if (item->id == 0) {
        // The action decides whether the box closes.
        if (confirmFunc != nullptr) {
            confirmFunc();
        } else {
            zanGame::cLocal->ClearMenu(false);
        }
    }
}

void zanMenuConfirm::Display() {
    bool shrunk = false;
    // The upper box ends at 117, which leaves the lower one, from 118 to 170, room for both
    // buttons.
    const float s = DrawFrame(*this, title, text, 117.0f, shrunk);
    // Shrunk text starts a little lower: with s at 0.5 the title is at 74 + 2 = 76 and the text at
    // 85.
    DrawTexts(*this, title, text, shrunk ? 74.0f + 4.0f * s : 74.0f, s);
    DrawButtonBar(*this, 122.0f);
    DrawItems();
}

// Message box.

void zanMenuMessageBox::Init() {
    alpha = 0.0f;
    // The only button gets id 0, the one OnSelect tests for, and sits where the confirm box has
    // its "no".
    AddButton("$str_105", BOX_LEFT, 144.0f, BOX_RIGHT, 162.0f, OnSelect);
}

void zanMenuMessageBox::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuMessageBox::Setup(const zanStr &newTitle, const zanStr &newText) {
    title = zanMenuLocal::Translate(newTitle.c_str());
    text = zanMenuLocal::Translate(newText.c_str());
}

void zanMenuMessageBox::OnSelect(zanMenuObject *item) {
    if (item->id == 0) {
        zanGame::cLocal->ClearMenu(false);
    }
}

void zanMenuMessageBox::Display() {
    bool shrunk = false;
    // With one button the upper box can reach down to 137, so shrunk text is moved further: with s
    // at 0.5 the title is at 74 + 7 = 81.
    const float s = DrawFrame(*this, title, text, 137.0f, shrunk);
    DrawTexts(*this, title, text, shrunk ? 74.0f + 14.0f * s : 74.0f, s);
    DrawButtonBar(*this, 142.0f);
    DrawItems();
}
