// An actor for the game's tests that records the damage it takes; a test may make a hit do more
// (a death that removes actors, a script). It leaves the level's lists when it goes, so that a
// test may free it before the map unloads.
//
//     zanTest::DamageTarget target;
//     target.onHit = [](zanTest::DamageTarget &hit) { hit.Remove(); };
#pragma once

#include "game/actors/actor.h"

#include <functional>

namespace zanTest {

class DamageTarget : public zanActor {
  public:
    ~DamageTarget() override {
        UnlinkArea();
        sectorLink.Remove();
    }
    void OnDamage(zanWorldObject *inflictor, zanDict *, int amount) override {
        hits++;
        lastAmount = amount;
        lastInflictor = inflictor;
        if (onHit) {
            onHit(*this);
        }
    }
    int hits = 0;
    int lastAmount = 0;
    zanWorldObject *lastInflictor = nullptr;
    std::function<void(DamageTarget &)> onHit;
};

} // namespace zanTest
