// The menu items: label drawing and the four widgets.
#include "game/ui/menuObject.h"

#include "core/cvar.h"
#include "core/input.h"
#include "core/session.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/base/translation.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuLocal.h"
#include "math/color.h"
#include "renderer/font.h"
#include "renderer/renderScreen.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"

#include <cmath>

// Draws menu items and turns the tic's menu action bits into cvar changes and callbacks.
// CheckMouseSelect sets the selected flag, Tick acts on the action bits only while that flag is
// set, and Draw shows the result at the owner menu's fade. The widgets share DrawLabel, which also
// leaves the measured text size in the item; the slide bar places its bar by that height, so its
// hit test relies on the last draw. Values live in the cvars, and the cycle finds its index again
// from its cvar in Tick.
ZAN_DEFINE_ABSTRACT_CLASS(zanMenuObject, zanObject);
ZAN_DEFINE_CLASS(zanMenuObjectButton, zanMenuObject);
ZAN_DEFINE_CLASS(zanMenuObjectSlidebar, zanMenuObject);
ZAN_DEFINE_CLASS(zanMenuObjectToggle, zanMenuObject);
ZAN_DEFINE_CLASS(zanMenuObjectCycle, zanMenuObject);

namespace {

float Clamp(float value, float low, float high) {
    return value < low ? low : (value > high ? high : value);
}

struct channels_t {
    float r, g, b, a;
};

// Splits a packed colour, red lowest: 0xff7cb4b4 gives r 180, g 180, b 124, a 255.
channels_t Channels(uint32_t packed) {
    return {static_cast<float>(packed & 0xff), static_cast<float>((packed >> 8) & 0xff),
            static_cast<float>((packed >> 16) & 0xff), static_cast<float>(packed >> 24)};
}

// The casts drop fractions, and nothing is masked: a channel above 255 would spill into its
// neighbour, so callers clamp first.
uint32_t Pack(const channels_t &c) {
    return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16 |
           static_cast<uint32_t>(c.a) << 24;
}

// The menu's fade; an item made outside a menu draws unfaded.
float OwnerAlpha(const zanMenuBase *owner) {
    return owner != nullptr ? owner->alpha : 1.0f;
}

bool Bit(int bit) {
    return (zanMenuLocal::ActionBits() & bit) != 0;
}

} // namespace

void zanMenuObject::Reset() {
    selected = false;
}

// The sum is taken before the first write because the arguments are references. For 180, 180, 124
// it is 176.08, halved to about 88.
void zanMenuObject::Grayscale(float &r, float &g, float &b) {
    const float l = Clamp((0.21f * r + 0.72f * g + 0.07f * b) * 0.5f, 0.0f, 255.0f);
    r = l;
    g = l;
    b = l;
}

// Reads (x2, y2) as the opposite corner, not as a size; the extent is measured right and down from
// (x1, y1).
bool zanMenuObject::InRectangle(float x, float y) const {
    return x >= x1 && x <= x1 + std::fabs(x2 - x1) && y >= y1 && y <= y1 + std::fabs(y2 - y1);
}

void zanMenuObject::DrawLabel() {
    DrawLabel(label, labelStyle, smallFont);
}

// Works out the colours, then the scale, then the text size, and only then the position, since
// right alignment needs the final width. An unknown style draws nothing but has still updated
// textWidth and textHeight.
void zanMenuObject::DrawLabel(const zanStr &text, int style, bool small) {
    zanFont *font = small ? zanGame::cLocal->SmallFont() : zanGame::cLocal->BigFont();
    // Without a font the item keeps the text size of its last draw.
    if (font == nullptr) {
        return;
    }
    float scale = small ? 0.75f : 0.5f;
    float y = y1;
    channels_t colours[2] = {Channels(topColor), Channels(bottomColor)};
    for (channels_t &c : colours) {
        // Greying comes before brightening, so a selected disabled item is a lighter grey: 88
        // becomes 110.
        if (disabled) {
            Grayscale(c.r, c.g, c.b);
        }
        if (selected) {
            c.r *= 1.25f;
            c.g *= 1.25f;
            c.b *= 1.25f;
        }
        // Brightening can pass the byte range, as 240 * 1.25 = 300 does, and Pack needs 0 to 255.
        c.r = Clamp(c.r, 0.0f, 255.0f);
        c.g = Clamp(c.g, 0.0f, 255.0f);
        c.b = Clamp(c.b, 0.0f, 255.0f);
        c.a = Clamp(c.a, 0.0f, 255.0f);
    }
    // The other languages' texts run longer than the English ones the layouts were made for.
    if (zanMenuLocal::Language() != LANGUAGE_ENGLISH) {
        scale *= 0.75f;
        y += 2.0f;
    }
    // The translated text is both measured and drawn; measuring the key would misplace
    // right-aligned labels.
    const char *shown = zanMenuLocal::Translate(text.c_str());
    textWidth = font->StringWidth(shown, scale, 0);
    textHeight = font->StringHeight(shown, scale, 0);
    for (channels_t &c : colours) {
        c.a = static_cast<float>(static_cast<int>(c.a * OwnerAlpha(owner)));
    }
    const uint32_t top = Pack(colours[0]);
    const uint32_t bottom = Pack(colours[1]);
    float x = 0.0f;
    bool centred = false;
    switch (style) {
    case LABEL_LEFT:
        x = x1 + 8.0f;
        y += small ? 4.0f : 0.0f;
        break;
    case LABEL_CENTRED:
        // Midpoint of two corners: 25 and 295 give 160.
        x = x1 + (x2 - x1) / 2.0f;
        centred = true;
        break;
    case LABEL_RIGHT:
        // The text ends 8 units inside the right edge, 4 in the small font: with x2 at 295 and a
        // big text 40 wide, it starts at 247.
        x = small ? x2 - textWidth - 4.0f : x2 - textWidth - 8.0f;
        y += small ? 4.0f : 0.0f;
        break;
    case LABEL_CENTRED_WIDTH:
        // Here x2 is a width, so x1 = 25 and x2 = 270 also centre on 160.
        x = x1 + x2 / 2.0f;
        centred = true;
        break;
    default:
        return;
    }
    if (small) {
        zanMenuLocal::DrawSmallString(shown, x, y, scale, centred, top, bottom);
    } else {
        zanMenuLocal::DrawBigString(shown, x, y, scale, centred, top, bottom);
    }
}

// Button.

void zanMenuObjectButton::Draw() {
    DrawLabel();
}

// A press runs the callback and then plays the activate sound; a button without a callback stays
// silent. A disabled button never reaches its callback. When press and release bits arrive
// together, the press wins.
void zanMenuObjectButton::Tick() {
    if (!selected) {
        return;
    }
    if (Bit(MA_SELECT)) {
        if (disabled) {
            pressed = false;
            zanMenuLocal::PlaySound(zanMenuLocal::SOUND_DISABLED);
            return;
        }
        pressed = true;
        if (selectCallback != nullptr) {
            selectCallback(this);
            zanMenuLocal::PlaySound(zanMenuLocal::SOUND_ACTIVATE);
        }
    } else if (Bit(MA_SELECTARG1)) {
        pressed = false;
        if (disabled) {
            zanMenuLocal::PlaySound(zanMenuLocal::SOUND_DISABLED);
        }
    }
}

bool zanMenuObjectButton::CheckMouseSelect(float x, float y) {
    selected = InRectangle(x, y);
    // Moving the pointer off the button ends the press without waiting for the release.
    if (!selected) {
        pressed = false;
    }
    return selected;
}

void zanMenuObjectButton::Reset() {
    pressed = false;
    selected = false;
}

// Slide bar.

zanMenuObjectSlidebar::zanMenuObjectSlidebar() {
    x2 = 0.0f;
    y2 = 0.0f;
}

// Uses the height from the latest DrawLabel, which is why Draw draws the label first. Before any
// draw the height is 0 and the bar counts as 8 units below y1.
float zanMenuObjectSlidebar::BarTop() const {
    return y1 + textHeight + 8.0f;
}

void zanMenuObjectSlidebar::Draw() {
    DrawLabel();
    const float yb = BarTop();
    const float fade = OwnerAlpha(owner);
    const auto a = static_cast<uint8_t>(static_cast<int>(fade * 255.0f));
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    zanRHI::cState->BindTexture(zanRender::g_cWhiteTexture.GetTexture()->GetRHITexture());
    batch->AddQuad(x1 - 1.0f, yb - 1.0f, x2 + 2.0f, y2 + 2.0f,
                   selected ? zanColor(120, 60, 18, a) : zanColor(70, 36, 18, a));
    batch->AddQuad(x1, yb, x2, y2, zanColor(0, 0, 0, a));
    // The border and trough are already in the batch, so this early exit has to submit them too.
    if (cvar == nullptr) {
        batch->DrawElements(true);
        return;
    }
    // An empty range would divide by zero, so it shows an empty bar. For a range of 0 to 2 and a
    // value of 0.5 the share is 0.25; with x1 = 33 and x2 = 254 the fill ends at 33 + 1 + 0.25 *
    // 252 = 97.
    const float range = cvar->GetMax() - cvar->GetMin();
    const float share = range > 0.0f ? (cvar->GetFloat() - cvar->GetMin()) / range : 0.0f;
    const auto fa = static_cast<uint8_t>(static_cast<int>((selected ? 224.0f : 96.0f) * fade));
    const float xe = x1 + 1.0f + share * (x2 - 2.0f);
    const float top = yb + 1.0f;
    const float bottom = yb + 1.0f + y2 - 2.0f;
    // Taken before the four vertices are added, because the quads above already fill the batch and
    // the triangles index from its start. The order is top left, top right, bottom left, bottom
    // right, and both triangles wind the same way.
    const auto n = static_cast<unsigned>(batch->VertexCounter());
    batch->AddVertex(x1 + 1.0f, top, 0.0f, 0.0f, 0.0f, 255, 192, 128, fa);
    batch->AddVertex(xe, top, 0.0f, 0.0f, 0.0f, 160, 96, 64, fa);
    batch->AddVertex(x1 + 1.0f, bottom, 0.0f, 0.0f, 0.0f, 255, 192, 128, fa);
    batch->AddVertex(xe, bottom, 0.0f, 0.0f, 0.0f, 160, 96, 64, fa);
    batch->AddTriangle(n, n + 2, n + 1);
    batch->AddTriangle(n + 1, n + 2, n + 3);
    batch->DrawElements(true);
    // The value stays readable while the menu fades.
    char value[32];
    ValueText(value, sizeof(value));
    zanMenuLocal::DrawSmallString(value, x1 + 1.0f + (x2 - 2.0f) / 2.0f, yb - 2.0f + y2 / 2.0f, 0.5f, true,
                                  topColor, bottomColor);
}

void zanMenuObjectSlidebar::ValueText(char *text, size_t size) const {
    if (cvar == nullptr) {
        if (size > 0) {
            text[0] = '\0';
        }
        return;
    }
    // A whole-number setting shows the number its readers take.
    if ((cvar->GetFlags() & CVF_INT) != 0) {
        zanStr::SNPrintf(text, size, "%i", cvar->GetInt());
        return;
    }
    constexpr int MOST_DECIMALS = 6;
    int decimals = 0;
    float scaled = fabsf(step);
    while (decimals < MOST_DECIMALS && fabsf(scaled - roundf(scaled)) > 0.001f) {
        scaled *= 10.0f;
        decimals++;
    }
    zanStr::SNPrintf(text, size, "%.*f", decimals, static_cast<double>(cvar->GetFloat()));
}

// Only the bar is hit, not its label. The area reaches slightly past both ends, x 31 to 288 for a
// bar at 33 with width 254, which makes the extreme values easy to pick; Tick clamps the
// overshoot.
bool zanMenuObjectSlidebar::CheckMouseSelect(float x, float y) {
    const float yb = BarTop();
    selected = x >= x1 - 2.0f && y >= yb + 1.0f && x <= x1 - 2.0f + x2 + 3.0f && y <= yb + 1.0f + y2 - 2.0f;
    return selected;
}

void zanMenuObjectSlidebar::Tick() {
    if (!selected || cvar == nullptr) {
        return;
    }
    const float low = cvar->GetMin();
    const float high = cvar->GetMax();
    if (Bit(MA_LEFT)) {
        cvar->Set(Clamp(cvar->GetFloat() - step, low, high));
    }
    if (Bit(MA_RIGHT)) {
        cvar->Set(Clamp(cvar->GetFloat() + step, low, high));
    }
    // A bar without width has no place for the pointer to pick.
    const float width = x2 - 2.0f;
    // The cursor test keeps a select made without a pointer from moving the value to a stale mouse
    // position.
    if (Bit(MA_SELECT) && zan::cSession->IsCursorShown() && width > 0.0f) {
        float x = static_cast<float>(zan::cInput->mouseX);
        float y = static_cast<float>(zan::cInput->mouseY);
        // Converts the mouse position in place, so that it can be compared with x1 below.
        zanRender::cScreen->CoordsToRenderScreenCoords(x, y);
        // With x1 = 33 and width 252, a pointer at 159 gives 0.5, the middle of the range.
        const float f = Clamp((x - x1) / width, 0.0f, 1.0f);
        cvar->Set(low + (high - low) * f);
    }
}

// Toggle.

zanMenuObjectToggle::zanMenuObjectToggle() {
    labelStyle = LABEL_LEFT;
}

void zanMenuObjectToggle::Draw() {
    // Made once: a text made for each frame would allocate every frame.
    static const zanStr on("on");
    static const zanStr off("off");
    DrawLabel();
    if (cvar != nullptr) {
        // The state is drawn in the big font even if smallFont is set, and textWidth and
        // textHeight now describe it rather than the label.
        DrawLabel(cvar->GetBool() ? on : off, LABEL_RIGHT, false);
    }
}

bool zanMenuObjectToggle::CheckMouseSelect(float x, float y) {
    selected = InRectangle(x, y);
    return selected;
}

// Left can only clear and right only set, so the move sound plays just when the value changes. A
// disabled toggle returns at the first action bit it meets, giving one sound per tic.
void zanMenuObjectToggle::Tick() {
    if (!selected) {
        return;
    }
    if (Bit(MA_LEFT)) {
        if (disabled) {
            zanMenuLocal::PlaySound(zanMenuLocal::SOUND_DISABLED);
            return;
        }
        if (cvar != nullptr && cvar->GetBool()) {
            zanMenuLocal::PlaySound(zanMenuLocal::SOUND_MOVE);
            cvar->Set(0);
        }
    }
    if (Bit(MA_RIGHT)) {
        if (disabled) {
            zanMenuLocal::PlaySound(zanMenuLocal::SOUND_DISABLED);
            return;
        }
        if (cvar != nullptr && !cvar->GetBool()) {
            zanMenuLocal::PlaySound(zanMenuLocal::SOUND_MOVE);
            cvar->Set(1);
        }
    }
    if (Bit(MA_SELECT)) {
        if (disabled) {
            zanMenuLocal::PlaySound(zanMenuLocal::SOUND_DISABLED);
            return;
        }
        if (cvar != nullptr) {
            cvar->Set(cvar->GetBool() ? 0 : 1);
        }
        zanMenuLocal::PlaySound(zanMenuLocal::SOUND_ACTIVATE);
    }
}

// Cycle.

zanMenuObjectCycle::zanMenuObjectCycle() {
    labelStyle = LABEL_LEFT;
}

// Both arrays grow together because one index addresses the value and its text.
void zanMenuObjectCycle::AddItem(const char *value, const char *text) {
    values.Push(zanStr(value));
    labels.Push(zanStr(text));
}

void zanMenuObjectCycle::Draw() {
    DrawLabel();
    // The index is public and may lie outside the list; then only the row's own label is drawn.
    // The sign is tested before the cast to unsigned.
    if (labels.Length() > 0 && index >= 0 && static_cast<unsigned>(index) < labels.Length()) {
        DrawLabel(labels[static_cast<unsigned>(index)], LABEL_RIGHT, false);
    }
}

bool zanMenuObjectCycle::CheckMouseSelect(float x, float y) {
    selected = InRectangle(x, y);
    return selected;
}

// Needs a non-empty list, which Tick checks, or the remainder would divide by zero. C++ keeps the
// dividend's sign: with four values, index 0 and step -1, the inner remainder is -1, adding 4
// gives 3, and the last remainder leaves 3.
void zanMenuObjectCycle::Step(int step) {
    const int count = static_cast<int>(values.Length());
    // Wraps from any index, also one a shorter list of values has left outside it.
    index = ((index + step) % count + count) % count;
    if (cvar != nullptr) {
        cvar->Set(values[static_cast<unsigned>(index)].c_str());
    }
}

void zanMenuObjectCycle::Tick() {
    if (values.Length() == 0) {
        return;
    }
    // Runs before the selected test, so a row follows its cvar even when it is not selected, and a
    // step starts from the current value: "3" in the list 1 to 4 gives index 2, and right then
    // writes "4". A value not in the list leaves the index alone.
    if (cvar != nullptr) {
        const char *value = cvar->GetValue();
        for (unsigned i = 0; i < values.Length(); i++) {
            if (!zanStr::CompareCase(values[i].c_str(), value)) {
                index = static_cast<int>(i);
                break;
            }
        }
    }
    if (!selected) {
        return;
    }
    bool changed = false;
    if (Bit(MA_LEFT)) {
        if (disabled) {
            zanMenuLocal::PlaySound(zanMenuLocal::SOUND_DISABLED);
            return;
        }
        Step(-1);
        zanMenuLocal::PlaySound(zanMenuLocal::SOUND_MOVE);
        changed = true;
    }
    if (Bit(MA_RIGHT)) {
        if (disabled) {
            zanMenuLocal::PlaySound(zanMenuLocal::SOUND_DISABLED);
            return;
        }
        Step(1);
        zanMenuLocal::PlaySound(zanMenuLocal::SOUND_MOVE);
        changed = true;
    }
    if (Bit(MA_SELECT)) {
        if (disabled) {
            zanMenuLocal::PlaySound(zanMenuLocal::SOUND_DISABLED);
            return;
        }
        Step(1);
        zanMenuLocal::PlaySound(zanMenuLocal::SOUND_ACTIVATE);
        changed = true;
    }
    // The callback runs once per tic, after the cvar is written, however many action bits were
    // set.
    if (changed && selectCallback != nullptr) {
        selectCallback(this);
    }
}
