/*
 * Maps a small virtual screen onto a window of any shape and draws single textured quads in its
 * units. ComputeMargins turns the window's ratio into margins, and projection, mouse conversion
 * and stretched pictures all use them, so they agree with each other. SetOrtho comes first: it
 * stores the virtual size from which the later calls work out their margins. The drawing methods
 * end in DrawRect, which uses whatever texture is bound by then.
 */
#include "renderer/renderScreen.h"

#include "renderer/renderUtils.h"
#include "renderer/renderWiring.h"
#include "renderer/texture.h"
#include "renderer/vertexBatch.h"
#include "rhi/rhi.h"
#include "system/window.h"

#include <cstdint>

static zanRenderScreen renderScreen;

// Starts null and has to be set before use; Screen() reaches the object without it.
zanRenderScreen *zanRender::cScreen = nullptr;

zanRenderScreen &zanRender::Screen() {
    return renderScreen;
}

zanRenderScreen::margins_t zanRenderScreen::ComputeMargins(float W, float H, int windowWidth,
                                                           int windowHeight) {
    // The result for a 4:3 window: no margins, full width share and full height. The branches
    // below change only the fields of their own axis and the shape.
    margins_t margins = {0.0f, 0.0f, 1.0f, H, 0};
    // A minimised window has no height to divide by.
    if (windowHeight <= 0) {
        return margins;
    }
    // 16.16 fixed point with integer division, so that the usual 4:3 sizes give exactly 0x15555;
    // 64 bits, since width x 65536 leaves 32 bits from a width of 32768 on.
    const long long q = static_cast<long long>(windowWidth) * 65536 / windowHeight;
    if (q == RATIO_4_3) {
        return margins;
    }
    const float r = static_cast<float>(q) / 65536.0f;
    if (q > RATIO_4_3) {
        // For 320 x 240 on 1920 x 1080, r is about 1.778 and wide 0.75, so x is (320 - 240) / 2 =
        // 40 and the projected width 400.
        margins.wide = 4.0f / (3.0f * r);
        margins.x = (W - margins.wide * W) * 0.5f;
        margins.shape = 1;
    } else {
        // For 320 x 240 on 1280 x 1024, r is 1.25 and height 192, so y is (240 - 192) / 2 = 24 and
        // the projected height 288.
        margins.height = W * 3.0f / (4.0f * r);
        margins.y = (H - margins.height) * 0.5f;
        margins.shape = -1;
    }
    return margins;
}

zanRenderScreen::margins_t zanRenderScreen::WindowMargins(float W, float H) {
    return ComputeMargins(W, H, zan::cWindow->GetVideoWidth(), zan::cWindow->GetVideoHeight());
}

void zanRenderScreen::SetOrtho(bool stretch, float w, float h) {
    // Stored even when stretch is set, since the coordinate conversions and DrawStretchPic read
    // the size later.
    width = w;
    height = h;
    float mx = 0.0f;
    float my = 0.0f;
    if (!stretch) {
        const margins_t margins = WindowMargins(w, h);
        mx = margins.x;
        my = margins.y;
    }
    zanRenderUtils::SetOrtho(-mx, -my, w + mx, h + my);
}

void zanRenderScreen::CoordsToRenderScreenCoords(float &x, float &y) const {
    const margins_t margins = WindowMargins(width, height);
    // Undoes the unstretched projection: with a margin of 40 on a window 1920 wide, pixel 0 gives
    // -40, 960 gives 160 and 1920 gives 360.
    x = (width + 2.0f * margins.x) * x / static_cast<float>(zan::cWindow->GetVideoWidth()) - margins.x;
    y = (height + 2.0f * margins.y) * y / static_cast<float>(zan::cWindow->GetVideoHeight()) - margins.y;
}

void zanRenderScreen::SetAspectDimentions(float &x, float &y, float &w, float &h) const {
    const margins_t margins = WindowMargins(width, height);
    if (margins.shape > 0) {
        // With wide 0.75 and margin 40, x 0 and w 320 become 40 and 240.
        x = x * margins.wide + margins.x;
        w = w * margins.wide;
    } else if (margins.shape < 0) {
        // margins.height is in virtual units, unlike wide, so it is divided by the height to get a
        // factor: 192 / 240 = 0.8 turns y 0 and h 240 into 24 and 192.
        y = margins.y + y * (margins.height / height);
        h = h * (margins.height / height);
    }
}

// Tests against the image size, while DrawTexture falls back on the buffer size; a width or height
// given when drawing plays no part here.
bool zanRenderScreen::PointOnPic(const zanTexture *tex, float x, float y, float px, float py) const {
    const float right = x + static_cast<float>(tex->GetImageWidth());
    const float bottom = y + static_cast<float>(tex->GetImageHeight());
    return px >= x && px <= right && py >= y && py <= bottom;
}

void zanRenderScreen::DrawRect(float x0, float y0, float x1, float y1, float s0, float s1, float t0, float t1,
                               unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    // Corners go row by row, and the two triangles share the edge 1-2. The array lives on the
    // stack, so the draw call must be done with it on return. The field order has to match
    // vtxLayout.
    const vtx_t vertices[4] = {
        {x0, y0, 0.0f, s0, t0, r, g, b, a},
        {x1, y0, 0.0f, s1, t0, r, g, b, a},
        {x0, y1, 0.0f, s0, t1, r, g, b, a},
        {x1, y1, 0.0f, s1, t1, r, g, b, a},
    };
    static const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    zanRHI::cShaders->SetDefaultShaders();
    zanRHI::cState->DrawIndexedGeometryImmediate(RGT_TRIANGLES, vertices, indices, 4, 6, zanRender::vtxLayout,
                                                 3, sizeof(vtx_t), sizeof(uint16_t));
}

void zanRenderScreen::DrawTexture(zanTexture *tex, float x, float y, unsigned char r, unsigned char g,
                                  unsigned char b, unsigned char a, float w, float h) const {
    // Width and height fall back separately, so a caller may fix one and leave the other at 0.
    if (w <= 0.0f) {
        w = static_cast<float>(tex->GetBufferWidth());
    }
    if (h <= 0.0f) {
        h = static_cast<float>(tex->GetBufferHeight());
    }
    zanRHI::cState->BindTexture(tex->GetRHITexture());
    DrawRect(x, y, x + w, y + h, 0.0f, 1.0f, 0.0f, 1.0f, r, g, b, a);
}

void zanRenderScreen::DrawTexture(zanTexture *tex, float x, float y, float w, float h) const {
    DrawTexture(tex, x, y, 255, 255, 255, 255, w, h);
}

void zanRenderScreen::DrawStretchPic(zanTexture *tex, float x, float y, float w, float h, unsigned char r,
                                     unsigned char g, unsigned char b, unsigned char a) const {
    const margins_t margins = WindowMargins(width, height);
    zanRHI::cState->BindTexture(tex->GetRHITexture());
    // On a 16:9 window a 320 x 240 picture at the origin spans x -40 to 360, just what an
    // unstretched SetOrtho projects. After a stretched one its edges fall outside the view.
    DrawRect(x - margins.x, y - margins.y, x + w + margins.x, y + h + margins.y, 0.0f, 1.0f, 0.0f, 1.0f, r, g,
             b, a);
}

void zanRenderScreen::DrawStretchPic(zanTexture *tex, float x, float y, float w, float h) const {
    DrawStretchPic(tex, x, y, w, h, 255, 255, 255, 255);
}

void zanRenderScreen::DrawFillPic(zanTexture *tex, float x, float y, float w, float h) const {
    zanRHI::cState->BindTexture(tex->GetRHITexture());
    // A rectangle 320 wide with a 64-texel buffer gets s up to 5, so the texture must have a
    // repeating wrap mode.
    DrawRect(x, y, x + w, y + h, 0.0f, w / static_cast<float>(tex->GetBufferWidth()), 0.0f,
             h / static_cast<float>(tex->GetBufferHeight()), 255, 255, 255, 255);
}

void zanRenderScreen::DrawQuad(float x, float w, float y, float h) const {
    DrawRect(x, y, x + w, y + h, 0.0f, 1.0f, 0.0f, 1.0f, 255, 255, 255, 255);
}

void zanRenderScreen::DrawQuad(float x, float w, float y, float h, unsigned char r, unsigned char g,
                               unsigned char b, unsigned char a) const {
    DrawRect(x, y, x + w, y + h, 0.0f, 1.0f, 0.0f, 1.0f, r, g, b, a);
}

// All the arguments before the colour are floats, so the compiler does not catch a swapped pair:
// the s pair comes before the t pair, as in DrawRect.
void zanRenderScreen::DrawQuad(float x, float w, float y, float h, float s0, float s1, float t0, float t1,
                               unsigned char r, unsigned char g, unsigned char b, unsigned char a) const {
    DrawRect(x, y, x + w, y + h, s0, s1, t0, t1, r, g, b, a);
}
