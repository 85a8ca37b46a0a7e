// The HUD as a test sees it: every call the game makes, one line each ("add <text> <tics>",
// "slot <n> <text> <tics>", "help <text> <restart>", the timer's and the boss bar's calls).
#pragma once

#include "game/base/hudInterface.h"

#include <string>
#include <vector>

namespace zanTest {

class RecordingHud : public zanHud {
  public:
    void Init() override {}
    void Reset() override {}
    void SetPlayer(zanPlayer *) override {}
    void Update() override {}
    void Display() override {}
    void GameOver() override {}
    void SetFlash(hudFlash_t, int) override {}
    void InvokeSlide(hudSlide_t) override {}
    void CycleWeaponWheel(bool) override {}
    void AddMessage(const char *text, int ticks) override { Log("add " + std::string(text), ticks); }
    void SetMessage(const char *text, int slot, int ticks) override {
        Log("slot " + std::to_string(slot) + " " + text, ticks);
    }
    void SetHelpMessage(const char *text, bool restart) override {
        Log("help " + std::string(text), restart);
    }
    void StartTimer() override { Log("start timer", 0); }
    void StopTimer() override { Log("stop timer", 0); }
    void RemoveTimer() override { Log("remove timer", 0); }
    void TagActorForBossBar(zanGameObject *actor) override { Log("boss", actor != nullptr); }
    void RemoveBossActor() override { Log("no boss", 0); }

    std::vector<std::string> calls;

  private:
    void Log(const std::string &what, int value) { calls.push_back(what + " " + std::to_string(value)); }
};

} // namespace zanTest
