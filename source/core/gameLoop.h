// A game loop: what the session drives. The session calls Start once before its first frame,
// Tick once per game tic, Draw once per drawn frame, ProcessInput for every input event the
// console did not take, PrintInfo for a bug report's state dump and Stop at shutdown. The game
// object and the play loop implement it; a plain zanGameLoop does nothing at all and is the
// idle loop that runs while no level is loaded.
//
//     class zanPlayLoop : public zanGameLoop {
//         void Tick() override { ... }
//     };
//
// Main thread only: the session calls these strictly one after the other.
#pragma once

#include <cstdio>

struct inputEvent_t;

class zanGameLoop {
  public:
    constexpr zanGameLoop() = default;
    virtual ~zanGameLoop() = default;

    virtual void Init() {}
    virtual void Start() {}
    virtual void Stop() {}
    virtual void Draw() {}
    virtual void Tick() {}
    virtual void PrintInfo(FILE *file) { (void)file; }
    // True when the loop took the event; the session offers it to nobody else then.
    virtual bool ProcessInput(const inputEvent_t *event) {
        (void)event;
        return false;
    }
};
