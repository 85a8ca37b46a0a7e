// What the drawing utilities' files share, for the renderer alone; everything else goes through
// zanRenderUtils (renderer/renderUtils.h).
#pragma once

#include "math/matrix.h"

namespace zanRenderUtilsLocal {
// Binds the texture of zanRender::g_cWhiteTexture on the current unit.
void BindWhiteTexture();
// ortho(left, right, bottom, top, -1, 1).
zanMatrix OrthoMatrix(float left, float top, float right, float bottom);
// The window's size in pixels.
float WindowWidth();
float WindowHeight();
} // namespace zanRenderUtilsLocal
