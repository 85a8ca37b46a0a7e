// The menu base: its table registration, fading, navigation, items and the shared box drawing.
#include "game/ui/menuBase.h"

#include "core/input.h"
#include "core/session.h"
#include "framework/log.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/base/translation.h"
#include "game/ui/menuLocal.h"
#include "game/ui/menuObject.h"
#include "math/color.h"
#include "renderer/font.h"
#include "renderer/renderScreen.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"

#include <cstdlib>

ZAN_DEFINE_CLASS(zanMenuBase, zanObject);

bool zanMenuBase::m_bUsingMouseCursor = false;
bool zanMenuBase::m_bPointerPressed = false;
int zanMenuBase::m_lastMouseX = 0;
int zanMenuBase::m_lastMouseY = 0;

namespace {

constexpr float FADE_STEP = 0.05f;
// Key codes of the arrow keys, which navigate whatever they are bound to.
constexpr int KEY_DOWNARROW = 280;
constexpr int KEY_UPARROW = 281;

zanColor Unpack(uint32_t packed) {
    return zanColor(static_cast<uint8_t>(packed & 0xff), static_cast<uint8_t>((packed >> 8) & 0xff),
                    static_cast<uint8_t>((packed >> 16) & 0xff), static_cast<uint8_t>(packed >> 24));
}

zanColor Shadow(uint32_t packed) {
    zanColor c = Unpack(packed);
    return zanColor(static_cast<uint8_t>(c.r / 4), static_cast<uint8_t>(c.g / 4),
                    static_cast<uint8_t>(c.b / 4), c.a);
}

// The state of every box rectangle: alpha blended over what is drawn, no depth or stencil test.
void BoxState() {
    zanRHI::cState->SetBlend(true);
    zanRHI::cState->SetDepth(false);
    zanRHI::cState->SetStencil(false);
    zanRHI::cState->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
}

// A rectangle of the white texture. The screen draws a size of 0 at the texture's own size, so
// an empty rectangle (a border of 0) is left out rather than drawn as a stray texel.
void Rectangle(float x, float y, float w, float h, unsigned char r, unsigned char g, unsigned char b,
               unsigned char a) {
    if (w <= 0.0f || h <= 0.0f) {
        return;
    }
    BoxState();
    zanRender::cScreen->DrawTexture(zanRender::g_cWhiteTexture.GetTexture(), x, y, r, g, b, a, w, h);
}

// A rectangle of the white texture into the shared batch, which the caller draws; an empty one
// is left out as Rectangle leaves it out.
void BatchedRectangle(float x, float y, float w, float h, const zanColor &colour) {
    if (w <= 0.0f || h <= 0.0f) {
        return;
    }
    zanRender::cVertexBatch->AddQuad(x, y, w, h, colour);
}

unsigned char FadedAlpha(unsigned char a, float alpha) {
    return static_cast<unsigned char>(static_cast<int>(static_cast<float>(a) * alpha));
}

} // namespace

int &zanMenuLocal::ActionBits() {
    return zanGame::cLocal->Requests().MenuActions();
}

void zanMenuLocal::PlaySound(const char *shader) {
    zanGame::cLocal->PlaySound(shader);
}

const char *zanMenuLocal::Translate(const char *text) {
    if (zanGame::cTranslation == nullptr || text == nullptr) {
        return text != nullptr ? text : "";
    }
    const char *translated = zanGame::cTranslation->TranslateString(text);
    return translated != nullptr ? translated : text;
}

int zanMenuLocal::Language() {
    return zanGame::cTranslation != nullptr ? zanGame::cTranslation->GetLanguage() : LANGUAGE_ENGLISH;
}

void zanMenuLocal::DrawShadowedString(zanFont *font, const char *text, float x, float y, float scale,
                                      bool centred, uint32_t top, uint32_t bottom, float shadow) {
    if (font == nullptr) {
        return;
    }
    font->DrawString(text, x + shadow * scale, y + shadow * scale, scale, centred, Shadow(top),
                     Shadow(bottom));
    font->DrawString(text, x, y, scale, centred, Unpack(top), Unpack(bottom));
}

void zanMenuLocal::DrawBigString(const char *text, float x, float y, float scale, bool centred, uint32_t top,
                                 uint32_t bottom) {
    DrawShadowedString(zanGame::cLocal->BigFont(), text, x, y, scale, centred, top, bottom, 4.0f);
}

void zanMenuLocal::DrawSmallString(const char *text, float x, float y, float scale, bool centred,
                                   uint32_t top, uint32_t bottom) {
    DrawShadowedString(zanGame::cLocal->SmallFont(), text, x, y, scale, centred, top, bottom, 2.0f);
}

zanMenuBase::zanMenuBase() = default;

zanMenuBase::zanMenuBase(int id) {
    // The static instances are built before main; nothing can report a bad id yet.
    if (id >= 0 && id < NUM_MENUS) {
        zanMenu::screens[id] = this;
    }
}

zanMenuBase::~zanMenuBase() = default;

void zanMenuBase::Init() {
    alpha = 0.0f;
}

void zanMenuBase::Shutdown() {
    for (unsigned i = 0; i < items.Length(); i++) {
        delete items[i];
    }
    items.Empty();
    nextItemId = 0;
}

void zanMenuBase::Display() {
}

void zanMenuBase::DisplayName(float, float) {
}

void zanMenuBase::Reset() {
    for (unsigned i = 0; i < items.Length(); i++) {
        items[i]->Reset();
    }
}

void zanMenuBase::OnShow() {
    alpha = 0.0f;
    if (rememberedIndex < 0) {
        selectedIndex = 0;
        rememberedIndex = 0;
    } else {
        selectedIndex = rememberedIndex;
    }
    if (items.Length() > 0 && static_cast<unsigned>(selectedIndex) < items.Length()) {
        items[static_cast<unsigned>(selectedIndex)]->selected = true;
    }
}

void zanMenuBase::OnHide() {
    Reset();
}

void zanMenuBase::Update() {
    alpha = alpha + FADE_STEP < 1.0f ? alpha + FADE_STEP : 1.0f;
    const int x = zan::cInput->mouseX;
    const int y = zan::cInput->mouseY;
    if (std::abs(m_lastMouseX - x) >= 2 || std::abs(m_lastMouseY - y) >= 2) {
        m_bUsingMouseCursor = true;
    }
    m_lastMouseX = x;
    m_lastMouseY = y;
    zan::cSession->SetCursorShown(m_bUsingMouseCursor);
}

void zanMenuBase::FadeOut() {
    alpha = alpha - FADE_STEP > 0.0f ? alpha - FADE_STEP : 0.0f;
}

bool zanMenuBase::ProcessInput(const inputEvent_t *event) {
    int &bits = zanMenuLocal::ActionBits();
    if ((bits & (MA_BACK | MA_ACTIVATE)) == 0) {
        return ProcessNavigationInput(event);
    }
    // A pad button's release must not close the menu its press has just opened.
    if (event->type == IE_PADUP) {
        return true;
    }
    bits = 0;
    zanGame::cLocal->ClearMenu(false);
    return true;
}

void zanMenuBase::MoveSelection(int to) {
    if (selectedIndex >= 0 && static_cast<unsigned>(selectedIndex) < items.Length()) {
        items[static_cast<unsigned>(selectedIndex)]->selected = false;
    }
    selectedIndex = to;
    rememberedIndex = to;
    items[static_cast<unsigned>(to)]->selected = true;
    zanMenuLocal::PlaySound(zanMenuLocal::SOUND_MOVE);
}

void zanMenuBase::TrackPointerMode(const inputEvent_t *event) {
    const int count = static_cast<int>(items.Length());
    if (event->type == IE_KEYDOWN || event->type == IE_PADDOWN) {
        // The pointer left every row but the one under it unmarked: back on the keys, the row
        // the selection is on is the one they act on.
        if (m_bUsingMouseCursor && selectedIndex >= 0 && selectedIndex < count) {
            for (int i = 0; i < count; i++) {
                items[static_cast<unsigned>(i)]->selected = i == selectedIndex;
            }
        }
        m_bUsingMouseCursor = false;
        m_bPointerPressed = false;
    } else if (event->type == IE_MOUSEDOWN) {
        m_bUsingMouseCursor = true;
        m_bPointerPressed = true;
    }
}

bool zanMenuBase::ProcessNavigationInput(const inputEvent_t *event) {
    const int count = static_cast<int>(items.Length());
    if (count == 0) {
        return false;
    }
    TrackPointerMode(event);
    // The bits stay set until the end of the tic, and every event of the tic comes here: only a
    // press can have set one, and the press that did consumes it, so the release, a pointer
    // movement or another event of the same tic moves nothing more.
    const bool press = event->type == IE_KEYDOWN || event->type == IE_MOUSEDOWN || event->type == IE_PADDOWN;
    int &bits = zanMenuLocal::ActionBits();
    const bool down =
        (press && (bits & MA_DOWN) != 0) || (event->type == IE_KEYDOWN && event->data1 == KEY_DOWNARROW);
    const bool up =
        (press && (bits & MA_UP) != 0) || (event->type == IE_KEYDOWN && event->data1 == KEY_UPARROW);
    if (!down && !up) {
        return false;
    }
    if (selectedIndex < 0 || selectedIndex >= count) {
        selectedIndex = 0;
        rememberedIndex = 0;
    }
    const int i = selectedIndex;
    if (down) {
        bits &= ~MA_DOWN;
        MoveSelection(i + 1 < count ? i + 1 : 0);
    } else {
        bits &= ~MA_UP;
        MoveSelection(i <= 0 ? count - 1 : i - 1);
    }
    return true;
}

zanMenuObject *zanMenuBase::AllocateMenuObject(const char *className) {
    zanRTTI *record = zanObject::Get(className);
    if (record == nullptr) {
        zan::cLog->Error("zanMenuBase::AllocateMenuObject: unknown class (\"%s\")\n", className);
    }
    zanObject *object = record->create();
    if (object == nullptr) {
        zan::cLog->Error("zanMenuBase::AllocateMenuObject: could not spawn (\"%s\")\n", className);
    }
    // Any other class would be ticked and drawn as an item.
    if (!object->InstanceOf(&zanMenuObject::info)) {
        delete object;
        zan::cLog->Error("zanMenuBase::AllocateMenuObject: could not spawn (\"%s\")\n", className);
    }
    zanMenuObject *item = static_cast<zanMenuObject *>(object);
    item->id = nextItemId;
    item->owner = this;
    items.Push(item);
    nextItemId++;
    return item;
}

zanMenuObject *zanMenuBase::AddButton(const char *label, float x1, float y1, float x2, float y2,
                                      void (*onSelect)(zanMenuObject *)) {
    zanMenuObject *button = AllocateMenuObject("zanMenuObjectButton");
    button->label = label;
    button->labelStyle = zanMenuObject::LABEL_CENTRED;
    button->x1 = x1;
    button->y1 = y1;
    button->x2 = x2;
    button->y2 = y2;
    button->selectCallback = onSelect;
    return button;
}

void zanMenuBase::UpdateItems() {
    // The keys and the pad choose the row the bar is on, which they move while the menu fades in
    // too: their choice is taken then as well, or a quick "Down, Return" would move the bar and
    // lose the Return. The pointer chooses what is under it, which it can aim at only once the
    // rows are drawn in full. Mouse mode cannot tell the two apart: the first update of a menu
    // sees the pointer "move" from wherever the last menu left it.
    const bool fadedIn = alpha >= 1.0f;
    if (!fadedIn && m_bPointerPressed) {
        return;
    }
    for (unsigned i = 0; i < items.Length(); i++) {
        items[i]->Tick();
    }
    if (!fadedIn || !m_bUsingMouseCursor) {
        return;
    }
    float x = static_cast<float>(zan::cInput->mouseX);
    float y = static_cast<float>(zan::cInput->mouseY);
    zanRender::cScreen->CoordsToRenderScreenCoords(x, y);
    for (unsigned i = 0; i < items.Length(); i++) {
        if (items[i]->CheckMouseSelect(x, y)) {
            selectedIndex = static_cast<int>(i);
            rememberedIndex = static_cast<int>(i);
        }
    }
}

void zanMenuBase::DrawItems() {
    if (alpha <= 0.0f) {
        return;
    }
    zanRHI::cShaders->SetDefaultShaders();
    for (unsigned i = 0; i < items.Length(); i++) {
        items[i]->Draw();
    }
}

void zanMenuBase::DrawBox(float x1, float y1, float x2, float y2, unsigned char r, unsigned char g,
                          unsigned char b, unsigned char a) {
    Rectangle(x1, y1, std::abs(x2 - x1), std::abs(y2 - y1), r, g, b, FadedAlpha(a, alpha));
}

void zanMenuBase::DrawHighLightBox(float x1, float y1, float x2, float y2, unsigned char r, unsigned char g,
                                   unsigned char b, unsigned char a, float border, bool inverted) {
    const unsigned char lr = static_cast<unsigned char>(r * 2);
    const unsigned char lg = static_cast<unsigned char>(g * 2);
    const unsigned char lb = static_cast<unsigned char>(b * 2);
    const unsigned char dr = static_cast<unsigned char>(r >> 1);
    const unsigned char dg = static_cast<unsigned char>(g >> 1);
    const unsigned char db = static_cast<unsigned char>(b >> 1);
    const unsigned char ar = inverted ? dr : lr;
    const unsigned char ag = inverted ? dg : lg;
    const unsigned char ab = inverted ? db : lb;
    const unsigned char br = inverted ? lr : dr;
    const unsigned char bg = inverted ? lg : dg;
    const unsigned char bb = inverted ? lb : db;
    const unsigned char fade = static_cast<unsigned char>(static_cast<int>(alpha * static_cast<float>(a)));
    const float w = std::abs(x2 - x1);
    const float h = std::abs(y2 - y1);
    // The body and its four borders in one draw: drawn one by one, a screen of two boxes paid
    // for ten draws.
    BoxState();
    zanRHI::cState->BindTexture(zanRender::g_cWhiteTexture.GetTexture()->GetRHITexture());
    zanRHI::cShaders->SetDefaultShaders();
    BatchedRectangle(x1, y1, w, h, zanColor(r, g, b, fade));
    BatchedRectangle(x1, y1, w, border, zanColor(ar, ag, ab, fade));
    BatchedRectangle(x2 - border, y1, border, h, zanColor(ar, ag, ab, fade));
    BatchedRectangle(x1, y2 - border, w, border, zanColor(br, bg, bb, fade));
    BatchedRectangle(x1, y1, border, h, zanColor(br, bg, bb, fade));
    zanRender::cVertexBatch->DrawElements(true);
}

void zanMenuBase::DrawSelectionBar(float x, float y, float w, float h, unsigned char a) {
    zanRHI::cState->BindTexture(zanRender::g_cWhiteTexture.GetTexture()->GetRHITexture());
    zanRHI::cState->SetBlendFormula(RSB_SRC_ALPHA, RDB_ONE_MINUS_SRC_ALPHA, RSB_ZERO, RDB_ZERO);
    zanRHI::cState->SetDepth(false);
    zanRHI::cState->SetScissorRectState(false);
    zanRHI::cState->SetCull(false);
    zanRHI::cState->SetBlend(true);

    // One pulse, 0 to 1 and back, every 2 / 0.015 calls.
    static float barTimer = 0.0f;
    barTimer += 0.015f;
    if (barTimer > 2.0f) {
        barTimer -= 2.0f;
    }
    const float p = barTimer > 1.0f ? 2.0f - barTimer : barTimer;
    // A bright orange that pulses by a quarter: over a dark frame, or the view behind the pause
    // menu's frame, a darker bar, or one pulsing down to half, could hardly be told from it.
    const float R = 255.0f - 64.0f * p;
    const float G = 160.0f - 40.0f * p;
    const float B = 120.0f - 30.0f * p;
    auto lerp = [](float u, float v, float f) { return u + (v - u) * f; };
    const float third = 1.0f / 3.0f;
    const float twoThirds = 2.0f / 3.0f;
    const float G1 = lerp(G, R, third);
    const float G2 = lerp(G, R, twoThirds);
    const float H1 = lerp(G, B, third);
    const float H2 = lerp(G, B, twoThirds);
    // Green and blue of the 16 vertices, row by row; red is R throughout.
    const float colours[16][2] = {
        {G, G},
        {G1, H1},
        {G2, H2},
        {R, B},
        {G1, H1},
        {lerp(G1, G2, third), lerp(H1, H2, third)},
        {lerp(G1, G2, twoThirds), lerp(H1, H2, twoThirds)},
        {H2, G2},
        {H2, G2},
        {lerp(G2, G1, third), lerp(H2, H1, third)},
        {lerp(G2, G1, twoThirds), lerp(H2, H1, twoThirds)},
        {H1, G1},
        {R, B},
        {lerp(R, G, third), lerp(B, G, third)},
        {lerp(R, G, twoThirds), lerp(B, G, twoThirds)},
        {G, G},
    };
    const float columns[4] = {x, x + w / 3.0f, x + w - w / 3.0f, x + w};
    const float rows[4] = {y, y + h / 3.0f, y + h - h / 3.0f, y + h};
    const unsigned char inner = FadedAlpha(a, alpha);
    zanBatchedVertices *batch = zanRender::cVertexBatch;
    // 0 in the empty batch the bar is drawn into.
    const unsigned first = static_cast<unsigned>(batch->VertexCounter());
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 4; column++) {
            const float *c = colours[row * 4 + column];
            const bool middle = row >= 1 && row <= 2 && column >= 1 && column <= 2;
            batch->AddVertex(columns[column], rows[row], 0.0f, 0.0f, 0.0f,
                             static_cast<unsigned char>(static_cast<int>(R)),
                             static_cast<unsigned char>(static_cast<int>(c[0])),
                             static_cast<unsigned char>(static_cast<int>(c[1])), middle ? inner : 0);
        }
    }
    for (unsigned row = 0; row < 3; row++) {
        for (unsigned column = 0; column < 3; column++) {
            const unsigned i = first + row * 4 + column;
            batch->AddTriangle(i, i + 1, i + 4);
            batch->AddTriangle(i + 1, i + 5, i + 4);
        }
    }
    batch->DrawElements(true);
}

zanStr zanMenuBase::GetKeyOrButtonText(const char *key) {
    zanStr text = zanMenuLocal::Translate(key);
    const zanStr word = zanMenuLocal::Translate("$word_key");
    return text.ReplaceSubstr("$key$", word);
}
