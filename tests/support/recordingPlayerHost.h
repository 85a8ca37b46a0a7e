// The play loop as the player's body and per-tic logic see it (zanPlayerHost), recording each
// call: the cinematics run, the deaths handed over, the warps started, the lines printed and the
// automap zooms.
#pragma once

#include "game/base/playerHost.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zanTest {

class RecordingPlayerHost : public zanPlayerHost {
  public:
    void RunCinematic(playerSequence_t sequence, unsigned flags) override {
        runs.push_back({sequence, flags});
    }
    void HandlePlayerDeath(bool takeLife) override { deaths.push_back(takeLife); }
    void StartWarp(zanWorldObject *activator, int tid, int mapID) override {
        warps.push_back({activator, tid, mapID});
    }
    void Print(const char *text, int tics) override { prints.push_back({text, tics}); }
    void ZoomAutomap(float delta) override { zooms.push_back(delta); }

    std::vector<std::pair<int, unsigned>> runs;
    std::vector<bool> deaths;
    std::vector<std::tuple<zanWorldObject *, int, int>> warps;
    std::vector<std::pair<std::string, int>> prints;
    std::vector<float> zooms;
};

} // namespace zanTest
