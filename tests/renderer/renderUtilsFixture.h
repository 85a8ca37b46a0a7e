// The setting of the drawing utilities' tests: the 2-D test window (render2DFixture.h) at
// 128 x 64 with the default program at hand.
#pragma once

#include "renderer/render2DFixture.h"

class zanRenderUtilsTest : public zan2DTest {
  public:
    zanRenderUtilsTest() {
        windowWidth = 128;
        windowHeight = 64;
    }

  protected:
    static void UseDefaultProgram() { zanRHI::cShaders->SetDefaultShaders(); }
};
