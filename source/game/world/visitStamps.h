// The visited set of a walk over the level's sectors (the world's floods, the collision model's
// sector walks, the automap's marking): one stamp per sector, and each walk is a new pass
// number, so starting a walk clears nothing and allocates nothing once the stamps are as large
// as the level. Only when the pass number wraps round are the stamps cleared, once.
//
//     stamps.BeginPass(world->numSectors);
//     if (stamps.Visit(index)) { ...first time this walk meets the sector: list it... }
//
// Main thread only, like the walks.
#pragma once

#include "framework/array.h"

#include <cstdint>

class zanVisitStamps {
  public:
    // A test starts the count just before the wrap.
    explicit zanVisitStamps(uint32_t firstPass = 0) : pass(firstPass) {}

    // A new walk over count entries, none visited yet. The stamps grow when a larger level comes.
    void BeginPass(uint32_t count);
    // Whether i is new to this pass, marking it; false for an index outside the pass. Inline:
    // the collision model's walks ask it for every sector they meet.
    bool Visit(int i) {
        if (!Inside(i) || stamps[unsigned(i)] == pass) {
            return false;
        }
        stamps[unsigned(i)] = pass;
        return true;
    }
    bool Visited(int i) const { return Inside(i) && stamps[unsigned(i)] == pass; }
    // Releases the stamps (a level unloads).
    void Free();

  private:
    bool Inside(int i) const { return i >= 0 && uint32_t(i) < count; }

    zanArray<uint32_t> stamps;
    uint32_t count = 0;
    uint32_t pass = 0;
};
