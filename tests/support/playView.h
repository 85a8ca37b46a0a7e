// The play loop as the rooms below it see it, for the game's tests: the view the level is drawn
// through, standing wherever the test puts it, and a tic count and warp fade the test sets.
//
//     zanTest::PlayLoopView view;
//     view.view.origin = zanVec3(0, -256, 64);
//     zanTest::ServiceSwap<zanPlayView> swap(zanGame::cPlayView, &view);
#pragma once

#include "game/base/playView.h"
#include "renderer/renderView.h"

#include <cstdint>

namespace zanTest {

class PlayLoopView : public zanPlayView {
  public:
    const zanRenderView &PlayView() const override { return view; }
    int32_t GameTicks() const override { return ticks; }
    float WarpFade() const override { return warpFade; }
    zanRenderView view;
    int32_t ticks = 0;
    float warpFade = 0.0f;
};

} // namespace zanTest
