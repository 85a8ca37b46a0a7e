// An effect manager for the game's tests: every SpawnFX request is recorded with its arguments,
// and what it gives back is MakeChild's: nothing here, an effect of the test's own in a subclass.
// Put it behind zanGame::cFxManager for the test.
//
//     zanTest::RecordingFx fx;
//     zanTest::ServiceSwap<zanFXManager> swap(zanGame::cFxManager, &fx);
#pragma once

#include "framework/zstring.h"
#include "game/base/managers.h"
#include "math/quat.h"
#include "math/vector.h"

#include <string>
#include <vector>

namespace zanTest {

class RecordingFx : public zanFXManager {
  public:
    struct spawn_t {
        std::string path;
        zanWorldObject *source;
        zanVec3 velocity;
        zanVec3 origin;
        zanQuat rotation;
        sector_t *sector;
        zanFx *parent;
        bool blood;
        zanFx *child; // what the request gave back
    };

    void Init() override {}
    void Shutdown() override {}
    void PrintStats() override {}
    void SetPerPolyCollision(bool) override {}
    void AddFreeFx(zanFx *) override {}
    void KillAll() override {}
    zanFx *SpawnFX(const zanStr &path, zanWorldObject *source, const zanVec3 &velocity, const zanVec3 &origin,
                   const zanQuat &rotation, sector_t *sector, zanFx *parent, bool blood) override {
        zanFx *child = MakeChild(source, velocity, origin, rotation, sector, parent);
        spawns.push_back({path.c_str(), source, velocity, origin, rotation, sector, parent, blood, child});
        return child;
    }

    std::vector<spawn_t> spawns;

  protected:
    virtual zanFx *MakeChild(zanWorldObject *, const zanVec3 &, const zanVec3 &, const zanQuat &, sector_t *,
                             zanFx *) {
        return nullptr;
    }
};

} // namespace zanTest
