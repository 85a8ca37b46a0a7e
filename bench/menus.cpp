// One menu frame, the CPU's part of drawing a screen of the front end: the main menu (the
// engine's two lines, the frame, the selection bar and five rows), the options hub, the settings
// screens behind it (key bindings, graphics, saturation, brightness, video, displays), the save
// and load screens with all 16 slots filled and the level select with a full page, each faded in,
// through the menus' own Display. The references draw the same strings (translated once
// beforehand, with their shadows, at the rows' places and scales) and the same boxes and bars as
// plain quads straight into the shared vertex batch. "allocs_per_frame" counts the engine's
// allocations and must stay 0. Needs an X display (Xvfb with llvmpipe will do) and the game's
// package; run from the build folder:
//
//     ./bench/bench_menus            # reads ./game.qar
#include "core/cvar.h"
#include "game/base/menu.h"
#include "game/base/translation.h"
#include "game/play/game.h"
#include "game/ui/menuBase.h"
#include "game/ui/menuBindings.h"
#include "game/ui/menuLevelSelect.h"
#include "game/ui/menuObject.h"
#include "game/ui/menuSaveLoad.h"
#include "game/ui/translationLocal.h"
#include "game/ui/uiWiring.h"
#include "math/color.h"
#include "renderer/font.h"
#include "renderer/renderScreen.h"
#include "renderer/vertexBatch.h"

#include "support/allocationCount.h"
#include "support/benchMain.h"
#include "support/benchRenderer.h"
#include "support/pacedFrames.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using zanBench::EngineAllocations;

zanBench::zanBenchRenderer renderer;
// The window the screens are drawn in: the paced reference opens the game's default size.
int windowWidth = 640;
int windowHeight = 480;

const menus_t SCREENS[] = {MENU_MAIN,           MENU_OPTIONS,     MENU_BINDINGS,   MENU_ACTIONBINDINGS,
                           MENU_WEAPONBINDINGS, MENU_GRAPHICS,    MENU_SATURATION, MENU_BRIGHTNESS,
                           MENU_VIDEO,          MENU_VIDEODISPLAY};

// The renderer, the game's rooms and texts and the menus faded in, once.
// The tics a screen takes to fade in fully after it is shown.
void FadeIn(zanMenu *menu) {
    for (int tic = 0; tic < 30; tic++) {
        menu->Update();
    }
}

const char *Start() {
    static const char *failure = []() -> const char * {
        if (const char *missing = renderer.Start(windowWidth, windowHeight)) {
            return missing;
        }
        zanGameUI::WireGame();
        zanGameUI::Translation().Init();
        // A game of the benchmark's own, with its fonts, behind cLocal.
        static zanGameLocal game;
        zanGame::cLocal = &game;
        game.fonts.Load();
        game.userReady = true;
        for (const menus_t id : SCREENS) {
            zanMenu *menu = zanMenu::screens[id];
            if (menu == nullptr) {
                return "a menu is not registered";
            }
            menu->Init();
            menu->OnShow();
            FadeIn(menu);
        }
        return nullptr;
    }();
    return failure;
}

// Whether the screens are up; if not the benchmark is skipped with the reason.
bool Started(benchmark::State &state, const char *failure) {
    if (failure != nullptr) {
        state.SkipWithError(failure);
    }
    return failure == nullptr;
}

void MenuFrame(benchmark::State &state, menus_t id) {
    if (!Started(state, Start())) {
        return;
    }
    zanMenu *menu = zanMenu::screens[id];
    menu->Display();
    glFinish();
    const uint64_t before = EngineAllocations();
    for (auto _ : state) {
        menu->Display();
        glFinish();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(EngineAllocations() - before) /
                                         static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
}

void BM_MainMenuFrame(benchmark::State &state) {
    MenuFrame(state, MENU_MAIN);
}
BENCHMARK(BM_MainMenuFrame);

void BM_OptionsHubFrame(benchmark::State &state) {
    MenuFrame(state, MENU_OPTIONS);
}
BENCHMARK(BM_OptionsHubFrame);

// The main menu's strings and boxes straight into the batch, as the reference draws them.
struct plainMainMenu_s {
    zanFont *big = nullptr;
    zanFont *console = nullptr;
    std::vector<std::string> rows;
    std::string foot[2];

    plainMainMenu_s() : big(zanGame::cLocal->BigFont()), console(zanFont::Alloc("confont")) {
        for (const char *key : {"$str_096", "$str_097", "$str_089", "$str_098", "$str_099"}) {
            rows.emplace_back(zanGame::cTranslation->TranslateString(key));
        }
        foot[0] = zanGame::cTranslation->TranslateString("$str_008");
        foot[1] = zanGame::cTranslation->TranslateString("$str_009");
    }

    void Draw() const {
        const zanColor white(255, 255, 255, 255);
        const zanColor shadow(0, 0, 0, 255);
        const zanColor box(0, 0, 0, 150);
        console->DrawString(foot[0].c_str(), 320.0f, 448.0f, 1.0f, true, white, white);
        console->DrawString(foot[1].c_str(), 320.0f, 464.0f, 1.0f, true, white, white);
        zanRender::cScreen->SetOrtho(false, 320.0f, 320.0f);
        // The frame and its four borders, the selection bar's nine cells.
        zanRender::cVertexBatch->AddQuad(70.0f, 179.5f, 180.0f, 115.0f, box);
        zanRender::cVertexBatch->AddQuad(70.0f, 179.5f, 180.0f, 1.0f, box);
        zanRender::cVertexBatch->AddQuad(249.0f, 179.5f, 1.0f, 115.0f, box);
        zanRender::cVertexBatch->AddQuad(70.0f, 293.5f, 180.0f, 1.0f, box);
        zanRender::cVertexBatch->AddQuad(70.0f, 179.5f, 1.0f, 115.0f, box);
        for (int cell = 0; cell < 9; cell++) {
            zanRender::cVertexBatch->AddQuad(70.0f + 60.0f * static_cast<float>(cell % 3),
                                             187.5f + 8.0f * static_cast<float>(cell / 3), 60.0f, 8.0f, box);
        }
        zanRender::cVertexBatch->DrawElements(true);
        float y = 188.5f;
        for (const std::string &row : rows) {
            big->DrawString(row.c_str(), 161.0f, y + 1.0f, 0.5f, true, shadow, shadow);
            big->DrawString(row.c_str(), 160.0f, y, 0.5f, true, white, white);
            y += 20.0f;
        }
    }
};

void BM_MainMenuPlainDraw(benchmark::State &state) {
    if (!Started(state, Start())) {
        return;
    }
    const plainMainMenu_s menu;
    for (auto _ : state) {
        menu.Draw();
        glFinish();
    }
}
BENCHMARK(BM_MainMenuPlainDraw);

// A save in every slot, as the save files would give the texts.
void FillSlots(zanMenuSaveSlots *screen) {
    for (int slot = 0; slot < zanMenuSaveSlots::NUM_SLOTS; slot++) {
        screen->items[static_cast<unsigned>(slot)]->label = "The Demo";
        screen->dates[slot] = "12/24/2026 19:03:53";
    }
}

// The save and load screens with a save in every slot and the level select with a page of 20
// maps, faded in once; the texts are set as the save files and the packages would give them.
const char *StartListScreens() {
    static const char *failure = []() -> const char * {
        if (const char *missing = Start()) {
            return missing;
        }
        zanMenuSaveSlots *save = static_cast<zanMenuSaveSlots *>(zanMenu::screens[MENU_SAVE]);
        zanMenuSaveSlots *load = static_cast<zanMenuSaveSlots *>(zanMenu::screens[MENU_LOAD]);
        zanMenuLevelSelect *levels = zanMenuLevelSelect::gSingleton;
        if (save == nullptr || load == nullptr || levels == nullptr) {
            return "a menu is not registered";
        }
        // The save screen reads its slots at its first update after it is shown.
        save->Init();
        save->OnShow();
        FadeIn(save);
        FillSlots(save);
        load->Init();
        load->OnShow();
        FillSlots(load);
        levels->Init();
        for (int i = 0; i < zanMenuLevelSelect::MAPS_PER_PAGE; i++) {
            levels->maps.Push(zanStr::Format("maps/user_level_%02d.map", i));
        }
        levels->pageCount = 1;
        levels->OnShow();
        FadeIn(load);
        FadeIn(levels);
        return nullptr;
    }();
    return failure;
}

void ListFrame(benchmark::State &state, menus_t id) {
    if (!Started(state, StartListScreens())) {
        return;
    }
    MenuFrame(state, id);
}

void BM_SaveScreenFrame(benchmark::State &state) {
    ListFrame(state, MENU_SAVE);
}
BENCHMARK(BM_SaveScreenFrame);

void BM_LoadScreenFrame(benchmark::State &state) {
    ListFrame(state, MENU_LOAD);
}
BENCHMARK(BM_LoadScreenFrame);

void BM_LevelSelectFrame(benchmark::State &state) {
    ListFrame(state, MENU_LEVELSELECT);
}
BENCHMARK(BM_LevelSelectFrame);

// A highlighted box as the menus draw it: the body and its four borders.
void PlainBox(float x1, float y1, float x2, float y2, const zanColor &colour) {
    zanRender::cVertexBatch->AddQuad(x1, y1, x2 - x1, y2 - y1, colour);
    zanRender::cVertexBatch->AddQuad(x1, y1, x2 - x1, 1.0f, colour);
    zanRender::cVertexBatch->AddQuad(x2 - 1.0f, y1, 1.0f, y2 - y1, colour);
    zanRender::cVertexBatch->AddQuad(x1, y2 - 1.0f, x2 - x1, 1.0f, colour);
    zanRender::cVertexBatch->AddQuad(x1, y1, 1.0f, y2 - y1, colour);
}

// The selection bar's nine cells.
void PlainBar(float x, float y, float w) {
    const zanColor bar(128, 80, 60, 150);
    for (int cell = 0; cell < 9; cell++) {
        zanRender::cVertexBatch->AddQuad(x + w / 3.0f * static_cast<float>(cell % 3),
                                         y + 8.0f * static_cast<float>(cell / 3), w / 3.0f, 8.0f, bar);
    }
}

void Shadowed(zanFont *font, const char *text, float x, float y, float scale, bool centred, float shadow) {
    const zanColor white(240, 240, 240, 255);
    const zanColor dark(60, 60, 60, 255);
    font->DrawString(text, x + shadow * scale, y + shadow * scale, scale, centred, dark, dark);
    font->DrawString(text, x, y, scale, centred, white, white);
}

// A slot screen's title key and the colours of its title and body boxes.
struct plainSlots_s {
    const char *title;
    zanColor titleBox;
    zanColor bodyBox;
};

void SlotsPlainFrame(benchmark::State &state, const plainSlots_s &look) {
    if (!Started(state, StartListScreens())) {
        return;
    }
    zanFont *big = zanGame::cLocal->BigFont();
    zanFont *small = zanGame::cLocal->SmallFont();
    const std::string title = zanGame::cTranslation->TranslateString(look.title);
    const std::string back = zanGame::cTranslation->TranslateString("$str_026");
    for (auto _ : state) {
        zanRender::cScreen->SetOrtho(false, 320.0f, 240.0f);
        PlainBox(20.0f, 16.0f, 300.0f, 44.0f, look.titleBox);
        zanRender::cVertexBatch->DrawElements(true);
        Shadowed(big, title.c_str(), 160.0f, 22.0f, 0.5f, true, 4.0f);
        PlainBox(20.0f, 46.0f, 300.0f, 226.0f, look.bodyBox);
        zanRender::cScreen->SetOrtho(false, 512.0f, 512.0f);
        PlainBar(32.0f, 111.2f, 448.0f);
        zanRender::cVertexBatch->DrawElements(true);
        for (int slot = 0; slot < zanMenuSaveSlots::NUM_SLOTS; slot++) {
            const float y = 115.2f + 20.0f * static_cast<float>(slot);
            Shadowed(small, "12/24/2026 19:03:53", 330.0f, y + 4.0f, 0.75f, false, 2.0f);
        }
        for (int slot = 0; slot < zanMenuSaveSlots::NUM_SLOTS; slot++) {
            Shadowed(big, "The Demo", 40.0f, 115.2f + 20.0f * static_cast<float>(slot), 0.5f, false, 4.0f);
        }
        Shadowed(big, back.c_str(), 256.0f, 439.467f, 0.5f, true, 4.0f);
        glFinish();
    }
}

void BM_SaveScreenPlainDraw(benchmark::State &state) {
    SlotsPlainFrame(state, {"$str_086", zanColor(50, 10, 50, 220), zanColor(50, 30, 30, 200)});
}
BENCHMARK(BM_SaveScreenPlainDraw);

void BM_LoadScreenPlainDraw(benchmark::State &state) {
    SlotsPlainFrame(state, {"$str_089", zanColor(10, 10, 50, 220), zanColor(30, 30, 50, 200)});
}
BENCHMARK(BM_LoadScreenPlainDraw);

void BM_LevelSelectPlainDraw(benchmark::State &state) {
    if (!Started(state, StartListScreens())) {
        return;
    }
    zanFont *big = zanGame::cLocal->BigFont();
    std::vector<std::string> rows;
    for (int i = 0; i < zanMenuLevelSelect::MAPS_PER_PAGE; i++) {
        rows.emplace_back(zanStr::Format("user_level_%02d.map", i));
    }
    for (const char *label : {"next page", "previous page", "start normal game"}) {
        rows.emplace_back(label);
    }
    rows.emplace_back(zanGame::cTranslation->TranslateString("$str_059"));
    for (auto _ : state) {
        zanRender::cScreen->SetOrtho(false, 320.0f, 240.0f);
        PlainBox(60.0f, 7.0f, 260.0f, 232.0f, zanColor(0, 0, 0, 200));
        zanRender::cVertexBatch->DrawElements(true);
        Shadowed(big, "LEVEL SELECT", 160.0f, 10.0f, 0.5f, true, 4.0f);
        zanRender::cScreen->SetOrtho(false, 620.0f, 620.0f);
        PlainBar(116.25f, 87.0f, 387.5f);
        zanRender::cVertexBatch->DrawElements(true);
        float y = 91.0f;
        for (const std::string &row : rows) {
            Shadowed(big, row.c_str(), 310.0f, y, 0.5f, true, 4.0f);
            y += 20.0f;
        }
        glFinish();
    }
}
BENCHMARK(BM_LevelSelectPlainDraw);

// A settings screen's frame drawn plainly: its two boxes (fill and four borders each), its title,
// the selection bar's nine cells, and per item the label, the value it shows and a bar's three
// quads, all from the screen's own items once.
struct plainText_s {
    std::string text;
    float x, y, scale;
    bool centred, small;
};
struct plainQuad_s {
    float x, y, w, h;
};
struct plainScreen_s {
    std::vector<plainQuad_s> frame;
    std::vector<plainText_s> titles;
    float itemsWidth, itemsHeight;
    std::vector<plainQuad_s> quads;
    std::vector<plainText_s> texts;
};

struct frameLayout_s {
    menus_t id;
    float itemsWidth, itemsHeight;
    plainQuad_s title, body; // x1, y1, x2, y2
    const char *titleText;
    float titleY;
};

const frameLayout_s LAYOUTS[] = {
    {MENU_BINDINGS, 320.0f, 320.0f, {80, 61, 240, 89}, {80, 91, 240, 181}, "$str_033", 67.0f},
    {MENU_ACTIONBINDINGS,
     512.0f,
     448.0f,
     {20, 45.5f, 300, 73.5f},
     {20, 75.5f, 300, 196.5f},
     "action bindings",
     51.5f},
    {MENU_WEAPONBINDINGS, 512.0f, 448.0f, {20, 18, 300, 46}, {20, 48, 300, 224}, "weapon bindings", 24.0f},
    {MENU_GRAPHICS, 512.0f, 512.0f, {40, 34, 280, 62}, {40, 64, 280, 208}, "$str_027", 40.0f},
    {MENU_SATURATION, 512.0f, 512.0f, {40, 26, 280, 54}, {40, 56, 280, 216}, "$str_028", 32.0f},
    {MENU_BRIGHTNESS,
     512.0f,
     512.0f,
     {40, 26, 280, 54},
     {40, 56, 280, 216},
     "$menu_graphics_brightness",
     32.0f},
    {MENU_VIDEO, 512.0f, 512.0f, {40, 41, 280, 69}, {40, 71, 280, 201}, "$str_056", 47.0f},
    {MENU_VIDEODISPLAY, 512.0f, 512.0f, {40, 31, 280, 59}, {40, 61, 280, 211}, "primary display", 37.0f},
};

std::string Shown(const char *text) {
    return zanGame::cTranslation->TranslateString(text);
}

void AddBox(std::vector<plainQuad_s> &quads, const plainQuad_s &r) {
    const float w = r.w - r.x;
    const float h = r.h - r.y;
    quads.push_back({r.x, r.y, w, h});
    quads.push_back({r.x, r.y, w, 1.0f});
    quads.push_back({r.w - 1.0f, r.y, 1.0f, h});
    quads.push_back({r.x, r.h - 1.0f, w, 1.0f});
    quads.push_back({r.x, r.y, 1.0f, h});
}

plainScreen_s PlainScreen(const frameLayout_s &layout) {
    plainScreen_s plain;
    AddBox(plain.frame, layout.title);
    AddBox(plain.frame, layout.body);
    plain.titles.push_back({Shown(layout.titleText), 160.0f, layout.titleY, 0.5f, true, false});
    plain.itemsWidth = layout.itemsWidth;
    plain.itemsHeight = layout.itemsHeight;
    const auto &menu = *static_cast<zanMenuBase *>(zanMenu::screens[layout.id]);
    if (menu.selectedIndex >= 0 && static_cast<unsigned>(menu.selectedIndex) < menu.items.Length()) {
        const zanMenuObject &chosen = *menu.items[static_cast<unsigned>(menu.selectedIndex)];
        for (int cell = 0; cell < 9; cell++) {
            plain.quads.push_back({chosen.x1 + 128.0f * static_cast<float>(cell % 3),
                                   chosen.y1 - 4.0f + 8.0f * static_cast<float>(cell / 3), 128.0f, 8.0f});
        }
    }
    for (unsigned i = 0; i < menu.items.Length(); i++) {
        const zanMenuObject &item = *menu.items[i];
        const bool centred = item.labelStyle != zanMenuObject::LABEL_LEFT;
        plain.texts.push_back({Shown(item.label.c_str()),
                               centred ? (item.x1 + item.x2) / 2.0f : item.x1 + 8.0f, item.y1, 0.5f, centred,
                               false});
        if (item.InstanceOf(&zanMenuObjectToggle::info)) {
            const zanCvar *cvar = static_cast<const zanMenuObjectToggle &>(item).cvar;
            plain.texts.push_back({cvar != nullptr && cvar->GetBool() ? "on" : "off", item.x2 - 24.0f,
                                   item.y1, 0.5f, false, false});
        } else if (item.InstanceOf(&zanMenuObjectCycle::info)) {
            const auto &cycle = static_cast<const zanMenuObjectCycle &>(item);
            if (cycle.labels.Length() > 0) {
                plain.texts.push_back({cycle.labels[static_cast<unsigned>(cycle.index)].c_str(),
                                       item.x2 - 40.0f, item.y1, 0.5f, false, false});
            }
        } else if (item.InstanceOf(&zanMenuObjectSlidebar::info)) {
            plain.quads.push_back({item.x1 - 1.0f, item.y1 + 19.0f, item.x2 + 2.0f, item.y2 + 2.0f});
            plain.quads.push_back({item.x1, item.y1 + 20.0f, item.x2, item.y2});
            plain.quads.push_back({item.x1 + 1.0f, item.y1 + 21.0f, item.x2 / 2.0f, item.y2 - 2.0f});
            plain.texts.push_back({"0.500000", item.x1 + item.x2 / 2.0f, item.y1 + 26.0f, 0.5f, true, true});
        }
        if (menu.InstanceOf(&zanMenuBindingMgr::info) &&
            i < static_cast<const zanMenuBindingMgr &>(menu).rowCount) {
            plain.texts.push_back({static_cast<const zanMenuBindingMgr &>(menu).RowText(i), item.x2 - 60.0f,
                                   item.y1 + 4.0f, 0.75f, false, true});
        }
    }
    if (layout.id == MENU_VIDEO) {
        plain.texts.push_back({Shown("$str_081"), 256.0f, 322.133f, 0.5f, true, false});
        plain.texts.push_back({Shown("$str_082"), 256.0f, 343.467f, 0.5f, true, false});
    }
    return plain;
}

void DrawPlainTexts(const std::vector<plainText_s> &texts, zanFont *big, zanFont *small) {
    const zanColor shadow(12, 12, 12, 255);
    const zanColor colour(200, 200, 200, 255);
    for (const plainText_s &t : texts) {
        zanFont *font = t.small ? small : big;
        const float offset = (t.small ? 2.0f : 4.0f) * t.scale;
        font->DrawString(t.text.c_str(), t.x + offset, t.y + offset, t.scale, t.centred, shadow, shadow);
        font->DrawString(t.text.c_str(), t.x, t.y, t.scale, t.centred, colour, colour);
    }
}

void DrawPlainQuads(const std::vector<plainQuad_s> &quads) {
    const zanColor box(0, 0, 0, 200);
    for (const plainQuad_s &q : quads) {
        zanRender::cVertexBatch->AddQuad(q.x, q.y, q.w, q.h, box);
    }
    zanRender::cVertexBatch->DrawElements(true);
}

void PlainFrame(benchmark::State &state, menus_t id) {
    if (!Started(state, Start())) {
        return;
    }
    const frameLayout_s *layout = nullptr;
    for (const frameLayout_s &candidate : LAYOUTS) {
        layout = candidate.id == id ? &candidate : layout;
    }
    const plainScreen_s plain = PlainScreen(*layout);
    zanFont *big = zanGame::cLocal->BigFont();
    zanFont *small = zanGame::cLocal->SmallFont();
    for (auto _ : state) {
        zanRender::cScreen->SetOrtho(false, 320.0f, 240.0f);
        DrawPlainQuads(plain.frame);
        DrawPlainTexts(plain.titles, big, small);
        zanRender::cScreen->SetOrtho(false, plain.itemsWidth, plain.itemsHeight);
        DrawPlainQuads(plain.quads);
        DrawPlainTexts(plain.texts, big, small);
        glFinish();
    }
}

#define ZAN_SETTINGS_SCREEN_BENCHMARKS(name, id)                                                             \
    void BM_##name##Frame(benchmark::State &state) {                                                         \
        MenuFrame(state, id);                                                                                \
    }                                                                                                        \
    BENCHMARK(BM_##name##Frame);                                                                             \
    void BM_##name##PlainDraw(benchmark::State &state) {                                                     \
        PlainFrame(state, id);                                                                               \
    }                                                                                                        \
    BENCHMARK(BM_##name##PlainDraw)

ZAN_SETTINGS_SCREEN_BENCHMARKS(BindingHub, MENU_BINDINGS);
ZAN_SETTINGS_SCREEN_BENCHMARKS(ActionBindings, MENU_ACTIONBINDINGS);
ZAN_SETTINGS_SCREEN_BENCHMARKS(WeaponBindings, MENU_WEAPONBINDINGS);
ZAN_SETTINGS_SCREEN_BENCHMARKS(Graphics, MENU_GRAPHICS);
ZAN_SETTINGS_SCREEN_BENCHMARKS(Saturation, MENU_SATURATION);
ZAN_SETTINGS_SCREEN_BENCHMARKS(Brightness, MENU_BRIGHTNESS);
ZAN_SETTINGS_SCREEN_BENCHMARKS(Video, MENU_VIDEO);
ZAN_SETTINGS_SCREEN_BENCHMARKS(Displays, MENU_VIDEODISPLAY);

// The reference for the game idle at its main menu (bench/idle-cpu.sh): the main menu's plain
// draw in a 1280 x 720 window at 60 frames a second, sleeping to each frame's absolute deadline,
// for the given seconds; prints the cores it used.
int PacedMainMenu(double seconds) {
    windowWidth = 1280;
    windowHeight = 720;
    if (const char *failure = Start()) {
        fprintf(stderr, "bench_menus: %s\n", failure);
        return 1;
    }
    const plainMainMenu_s menu;
    zanBench::RunPacedFrames(seconds, [&menu] {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        menu.Draw();
    });
    return 0;
}

} // namespace

// "bench_menus --paced SECONDS" runs the paced reference instead of the benchmarks.
int main(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "--paced") {
        zanBench::WireServices();
        return PacedMainMenu(atof(argv[2]));
    }
    return zanBench::RunBenchmarks(argc, argv);
}
