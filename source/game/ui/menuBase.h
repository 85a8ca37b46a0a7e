// The menu framework: zanMenuBase is what every menu screen derives from. A screen holds a list
// of items (game/ui/menuObject.h) made by class name in its Init, draws them at the end of its
// Display and ticks them from its Update; the base fades the screen in and out, moves the
// selection with the menu action bits and the arrow keys, switches to mouse mode when the pointer
// moves, closes the screen on back or activate, and draws the shared boxes and the selection bar.
//
//     zanMenuPause::zanMenuPause() : zanMenuBase( MENU_PAUSE ) {}   // its one static instance
//     void zanMenuPause::Init() {
//         zanMenuBase::Init();
//         zanMenuObject *resume = AllocateMenuObject( "zanMenuObjectButton" );
//         resume->label = "$str_100";
//     }
//     void zanMenuPause::Update() { zanMenuBase::Update(); UpdateItems(); }
//
// The game object sees only zanMenu (game/base/menu.h). The yes/no box (menu 1) and the message
// box (menu 2) are here too. Main thread only; the class-wide statics are shared by all menus.
#pragma once

#include "framework/array.h"
#include "framework/zstring.h"
#include "game/base/menu.h"

class zanMenuObject;

class zanMenuBase : public zanMenu {
    ZAN_DECLARE_CLASS(zanMenuBase);

  public:
    // An instance outside the table (the runtime-class factory, tests).
    zanMenuBase();
    // The screen's static instance: stored in zanMenu::screens at id.
    explicit zanMenuBase(int id);
    ~zanMenuBase() override;
    zanMenuBase(const zanMenuBase &) = delete;
    zanMenuBase &operator=(const zanMenuBase &) = delete;

    // Alpha back to 0; a screen creates its items here.
    void Init() override;
    // Deletes the items Init made.
    void Shutdown() override;
    void Display() override;
    void DisplayName(float x, float y) override;
    // Resets every item.
    void Reset() override;
    // Fades in from 0 with the remembered selection (the first item the first time).
    void OnShow() override;
    void OnHide() override;
    // One tic of fading in and of watching the pointer for mouse mode; a screen with items calls
    // UpdateItems after it.
    void Update() override;
    // Back or activate close the menu through the game's ClearMenu; anything else navigates.
    bool ProcessInput(const inputEvent_t *event) override;
    // Up and down move the selection one item, wrapping at both ends, once per press.
    bool ProcessNavigationInput(const inputEvent_t *event) override;
    void FadeOut() override;

    // Creates an item by runtime-class name; it gets the next id and this menu as owner. An
    // unknown class, or one that is no item or cannot be created, is a fatal error.
    zanMenuObject *AllocateMenuObject(const char *className);
    // A button with its label centred, placed by its corners, that calls onSelect when chosen.
    zanMenuObject *AddButton(const char *label, float x1, float y1, float x2, float y2,
                             void (*onSelect)(zanMenuObject *));
    // Ticks every item and lets the pointer select. While the menu fades in the items act on a
    // press of the keys or the pad; after a mouse button's nothing happens until it has faded in.
    void UpdateItems();
    void DrawItems();

    // Rectangles in the current orthographic units, alpha faded by the menu's.
    void DrawBox(float x1, float y1, float x2, float y2, unsigned char r, unsigned char g, unsigned char b,
                 unsigned char a);
    // With a border t wide: lighter at the top and right, darker at the bottom and left (the other
    // way round when inverted).
    void DrawHighLightBox(float x1, float y1, float x2, float y2, unsigned char r, unsigned char g,
                          unsigned char b, unsigned char a, float border, bool inverted);
    // The pulsing highlight behind the selected item.
    void DrawSelectionBar(float x, float y, float w, float h, unsigned char a);

    // The translation of key with every "$key$" in it replaced by the translation of "$word_key".
    static zanStr GetKeyOrButtonText(const char *key);

    zanArray<zanMenuObject *> items;
    int nextItemId = 0;
    int selectedIndex = -1;
    int rememberedIndex = -1;
    float alpha = 0.0f;

    // Mouse mode: the pointer, not the keys, chooses the item; the cursor is shown while it is on.
    static bool m_bUsingMouseCursor;
    // Whether the last press was a mouse button's rather than a key's or a pad's.
    static bool m_bPointerPressed;
    // The pointer's window position at the last update.
    static int m_lastMouseX;
    static int m_lastMouseY;

    // Moves the selection to the row, with the move's sound.
    void MoveSelection(int to);
    // A key or pad press leaves mouse mode (the row the selection is on is the one marked again),
    // a click enters it.
    void TrackPointerMode(const inputEvent_t *event);
};

// Menu 1: a question with yes and no; yes runs the action given to Setup.
class zanMenuConfirm : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuConfirm);

  public:
    zanMenuConfirm() = default;
    explicit zanMenuConfirm(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    // Opens with "no" selected.
    void OnShow() override;
    void Update() override;
    // Keeps the translated title and text.
    void Setup(const zanStr &title, const zanStr &text, void (*onYes)()) override;
    // Select callback of both buttons: no closes the box; yes runs the action, or closes the box
    // when there is none.
    static void OnSelect(zanMenuObject *item);

    zanStr title;
    zanStr text;
    static void (*confirmFunc)();
};

// Menu 2: a message with one button that closes it.
class zanMenuMessageBox : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuMessageBox);

  public:
    zanMenuMessageBox() = default;
    explicit zanMenuMessageBox(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    void Update() override;
    // Keeps the translated title and text.
    void Setup(const zanStr &title, const zanStr &text);
    // The game's way in; a message box has no action.
    void Setup(const zanStr &title, const zanStr &text, void (*)()) override { Setup(title, text); }
    static void OnSelect(zanMenuObject *item);

    zanStr title;
    zanStr text;
};
