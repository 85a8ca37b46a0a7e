// The three root screens of the front end: the title screen's main menu (menu 0), the training
// chooser it opens (menu 29) and the pause menu a level opens on Escape (menu 3). Every other
// screen is reached from them; the game actions they start (new game, training, restart, quit)
// belong to the game object and the system object.
//
//     zanGame::cLocal->SetMenu( MENU_MAIN );    // what the core script's main does at start-up
//
// Each has one static instance registered at its id. Main thread only.
#pragma once

#include "game/ui/menuBase.h"
#include "renderer/texture.h"
#include "rhi/rhiResource.h"

class zanMenuMain : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuMain);

  public:
    zanMenuMain() = default;
    explicit zanMenuMain(int id) : zanMenuBase(id) {}

    void Init() override;
    // The engine's two lines at the window's foot, the frame, the bar and the five rows.
    void Display() override;
    // Nothing while the game is not ready for a user; the load row follows the store's user.
    void Update() override;
    // Back and activate never close the title screen: everything navigates.
    bool ProcessInput(const inputEvent_t *event) override;

    static void OnNewGame(zanMenuObject *item);
    static void OnTraining(zanMenuObject *item);
    // Load, options and quit, by the item's id.
    static void OnSelect(zanMenuObject *item);
};

class zanMenuTraining : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuTraining);

  public:
    zanMenuTraining() = default;
    explicit zanMenuTraining(int id) : zanMenuBase(id) {}

    void Init() override;
    void Display() override;
    void Update() override;

    static void OnTraining(zanMenuObject *item);
    static void OnTimeTrial(zanMenuObject *item);
    static void OnBack(zanMenuObject *item);
};

class zanMenuPause : public zanMenuBase {
    ZAN_DECLARE_CLASS(zanMenuPause);

  public:
    zanMenuPause() = default;
    explicit zanMenuPause(int id) : zanMenuBase(id) {}

    // Also loads the title picture, replacing the one held before.
    void Init() override;
    // Drops the title picture while the renderer is still there to free it.
    void Shutdown() override;
    // The frame sits under the title picture, placed by its height.
    void Display() override;
    void Update() override;

    // Resume, load, options, level keys, restart and quit, by the item's id.
    static void OnSelect(zanMenuObject *item);

    zanRefCountPtr<zanTexture> titlePicture;
};

// What the three screens share: whether the selected item is a button (the only kind the
// selection bar is drawn behind).
namespace zanMenuRoots {
bool SelectedIsButton(const zanMenuBase &menu);
} // namespace zanMenuRoots

// The yes actions of the confirm box: the orderly exit, and a new start at the restart map.
void MenuConfirm_Quit();
void MenuConfirm_Restart();
