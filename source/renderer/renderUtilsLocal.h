// What the drawing utilities' files share, for the renderer alone; everything else goes through
// zanRenderUtils (renderer/renderUtils.h).
#pragma once

#include "math/matrix.h"

class zanTexture;
class zanColor;

namespace zanRenderUtilsLocal {
// Adds the rectangle to the batch and draws it at once with the texture; nothing when the
// texture, or its GPU texture, is missing.
void DrawTexturedRect(float x, float y, float w, float h, const zanColor &color, const zanTexture *texture);
// ortho(left, right, bottom, top, -1, 1).
zanMatrix OrthoMatrix(float left, float top, float right, float bottom);
} // namespace zanRenderUtilsLocal
