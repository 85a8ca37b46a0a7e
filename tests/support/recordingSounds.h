// A sound-shader manager for the game's tests: every play request is recorded with its
// arguments, every stop with its object, and nothing is heard. Put it behind
// zanGame::cSoundShaders for the test.
//
//     zanTest::RecordingSounds sounds;
//     zanTest::ServiceSwap<zanSoundShaderManager> swap(zanGame::cSoundShaders, &sounds);
//     EXPECT_EQ(std::vector<std::string>{"sounds/shaders/hit.zsnd"}, sounds.Names());
#pragma once

#include "framework/zstring.h"
#include "game/base/soundShader.h"
#include "math/vector.h"

#include <string>
#include <vector>

namespace zanTest {

class RecordingSounds : public zanSoundShaderManager {
  public:
    struct play_t {
        std::string name;
        float volume;
        zanGameObject *source;
        zanVec3 origin;
        bool positioned;
        bool steepRollOff;
    };

    void Init() override {}
    void Shutdown() override {}
    void ClearSounds() override {}
    void Update() override {}
    int NumVoicesInUse() const override { return 0; }
    void PlaySound(const zanStr &name, float volume, zanGameObject *source, const zanVec3 &origin,
                   bool positioned, bool steepRollOff) override {
        plays.push_back({name.c_str(), volume, source, origin, positioned, steepRollOff});
    }
    void StopSound(zanGameObject *source) override { stopped.push_back(source); }
    void StopLoopingSounds(zanGameObject *source) override { stoppedLooping.push_back(source); }

    // The names played, in order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const play_t &p : plays) {
            names.push_back(p.name);
        }
        return names;
    }
    int Count(const std::string &name) const {
        int n = 0;
        for (const play_t &p : plays) {
            n += p.name == name ? 1 : 0;
        }
        return n;
    }

    std::vector<play_t> plays;
    std::vector<zanGameObject *> stopped;
    std::vector<zanGameObject *> stoppedLooping;
};

} // namespace zanTest
