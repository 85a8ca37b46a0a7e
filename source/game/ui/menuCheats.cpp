// The cheat code screen and the cheat select screen, with the code table and the cheats'
// commands and labels.
#include "game/ui/menuCheats.h"

#include "core/cmd.h"
#include "core/input.h"
#include "core/session.h"
#include "game/base/gameInterface.h"
#include "game/base/gameRequests.h"
#include "game/base/translation.h"
#include "game/ui/menuLocal.h"
#include "game/ui/menuObject.h"
#include "renderer/renderScreen.h"

#include <cstring>

// Letters from the grid or the keyboard fill one static buffer from the front, and the enter row
// compares it with the code table; the first match raises entries of
// zanGameInterface::cheatsEnabled and stores them. The select screen reads those entries on every
// Update to disable locked rows, and a pressed row runs its console command and takes its label
// from the game flags. One cheat number ties this together: it is the bit in a code's mask, the
// index into cheatsEnabled and the cheats table, and the id of the row, so these orders must
// change together.
ZAN_DEFINE_CLASS(zanMenuCheatCode, zanMenuBase);
ZAN_DEFINE_CLASS(zanMenuCheatSelect, zanMenuBase);
zanMenuCheatCode local_zanMenuCheatCode(MENU_CHEATCODE);
zanMenuCheatSelect local_zanMenuCheatSelect(MENU_CHEATSELECT);

// A letter's position here is its id in the buffer and its cell in the grid: T is 8, so row 2,
// column 0. Reordering moves the cells but breaks no code, since the table is spelled in
// characters and translated through LetterId.
const char zanMenuCheatCode::letters[NUM_LETTERS + 1] = "ZANEROCKTHUBLIGS";
// Stays packed: EnterLetter fills the first empty slot and DeleteLetter clears the last used one,
// so no gap opens. Entered and the comparison in EvaluateCode count from slot 0 and rely on that.
uint8_t zanMenuCheatCode::buffer[BUFFER_SIZE] = {EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY,
                                                 EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY};
// Points at a string literal of the code table, so nothing has to free it.
const char *zanMenuCheatCode::title = nullptr;

namespace {

// The cheat number must stay below 32, the width of the mask; the highest used is 25.
constexpr uint32_t Bit(int cheat) {
    return 1u << cheat;
}

} // namespace

// One code for each cheat, in the cheats' order, then the codes that unlock several. A code that
// begins with an earlier one could never be reached: the earlier entry wins.
const zanMenuCheatCode::code_t zanMenuCheatCode::codes[] = {
    {"Iron skin", "IRONSKIN", Bit(0)},
    {"Ghost light", "GHOSTLIGHT", Bit(1)},
    {"Arsenal", "ARSENAL", Bit(2)},
    {"Big stash", "BIGSTASH", Bit(3)},
    {"Cat-like", "CATLIKE", Bit(4)},
    {"Skeleton", "SKELETON", Bit(5)},
    {"Atlas", "ATLAS", Bit(6)},
    {"Huge noggin", "HUGENOGGIN", Bit(7)},
    {"Shrunken", "SHRUNKEN", Bit(8)},
    {"Technicolor", "TECHNICOLOR", Bit(9)},
    {"Glitter ball", "GLITTERBALL", Bit(10)},
    {"Transit 1", "TRANSITA", Bit(11)},
    {"Transit 2", "TRANSITB", Bit(12)},
    {"Transit 3", "TRANSITC", Bit(13)},
    {"Transit 4", "TRANSITE", Bit(14)},
    {"Transit 5", "TRANSITG", Bit(15)},
    {"Transit 6", "TRANSITH", Bit(16)},
    {"Transit 7", "TRANSITI", Bit(17)},
    {"Transit 8", "TRANSITK", Bit(18)},
    {"Throne 1", "THRONEA", Bit(19)},
    {"Throne 2", "THRONEB", Bit(20)},
    {"Throne 3", "THRONEC", Bit(21)},
    {"Throne 4", "THRONEE", Bit(22)},
    {"Curtain call", "CURTAINCALL", Bit(23)},
    {"Soaring", "SOARING", Bit(24)},
    {"Hunter sight", "HUNTERSIGHT", Bit(25)},
    {"Everything", "ZANCHEATS", (1u << zanGameInterface::NUM_CHEATS) - 1u},
    {"Goliath", "GOLIATH", Bit(0) | Bit(2) | Bit(3)},
    {"Zaniest", "ZANIEST", Bit(7) | Bit(8) | Bit(9) | Bit(10)},
    {"Sightseer", "SIGHTSEER", Bit(6) | Bit(24) | Bit(25)},
    {"Route book", "ROUTEBOOK", 0xFFu << 11},
    {"All thrones", "THRONES", 0xFu << 19},
    {"Eternal", "ETERNAL", Bit(0) | Bit(1) | Bit(4)},
};
// The header declares the array without a bound, so its size is known only from this definition
// on; the count and the loop in EvaluateCode must come after it.
const int zanMenuCheatCode::numCodes = static_cast<int>(sizeof(codes) / sizeof(codes[0]));

namespace {

// Key codes of the arrow keys, which walk the grid whatever they are bound to.
constexpr int KEY_RIGHTARROW = 278;
constexpr int KEY_LEFTARROW = 279;
constexpr int KEY_DOWNARROW = 280;
constexpr int KEY_UPARROW = 281;

// A cheat with a flag has two labels that tell its state; one without a flag repeats the same
// label, so it reads the same whichever is picked.
struct cheat_t {
    const char *command;
    const char *off;
    const char *on;
    // The game flag the label follows, 0 for a cheat that is no switch.
    int flag;
    // Closes every menu before the command runs.
    bool exits;
};

// The index is the cheat number, so an entry cannot move without its mask bit: entries 11 to 18
// are the level warps that ROUTEBOOK unlocks with 0xFF << 11, and 19 to 22 the boss warps of
// THRONES.
const cheat_t cheats[zanGameInterface::NUM_CHEATS] = {
    {"invincibility", "invincibility off", "invincibility on", GF_INVINCIBILITY, false},
    {"spiritmode", "spirit mode off", "spirit mode on", GF_SPIRITMODE, false},
    {"giveweapons", "all weapons", "all weapons", 0, false},
    {"infiniteammo", "unlimited ammo off", "unlimited ammo on", GF_INFINITEAMMO, false},
    {"infinitelives", "infinite lives off", "infinite lives on", GF_INFINITELIVES, false},
    {"allkeys", "all keys", "all keys", 0, true},
    {"mapall", "all map off", "all map on", GF_MAPALL, false},
    {"bigheads", "big head sesh off", "big head sesh on", GF_BIGHEADS, false},
    {"tinyenemies", "tiny enemy mode off", "tiny enemy mode on", GF_TINYENEMIES, false},
    {"rainbowcolors", "rainbow colors off", "rainbow colors on", GF_RAINBOWCOLORS, false},
    {"discomode", "disco mode off", "disco mode on", GF_DISCOMODE, false},
    {"warpcheat 1", "warp level 1", "warp level 1", 0, true},
    {"warpcheat 2", "warp level 2", "warp level 2", 0, true},
    {"warpcheat 3", "warp level 3", "warp level 3", 0, true},
    {"warpcheat 4", "warp level 4", "warp level 4", 0, true},
    {"warpcheat 5", "warp level 5", "warp level 5", 0, true},
    {"warpcheat 6", "warp level 6", "warp level 6", 0, true},
    {"warpcheat 7", "warp level 7", "warp level 7", 0, true},
    {"warpcheat 8", "warp level 8", "warp level 8", 0, true},
    {"warpboss 0", "warp skarrow", "warp skarrow", 0, true},
    {"warpboss 1", "warp kharvek", "warp kharvek", 0, true},
    {"warpboss 2", "warp orugan", "warp orugan", 0, true},
    {"warpboss 3", "warp vornak", "warp vornak", 0, true},
    {"showcredits", "show credits", "show credits", 0, true},
    {"fly", "fly mode off", "fly mode on", GF_FLY, false},
    {"showenemies", "show enemies off", "show enemies on", GF_SHOWENEMIES, false},
};

// Puts the alpha into the top byte above the colour, cutting off the fraction: 0.5 gives 127, so
// 0xffffff becomes 0x7fffffff. The alpha must lie in 0 to 1 and the colour must leave its top byte
// clear.
uint32_t Faded(float alpha, uint32_t rgb) {
    return (static_cast<uint32_t>(static_cast<int>(alpha * 255.0f)) << 24) | rgb;
}

// The grid id of a letter of the code table, or EMPTY for a letter not on the grid.
uint8_t LetterId(char letter) {
    // strchr also finds the terminating null, at index 16, which is why a null letter is ruled out
    // separately below.
    const char *at = strchr(zanMenuCheatCode::letters, letter);
    return at != nullptr && letter != '\0' ? static_cast<uint8_t>(at - zanMenuCheatCode::letters)
                                           : zanMenuCheatCode::EMPTY;
}

// With all sixteen slots taken the loop runs out and the letter is dropped; what was entered
// before stays.
void EnterLetter(int id) {
    for (uint8_t &slot : zanMenuCheatCode::buffer) {
        if (slot == zanMenuCheatCode::EMPTY) {
            slot = static_cast<uint8_t>(id);
            return;
        }
    }
}

// Searches from the back, so the letter entered last goes first; on an empty buffer nothing
// happens.
void DeleteLetter() {
    for (int i = zanMenuCheatCode::BUFFER_SIZE - 1; i >= 0; i--) {
        if (zanMenuCheatCode::buffer[i] != zanMenuCheatCode::EMPTY) {
            zanMenuCheatCode::buffer[i] = zanMenuCheatCode::EMPTY;
            return;
        }
    }
}

} // namespace

// Code screen.

void zanMenuCheatCode::Init() {
    zanMenuBase::Init();
    // Filling by bytes works because a slot is one byte and EMPTY is 0xFF; zero would mean the
    // letter Z.
    memset(buffer, EMPTY, sizeof(buffer));
    for (int r = 0; r < GRID_SIZE; r++) {
        for (int c = 0; c < GRID_SIZE; c++) {
            // The buttons are added in the order of the letters, then delete, enter and exit,
            // because the handlers read an item's id as a letter index or an item_e value.
            const char label[2] = {letters[r * GRID_SIZE + c], '\0'};
            const auto x = static_cast<float>(112 + 24 * c);
            const auto y = static_cast<float>(133 + 20 * r);
            AddButton(label, x, y, x + 24.0f, y + 18.0f, OnCodeSelect);
        }
    }
    AddButton("delete", 40.0f, 213.0f, 280.0f, 231.0f, OnDelete);
    AddButton("enter", 40.0f, 233.0f, 280.0f, 251.0f, OnSelect);
    AddButton("exit", 40.0f, 253.0f, 280.0f, 271.0f, OnSelect);
}

void zanMenuCheatCode::OnShow() {
    zanMenuBase::OnShow();
    title = nullptr;
}

void zanMenuCheatCode::Update() {
    zanMenuBase::Update();
    UpdateItems();
}

// Stops at the first EMPTY slot or at the end of a full buffer, so the result runs from 0 to 16.
int zanMenuCheatCode::Entered() {
    int n = 0;
    while (n < BUFFER_SIZE && buffer[n] != EMPTY) {
        n++;
    }
    return n;
}

void zanMenuCheatCode::OnCodeSelect(zanMenuObject *item) {
    if (item->id >= 0 && item->id < NUM_LETTERS) {
        EnterLetter(item->id);
    }
}

void zanMenuCheatCode::OnDelete(zanMenuObject *) {
    DeleteLetter();
}

// Serves two rows and tells them apart by id. The owner's class is checked before the cast, since
// the item knows it only as a base menu.
void zanMenuCheatCode::OnSelect(zanMenuObject *item) {
    if (item->id == ITEM_EXIT) {
        zanGame::cLocal->ClearMenu(false);
    } else if (item->id == ITEM_ENTER && item->owner != nullptr &&
               item->owner->InstanceOf(&zanMenuCheatCode::info)) {
        static_cast<zanMenuCheatCode *>(item->owner)->EvaluateCode();
    }
}

// Tries the table in order and stops at the first entry whose letters all match the front of the
// buffer. Letters after the match are ignored, so ATLASZ still counts as ATLAS. Unlocking only
// sets entries to 1, so codes add up and a repeated one changes nothing.
void zanMenuCheatCode::EvaluateCode() {
    title = nullptr;
    for (const code_t &code : codes) {
        const int length = static_cast<int>(strlen(code.letters));
        int j = 0;
        // ATLAS is compared as 1, 8, 12, 1, 15. With only ATLA entered, slot 4 holds EMPTY instead
        // of 15, so j stops at 4 and the entry is passed over.
        while (j < length && j < BUFFER_SIZE && buffer[j] == LetterId(code.letters[j])) {
            j++;
        }
        if (j < length) {
            continue;
        }
        title = code.title;
        // Spreads the mask over the cheats: GOLIATH has bits 0, 2 and 3, so it unlocks iron skin,
        // arsenal and big stash.
        for (int i = 0; i < zanGameInterface::NUM_CHEATS; i++) {
            if ((code.mask & (1u << i)) != 0) {
                zanGameInterface::cheatsEnabled[i] = 1;
            }
        }
        memset(buffer, EMPTY, sizeof(buffer));
        zanGameInterface::StoreCheats();
        return;
    }
    // An empty buffer ends here as well, since no code is without letters.
    zanGame::cLocal->MessageBox("$str_013", "$str_014");
}

bool zanMenuCheatCode::ProcessInput(const inputEvent_t *event) {
    if (event->type == IE_KEYDOWN) {
        // Backspace is consumed even when no letter is left, so on this screen it does not fall
        // through to the base menu.
        if (event->data1 == KEY_BACKSPACE) {
            DeleteLetter();
            // Backspace is also the back key: the letter it took must not close the screen at
            // the next event of the tic.
            zanMenuLocal::ActionBits() &= ~MA_BACK;
            return true;
        }
        for (int id = 0; id < NUM_LETTERS; id++) {
            // The grid stores capitals while the key event carries the small letter: K is matched
            // by 'k'. A letter missing from the grid goes on to the base menu.
            if (event->data1 == letters[id] - 'A' + 'a') {
                EnterLetter(id);
                return true;
            }
        }
    }
    return zanMenuBase::ProcessInput(event);
}

bool zanMenuCheatCode::ProcessNavigationInput(const inputEvent_t *event) {
    // An empty menu has no valid index to move to; last would be -1.
    const int count = static_cast<int>(items.Length());
    if (count == 0) {
        return false;
    }
    TrackPointerMode(event);
    // As the framework does: a press consumes the bit it set, so the other events of its tic
    // move nothing more.
    const bool press = event->type == IE_KEYDOWN || event->type == IE_MOUSEDOWN || event->type == IE_PADDOWN;
    const bool key = event->type == IE_KEYDOWN;
    int &bits = zanMenuLocal::ActionBits();
    // A move is asked for by a pending action bit on any kind of press, or by the arrow key
    // itself. Each branch below clears its bit even when the arrow key alone asked.
    auto asked = [&](int bit, int code) {
        return (press && (bits & bit) != 0) || (key && event->data1 == code);
    };
    const int last = count - 1;
    if (asked(MA_DOWN, KEY_DOWNARROW)) {
        bits &= ~MA_DOWN;
        // With nothing selected the move starts from the first letter, so down lands on index 4.
        const int i = selectedIndex < 0 ? 0 : selectedIndex;
        int to = i < NUM_LETTERS ? i + GRID_SIZE : i + 1;
        // Leaving the bottom row from any column leads to delete: 13 + 4 is 17, which would be
        // enter, so it is pulled back to 16. Below the grid the step is one row, and after exit it
        // wraps to 0.
        if (i < NUM_LETTERS && to >= NUM_LETTERS) {
            to = ITEM_DELETE;
        }
        MoveSelection(to > last ? 0 : to);
        return true;
    }
    if (asked(MA_UP, KEY_UPARROW)) {
        bits &= ~MA_UP;
        const int i = selectedIndex < 0 ? 0 : selectedIndex;
        // From delete, 16 - 1 leads to the last letter, 15. From the top row the result is
        // negative, 2 - 4 for example, and wraps to exit.
        const int to = i < NUM_LETTERS ? i - GRID_SIZE : i - 1;
        MoveSelection(to < 0 ? last : to);
        return true;
    }
    const bool inGrid = selectedIndex >= 0 && selectedIndex < NUM_LETTERS && selectedIndex < count;
    if (asked(MA_RIGHT, KEY_RIGHTARROW)) {
        bits &= ~MA_RIGHT;
        // On the rows under the grid the press is still consumed but moves nothing. Inside it the
        // walk runs on over row ends: 3 goes to 4, and 15 wraps to 0.
        if (inGrid) {
            MoveSelection(selectedIndex + 1 < NUM_LETTERS ? selectedIndex + 1 : 0);
        }
        return true;
    }
    if (asked(MA_LEFT, KEY_LEFTARROW)) {
        bits &= ~MA_LEFT;
        if (inGrid) {
            MoveSelection(selectedIndex > 0 ? selectedIndex - 1 : NUM_LETTERS - 1);
        }
        return true;
    }
    return false;
}

void zanMenuCheatCode::Display() {
    zanRender::cScreen->SetOrtho(false, 320.0f, 240.0f);
    DrawHighLightBox(40.0f, 25.0f, 280.0f, 215.0f, 0, 0, 0, 180, 1.0f, false);
    const int language = zanMenuLocal::Language();
    const float headingScale =
        language == LANGUAGE_FRENCH ? 0.4f : (language == LANGUAGE_SPANISH ? 0.3f : 0.5f);
    zanMenuLocal::DrawBigString(zanMenuLocal::Translate("$str_015"), 160.0f, 30.0f, headingScale, true,
                                Faded(alpha, 0xc800c8), Faded(alpha, 0x00c800));
    const int n = Entered();
    // The last letter blinks.
    const bool lastShown = (zan::cSession->GetTicCount() & 4) != 0;
    // Leaving out the last letter does not shift the others, because the position uses the full
    // count n: four letters start at 160 - 22 = 138 and stand 12 apart.
    for (int j = 0; j < n; j++) {
        if (j == n - 1 && !lastShown) {
            break;
        }
        // The fallback to index 0 keeps the lookup inside the letters should a slot hold anything
        // else.
        const char letter[2] = {letters[buffer[j] < NUM_LETTERS ? buffer[j] : 0], '\0'};
        zanMenuLocal::DrawBigString(letter,
                                    160.0f - 5.5f * static_cast<float>(n) + 12.0f * static_cast<float>(j),
                                    50.0f, 0.5f, true, Faded(alpha, 0xffffff), Faded(alpha, 0xc800c8));
    }
    if (title != nullptr) {
        zanStr text = title;
        text += zanMenuLocal::Translate("$str_016");
        // Measured after the translated ending is appended, so the scale fits the whole line in
        // every language.
        const float scale = text.Length() > 17 ? 0.35f : 0.5f;
        zanMenuLocal::DrawBigString(text.c_str(), 160.0f, 70.0f, scale, true, Faded(alpha, 0x08c820),
                                    Faded(alpha, 0x002000));
    }
    // The items are laid out on a 320 x 320 screen, where the exit row ends at 271; on the 240
    // lines used for the text above it would fall off the bottom.
    zanRender::cScreen->SetOrtho(false, 320.0f, 320.0f);
    const int i = selectedIndex;
    if (i >= 0 && static_cast<unsigned>(i) < items.Length() &&
        items[static_cast<unsigned>(i)]->InstanceOf(&zanMenuObjectButton::info)) {
        // Index 6 is column 2 of row 1, so its bar starts at 160, 153. The rows below get one wide
        // bar, starting 4 above the button: 209 for delete, whose top is 213.
        if (i < NUM_LETTERS) {
            DrawSelectionBar(static_cast<float>(112 + 24 * (i % GRID_SIZE)),
                             static_cast<float>(133 + 20 * (i / GRID_SIZE)), 24.0f, 24.0f, 150);
        } else {
            DrawSelectionBar(40.0f, static_cast<float>(189 + 20 * (i - 15)), 240.0f, 24.0f, 150);
        }
    }
    DrawItems();
}

// Select screen.

void zanMenuCheatSelect::Init() {
    zanMenuBase::Init();
    // One pass more than there are cheats: the extra row is the way out. Rows take the off label
    // here, and OnShow corrects it from the game flags.
    for (int j = 0; j <= NUM_CHEATS; j++) {
        const char *label = j < NUM_CHEATS ? cheats[j].off : "$str_059";
        const float y = 23.25f + 20.0f * static_cast<float>(j);
        zanMenuObject *button =
            AddButton(label, 116.25f, y, 503.75f, y + 18.0f, j < NUM_CHEATS ? OnToggleCheat : OnExit);
        button->topColor = 0xfff0f0f0;
        button->bottomColor = 0xff8c8c8c;
    }
}

// The range is tested before the table is read. A cheat without a flag reports false and so shows
// its off label.
bool zanMenuCheatSelect::GetCheatState(int cheat) {
    if (cheat < 0 || cheat >= NUM_CHEATS || cheats[cheat].flag == 0) {
        return false;
    }
    return (zanGame::cLocal->GameFlags() & cheats[cheat].flag) != 0;
}

bool zanMenuCheatSelect::CheatShouldExit(int cheat) {
    return cheat >= 0 && cheat < NUM_CHEATS && cheats[cheat].exits;
}

void zanMenuCheatSelect::OnShow() {
    zanMenuBase::OnShow();
    // Stops before the exit row, whose label follows no flag, and at the end of the items if fewer
    // exist.
    for (int j = 0; j < NUM_CHEATS && static_cast<unsigned>(j) < items.Length(); j++) {
        items[static_cast<unsigned>(j)]->label = GetCheatState(j) ? cheats[j].on : cheats[j].off;
    }
}

void zanMenuCheatSelect::Update() {
    zanMenuBase::Update();
    UpdateItems();
    for (int j = 0; j < NUM_CHEATS && static_cast<unsigned>(j) < items.Length(); j++) {
        // Set again on each update, so a cheat unlocked on the code screen opens its row without
        // rebuilding the menu.
        items[static_cast<unsigned>(j)]->disabled = zanGameInterface::cheatsEnabled[j] == 0;
    }
}

void zanMenuCheatSelect::OnToggleCheat(zanMenuObject *item) {
    const int j = item->id;
    if (j < 0 || j >= NUM_CHEATS || item->owner == nullptr ||
        !item->owner->InstanceOf(&zanMenuCheatSelect::info)) {
        return;
    }
    // The menus must be gone before the command runs, since these commands change the level or
    // what is on screen.
    if (CheatShouldExit(j)) {
        zanGame::cLocal->ClearMenu(true);
    }
    zan::cCommands->Execute(cheats[j].command);
    // Read after the command, which is what flips the flag; read earlier, the label would show the
    // old state.
    item->label = GetCheatState(j) ? cheats[j].on : cheats[j].off;
}

void zanMenuCheatSelect::OnExit(zanMenuObject *) {
    zanGame::cLocal->ClearMenu(false);
}

void zanMenuCheatSelect::Display() {
    zanRender::cScreen->SetOrtho(false, 320.0f, 240.0f);
    DrawHighLightBox(60.0f, 5.0f, 260.0f, 235.0f, 0, 0, 0, 200, 1.0f, false);
    // The 27 rows need this taller layout: the last one starts at 23.25 + 26 * 20 = 543.25 and
    // ends at 561.25, just above the two messages.
    zanRender::cScreen->SetOrtho(false, 620.0f, 620.0f);
    zanMenuLocal::DrawBigString(zanMenuLocal::Translate("$menu_cheatmsg1"), 310.0f, 568.333f, 0.4f, true,
                                Faded(alpha, 0x00ffff), Faded(alpha, 0x202040));
    zanMenuLocal::DrawBigString(zanMenuLocal::Translate("$menu_cheatmsg2"), 310.0f, 586.417f, 0.4f, true,
                                Faded(alpha, 0x00ffff), Faded(alpha, 0x202040));
    if (selectedIndex >= 0 && static_cast<unsigned>(selectedIndex) < items.Length()) {
        // The bar is 24 high against a row's 18, so it reaches 4 above the row and 2 below it.
        DrawSelectionBar(116.25f, items[static_cast<unsigned>(selectedIndex)]->y1 - 4.0f, 387.5f, 24.0f, 150);
    }
    DrawItems();
}
