/*
 * Formats a text and draws it in the console font at a point in the world, under a model-view
 * matrix pushed for this one string.
 */
#include "framework/zstring.h"
#include "math/zmath.h"
#include "renderer/font.h"
#include "renderer/matrixStack.h"
#include "renderer/renderUtils.h"

#include <cstdarg>

void zanRenderUtils::Draw3DText(const zanMatrix &rotation, float scale, const zanVec3 &origin,
                                const zanColor &color, const char *format, ...) {
    static char vastr[TEXT_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    zanStr::VSNPrintf(vastr, sizeof(vastr), format, args);
    va_end(args);

    zanRender::cMatrixStack->PushMatrix(zanMatrixStack::MODELVIEW);
    zanMatrix turn = zanMatrix(zanMath::pi, 2) * zanMatrix(90.0f * zanMath::rad, 0);
    // The origin is written in after the multiplication, so neither the fixed turn (a half turn
    // and a quarter turn) nor the caller's rotation moves the text's position.
    zanMatrix placement = turn * rotation;
    placement[12] = origin.x;
    placement[13] = origin.y;
    placement[14] = origin.z;
    zanRender::cMatrixStack->MultMatrix(placement);
    zanFont *font = ConsoleFont();
    if (font != nullptr) {
        font->DrawString(vastr, 0.0f, 0.0f, scale, false, PackColor(color));
    }
    zanRender::cMatrixStack->PopMatrix();
}
