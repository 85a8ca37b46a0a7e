// A level for the game's tests: map loads are recorded and answer as the test says, unloads are
// counted, and nothing is read from a map file. Put it behind zanGame::cWorld for the test.
#pragma once

#include "game/world/world_local.h"

#include <string>
#include <vector>

namespace zanTest {

class RecordingWorld : public zanWorldLocal {
  public:
    bool LoadMap(const char *path, mapPersistData_t * = nullptr) override {
        loaded.push_back(path);
        return succeed;
    }
    void UnloadMap() override { unloads++; }

    std::vector<std::string> loaded;
    bool succeed = true;
    int unloads = 0;
};

} // namespace zanTest
