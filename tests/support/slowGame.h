// The wired game at another game speed (spirit mode slows it to 0.2): everything else is the
// game's own.
//
//     zanTest::SlowGame spiritMode(zanGame::cLocal, 0.2f);
//     zanTest::ServiceSwap<zanGameInterface> swap(zanGame::cLocal, &spiritMode);
#pragma once

#include "game/base/gameInterface.h"

namespace zanTest {

// Stands in front of another game interface and forwards each call to it, except that GameSpeed
// answers with a fixed value of its own. State, map, flags and menus therefore remain those of the
// wired game, and changes made through this object persist there after it is gone.
class SlowGame : public zanGameInterface {
  public:
    // The pointer's value is taken now, so construct this before swapping it in; otherwise the
    // calls could forward to this object itself without end. The wired game is not owned and must
    // outlive it.
    SlowGame(zanGameInterface *wired, float gameSpeed) : game(wired), speed(gameSpeed) {}

    float GameSpeed() const override { return speed; }
    // Reaches the wired game only: built with 0.2, this object still reports 0.2 after a request
    // for 1.0.
    void SetGameSpeed(float target, float tics) override { game->SetGameSpeed(target, tics); }
    int State() const override { return game->State(); }
    int PendingState() const override { return game->PendingState(); }
    void SetPendingState(int next) override { game->SetPendingState(next); }
    const zanStr &MapName() const override { return game->MapName(); }
    int GameFlags() const override { return game->GameFlags(); }
    void SetGameFlags(int flags) override { game->SetGameFlags(flags); }
    int GetDifficulty() const override { return game->GetDifficulty(); }
    zanGameDefs &Defs() override { return game->Defs(); }
    zanGameObjectList &Objects() override { return game->Objects(); }
    zanHubProgress &Progress() override { return game->Progress(); }
    zanGameRequests &Requests() override { return game->Requests(); }
    zanFont *BigFont() override { return game->BigFont(); }
    zanFont *SmallFont() override { return game->SmallFont(); }
    void ChangeMap(const char *file) override { game->ChangeMap(file); }
    void SetMenu(menus_t id) override { game->SetMenu(id); }
    void ClearMenu(bool all) override { game->ClearMenu(all); }
    void MessageBox(const zanStr &title, const zanStr &text) override { game->MessageBox(title, text); }
    void ConfirmMenu(const zanStr &title, const zanStr &text, void (*onYes)()) override {
        game->ConfirmMenu(title, text, onYes);
    }
    void PlaySound(const char *shader) override { game->PlaySound(shader); }
    void PlayMusic(int index) override { game->PlayMusic(index); }

  private:
    zanGameInterface *game;
    float speed;
};

} // namespace zanTest
