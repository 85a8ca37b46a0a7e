// What the rooms below the play loop read of it: the view the level is drawn through this frame
// (its origin and camera-facing rotations place and turn effects), the tic count and the warp's
// fade. The play loop registers itself at start-up; until then the pointer is null.
//
//     if ( zanGame::cPlayView != nullptr ) { d2 = origin.DistanceSq( zanGame::cPlayView->PlayView().origin );
//     }
//
// Main thread only.
#pragma once

#include <cstdint>

class zanRenderView;

class zanPlayView {
  public:
    virtual ~zanPlayView() = default;
    virtual const zanRenderView &PlayView() const = 0;
    // The whole part of the tics accumulated at game speed.
    virtual int32_t GameTicks() const = 0;
    // The warp's fade: 0 outside a warp, up to 60 while one runs (the player's view narrows by it).
    virtual float WarpFade() const { return 0.0f; }
};

namespace zanGame {
extern zanPlayView *cPlayView;
} // namespace zanGame
