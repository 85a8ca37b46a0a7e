// Levels for the game's tests, put behind zanGame::cWorld for the test. RecordingWorld records
// map loads and answers them as the test says, counts unloads, and reads no map file. BlastWorld
// is the loaded level, whose explosions are recorded instead of set off, each with its source's
// owner at the time when the source is an effect.
#pragma once

#include "game/fx/fx.h"
#include "game/world/worldLocal.h"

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

class BlastWorld : public zanWorldLocal {
  public:
    struct blast_t {
        zanWorldObject *source;
        zanWorldObject *ownerDuring;
        zanVec3 origin;
        float radius;
        zanDict *damage;
    };

    using zanWorldLocal::EmitExplosion;
    void EmitExplosion(zanWorldObject *source, zanVec3 &origin, float radius, zanDict *damage) override {
        zanWorldObject *owner = source != nullptr && source->InstanceOf(&zanFx::info)
                                    ? static_cast<zanFx *>(source)->Owner()
                                    : nullptr;
        blasts.push_back({source, owner, origin, radius, damage});
    }

    std::vector<blast_t> blasts;
};

} // namespace zanTest
