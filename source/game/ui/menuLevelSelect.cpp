// The level select screen: the user packages' maps listed once, paged 20 at a time, and the
// chosen one started through the game's own map change.
#include "game/ui/menuLevelSelect.h"

#include "core/qar/pakFile.h"
#include "framework/log.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/ui/menuLocal.h"
#include "game/ui/menuObject.h"
#include "renderer/renderScreen.h"

// Collects map names once and shows them through a fixed set of rows that are relabelled as the
// page changes. Init builds the list before the rows; OnShow and the paging buttons call
// UpdateLabels to copy the current page into them, and OnSelectLevel turns a row and the page back
// into a list index. The static callbacks reach this shared state through the item's owner. Rows
// must stay in the order of row_e, since their positions serve as indices.
ZAN_DEFINE_CLASS(zanMenuLevelSelect, zanMenuBase);
// Constant initialisation sets this to null before the constructor of the instance below stores
// itself here.
zanMenuLevelSelect *zanMenuLevelSelect::gSingleton = nullptr;
zanMenuLevelSelect local_zanMenuLevelSelect(MENU_LEVELSELECT);

namespace {

constexpr const char *NO_MAP = "none";
// The rows are laid out on a 620 x 620 screen, the frame and the title on a 320 x 240 one.
constexpr float ROWS_SIZE = 620.0f;
constexpr float ROW_LEFT = 116.25f;
constexpr float ROW_RIGHT = 503.75f;
constexpr float FIRST_ROW_TOP = 91.0f;
constexpr float ROW_STEP = 20.0f;
constexpr float ROW_HEIGHT = 18.0f;
constexpr uint32_t ROW_TOP_COLOUR = 0xfff0f0f0;
constexpr uint32_t ROW_BOTTOM_COLOUR = 0xff8c8c8c;

// A character that could end or split a console line, or hide in one as a control character:
// the game never runs a map under a name holding one, however it was packed.
bool Refused(char c) {
    // Plain char may be signed, and then a byte such as 0xc3 would be negative, compare below 0x20
    // and get accented names refused.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f || c == '"' || c == ';';
}

bool AcceptedMapName(const zanStr &name) {
    for (int i = 0; i < name.Length(); i++) {
        if (Refused(name[i])) {
            return false;
        }
    }
    return true;
}

// The name as a log line can hold it: every refused character as '?'.
zanStr Printable(const zanStr &name) {
    zanStr shown = name;
    for (int i = 0; i < shown.Length(); i++) {
        if (Refused(shown[i])) {
            shown[i] = '?';
        }
    }
    return shown;
}

// Callbacks are static and receive just the item, so the menu is found through its owner. The
// class check is what makes the static_cast valid; with no owner or one of another class the
// result is null and the callers do nothing.
zanMenuLevelSelect *Owner(zanMenuObject *item) {
    zanMenuBase *owner = item->owner;
    return owner != nullptr && owner->InstanceOf(&zanMenuLevelSelect::info)
               ? static_cast<zanMenuLevelSelect *>(owner)
               : nullptr;
}

} // namespace

zanMenuLevelSelect::zanMenuLevelSelect(int id) : zanMenuBase(id) {
    // The default constructor does not do this, so an instance made without an id leaves
    // gSingleton alone.
    gSingleton = this;
}

int zanMenuLevelSelect::GetNumModLevels() {
    return gSingleton != nullptr ? static_cast<int>(gSingleton->maps.Length()) : 0;
}

void zanMenuLevelSelect::FindModLevels() {
    maps.Empty();
    zanArray<zanStr> found;
    zan::cPakFiles->GetMatchingFiles(found, ".map", FILEMATCH_CONTAINS, true);
    for (unsigned i = 0; i < found.Length(); i++) {
        if (AcceptedMapName(found[i])) {
            maps.Push(found[i]);
            continue;
        }
        const char *package = zan::cPakFiles->PackageOf(found[i].c_str());
        zan::cLog->Warning(
            "zanMenuLevelSelect::FindModLevels: %s: the map \"%s\" has a quote, ';' or a control "
            "character in its name; not listed\n",
            package != nullptr ? package : "a loose file", Printable(found[i]).c_str());
    }
    page = 1;
    const int count = static_cast<int>(maps.Length());
    // Rounds up: 0 maps give 0 pages, 20 give 39 / 20 = 1 and 21 give 40 / 20 = 2.
    pageCount = (count + MAPS_PER_PAGE - 1) / MAPS_PER_PAGE;
}

void zanMenuLevelSelect::Init() {
    zanMenuBase::Init();
    FindModLevels();
    // This table and the labels below follow row_e from ROW_NEXT on and are indexed by row -
    // MAPS_PER_PAGE, so row 22 takes entry 2, the normal game.
    void (*const callbacks[NUM_ROWS - MAPS_PER_PAGE])(zanMenuObject *) = {OnNext, OnPrev, OnNormalGame,
                                                                          OnExit};
    static const char *const labels[NUM_ROWS - MAPS_PER_PAGE] = {"next page", "previous page",
                                                                 "start normal game", "$str_059"};
    for (int row = 0; row < NUM_ROWS; row++) {
        // Row 0 starts at 91 and row 23 at 91 + 460 = 551, which ends the list at 569 of 620.
        const float top = FIRST_ROW_TOP + ROW_STEP * static_cast<float>(row);
        const bool map = row < MAPS_PER_PAGE;
        // Map rows get a placeholder label here; UpdateLabels puts in the names when the screen is
        // shown.
        zanMenuObject *button =
            AddButton(map ? NO_MAP : labels[row - MAPS_PER_PAGE], ROW_LEFT, top, ROW_RIGHT, top + ROW_HEIGHT,
                      map ? OnSelectLevel : callbacks[row - MAPS_PER_PAGE]);
        button->topColor = ROW_TOP_COLOUR;
        button->bottomColor = ROW_BOTTOM_COLOUR;
    }
}

void zanMenuLevelSelect::UpdateLabels() {
    // The screen may be shown before Init has made its rows, and the indexing below needs all of
    // them.
    if (items.Length() < static_cast<unsigned>(NUM_ROWS)) {
        return;
    }
    // Page 2 starts at index 20, so with 25 maps its rows 0 to 4 are listed and rows 5 to 19 read
    // NO_MAP.
    const int first = (page - 1) * MAPS_PER_PAGE;
    for (int row = 0; row < MAPS_PER_PAGE; row++) {
        zanMenuObject *button = items[static_cast<unsigned>(row)];
        const int index = first + row;
        const bool listed = index >= 0 && index < static_cast<int>(maps.Length());
        if (listed) {
            button->label = maps[static_cast<unsigned>(index)];
            // Shortens the label's own text; the entry in maps keeps its folders, which RunMap is
            // given.
            button->label.StripPath();
        } else {
            button->label = NO_MAP;
        }
        button->disabled = !listed;
    }
    items[ROW_NEXT]->disabled = page == pageCount;
    items[ROW_PREVIOUS]->disabled = page == 1;
}

void zanMenuLevelSelect::OnShow() {
    zanMenuBase::OnShow();
    UpdateLabels();
}

void zanMenuLevelSelect::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

void zanMenuLevelSelect::Display() {
    zanRender::cScreen->SetOrtho(false, 320.0f, 240.0f);
    DrawHighLightBox(60.0f, 7.0f, 260.0f, 232.0f, 0, 0, 0, 200, 1.0f, false);
    // The title colours leave their top byte zero so that this alpha can be joined to them with
    // OR.
    const uint32_t fade = static_cast<uint32_t>(static_cast<int>(alpha * 255.0f)) << 24;
    zanMenuLocal::DrawBigString(zanMenuLocal::Translate("LEVEL SELECT"), 160.0f, 10.0f, 0.5f, true,
                                0xc800c8 | fade, 0x00c800 | fade);
    zanRender::cScreen->SetOrtho(false, ROWS_SIZE, ROWS_SIZE);
    if (selectedIndex >= 0 && static_cast<unsigned>(selectedIndex) < items.Length()) {
        // The bar is 24 high against a row of 18, so it reaches 4 above the row and 2 below it.
        DrawSelectionBar(ROW_LEFT, items[static_cast<unsigned>(selectedIndex)]->y1 - 4.0f,
                         ROW_RIGHT - ROW_LEFT, 24.0f, 150);
    }
    DrawItems();
}

void zanMenuLevelSelect::OnSelectLevel(zanMenuObject *item) {
    zanMenuLevelSelect *menu = Owner(item);
    if (menu == nullptr) {
        return;
    }
    // Reverses the sum in UpdateLabels: row 3 on page 2 gives 3 + 20 = 23. This needs the item's
    // id to be its row number, and the range check below covers rows past the last map.
    const int index = item->id + (menu->page - 1) * MAPS_PER_PAGE;
    if (index < 0 || index >= static_cast<int>(menu->maps.Length())) {
        return;
    }
    // The game's own map change with the name as listed: no console line is made of it.
    zanGame::cLocal->Requests().RunMap(menu->maps[static_cast<unsigned>(index)]);
}

void zanMenuLevelSelect::OnNext(zanMenuObject *item) {
    if (zanMenuLevelSelect *menu = Owner(item)) {
        // Stops at the last page; without maps pageCount is 0 and page stays at 1. The labels are
        // refreshed here because paging does not go through OnShow.
        if (menu->page < menu->pageCount) {
            menu->page++;
        }
        menu->UpdateLabels();
    }
}

void zanMenuLevelSelect::OnPrev(zanMenuObject *item) {
    if (zanMenuLevelSelect *menu = Owner(item)) {
        // Keeps page at 1 or more, so the first index in UpdateLabels cannot turn negative.
        if (menu->page > 1) {
            menu->page--;
        }
        menu->UpdateLabels();
    }
}

void zanMenuLevelSelect::OnNormalGame(zanMenuObject *) {
    zanGame::cLocal->Requests().NewGame();
}

void zanMenuLevelSelect::OnExit(zanMenuObject *) {
    zanGame::cLocal->ClearMenu(false);
}
