// Menus in a window under Xvfb: the selection bar behind the selected row, read back; the pointer
// choosing items and setting a slide bar; the labels of other languages.
#include "core/session.h"
#include "game/ui/translationLocal.h"
#include "menuFixture.h"
#include "renderer/font.h"
#include "renderer/render2DFixture.h"
#include "renderer/renderScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

zanCvar cvarDrawSlide("menudraw_slide", CVF_FLOAT, "0.5", 0.0f, 1.0f, "menu test");
zanCvar cvarDrawBrightness("menudraw_brightness", CVF_FLOAT, "0.0", 0.0f, 2.0f, "menu test");
zanCvar cvarDrawOpacity("menudraw_opacity", CVF_INT, "255", 0.0f, 255.0f, "menu test");

// Two rows of buttons in the confirm box's places, with the bar behind the selected one.
class TinyMenu : public zanMenuBase {
  public:
    void Init() override {
        for (int row = 0; row < 2; row++) {
            zanMenuObject *button = AllocateMenuObject("zanMenuObjectButton");
            button->x1 = 60.0f;
            button->x2 = 260.0f;
            button->y1 = 124.0f + 20.0f * static_cast<float>(row);
            button->y2 = button->y1 + 18.0f;
        }
    }
    void Display() override {
        zanRender::cScreen->SetOrtho(false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
        DrawSelectionBar(60.0f, static_cast<float>(selectedIndex) * 20.0f + 122.0f, 200.0f, 24.0f, 255);
    }
};

class MenuDraw : public zan2DTest {
  public:
    MenuDraw() {
        windowWidth = 640;
        windowHeight = 480;
    }

  protected:
    void SetUp() override {
        zan2DTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        previousGame = zanGame::cLocal;
        zanGame::cLocal = &game;
        swapped = true;
        zanRender::cScreen->SetOrtho(false, zanRenderScreen::SCREEN_WIDTH, zanRenderScreen::SCREEN_HEIGHT);
    }
    void TearDown() override {
        if (swapped) {
            zanGame::cLocal = previousGame;
            zanGame::cTranslation = nullptr;
            zanMenuBase::m_bUsingMouseCursor = false;
            zan::cSession->SetCursorShown(false);
            zan::cInput->mouseX = zan::cInput->mouseY = 0;
        }
        zan2DTest::TearDown();
    }
    // Window pixels (2 per virtual unit on this 4:3 window) from the top.
    rgb_t At(float vx, float vy) const {
        return PixelFromTop(static_cast<int>(vx * 2.0f), static_cast<int>(vy * 2.0f));
    }

    zanMenuTestGame game;
    zanGameInterface *previousGame = nullptr;
    bool swapped = false;
};

TEST_F(MenuDraw, TheSelectionBarLiesBehindTheSelectedRowOpaqueInTheMiddleAndFadingToTheRim) {
    TinyMenu menu;
    menu.Init();
    menu.OnShow();
    menu.alpha = 1.0f;
    Clear(Black);
    menu.Display();
    // Row 0: the bar spans 60 to 260 across and 122 to 146 down. Its middle is opaque with red
    // 255 - 64 p at a pulse just past 0, green and blue below it.
    const rgb_t middle = At(160.0f, 134.0f);
    EXPECT_NEAR(253, middle.r, 2) << middle;
    EXPECT_GT(middle.g, 30);
    EXPECT_LT(middle.g, middle.r);
    EXPECT_GT(middle.b, 20);
    EXPECT_LT(middle.b, middle.r);
    // Its rim is all but transparent, and nothing lies outside it.
    for (const auto &[x, y] : {std::pair{60.25f, 134.0f}, std::pair{259.75f, 134.0f},
                               std::pair{160.0f, 122.25f}, std::pair{160.0f, 145.75f}}) {
        const rgb_t rim = At(x, y);
        EXPECT_LT(rim.r, 20) << x << ", " << y << ": " << rim;
    }
    for (const auto &[x, y] : {std::pair{160.0f, 110.0f}, std::pair{160.0f, 154.0f}, std::pair{40.0f, 134.0f},
                               std::pair{280.0f, 134.0f}}) {
        EXPECT_EQ(Black, At(x, y)) << x << ", " << y;
    }
    // Half-way out from the middle the bar is partly see-through.
    const rgb_t between = At(160.0f, 124.5f);
    EXPECT_GT(between.r, 0);
    EXPECT_LT(between.r, middle.r);

    // Row 1: 20 units lower.
    menu.selectedIndex = 1;
    Clear(Black);
    menu.Display();
    EXPECT_EQ(Black, At(160.0f, 134.0f));
    EXPECT_NEAR(253, At(160.0f, 154.0f).r, 2);
}

TEST_F(MenuDraw, ThePointerChoosesTheLastItemUnderIt) {
    zanMenuWithItems menu;
    zanMenuObject *items[3];
    for (zanMenuObject *&item : items) {
        item = menu.AllocateMenuObject("zanMenuObjectButton");
    }
    zan::cInput->mouseX = 320;
    zan::cInput->mouseY = 260;
    float x = 320.0f;
    float y = 260.0f;
    zanRender::cScreen->CoordsToRenderScreenCoords(x, y);
    EXPECT_FLOAT_EQ(160.0f, x);
    EXPECT_FLOAT_EQ(130.0f, y);
    // Items 0 and 1 overlap under the pointer; item 2 is elsewhere.
    const float rects[3][4] = {{100, 120, 200, 140}, {150, 125, 250, 145}, {0, 0, 50, 20}};
    for (int i = 0; i < 3; i++) {
        items[i]->x1 = rects[i][0];
        items[i]->y1 = rects[i][1];
        items[i]->x2 = rects[i][2];
        items[i]->y2 = rects[i][3];
    }
    menu.OnShow();
    menu.alpha = 1.0f;
    zanMenuBase::m_bUsingMouseCursor = true;
    zanMenuBase::m_lastMouseX = 320;
    zanMenuBase::m_lastMouseY = 260;
    menu.Update();
    EXPECT_EQ(1, menu.selectedIndex);
    EXPECT_EQ(1, menu.rememberedIndex);
    EXPECT_FALSE(items[2]->selected);

    // Out of mouse mode the pointer chooses nothing.
    zanMenuBase::m_bUsingMouseCursor = false;
    items[2]->x1 = 150.0f;
    items[2]->y1 = 120.0f;
    items[2]->x2 = 170.0f;
    items[2]->y2 = 140.0f;
    menu.Update();
    EXPECT_EQ(1, menu.selectedIndex);
}

TEST_F(MenuDraw, ASelectWithTheCursorShownSetsTheSlideBarWhereThePointerIs) {
    zanMenuWithItems menu;
    auto *bar = static_cast<zanMenuObjectSlidebar *>(menu.AllocateMenuObject("zanMenuObjectSlidebar"));
    bar->cvar = &cvarDrawSlide;
    bar->x1 = 100.0f;
    bar->y1 = 100.0f;
    bar->x2 = 102.0f; // 100 units of travel
    bar->y2 = 10.0f;
    bar->selected = true;
    struct Case {
        int mouseX; // window pixels: virtual x 2 each
        bool cursor;
        const char *value;
    };
    const Case cases[] = {
        {0, true, "0.000000"},   {640, true, "1.000000"}, {300, true, "0.500000"},
        {250, true, "0.250000"}, {300, false, "0.5"},
    };
    for (const Case &c : cases) {
        cvarDrawSlide.Set("0.5");
        zan::cSession->SetCursorShown(c.cursor);
        zan::cInput->mouseX = c.mouseX;
        game.menuActionFlags = MA_SELECT;
        bar->Tick();
        game.menuActionFlags = 0;
        EXPECT_STREQ(c.value, cvarDrawSlide.GetValue()) << c.mouseX;
    }
}

// A bar shows its value as its row steps it, whether the value is the default text, one the
// pointer set or one the arrows stepped to: tenths for a step of 0.1, whole numbers for a
// whole-number setting.
TEST_F(MenuDraw, ASlideBarShowsItsValueAsItsRowStepsIt) {
    zanMenuWithItems menu;
    auto *bar = static_cast<zanMenuObjectSlidebar *>(menu.AllocateMenuObject("zanMenuObjectSlidebar"));
    bar->x1 = 100.0f;
    bar->y1 = 100.0f;
    bar->x2 = 102.0f; // 100 units of travel
    bar->y2 = 10.0f;
    bar->selected = true;
    char shown[32] = "?";
    bar->ValueText(shown, sizeof(shown));
    EXPECT_STREQ("", shown) << "no cvar, no value";
    const auto tick = [&](int bits, int mouseX) {
        zan::cSession->SetCursorShown(true);
        zan::cInput->mouseX = mouseX;
        game.menuActionFlags = bits;
        bar->Tick();
        game.menuActionFlags = 0;
        bar->ValueText(shown, sizeof(shown));
        return std::string(shown);
    };
    struct Case {
        zanCvar *cvar;
        float step;
        int bits;
        int mouseX; // window pixels: virtual x 2 each
        const char *stored;
        const char *shown;
    };
    const Case cases[] = {
        {&cvarDrawBrightness, 0.1f, 0, 0, "0.0", "0.0"},
        {&cvarDrawBrightness, 0.1f, MA_SELECT, 256, "0.560000", "0.6"},
        {&cvarDrawBrightness, 0.1f, MA_RIGHT, 0, "0.660000", "0.7"},
        {&cvarDrawBrightness, 0.25f, 0, 0, "0.660000", "0.66"},
        {&cvarDrawOpacity, 16.0f, 0, 0, "255", "255"},
        {&cvarDrawOpacity, 16.0f, MA_LEFT, 0, "239.000000", "239"},
        {&cvarDrawOpacity, 16.0f, MA_SELECT, 300, "127.500000", "127"},
    };
    for (const Case &c : cases) {
        bar->cvar = c.cvar;
        bar->step = c.step;
        EXPECT_EQ(c.shown, tick(c.bits, c.mouseX)) << c.stored;
        EXPECT_STREQ(c.stored, c.cvar->GetValue());
    }
    cvarDrawBrightness.Set("0.0");
    cvarDrawOpacity.Set("255");
}

TEST_F(MenuDraw, LabelsOfOtherLanguagesShrinkToThreeQuarters) {
    game.fonts.bigFont = zanFont::Alloc("vantorfont");
    ASSERT_TRUE(game.fonts.bigFont->IsLoaded());
    zanMenuTestTranslation translation;
    zanGame::cTranslation = &translation;
    const zanStr language = zanTranslation::cvarLanguage.GetValue();
    zanMenuWithItems menu;
    menu.alpha = 1.0f;
    zanMenuObject *button = menu.AllocateMenuObject("zanMenuObjectButton");
    button->label = "Options";

    zanTranslation::cvarLanguage.Set(LANGUAGE_ENGLISH);
    button->DrawLabel();
    const float english = button->textWidth;
    EXPECT_GT(english, 0.0f);
    EXPECT_FLOAT_EQ(game.fonts.bigFont->StringWidth("Options", 0.5f, 0), english);
    zanTranslation::cvarLanguage.Set(LANGUAGE_GERMAN);
    button->DrawLabel();
    EXPECT_FLOAT_EQ(english * 0.75f, button->textWidth);
    // Keys are measured as the text they stand for.
    button->label = "$options";
    button->DrawLabel();
    EXPECT_FLOAT_EQ(game.fonts.bigFont->StringWidth("<options>", 0.5f * 0.75f, 0), button->textWidth);
    zanTranslation::cvarLanguage.Set(language.c_str());
}

// The rows read their texts through the tables each time they are drawn: a switch of g_language
// changes the pixels of the labels at once, and switching back gives the English ones again.
TEST_F(MenuDraw, SwitchingTheLanguageRedrawsTheLabelsInIt) {
    game.fonts.bigFont = zanFont::Alloc("vantorfont");
    ASSERT_TRUE(game.fonts.bigFont->IsLoaded());
    zanTranslationLocal &texts = zanGameUI::Translation();
    texts.Init();
    zanGame::cTranslation = &texts;
    const zanStr language = zanTranslation::cvarLanguage.GetValue();
    zanMenuWithItems menu;
    menu.alpha = 1.0f;
    zanMenuObject *button = menu.AllocateMenuObject("zanMenuObjectButton");
    button->label = "$str_096"; // New game
    button->labelStyle = zanMenuObject::LABEL_CENTRED;
    button->x1 = 70.0f;
    button->y1 = 122.5f;
    button->x2 = 250.0f;
    button->y2 = 140.5f;
    const auto picture = [&](const char *value) {
        zanTranslation::cvarLanguage.Set(value);
        Clear(Black);
        button->DrawLabel();
        std::vector<rgb_t> pixels;
        for (int y = 230; y < 300; y++) {
            const std::vector<rgb_t> row = Row(y);
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
        return pixels;
    };
    const std::vector<rgb_t> english = picture("0");
    const std::vector<rgb_t> french = picture("1");
    const std::vector<rgb_t> englishAgain = picture("0");
    zanTranslation::cvarLanguage.Set(language.c_str());
    size_t lit = 0;
    size_t differing = 0;
    for (size_t i = 0; i < english.size(); i++) {
        lit += english[i] == Black ? 0 : 1;
        differing += english[i] == french[i] ? 0 : 1;
    }
    EXPECT_GT(lit, 200u) << "the English label is drawn";
    EXPECT_GT(differing, 200u) << "the French label is another picture";
    EXPECT_TRUE(english == englishAgain);
}

} // namespace
